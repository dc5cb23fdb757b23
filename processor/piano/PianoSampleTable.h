#pragma once

#include <array>

// One recorded note of the built-in piano.
struct PianoSampleInfo
{
    const char* resourceStem; // the embedded resource is named stem + "_flac"
    int rootNote;             // the MIDI note the recording plays at its own pitch
};

// The 30 recordings in ascending root order, three semitones apart from A0 (21) to C8 (108).
extern const std::array<PianoSampleInfo, 30> pianoSamples;

// The row of pianoSamples that plays a MIDI note: the one whose root is nearest.
int pianoSampleIndexForNote (int note);
