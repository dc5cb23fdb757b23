/*
 * Merges the notes of several sources into one MIDI output by counting holds per channel and note.
 * Every note-on is sent, after a note-off if the note already sounds, while a release sends its
 * note-off only when the last hold goes. A second count covers just the sources that isShown
 * accepts and drives the lit flags and the listener. beginBlock has to run before a block's other
 * calls, because it sends the postponed note-offs and advances the block number that place relies
 * on.
 */
#include "processor/realtime/SoundingNotes.h"

#include <utility>

namespace
{
juce::MidiMessage noteOffMessage (int channel, int noteNumber)
{
    return juce::MidiMessage::noteOff (channel, noteNumber, (juce::uint8) 0);
}
} // namespace

SoundingNotes::SoundingNotes()
{
    for (auto& flag : lit)
        flag.store (false);
}

SoundingNotes::Note& SoundingNotes::at (int channel, int noteNumber) noexcept
{
    // Out-of-range input still lands inside the table: channel 0 is treated as channel 1, and note
    // 128 wraps to 0.
    return notes[(size_t) juce::jlimit (0, 15, channel - 1)][(size_t) (noteNumber & 0x7f)];
}

int SoundingNotes::place (Note& note, int samplePosition) noexcept
{
    // Within one block a note's messages keep their call order: after a note-on at sample 40, a
    // note-off asked for at sample 0 goes out at 40.
    if (note.lastBlock == blockNumber)
        samplePosition = juce::jmax (samplePosition, note.lastPosition);

    note.lastBlock = blockNumber;
    note.lastPosition = samplePosition;
    return samplePosition;
}

void SoundingNotes::showOneMore (int noteNumber) noexcept
{
    // Counts channels, not holds: a note shown on two channels stays lit until both have let it
    // go.
    if (shownChannels[(size_t) noteNumber]++ == 0)
        lit[(size_t) noteNumber].store (true);
}

void SoundingNotes::showOneFewer (int noteNumber) noexcept
{
    if (--shownChannels[(size_t) noteNumber] == 0)
        lit[(size_t) noteNumber].store (false);
}

std::array<bool, 12> SoundingNotes::getSoundingPitchClasses() const noexcept
{
    std::array<bool, 12> pitchClasses {};

    // The flags are read one by one, so a change during the loop may be only partly seen.
    for (size_t note = 0; note < lit.size(); ++note)
        if (lit[note].load())
            pitchClasses[note % 12] = true;

    return pitchClasses;
}

//==============================================================================
void SoundingNotes::beginBlock (juce::MidiBuffer& output) noexcept
{
    // Zero never names a block, so the notes untouched since construction have no position in one.
    if (++blockNumber == 0)
        blockNumber = 1;

    // Spares a block with nothing postponed the scan of all 2048 notes.
    if (! std::exchange (anyOffAtNextBlock, false))
        return;

    for (int channel = 1; channel <= 16; ++channel)
    {
        for (int noteNumber = 0; noteNumber < 128; ++noteNumber)
        {
            auto& note = at (channel, noteNumber);

            if (std::exchange (note.offAtNextBlock, false))
                output.addEvent (noteOffMessage (channel, noteNumber), place (note, 0));

            if (std::exchange (note.playedOffAtNextBlock, false) && listener != nullptr)
                listener->playedNoteOff (noteNumber, 0);
        }
    }
}

void SoundingNotes::noteOn (Source source, const juce::MidiMessage& noteOn, int samplePosition, juce::MidiBuffer& output) noexcept
{
    const int channel = noteOn.getChannel();
    const int noteNumber = noteOn.getNoteNumber();
    auto& note = at (channel, noteNumber);
    const int position = place (note, samplePosition);

    // Struck again: the note that sounds ends first, so this note-on has a note-off of its own.
    if (note.holds > 0)
        output.addEvent (noteOffMessage (channel, noteNumber), position);

    output.addEvent (noteOn, position);
    // Two holds on one note send on, off, on; the note-off still owed follows the last release.
    ++note.holds;

    if (! isShown (source))
        return;

    if (note.shownHolds++ == 0)
        showOneMore (noteNumber);

    if (listener != nullptr)
        listener->playedNoteOn (noteNumber, noteOn.getVelocity(), position);
}

void SoundingNotes::release (Source source, Note& note, int noteNumber) noexcept
{
    // Callers check first that holds is above zero.
    --note.holds;

    if (isShown (source) && note.shownHolds > 0 && --note.shownHolds == 0)
        showOneFewer (noteNumber);
}

void SoundingNotes::noteOff (Source source, const juce::MidiMessage& noteOff, int samplePosition, juce::MidiBuffer& output) noexcept
{
    const int noteNumber = noteOff.getNoteNumber();
    auto& note = at (noteOff.getChannel(), noteNumber);

    // Nothing to let go: the host already ended this hold.
    if (note.holds <= 0)
        return;

    const int position = place (note, samplePosition);
    // Read before the release, so the listener hears only of the last shown hold ending, not of an
    // unshown one.
    const bool wasShown = note.shownHolds > 0;
    release (source, note, noteNumber);

    if (note.holds == 0)
        output.addEvent (noteOff, position);

    if (wasShown && note.shownHolds == 0 && listener != nullptr)
        listener->playedNoteOff (noteNumber, position);
}

void SoundingNotes::noteOff (Source source, int channel, int noteNumber, int samplePosition, juce::MidiBuffer& output) noexcept
{
    noteOff (source, noteOffMessage (channel, noteNumber), samplePosition, output);
}

void SoundingNotes::passNoteOff (const juce::MidiMessage& noteOff, int samplePosition, juce::MidiBuffer& output) noexcept
{
    auto& note = at (noteOff.getChannel(), noteOff.getNoteNumber());

    // A note that something still holds must not be cut by a stray note-off.
    if (note.holds > 0)
        return;

    output.addEvent (noteOff, place (note, samplePosition));

    if (listener != nullptr)
        listener->playedNoteOff (noteOff.getNoteNumber(), note.lastPosition);
}

void SoundingNotes::noteOffAtNextBlock (Source source, int channel, int noteNumber) noexcept
{
    auto& note = at (channel, noteNumber);

    if (note.holds <= 0)
        return;

    const bool wasShown = note.shownHolds > 0;
    // The counts and lit flags change at once; only the messages wait for beginBlock, as there is
    // no buffer here.
    release (source, note, noteNumber);

    // A flag already set by an earlier call stays set.
    note.offAtNextBlock = note.offAtNextBlock || note.holds == 0;
    note.playedOffAtNextBlock = note.playedOffAtNextBlock || (wasShown && note.shownHolds == 0);
    anyOffAtNextBlock = true;
}
