#include "processor/realtime/NoteSnapper.h"

#include <cstdlib>
#include <utility>

namespace
{
constexpr int spreadSearchRangeSemitones = 24;
} // namespace

NoteSnapper::NoteSnapper (SoundingNotes& soundingOutputNotes)
    : soundingNotes (soundingOutputNotes)
{
    for (auto& channel : keyOutputNote)
        channel.fill (-1);
}

//==============================================================================
void NoteSnapper::followPosition (bool hasPosition, double ppq, const ChordMapSnapshot* map) noexcept
{
    if (hasPosition && map != nullptr && ! map->timeline.segments.empty())
        currentSegmentIndex.store (map->timeline.indexAt (ppq));
}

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

    for (const auto& channel : keyOutputNote)
        if (channel[(size_t) noteNumber] >= 0)
            return true;

    return false;
}

int NoteSnapper::countKeysSounding (int channel, int noteNumber) const noexcept
{
    if (channel < 1 || channel > midiChannels || noteNumber < 0 || noteNumber > 127)
        return 0;

    return outputKeyCount[(size_t) channel - 1][(size_t) noteNumber];
}

//==============================================================================
void NoteSnapper::endSoundingNotes (juce::MidiBuffer* outputNow) noexcept
{
    constexpr auto source = SoundingNotes::Source::key;

    for (int channel = 0; channel < midiChannels; ++channel)
    {
        for (int note = 0; note < 128; ++note)
        {
            // Each key is a hold of its own; the last one let go ends the note.
            for (auto& count = outputKeyCount[(size_t) channel][(size_t) note]; count > 0; --count)
            {
                if (outputNow != nullptr)
                    soundingNotes.noteOff (source, channel + 1, note, 0, *outputNow);
                else
                    soundingNotes.noteOffAtNextBlock (source, channel + 1, note);
            }
        }

        for (auto& output : keyOutputNote[(size_t) channel])
            if (output >= 0)
                output = keyNoteEndedByHost;
    }

    heldKeys = 0;
}

void NoteSnapper::endSoundingNotes (juce::MidiBuffer& output) noexcept
{
    endSoundingNotes (&output);
}

void NoteSnapper::endSoundingNotesAtNextBlock() noexcept
{
    endSoundingNotes (nullptr);
}

//==============================================================================
void NoteSnapper::strike (const juce::MidiMessage& message, int outputNote, int samplePosition, juce::MidiBuffer& output) noexcept
{
    // Only a key that sounds nothing strikes: the callers return for one that already sounds.
    keyOutputNote[(size_t) (message.getChannel() - 1)][(size_t) message.getNoteNumber()] = outputNote;
    ++heldKeys;
    ++outputKeyCount[(size_t) (message.getChannel() - 1)][(size_t) outputNote];

    auto rewritten = message;
    rewritten.setNoteNumber (outputNote);
    soundingNotes.noteOn (SoundingNotes::Source::key, rewritten, samplePosition, output);
}

void NoteSnapper::noteOnAsPlayed (const juce::MidiMessage& message, int samplePosition, juce::MidiBuffer& output) noexcept
{
    // The same key again before its note-off: it already sounds, so nothing more is sent.
    if (keyOutputNote[(size_t) (message.getChannel() - 1)][(size_t) message.getNoteNumber()] >= 0)
        return;

    strike (message, message.getNoteNumber(), samplePosition, output);
}

void NoteSnapper::noteOn (const juce::MidiMessage& message,
                          int samplePosition,
                          double positionBeats,
                          const ChordMapSnapshot* map,
                          juce::MidiBuffer& output) noexcept
{
    const int note = message.getNoteNumber();

    // The same key again before its note-off: it already sounds, so nothing more is sent.
    if (keyOutputNote[(size_t) (message.getChannel() - 1)][(size_t) note] >= 0)
        return;

    // A new key, or one struck again after the host ended its note: it sounds afresh.
    strike (message, snap (note, positionBeats, map), samplePosition, output);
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

    if (mapped < 0)
    {
        soundingNotes.passNoteOff (message, samplePosition, output);
        return;
    }

    --heldKeys;
    auto& count = outputKeyCount[channel][(size_t) mapped];

    if (count > 0)
        --count;

    auto released = message;
    released.setNoteNumber (mapped);
    soundingNotes.noteOff (SoundingNotes::Source::key, released, samplePosition, output);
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
    int output = candidates[(size_t) juce::jlimit ((juce::int64) 0, (juce::int64) lastIndex, shifted)];

    if (spreadVoicing.load() && soundsOnAnyChannel (output))
    {
        // Give way to the nearest chord note that sounds on no channel, measured from the key that
        // was played.
        int bestDistance = spreadSearchRangeSemitones + 1;

        for (int candidate : candidates)
        {
            const int distance = std::abs (candidate - note);

            if (! soundsOnAnyChannel (candidate) && distance < bestDistance)
            {
                bestDistance = distance;
                output = candidate;
            }
        }
    }

    return output;
}
