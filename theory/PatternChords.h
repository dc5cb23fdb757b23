#pragma once

#include "theory/ChordTimeline.h"
#include "theory/ProgressionPattern.h"

#include <vector>

// Catalogue lengths are ticks at this resolution.
constexpr int patternTicksPerBeat = 96;

// Length used for a chord whose stored length is missing, zero or negative: two beats.
constexpr int defaultChordTicks = 192;

// The chords from k to the end, then the chords before k. k is meant to lie in 0..size; any other
// value is brought into that range modulo the size.
std::vector<std::vector<int>> rotateChords (const std::vector<std::vector<int>>& chords, int k);

// Rotates the chord order by offset steps (positive moves later chords to the front: A B C D by 1 gives
// B C D A). Degrees, intervals and lengths rotate together; patterns of fewer than two chords are
// returned unchanged.
ProgressionPattern rotatePattern (const ProgressionPattern& pattern, int offset);

// Stretches the four-bar chord lengths to a loop of loopBars bars (lengths × loopBars / 4, halves
// rounded away from zero). One-chord patterns keep their full length whatever the loop.
ProgressionPattern scalePatternDurations (const ProgressionPattern& pattern, int loopBars);

// The pattern's chords in the key keyOffset semitones above C, one segment per interval list,
// contiguous from beat 0; the loop length is their total.
ChordTimeline buildPatternTimeline (const ProgressionPattern& pattern, int keyOffset);
