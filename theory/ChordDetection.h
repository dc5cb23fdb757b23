#pragma once

#include <JuceHeader.h>

#include "theory/TimedNote.h"

#include <array>
#include <limits>
#include <vector>

// Finds a short chord progression (at most eight chords over a 1, 2, 4 or 8 bar loop, on a 2-beat grid)
// in a list of timed notes. Pure functions: no state apart from the template list, no locks, no I/O.

struct DetectedChord
{
    std::vector<int> pitchClasses; // ascending, unique, at most 6
    int rootPitchClass = -1;       // -1 when the chord has no tones
    double startBeat = 0.0;        // multiple of 2
    double endBeat = 0.0;          // multiple of 2, exclusive

    bool operator== (const DetectedChord& other) const
    {
        return pitchClasses == other.pitchClasses && rootPitchClass == other.rootPitchClass
               && startBeat == other.startBeat && endBeat == other.endBeat;
    }
};

struct ChordDetectionResult
{
    bool ok = false;
    juce::String message;              // why nothing was found; empty on success
    std::vector<DetectedChord> chords; // contiguous, covering [0, loopBars * 4)
    int loopBars = 4;                  // 1, 2, 4 or 8
    bool truncated = false;            // only the first 8 bars were used
};

// One weight per pitch class 0..11.
struct PitchClassWeights
{
    std::array<double, 12> weights {};

    double& operator[] (int pitchClass) noexcept { return weights[(size_t) pitchClass]; }
    double operator[] (int pitchClass) const noexcept { return weights[(size_t) pitchClass]; }

    // Bits of the pitch classes that carry at least a fifth of the heaviest weight; 0 when all are empty.
    int strongPitchClassMask() const noexcept;
};

struct ChordTemplate
{
    int pitchClassMask = 0; // bit n set: pitch class n is a chord tone
    int noteCount = 0;      // intervals in the shape it was built from
};

// Everything scoreChordSpan needs about the 2-beat cells of one analysis.
struct ChordSpanContext
{
    std::vector<bool> nonEmpty;
    std::vector<PitchClassWeights> bassWeighted; // with the bass bonus
    std::vector<PitchClassWeights> plain;        // weighted overlaps only
    double infinity = std::numeric_limits<double>::infinity();
};

// The chords of the notes. Never throws; every input, however odd, gives a result.
ChordDetectionResult detectChords (std::vector<TimedNote> notes);

// Weighted overlaps of the notes with [from, to) per pitch class, plus a bass bonus of 0.25 for the
// lowest sounding note at each quarter-beat sample point (offset by an eighth) of the window.
PitchClassWeights computeCellWeights (const std::vector<TimedNote>& notes, double from, double to);

// Pitch class of the lowest note sounding at the beat (startBeat <= beat < endBeat), -1 when none sounds.
int lowestPitchClassAt (const std::vector<TimedNote>& notes, double beat);

bool hasAnyWeight (const PitchClassWeights& weights) noexcept;

// The 324 chord templates (27 shapes on 12 roots), built once on first use.
const std::vector<ChordTemplate>& getChordTemplates();

// Cost of one chord over the cells [firstCell, lastCell); +infinity when the span holds no notes.
double scoreChordSpan (const ChordSpanContext& context, int firstCell, int lastCell);

// The chord read directly off the notes sounding in [startBeat, endBeat).
DetectedChord chordForSpan (const std::vector<TimedNote>& notes, double startBeat, double endBeat);

// Joins neighbours with identical tone lists; the joined chord keeps the root of the longer part
// (the earlier one when they are equally long).
void mergeRepeatedChords (std::vector<DetectedChord>& chords);
