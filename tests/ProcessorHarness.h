#pragma once

#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "tests/CustomChordNotes.h"
#include "tests/FakePlayHead.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

// A block's messages written as "+60 -64/ch9 ..." (note-on, note-off, "?" for anything else), with
// "/chN" after any message not on channel 1 and "@n" after any that is not at sample 0.
inline std::string describe (const std::vector<juce::MidiMessage>& sent, const std::vector<int>& positions)
{
    std::ostringstream text;

    for (size_t i = 0; i < sent.size(); ++i)
    {
        const auto& m = sent[i];

        if (m.isNoteOn())
            text << "+" << m.getNoteNumber();
        else if (m.isNoteOff())
            text << "-" << m.getNoteNumber();
        else
            text << "?";

        if (m.getChannel() != 1)
            text << "/ch" << m.getChannel();

        if (positions[i] != 0)
            text << "@" << positions[i];

        text << " ";
    }

    return text.str();
}

// The processor's update check learns of a newer version, as when its request comes back.
inline void reportNewerVersion (TonvaleMistrelMidiFxProcessor& processor, const juce::String& version)
{
    UpdateCheckResult found;
    found.ok = true;
    found.newer = true;
    found.latestVersion = version;
    auto& checker = processor.getUpdateChecker();
    UpdateChecker::deliverResult (&checker, checker.getAliveFlag(), found);
}

// Drives a processor block by block, as a host would, and collects what each block sends.
struct ProcessorHarness
{
    explicit ProcessorHarness (double rate = 48000.0, int samples = 512)
        : blockSamples (samples)
    {
        prepare (rate, samples);
    }

    // A processor over another catalogue.
    explicit ProcessorHarness (std::vector<ProgressionPattern> catalogue, double rate = 48000.0, int samples = 512)
        : processor (std::move (catalogue)),
          blockSamples (samples)
    {
        prepare (rate, samples);
    }

    void prepare (double rate, int samples)
    {
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (rate, samples);
        processor.getPiano().setSoundOn (false);
    }

    ~ProcessorHarness()
    {
        processor.setPlayHead (nullptr);
    }

    // One block with the given events; returns the events the processor sent.
    std::vector<juce::MidiMessage> run (const std::vector<std::pair<juce::MidiMessage, int>>& events = {}, int samples = -1)
    {
        juce::AudioBuffer<float> audio (2, samples < 0 ? blockSamples : samples);
        juce::MidiBuffer midi;

        for (const auto& [message, position] : events)
            midi.addEvent (message, position);

        processor.processBlock (audio, midi);
        lastSamplePositions.clear();
        std::vector<juce::MidiMessage> sent;

        for (const auto metadata : midi)
        {
            sent.push_back (metadata.getMessage());
            lastSamplePositions.push_back (metadata.samplePosition);
        }

        return sent;
    }

    // The note number of the one note-on a single played key produces; a key on a note that already
    // sounds strikes it again, with a note-off of that note just before.
    int snap (int note, int channel = 1)
    {
        const auto sent = run ({ { juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100), 0 } });
        const bool struckAgain = sent.size() == 2 && sent[0].isNoteOff() && sent[0].getNoteNumber() == sent[1].getNoteNumber();
        return (sent.size() == 1 || struckAgain) && sent.back().isNoteOn() ? sent.back().getNoteNumber() : -1;
    }

    // A custom progression of the given chords (each with the root given, not a detected one), one
    // bar each, with a remembered key, switched on and rebuilt like any edit.
    void useChords (const std::vector<std::pair<std::vector<int>, int>>& chords, std::vector<int> scale = {}, int key = -1)
    {
        changeCustomChords (processor, [&] (SavedCustomChords& custom) {
            putChordsWithRoots (custom, chords);
            custom.rememberedKeyScale = std::move (scale);
            custom.rememberedKeyTonic = key;
            custom.durationsBeats.assign (chords.size(), 4.0);
        });

        processor.getModel().setUseCustomProgression (true);
    }

    void useSingleChord (std::vector<int> pitchClasses, int root, std::vector<int> scale = {}, int key = -1)
    {
        useChords ({ { std::move (pitchClasses), root } }, std::move (scale), key);
    }

    // A block with the host standing (not playing) at the start of a chord of the live timeline: that
    // chord becomes the current one.
    void makeChordCurrent (int chord)
    {
        playHead.set (processor.getModel().getChordTimelineCopy().segments.at ((size_t) chord).startBeat, 120.0, false);
        run();
    }

    // A key struck, or released, in one block at the host's position.
    std::vector<juce::MidiMessage> strike (int note, int samplePosition = 0, int samples = -1)
    {
        return run ({ { juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), samplePosition } }, samples);
    }

    std::vector<juce::MidiMessage> release (int note)
    {
        return run ({ { juce::MidiMessage::noteOff (1, note), 0 } });
    }

    // Records the notes as the take through the block callback, with snapping off so that each note
    // comes out as played: the first block stands at startPpq, and every note-on and note-off is the
    // first event of a block at its own beat (none may lie before startPpq).
    void recordTake (const std::vector<TimedNote>& notes, double startPpq)
    {
        std::vector<std::pair<double, juce::MidiMessage>> events;

        for (const auto& note : notes)
        {
            events.emplace_back (note.startBeat, juce::MidiMessage::noteOn (1, note.noteNumber, (juce::uint8) note.velocity));
            events.emplace_back (note.endBeat, juce::MidiMessage::noteOff (1, note.noteNumber));
        }

        std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

        auto& snapper = processor.getSnapper();
        const bool wasBypassed = snapper.isBypassed();
        snapper.setBypassed (true);
        processor.getTakeRecorder().setRecording (true);
        playHead.set (startPpq, 120.0, true);
        run();

        for (size_t i = 0; i < events.size();)
        {
            std::vector<std::pair<juce::MidiMessage, int>> block;
            const double beat = events[i].first;

            for (; i < events.size() && events[i].first == beat; ++i)
                block.emplace_back (events[i].second, 0);

            playHead.set (beat, 120.0, true);
            run (block);
        }

        processor.getTakeRecorder().setRecording (false);
        snapper.setBypassed (wasBypassed);
    }

    TonvaleMistrelMidiFxProcessor processor;
    FakePlayHead playHead;
    int blockSamples;
    std::vector<int> lastSamplePositions;
};
