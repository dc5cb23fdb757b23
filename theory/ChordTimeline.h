#pragma once

#include <vector>

// One chord of a timeline, sounding over the half-open range [startBeat, endBeat).
struct ChordSegment
{
    double startBeat = 0.0;
    double endBeat = 0.0;
    std::vector<int> pitchClasses; // no repeats; empty = no chord sounds here
    int rootPitchClass = -1;       // 0..11, or -1 when the chord has no root

    bool operator== (const ChordSegment& other) const
    {
        return startBeat == other.startBeat && endBeat == other.endBeat
               && pitchClasses == other.pitchClasses && rootPitchClass == other.rootPitchClass;
    }
};

// The chords of the current progression, repeating every loopLengthBeats.
struct ChordTimeline
{
    std::vector<ChordSegment> segments;
    double loopLengthBeats = 0.0; // 0 or less: positions do not wrap

    // The chord sounding at a position, looking 0.02 beats ahead so that a note played just before a
    // chord change counts as part of the new chord. The timeline must hold at least one segment.
    const ChordSegment& segmentAt (double beat) const;

    // Index of the segment that segmentAt returns (same rule); the timeline must not be empty.
    int indexAt (double beat) const;
};

// Where a dragged chord boundary lands: on the half-beat grid, halves going away from zero.
double snapToHalfBeat (double beat);

// Ascending MIDI notes whose pitch class is in the set, from the lowest root note at or above A0 (21)
// up to 119. Without a root the list starts at 21.
std::vector<int> collectSnapCandidates (const std::vector<int>& pitchClasses, int rootPitchClass);

// Index of the candidate nearest to the note; ties go to the lower index. An empty list gives 0.
int findNearestIndex (const std::vector<int>& candidates, int note);

// The chord stacked upward from the base note in close voicing, root first when it is in the set.
std::vector<int> buildChordVoicing (const std::vector<int>& pitchClasses, int rootPitchClass, int baseNote);
