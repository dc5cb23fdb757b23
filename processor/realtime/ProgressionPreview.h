#pragma once

#include "processor/progression/ChordMapSnapshot.h"
#include "processor/realtime/BlockContext.h"
#include "processor/realtime/SoundingNotes.h"

#include <JuceHeader.h>

#include <array>
#include <atomic>
#include <optional>

// PREVIEW MAP: the chord map as gently strummed chords, in step with the host's transport. The events
// come ready-made with each published chord map, one list per snap mode; the audio thread plays them
// and starts the current chord again whenever the map or the snap mode changes or the host jumps
// back. The message thread only switches it on and off, through atomics.
class ProgressionPreview
{
public:
    explicit ProgressionPreview (SoundingNotes& soundingOutputNotes);

    //==============================================================================
    // Message thread (stop also from the host's prepare).

    // Switches the preview on for the map and mode; does nothing when they give no events.
    void start (const ChordMapSnapshot* map, SnapMode mode);

    // Switches it off; its notes end at the next block.
    void stop();

    // Pauses the preview while the chord map's boundary is dragged; turning it on ends the sounding
    // notes at the next block. Returns the previous value.
    bool setSuppressed (bool on);

    // The host's reset or release, between blocks on any thread: the preview's notes end at the
    // next block, and a preview left on starts the chord sounding there again when it next plays.
    void endSoundingNotesAtNextBlock() noexcept;

    bool isOn() const noexcept { return on.load(); }
    bool isSuppressed() const noexcept { return suppressed.load(); }

    //==============================================================================
    // Audio thread.

    // A played note-on switches the preview off and ends its notes ahead of the played note, so that
    // a key landing on a note the preview holds is not cut by the preview's note-off.
    void stopForPlayedNote (juce::MidiBuffer& output) noexcept;

    // The preview's stage of the block. A held key pauses it.
    void play (const BlockContext& context, const ChordMapSnapshot* map, SnapMode mode, bool keyHeld, juce::MidiBuffer& output) noexcept;

private:
    void emit (const PreviewEvent& event, juce::MidiBuffer& output) noexcept;
    void allNotesOff (juce::MidiBuffer& output) noexcept;
    double restartPosition (const ChordTimeline& timeline, double loopPosition) const noexcept;
    void playDueEvents (const std::vector<PreviewEvent>& events, double previous, double current, bool restart, juce::MidiBuffer& output) noexcept;

    SoundingNotes& soundingNotes;

    std::atomic<bool> on { false };
    std::atomic<bool> startRequested { false };
    std::atomic<bool> notesOffRequested { false };
    std::atomic<bool> suppressed { false };

    // Audio thread: the map generation and snap mode the preview plays, and the loop position up to
    // which it has played them (negative: look for the start again at the next block with a position).
    int playedGeneration = -1;
    SnapMode playedMode = SnapMode::chords;
    double positionBeats = -1.0;
    std::optional<double> lastPlayingPpq; // the host's position at the last block that played
    double lastPlayingBlockBeats = 0.0;   // and that block's length
    std::array<bool, 128> noteSounding {};

    JUCE_DECLARE_NON_COPYABLE (ProgressionPreview)
};
