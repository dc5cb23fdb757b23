#include "processor/realtime/ProgressionPreview.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr juce::uint8 previewVelocity = 102;

// The restart position lies just before a chord's start, so that the chord's first note is due.
constexpr double positionMarginBeats = 0.000001;

// A block that starts more than this beyond where the last one ended follows a seek, not the song:
// tempo changes and hosts' rounding move a block's start by far less.
constexpr double seekToleranceBeats = 1.0;

constexpr auto source = SoundingNotes::Source::preview;
} // namespace

ProgressionPreview::ProgressionPreview (SoundingNotes& soundingOutputNotes)
    : soundingNotes (soundingOutputNotes)
{
}

//==============================================================================
void ProgressionPreview::start (const ChordMapSnapshot* map, SnapMode mode)
{
    if (map == nullptr || map->previewFor (mode).empty())
        return;

    // The audio thread takes up the map it finds at its next block, from the chord sounding there.
    startRequested.store (true);
    on.store (true);
}

void ProgressionPreview::stop()
{
    on.store (false);
    notesOffRequested.store (true);
}

void ProgressionPreview::endSoundingNotesAtNextBlock() noexcept
{
    notesOffRequested.store (true);
    startRequested.store (true);
}

bool ProgressionPreview::setSuppressed (bool shouldBeSuppressed)
{
    const bool previous = suppressed.exchange (shouldBeSuppressed);

    if (shouldBeSuppressed && ! previous)
        notesOffRequested.store (true);

    return previous;
}

//==============================================================================
void ProgressionPreview::emit (const PreviewEvent& event, juce::MidiBuffer& output) noexcept
{
    const int note = event.noteNumber;

    if (note < 0 || note > 127)
        return;

    // Due events lie at or before the block's first sample, so every one goes out at sample 0.
    constexpr int position = 0;
    auto& sounding = noteSounding[(size_t) note];

    // A note that sounds already is struck again, so every note-on keeps exactly one note-off. One
    // that ended early (a held key, a lost position, a restart) sent its note-off then.
    if (sounding)
        soundingNotes.noteOff (source, 1, note, position, output);

    if (event.isNoteOn)
        soundingNotes.noteOn (source, juce::MidiMessage::noteOn (1, note, previewVelocity), position, output);

    sounding = event.isNoteOn;
}

void ProgressionPreview::allNotesOff (juce::MidiBuffer& output) noexcept
{
    for (int note = 0; note < 128; ++note)
        if (std::exchange (noteSounding[(size_t) note], false))
            soundingNotes.noteOff (source, 1, note, 0, output);
}

void ProgressionPreview::stopForPlayedNote (juce::MidiBuffer& output) noexcept
{
    if (on.exchange (false))
        notesOffRequested.store (true);

    if (notesOffRequested.exchange (false))
        allNotesOff (output);
}

double ProgressionPreview::restartPosition (const ChordTimeline& timeline, double loopPosition) const noexcept
{
    if (timeline.segments.empty())
        return loopPosition - positionMarginBeats;

    const auto& segment = timeline.segmentAt (loopPosition);

    // The lookup looks 0.02 beats ahead. Within that window before a chord change, or before the
    // loop's end, it names a chord that has not started yet: nothing is due now, and that chord's
    // notes go out when the host passes its start.
    if (segment.startBeat > loopPosition || segment.endBeat <= loopPosition)
        return loopPosition;

    return segment.startBeat - positionMarginBeats;
}

void ProgressionPreview::playDueEvents (const std::vector<PreviewEvent>& events,
                                        double previous,
                                        double current,
                                        bool restart,
                                        juce::MidiBuffer& output) noexcept
{
    if (current >= previous)
    {
        for (const auto& event : events)
        {
            if (event.beat > current)
                break;

            // A restart skips the note-offs of the chord before: those notes never sounded.
            if (event.beat > previous && (event.isNoteOn || ! restart))
                emit (event, output);
        }

        return;
    }

    // The loop wrapped: the end of the loop, then its start.
    for (const auto& event : events)
        if (event.beat > previous)
            emit (event, output);

    for (const auto& event : events)
    {
        if (event.beat > current)
            break;

        emit (event, output);
    }
}

void ProgressionPreview::play (const BlockContext& context,
                               const ChordMapSnapshot* map,
                               SnapMode mode,
                               bool keyHeld,
                               juce::MidiBuffer& output) noexcept
{
    if (notesOffRequested.exchange (false))
        allNotesOff (output);

    if (! on.load() || map == nullptr)
        return;

    if (startRequested.exchange (false))
    {
        playedGeneration = map->generation;
        playedMode = mode;
        positionBeats = -1.0;
    }

    if (context.stopped)
    {
        allNotesOff (output);
        positionBeats = -1.0;
        return;
    }

    const bool paused = suppressed.load();

    // A changed map or snap mode starts the current chord again; a drag in progress waits.
    if (! paused && (map->generation != playedGeneration || mode != playedMode))
    {
        allNotesOff (output);
        playedGeneration = map->generation;
        playedMode = mode;
        positionBeats = -1.0;
    }

    // Without a host position the preview cannot follow the song.
    if (! context.hasPosition)
    {
        allNotesOff (output);
        return;
    }

    // The host jumped (a loop of its own, or the playhead moved back or on while playing): the chord
    // found there starts again, where walking on from the old position would strike every chord in
    // between at once.
    if (context.isPlaying && lastPlayingPpq.has_value())
    {
        const auto jumpedBack = context.jumpedBackFrom (*lastPlayingPpq);
        const auto jumpedOn = context.ppq > *lastPlayingPpq + lastPlayingBlockBeats + seekToleranceBeats;

        if (jumpedBack || jumpedOn)
            positionBeats = -1.0;
    }

    lastPlayingPpq = context.isPlaying ? std::optional<double> (context.ppq) : std::nullopt;
    lastPlayingBlockBeats = context.blockBeats();

    const double loopLength = map->timeline.loopLengthBeats;
    const double current = positiveModulo (context.ppq, loopLength);
    bool restart = false;

    if (positionBeats < 0.0 && loopLength > 0.0)
    {
        // A newly started preview may replace one whose notes still sound; the restart sends the
        // due notes of the new one again.
        allNotesOff (output);
        positionBeats = restartPosition (map->timeline, current);
        restart = true;
    }

    if (context.isPlaying && ! keyHeld && ! paused && loopLength > 0.0)
    {
        playDueEvents (map->previewFor (playedMode), positionBeats, current, restart, output);
        positionBeats = current;
        return;
    }

    // While it waits, the preview follows the host. With the transport halted it stands just before
    // the host's position, so that a chord starting exactly where playback starts sounds its first note.
    if (! restart && loopLength > 0.0)
        positionBeats = context.isPlaying ? current : current - positionMarginBeats;

    allNotesOff (output);
}
