/*
 * Maps a MIDI note to the recording that needs the least transposing, by scanning the whole table
 * for the smallest distance in semitones. Note 61 is 1 away from C4 (60) and 2 away from Ds4 (63),
 * so row 13 plays it.
 */
#include "processor/piano/PianoSampleTable.h"

#include <cstdlib>
#include <limits>

const std::array<PianoSampleInfo, 30> pianoSamples { {
    { "A0", 21 },
    { "C1", 24 },
    { "Ds1", 27 },
    { "Fs1", 30 },
    { "A1", 33 },
    { "C2", 36 },
    { "Ds2", 39 },
    { "Fs2", 42 },
    { "A2", 45 },
    { "C3", 48 },
    { "Ds3", 51 },
    { "Fs3", 54 },
    { "A3", 57 },
    { "C4", 60 },
    { "Ds4", 63 },
    { "Fs4", 66 },
    { "A4", 69 },
    { "C5", 72 },
    { "Ds5", 75 },
    { "Fs5", 78 },
    { "A5", 81 },
    { "C6", 84 },
    { "Ds6", 87 },
    { "Fs6", 90 },
    { "A6", 93 },
    { "C7", 96 },
    { "Ds7", 99 },
    { "Fs7", 102 },
    { "A7", 105 },
    { "C8", 108 },
} };

int pianoSampleIndexForNote (int note)
{
    // Notes beyond the recorded range fall to the end rows: 0 gives row 0 and 127 gives row 29.
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();

    for (size_t row = 0; row < pianoSamples.size(); ++row)
    {
        const int distance = std::abs (pianoSamples[row].rootNote - note);

        // Only a strictly nearer root wins; with the roots three apart no two are ever equally near.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = (int) row;
        }
    }

    return best;
}
