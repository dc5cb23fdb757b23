// The notes the processor plays by itself: the progression preview, which strums the chord map in
// step with the host's transport, and the short audition of a note clicked into the piano roll.
#include "processor/TonvaleMistrelMidiFxProcessor.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
constexpr juce::uint8 previewVelocity = 102;
constexpr juce::uint8 auditionVelocity = 96;

// The restart position lies just before a chord's start, so that the chord's first note is due.
constexpr double positionMarginBeats = 0.000001;

juce::MidiMessage noteOffMessage (int note)
{
    return juce::MidiMessage::noteOff (1, note, (juce::uint8) 0);
}
} // namespace

//==============================================================================
std::vector<PreviewEvent> TonvaleMistrelMidiFxProcessor::buildPreviewEvents (const ChordTimeline& timeline, int mode) const
{
    if (timeline.segments.empty() || ! (timeline.loopLengthBeats > 0.0))
        return {};

    const auto scale = getScaleSnapshot();
    return makePreviewEvents (timeline, mode, scale.scalePitchClasses, scale.keyPitchClass);
}

void TonvaleMistrelMidiFxProcessor::startPreview()
{
    // The generation is read before the copy: a swap in between then costs one extra rebuild on
    // the audio thread instead of leaving the preview on an older timeline.
    const int generation = timelineGeneration.load();
    auto timeline = getChordTimelineCopy();
    const int mode = snapMode.load();
    auto events = buildPreviewEvents (timeline, mode);

    if (events.empty())
        return;

    {
        const juce::ScopedLock lock (previewLock);
        std::swap (previewEvents, events);
        previewLoopLength = timeline.loopLengthBeats;
        std::swap (previewTimeline, timeline);
        previewGeneration = generation;
        previewSnapMode = mode;
        previewPositionBeats = -1.0;
        previewOn.store (true);
    }

    // The previous lists are freed here, outside the lock the audio thread takes.
}

void TonvaleMistrelMidiFxProcessor::stopPreview()
{
    std::vector<PreviewEvent> oldEvents;
    ChordTimeline oldTimeline;

    {
        const juce::ScopedLock lock (previewLock);
        previewOn.store (false);
        std::swap (previewEvents, oldEvents);
        std::swap (previewTimeline, oldTimeline);
        previewLoopLength = 0.0;
        previewGeneration = -1;
        previewSnapMode = 0;
        previewPositionBeats = -1.0;
    }

    previewNotesOffRequested.store (true);
}

bool TonvaleMistrelMidiFxProcessor::setPreviewSuppressed (bool on)
{
    const bool previous = previewSuppressed.exchange (on);

    if (on && ! previous)
        previewNotesOffRequested.store (true);

    return previous;
}

//==============================================================================
void TonvaleMistrelMidiFxProcessor::emitPreviewEvent (const PreviewEvent& event, int offset, int numSamples)
{
    const int note = event.noteNumber;

    if (note < 0 || note > 127)
        return;

    const int position = juce::jlimit (0, juce::jmax (0, numSamples - 1), offset);
    auto& sounding = previewNoteSounding[(size_t) note];

    if (event.isNoteOn)
    {
        // A note that sounds already is struck again, so every note-on keeps exactly one note-off.
        if (sounding)
            blockOutput.addEvent (noteOffMessage (note), position);

        blockOutput.addEvent (juce::MidiMessage::noteOn (1, note, previewVelocity), position);
    }
    else if (! sounding)
    {
        // Ended early (a held key, a lost position, a restart): its note-off went out then.
        return;
    }
    else
    {
        blockOutput.addEvent (noteOffMessage (note), position);
    }

    sounding = event.isNoteOn;
    outputNoteSounding[(size_t) note].store (event.isNoteOn);
}

void TonvaleMistrelMidiFxProcessor::allPreviewNotesOff()
{
    for (int note = 0; note < 128; ++note)
    {
        if (previewNoteSounding[(size_t) note])
        {
            blockOutput.addEvent (noteOffMessage (note), 0);
            previewNoteSounding[(size_t) note] = false;
            outputNoteSounding[(size_t) note].store (false);
        }
    }
}

void TonvaleMistrelMidiFxProcessor::stopPreviewForPlayedNote()
{
    if (previewOn.exchange (false))
        previewNotesOffRequested.store (true);

    // The preview's notes end here, ahead of the played note: a key that lands on a note the preview
    // holds must not be cut by the preview's note-off at the same sample.
    if (previewNotesOffRequested.exchange (false))
        allPreviewNotesOff();
}

void TonvaleMistrelMidiFxProcessor::refreshStalePreview()
{
    if (previewSuppressed.load())
        return;

    const int generation = timelineGeneration.load();
    const int mode = snapMode.load();

    if (generation == previewGeneration && mode == previewSnapMode)
        return;

    allPreviewNotesOff();

    // The one place that takes the timeline lock while the preview lock is held. The rebuild
    // allocates; it runs only after an edit, never in steady state.
    auto timeline = getChordTimelineCopy();
    previewEvents = buildPreviewEvents (timeline, mode);
    previewLoopLength = timeline.loopLengthBeats;
    previewTimeline = std::move (timeline);
    previewGeneration = generation;
    previewSnapMode = mode;
    previewPositionBeats = -1.0;
}

double TonvaleMistrelMidiFxProcessor::previewRestartPosition (double loopPosition) const
{
    if (previewTimeline.segments.empty())
        return loopPosition - positionMarginBeats;

    const auto& segment = previewTimeline.segmentAt (loopPosition);

    // The lookup looks 0.02 beats ahead. Within that window before a chord change, or before the
    // loop's end, it names a chord that has not started yet: nothing is due now, and that chord's
    // notes go out when the host passes its start.
    if (segment.startBeat > loopPosition || segment.endBeat <= loopPosition)
        return loopPosition;

    return segment.startBeat - positionMarginBeats;
}

void TonvaleMistrelMidiFxProcessor::playDuePreviewEvents (double previous, double current, bool restart, int numSamples)
{
    // Due events lie at or before the block's first sample, so all of them go out at sample 0.
    if (current >= previous)
    {
        for (const auto& event : previewEvents)
        {
            if (event.beat > current)
                break;

            // A restart skips the note-offs of the chord before: those notes never sounded.
            if (event.beat > previous && (event.isNoteOn || ! restart))
                emitPreviewEvent (event, 0, numSamples);
        }

        return;
    }

    // The loop wrapped: the end of the loop, then its start.
    for (const auto& event : previewEvents)
        if (event.beat > previous)
            emitPreviewEvent (event, 0, numSamples);

    for (const auto& event : previewEvents)
    {
        if (event.beat > current)
            break;

        emitPreviewEvent (event, 0, numSamples);
    }
}

void TonvaleMistrelMidiFxProcessor::playPreview (const BlockContext& context)
{
    if (previewNotesOffRequested.exchange (false))
        allPreviewNotesOff();

    if (! previewOn.load())
        return;

    const juce::ScopedLock lock (previewLock);

    if (context.stopped)
    {
        allPreviewNotesOff();
        previewPositionBeats = -1.0;
        return;
    }

    refreshStalePreview();

    // Without a host position the preview cannot follow the song.
    if (! context.hasPosition)
    {
        allPreviewNotesOff();
        return;
    }

    const bool held = std::any_of (inputNoteHeld.begin(), inputNoteHeld.end(), [] (bool isHeld) { return isHeld; });
    const double loopLength = previewLoopLength;
    const double current = positiveModulo (context.ppq, loopLength);
    bool restart = false;

    if (previewPositionBeats < 0.0 && loopLength > 0.0)
    {
        // A newly installed preview may replace one whose notes still sound; the restart sends the
        // due notes of the new one again.
        allPreviewNotesOff();
        previewPositionBeats = previewRestartPosition (current);
        restart = true;
    }

    if (context.isPlaying && ! held && ! previewSuppressed.load() && loopLength > 0.0)
    {
        playDuePreviewEvents (previewPositionBeats, current, restart, context.numSamples);
        previewPositionBeats = current;
        return;
    }

    // While it waits, the preview follows the host. With the transport halted it stands just before
    // the host's position, so that a chord starting exactly where playback starts sounds its first note.
    if (! restart && loopLength > 0.0)
        previewPositionBeats = context.isPlaying ? current : current - positionMarginBeats;

    allPreviewNotesOff();
}

//==============================================================================
void TonvaleMistrelMidiFxProcessor::auditionNote (int noteNumber)
{
    if (noteNumber < 0 || noteNumber > 127)
        return;

    // The queue holds at most 15 unread notes; a request beyond that is dropped.
    const auto scope = auditionFifo.write (1);
    scope.forEach ([this, noteNumber] (int index) { auditionQueue[(size_t) index] = noteNumber; });
}

int TonvaleMistrelMidiFxProcessor::auditionLengthSamples() const
{
    // Seven tenths of the rate, computed so that whole rates give whole samples: 44100 * 0.7 in
    // floating point lies just below 30870. The bounds keep the conversion to int defined.
    const double samples = std::floor (sampleRate * 7.0 / 10.0);

    if (! (samples >= 1.0))
        return 1;

    return samples < (double) INT_MAX ? (int) samples : INT_MAX;
}

void TonvaleMistrelMidiFxProcessor::startAuditionVoice (int note, int lengthSamples)
{
    for (int i = auditionVoiceCount - 1; i >= 0; --i)
    {
        auto& voice = auditionVoices[(size_t) i];

        if (voice.noteNumber == note)
        {
            blockOutput.addEvent (noteOffMessage (note), 0);
            blockOutput.addEvent (juce::MidiMessage::noteOn (1, note, auditionVelocity), 0);
            voice.samplesLeft = lengthSamples;
            return;
        }
    }

    if (auditionVoiceCount >= (int) auditionVoices.size())
        return;

    blockOutput.addEvent (juce::MidiMessage::noteOn (1, note, auditionVelocity), 0);
    auditionVoices[(size_t) auditionVoiceCount++] = { note, lengthSamples };
}

void TonvaleMistrelMidiFxProcessor::playAuditionNotes (const BlockContext& context)
{
    const int lengthSamples = auditionLengthSamples();

    {
        const auto scope = auditionFifo.read (auditionFifo.getNumReady());
        scope.forEach ([this, lengthSamples] (int index) { startAuditionVoice (auditionQueue[(size_t) index], lengthSamples); });
    }

    const int n = context.numSamples;

    for (int i = auditionVoiceCount - 1; i >= 0; --i)
    {
        auto& voice = auditionVoices[(size_t) i];

        if (voice.samplesLeft < n)
        {
            blockOutput.addEvent (noteOffMessage (voice.noteNumber), juce::jmax (0, voice.samplesLeft));
            voice = auditionVoices[(size_t) --auditionVoiceCount];
        }
        else
        {
            voice.samplesLeft -= n;
        }
    }
}
