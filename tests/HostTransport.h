#pragma once

#include "tests/ProcessorHarness.h"

#include <utility>
#include <vector>

// A host's transport over a processor harness: blocks follow each other at the host's tempo, the
// position advances while playing and wraps at the loop end like a cycling host.
struct HostTransport
{
    // 375 samples at 48 kHz and 120 beats per minute are 1/64 beat, exact in binary, so that
    // positions add up without rounding.
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSamples = 375;
    static constexpr double bpm = 120.0;
    static constexpr double beatsPerSample = bpm / 60.0 / sampleRate;
    static constexpr double blockBeats = blockSamples * beatsPerSample;

    using Events = std::vector<std::pair<juce::MidiMessage, int>>;

    explicit HostTransport (ProcessorHarness& harnessToDrive)
        : harness (harnessToDrive)
    {
    }

    // One block at the current position; returns what the processor sent.
    std::vector<juce::MidiMessage> block (const Events& events = {})
    {
        harness.playHead.set (ppq, bpm, playing);
        auto sent = harness.run (events);

        if (playing)
        {
            ppq += blockBeats;

            if (loopEnd > loopStart && ppq >= loopEnd)
                ppq = loopStart + (ppq - loopEnd);
        }

        return sent;
    }

    // Plays blocks until the position has reached the beat (without passing a loop end).
    void playUntil (double beat)
    {
        while (ppq < beat)
            block();
    }

    void blocks (int count)
    {
        for (int i = 0; i < count; ++i)
            block();
    }

    // Plays the notes one after the other as densely as a fast run: four keys struck at the start of
    // each block and released at the start of the next, cycling through 40..79. Returns the notes
    // played, in host beats, in the order they were struck.
    std::vector<TimedNote> playDenseNotes (int count)
    {
        std::vector<TimedNote> played;
        std::vector<int> down;

        for (int i = 0; i < count || ! down.empty();)
        {
            Events events;

            for (const int note : down)
                events.push_back ({ juce::MidiMessage::noteOff (1, note, (juce::uint8) 0), 0 });

            down.clear();

            for (; (int) down.size() < 4 && i < count; ++i)
            {
                const int note = 40 + i % 40;
                down.push_back (note);
                events.push_back ({ juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0 });
                played.push_back ({ ppq, ppq + blockBeats, note, 100 });
            }

            block (events);
        }

        return played;
    }

    static Events noteOn (std::initializer_list<int> notes, int samplePosition = 0, int velocity = 100)
    {
        Events events;

        for (auto note : notes)
            events.push_back ({ juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), samplePosition });

        return events;
    }

    static Events noteOff (std::initializer_list<int> notes, int samplePosition = 0)
    {
        Events events;

        for (auto note : notes)
            events.push_back ({ juce::MidiMessage::noteOff (1, note, (juce::uint8) 0), samplePosition });

        return events;
    }

    ProcessorHarness& harness;
    double ppq = 0.0;
    bool playing = true;
    double loopStart = 0.0;
    double loopEnd = 0.0; // no loop while not above loopStart
};
