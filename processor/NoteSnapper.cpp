/*
 * Moves played notes onto notes of the current chord and makes sure each release ends the note
 * that was really sent. A note-on is snapped through the chord map, and the result is stored under
 * its channel and played key; the note-off looks it up there, so chord changes in between do no
 * harm. A count per channel and output note lets several keys share one sounding note. When the
 * host ends notes early, the keys are marked so that their later releases send nothing, and
 * note-offs without a buffer to go to wait for sendNoteOffsLeftByHost.
 */
#include "processor/NoteSnapper.h"

#include <cstdlib>
#include <utility>

namespace
{
// Farthest distance from the played key at which the spread search still takes a chord note; 24
// itself is included.
constexpr int spreadSearchRangeSemitones = 24;
} // namespace

NoteSnapper::NoteSnapper (SoundingNotes& soundingOutputNotes)
    : soundingNotes (soundingOutputNotes)
{
    // Zero is a valid MIDI note, so a key without a note needs -1.
    for (auto& channel : keyOutputNote)
        channel.fill (-1);
}

//==============================================================================
void NoteSnapper::followPosition (bool hasPosition, double ppq, const ChordMapSnapshot* map) noexcept
{
    // Without a position or a usable map, the last segment index stays in place.
    if (hasPosition && map != nullptr && ! map->timeline.segments.empty())
        currentSegmentIndex.store (map->timeline.indexAt (ppq));
}

// The note indexes the table unchecked, so callers must pass 0 to 127.
bool NoteSnapper::soundsOnAnyChannel (int note) const noexcept
{
    for (const auto& channel : outputKeyCount)
        if (channel[(size_t) note] > 0)
            return true;

    return false;
}

bool NoteSnapper::isKeyHeld (int noteNumber) const noexcept
{
    if (noteNumber < 0 || noteNumber > 127)
        return false;

    // Only values from 0 up count as held, so a key whose note the host ended is not held here,
    // even if it is still down.
    for (const auto& channel : keyOutputNote)
        if (channel[(size_t) noteNumber] >= 0)
            return true;

    return false;
}

bool NoteSnapper::isAnyKeyHeld() const noexcept
{
    for (const auto& channel : keyOutputNote)
        for (const int output : channel)
            if (output >= 0)
                return true;

    return false;
}

// Channels count from 1 as in MIDI messages, while the tables count from 0.
int NoteSnapper::countKeysSounding (int channel, int noteNumber) const noexcept
{
    if (channel < 1 || channel > midiChannels || noteNumber < 0 || noteNumber > 127)
        return 0;

    return outputKeyCount[(size_t) channel - 1][(size_t) noteNumber];
}

//==============================================================================
void NoteSnapper::endSoundingNotes (juce::MidiBuffer* outputNow) noexcept
{
    // One note-off goes out per sounding output note, however many keys share it: a count of 2
    // still gives one. A null buffer defers the note-offs to the next block.
    for (int channel = 0; channel < midiChannels; ++channel)
    {
        for (int note = 0; note < 128; ++note)
        {
            auto& count = outputKeyCount[(size_t) channel][(size_t) note];

            if (count <= 0)
                continue;

            if (outputNow != nullptr)
                outputNow->addEvent (juce::MidiMessage::noteOff (channel + 1, note, (juce::uint8) 0), 0);
            else
                endNoteAtNextBlock (channel + 1, note);

            count = 0;
            soundingNotes.set (note, false);
        }

        // The mark differs from -1 so that noteOff can swallow the release of such a key instead
        // of passing it through.
        for (auto& output : keyOutputNote[(size_t) channel])
            if (output >= 0)
                output = keyNoteEndedByHost;
    }
}

void NoteSnapper::endSoundingNotes (juce::MidiBuffer& output) noexcept
{
    endSoundingNotes (&output);
}

void NoteSnapper::endSoundingNotesAtNextBlock() noexcept
{
    endSoundingNotes (nullptr);
}

void NoteSnapper::endNoteAtNextBlock (int channel, int noteNumber) noexcept
{
    noteOffsLeftByHost[(size_t) juce::jlimit (0, midiChannels - 1, channel - 1)][(size_t) (noteNumber & 0x7f)] = true;
    anyNoteOffsLeftByHost = true;
}

// MidiBuffer keeps events at one position in the order they were added, so this must run before
// the block's new notes go in; otherwise a note-off at sample 0 could cut a note that starts
// there.
void NoteSnapper::sendNoteOffsLeftByHost (juce::MidiBuffer& output) noexcept
{
    if (! std::exchange (anyNoteOffsLeftByHost, false))
        return;

    for (int channel = 0; channel < midiChannels; ++channel)
    {
        for (int note = 0; note < 128; ++note)
        {
            if (std::exchange (noteOffsLeftByHost[(size_t) channel][(size_t) note], false))
                output.addEvent (juce::MidiMessage::noteOff (channel + 1, note, (juce::uint8) 0), 0);
        }
    }
}

//==============================================================================
void NoteSnapper::passLearnedNoteOn (const juce::MidiMessage& message, int samplePosition, juce::MidiBuffer& output) noexcept
{
    // Learned notes pass unsnapped and unmapped; so does their release, also for a key whose earlier
    // note the host ended.
    auto& key = keyOutputNote[(size_t) (message.getChannel() - 1)][(size_t) message.getNoteNumber()];

    if (key == keyNoteEndedByHost)
        key = -1;

    output.addEvent (message, samplePosition);
}

void NoteSnapper::noteOn (const juce::MidiMessage& message,
                          int samplePosition,
                          double positionBeats,
                          const ChordMapSnapshot* map,
                          juce::MidiBuffer& output) noexcept
{
    const int note = message.getNoteNumber();
    const auto channel = (size_t) (message.getChannel() - 1);
    auto& key = keyOutputNote[channel][(size_t) note];

    // The same key again before its note-off: it already sounds, so nothing more is sent.
    if (key >= 0)
        return;

    // A new key, or one struck again after the host ended its note: it sounds afresh.
    const int snapped = snap (note, positionBeats, map);

    key = snapped;
    // If two keys both snap to 60, the count reaches 2; the first release lowers it to 1 and sends
    // nothing, the second sends the note-off.
    ++outputKeyCount[channel][(size_t) snapped];
    soundingNotes.set (snapped, true);

    auto rewritten = message;
    rewritten.setNoteNumber (snapped);
    output.addEvent (rewritten, samplePosition);
}

void NoteSnapper::noteOff (const juce::MidiMessage& message, int samplePosition, juce::MidiBuffer& output) noexcept
{
    const int note = message.getNoteNumber();
    const auto channel = (size_t) (message.getChannel() - 1);
    const int mapped = std::exchange (keyOutputNote[channel][(size_t) note], -1);

    // The host's stop or re-prepare has already ended this key's note; a note-off now could only
    // cut a note that a later key sounds.
    if (mapped == keyNoteEndedByHost)
        return;

    // No snapped note is stored for this key, as after a learned note-on, so the release passes
    // unchanged.
    if (mapped < 0)
    {
        soundingNotes.set (note, soundsOnAnyChannel (note));
        output.addEvent (message, samplePosition);
        return;
    }

    auto& count = outputKeyCount[channel][(size_t) mapped];

    if (count > 0)
        --count;

    // Another held key still sounds the same output note on this channel.
    if (count > 0)
        return;

    // The flag covers all channels together, so it stays set while another channel sounds this
    // note.
    soundingNotes.set (mapped, soundsOnAnyChannel (mapped));
    auto released = message;
    released.setNoteNumber (mapped);
    output.addEvent (released, samplePosition);
}

int NoteSnapper::snap (int note, double positionBeats, const ChordMapSnapshot* map) const noexcept
{
    if (bypassed.load() || map == nullptr)
        return note;

    const auto& candidates = map->candidatesAt (positionBeats, snapMode.load());

    if (candidates.empty())
        return note;

    const int lastIndex = static_cast<int> (candidates.size()) - 1;
    // The shift is unbounded; widen before adding so that no sum overflows.
    const auto shifted = (juce::int64) findNearestIndex (candidates, note) + (juce::int64) shift.load();
    // With three candidates, nearest index 1 and a shift of 5 give 6, which is clamped to 2, the
    // last chord note.
    int output = candidates[(size_t) juce::jlimit ((juce::int64) 0, (juce::int64) lastIndex, shifted)];

    if (spreadVoicing.load() && soundsOnAnyChannel (output))
    {
        // Give way to the nearest chord note that sounds on no channel, measured from the key that
        // was played.
        int bestDistance = spreadSearchRangeSemitones + 1;

        for (int candidate : candidates)
        {
            const int distance = std::abs (candidate - note);

            // The strict comparison keeps the first of two equally near notes. If no free note is
            // in range, the output stays on the note that already sounds.
            if (! soundsOnAnyChannel (candidate) && distance < bestDistance)
            {
                bestDistance = distance;
                output = candidate;
            }
        }
    }

    return output;
}
