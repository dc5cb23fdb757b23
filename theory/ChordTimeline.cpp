/*
 * Finds the chord at a beat and turns pitch classes into MIDI notes. indexAt does the search, and
 * segmentAt returns the segment at its index. The free functions keep no state: findNearestIndex
 * picks from a list such as collectSnapCandidates builds, while buildChordVoicing works out its
 * own notes from a base note.
 */
#include "theory/ChordTimeline.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdlib>

namespace
{
constexpr double lookAheadBeats = 0.02;
constexpr int lowestSnapNote = 21; // A0
constexpr int highestSnapNote = 119;

// The % operator keeps the dividend's sign, hence the added 12: pitch class 2 above root 9 is -7,
// then 5. A full MIDI note works as the root too.
int intervalAbove (int pitchClass, int root)
{
    return ((pitchClass - root) % 12 + 12) % 12;
}
} // namespace

int ChordTimeline::indexAt (double beat) const
{
    double position = 0.0;

    // A non-finite position would make fmod return NaN and match nothing; it then falls back to the
    // last segment like any other position outside the segments.
    if (loopLengthBeats > 0.0)
        position = std::fmod (std::fmod (beat + lookAheadBeats, loopLengthBeats) + loopLengthBeats, loopLengthBeats);

    const auto count = static_cast<int> (segments.size());

    for (int i = 0; i < count; ++i)
        if (segments[(size_t) i].startBeat <= position && position < segments[(size_t) i].endBeat)
            return i;

    // Reached when no half-open range holds the position, such as a gap; an empty list gives -1.
    return count - 1;
}

const ChordSegment& ChordTimeline::segmentAt (double beat) const
{
    return segments[(size_t) indexAt (beat)];
}

double snapToHalfBeat (double beat)
{
    return std::round (2.0 * beat) / 2.0;
}

std::vector<int> collectSnapCandidates (const std::vector<int>& pitchClasses, int rootPitchClass)
{
    std::vector<int> candidates;
    candidates.reserve (64);

    // 21 has pitch class 9, so adding 3 gives the distance up to the root: root 0 starts at 24,
    // root 9 at 21.
    const int startNote = rootPitchClass < 0 ? lowestSnapNote
                                             : (rootPitchClass + 3) % 12 + lowestSnapNote;

    for (int note = startNote; note <= highestSnapNote; ++note)
        if (std::find (pitchClasses.begin(), pitchClasses.end(), note % 12) != pitchClasses.end())
            candidates.push_back (note);

    return candidates;
}

int findNearestIndex (const std::vector<int>& candidates, int note)
{
    int bestDistance = INT_MAX;
    int result = 0;

    for (size_t i = 0; i < candidates.size(); ++i)
    {
        const int distance = std::abs (candidates[i] - note);

        // Strictly less keeps the earlier candidate on a tie: note 62 between 60 and 64 picks 60.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            result = static_cast<int> (i);
        }
    }

    return result;
}

std::vector<int> buildChordVoicing (const std::vector<int>& pitchClasses, int rootPitchClass, int baseNote)
{
    std::vector<int> order;
    order.reserve (pitchClasses.size());

    const bool rootInSet = rootPitchClass >= 0
                           && std::find (pitchClasses.begin(), pitchClasses.end(), rootPitchClass) != pitchClasses.end();

    if (rootInSet)
    {
        std::vector<int> others;

        for (int pc : pitchClasses)
            if (pc != rootPitchClass)
                others.push_back (pc);

        // Sorting by distance above the root, not by number, gives 9, 0, 4 for root 9.
        std::sort (others.begin(), others.end(), [rootPitchClass] (int a, int b) {
            return intervalAbove (a, rootPitchClass) < intervalAbove (b, rootPitchClass);
        });

        order.push_back (rootPitchClass);
        order.insert (order.end(), others.begin(), others.end());
    }
    else
    {
        order = pitchClasses;
        std::sort (order.begin(), order.end());
    }

    std::vector<int> notes;
    notes.reserve (order.size());
    int previous = baseNote - 1;

    for (int pc : order)
    {
        int note = baseNote + intervalAbove (pc, baseNote);

        // Lifts the note by just enough octaves to pass the previous one. From base 60, the order
        // 9, 0, 4 gives 69, then 60 raised to 72, then 64 raised to 76.
        if (note <= previous)
            note += 12 * ((previous - note + 12) / 12);

        notes.push_back (note);
        previous = note;
    }

    return notes;
}
