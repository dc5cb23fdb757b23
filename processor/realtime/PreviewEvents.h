#pragma once

#include "theory/ChordTimeline.h"
#include "theory/SnapMode.h"

#include <vector>

// One scheduled message of the progression preview.
struct PreviewEvent
{
    double beat = 0.0; // position in the loop
    bool isNoteOn = false;
    int noteNumber = 0; // 0..127
};

// Beat ascending; at equal beats note-offs come first, so that a note shared by two neighbouring
// chords ends before it starts again.
bool comparePreviewEvents (const PreviewEvent& a, const PreviewEvent& b);

// The chords of a timeline as gently strummed chords: each chord's notes start 0.125 beats apart
// and all end with the chord. In KEY mode with a scale, a timeline of several chords becomes one
// strum of the scale over the whole loop; in ROOT mode a chord with a root sounds its root alone, an
// octave up. A timeline without segments or without a positive loop length gives none.
std::vector<PreviewEvent> makePreviewEvents (const ChordTimeline& timeline,
                                             SnapMode snapMode,
                                             const std::vector<int>& scalePitchClasses,
                                             int keyPitchClass);

// x wrapped into [0, m); 0 when m is not positive.
double positiveModulo (double x, double m);
