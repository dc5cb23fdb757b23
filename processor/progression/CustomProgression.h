#pragma once

#include "processor/progression/ChordMapSnapshot.h"
#include "processor/storage/PluginStateFormat.h"
#include "theory/ChordDetection.h"
#include "theory/ChordTimeline.h"

#include <array>
#include <vector>

constexpr int maxCustomChords = 8;

// The user's own progression: up to eight chords, each a set of pitch classes with a root, with chord
// lengths that a drag, a forked pattern or an import may have set, and the key of the pattern it was
// forked from. Plain data and the rules for editing it; the progression model owns one, decides the
// mode and rebuilds the timeline, and guards it with its lock.
class CustomProgression
{
public:
    CustomProgression();

    //==============================================================================
    int getCount() const noexcept { return count; }

    // A copy of a slot's pitch classes; empty for a slot outside 0..7.
    std::vector<int> getNotes (int slot) const;

    // A slot's root pitch class, -1 for none or for a slot outside 0..7.
    int getRoot (int slot) const noexcept;

    // How many of the chords in use hold notes.
    int countNonEmpty() const noexcept;

    // How far the chords have been rotated since they were made, 0..count-1; the rotate stepper shows it.
    int getRotationOffset() const noexcept { return rotationOffset; }
    void setRotationOffset (int offset) noexcept { rotationOffset = offset; }

    // Forgets the chord lengths stored with the chords (from a drag, a forked pattern's timing or an
    // import), which adding or removing a chord otherwise carries along.
    void clearLengths() noexcept;

    // The key of the pattern the chords were forked from; an empty scale for none.
    const std::vector<int>& getRememberedScale() const noexcept { return rememberedScale; }
    int getRememberedTonic() const noexcept { return rememberedTonic; }

    //==============================================================================
    // A slot's notes, ascending without repeats, with a root found from them and the note just added.
    // A slot beyond the count raises it (the slots between become chords without notes) and drops the
    // lengths. False for a slot outside 0..7.
    bool setNotes (int slot, std::vector<int> pitchClasses);

    // Adds an empty chord, splitting a dragged last length on the half-beat grid; false at eight.
    bool add();

    // Removes the last chord, giving a dragged length to the chord before; false with none.
    bool removeLast();

    // The chords of a live timeline (at most eight), with its scale as the remembered key and its chord
    // lengths; the lengths count as dragged when the pattern had dragged timing.
    void forkFrom (const ChordTimeline& timeline, const ScaleSnapshot& scale, bool patternTimingWasDragged);

    // Moves every pitch class, root and the remembered key up by 1..11 semitones, in place (a slot's
    // order is kept, so it may stop being ascending).
    void shiftPitchClasses (int interval);

    // Rotates the chords (and their lengths, when there is one per chord) so that chord steps comes
    // first; false with fewer than two chords.
    bool rotate (int steps);

    // Replaces everything with the chords given: no roots, no remembered key, default lengths.
    void replace (const std::vector<std::vector<int>>& chords);

    // The chords a detection found (at most eight), with their roots and lengths, counted as dragged.
    void replaceWithDetected (const std::vector<DetectedChord>& detected);

    // As the plug-in state saves them, and back.
    SavedCustomChords toSaved() const;
    void restore (const SavedCustomChords& saved);

    //==============================================================================
    // Chord lengths in beats for count chords over a loop: the stored ones when there is one per chord,
    // otherwise the default shares of the loop.
    std::vector<double> getLengths (int chordCount, int loopBars) const;

    // The chords back to back from beat 0; none without chords.
    ChordTimeline buildTimeline (int loopBars) const;

    // The same, or one empty chord over the default length of a single chord when there are none.
    ChordTimeline buildTimelineOrEmpty (int loopBars) const;

    // Moves the end of a chord to a beat on the half-beat grid, keeping half a beat for each of the two
    // chords; the lengths then count as dragged. False for a boundary that does not exist.
    bool moveBoundary (int boundaryIndex, double beat, int loopBars);

private:
    std::array<std::vector<int>, maxCustomChords> notes;
    std::array<int, maxCustomChords> roots {};
    int count = 0;
    int rotationOffset = 0;
    std::vector<int> rememberedScale;
    int rememberedTonic = -1;
    // The chord lengths in beats stored with the chords (used when there is one per chord), and
    // whether they come from a drag, a forked pattern's timing or an import.
    std::vector<double> lengthsBeats;
    bool timingDragged = false;
};
