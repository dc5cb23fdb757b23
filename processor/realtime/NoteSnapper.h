#pragma once

#include "processor/progression/ChordMapSnapshot.h"
#include "processor/realtime/SoundingNotes.h"
#include "theory/SnapMode.h"

#include <JuceHeader.h>

#include <array>
#include <atomic>

constexpr int midiChannels = 16;

// One entry per MIDI channel (index 0 is channel 1) and note number.
template <typename Value>
using PerChannelNoteTable = std::array<std::array<Value, 128>, midiChannels>;

// Moves every played note-on to the nearest note of the chord sounding at that moment, and keeps the
// note-offs consistent with what was sent: each key remembers the note it sounds on its own channel and
// holds it in the shared output, so its release, or the host stopping the transport or re-preparing in
// between, lets go of exactly that note.
class NoteSnapper
{
public:
    explicit NoteSnapper (SoundingNotes& soundingOutputNotes);

    //==============================================================================
    // Settings: set from the editor or the state restore, read by the audio thread at every note.
    void setSnapMode (SnapMode mode) noexcept { snapMode.store (mode); }
    SnapMode getSnapMode() const noexcept { return snapMode.load(); }

    // A whole number of candidate steps added to every snap; unbounded, clamped where it is used.
    void addToShift (int steps) noexcept { shift.fetch_add (steps); }
    void setShift (int steps) noexcept { shift.store (steps); }
    int getShift() const noexcept { return shift.load(); }

    // Snapping off: notes pass with their own numbers, still through the maps.
    void setBypassed (bool shouldBypass) noexcept { bypassed.store (shouldBypass); }
    bool isBypassed() const noexcept { return bypassed.load(); }

    // Avoid sending a note that another held key already sounds.
    void setSpreadVoicing (bool shouldSpread) noexcept { spreadVoicing.store (shouldSpread); }
    bool isSpreadVoicing() const noexcept { return spreadVoicing.load(); }

    // Any thread: the index of the chord sounding at the start of the latest block with a host
    // position, -1 before the first.
    int getCurrentSegmentIndex() const noexcept { return currentSegmentIndex.load(); }

    //==============================================================================
    // Audio thread.

    // Block start: finds the chord sounding at the host's position.
    void followPosition (bool hasPosition, double ppq, const ChordMapSnapshot* map) noexcept;

    // A transport stop: every note a key sounds ends at the block's first sample.
    void endSoundingNotes (juce::MidiBuffer& output) noexcept;

    // A played note-on, snapped at the position (in beats) to the map's chord.
    void noteOn (const juce::MidiMessage& message, int samplePosition, double positionBeats, const ChordMapSnapshot* map, juce::MidiBuffer& output) noexcept;

    // A note-on while learning: it sounds as played, unsnapped, and is held like any other key.
    void noteOnAsPlayed (const juce::MidiMessage& message, int samplePosition, juce::MidiBuffer& output) noexcept;

    void noteOff (const juce::MidiMessage& message, int samplePosition, juce::MidiBuffer& output) noexcept;

    // Whether a key of this note number is down on any channel and sounds a note.
    bool isKeyHeld (int noteNumber) const noexcept;
    bool isAnyKeyHeld() const noexcept { return heldKeys > 0; }

    // How many held keys on the channel (1..16) sound the output note.
    int countKeysSounding (int channel, int noteNumber) const noexcept;

    //==============================================================================
    // The host's prepare, reset and release, which never run during a block and may run off the audio
    // thread: the notes the keys sound end at the next block's start, and the keys that sounded them
    // send nothing when released.
    void endSoundingNotesAtNextBlock() noexcept;

private:
    int snap (int note, double positionBeats, const ChordMapSnapshot* map) const noexcept;
    void strike (const juce::MidiMessage& message, int outputNote, int samplePosition, juce::MidiBuffer& output) noexcept;
    void endSoundingNotes (juce::MidiBuffer* outputNow) noexcept;
    bool soundsOnAnyChannel (int note) const noexcept;

    SoundingNotes& soundingNotes;

    std::atomic<SnapMode> snapMode { SnapMode::chords };
    std::atomic<int> shift { 0 };
    std::atomic<bool> bypassed { false };
    std::atomic<bool> spreadVoicing { true };
    std::atomic<int> currentSegmentIndex { -1 };

    // For each key, the note number it sounds, -1 for none, or keyNoteEndedByHost once a stop,
    // re-prepare or reset has ended that note (its release then sends nothing). For each output note,
    // how many held keys sound it.
    static constexpr int keyNoteEndedByHost = -2;
    PerChannelNoteTable<int> keyOutputNote {};
    PerChannelNoteTable<int> outputKeyCount {};

    // How many entries of keyOutputNote name a note: asked every block, where scanning the table
    // would cost more than the rest of an idle block.
    int heldKeys = 0;

    JUCE_DECLARE_NON_COPYABLE (NoteSnapper)
};
