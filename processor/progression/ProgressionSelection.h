#pragma once

// What the processor plays, as the pattern browser shows it: the selected catalogue pattern (-1 for
// none) in its key over its loop length, and whether the custom chords stand in for it.
struct ProgressionSelection
{
    int patternIndex = -1;
    int keyOffset = 0;
    int loopBars = 4;
    bool customMode = false;

    bool operator== (const ProgressionSelection& other) const
    {
        return patternIndex == other.patternIndex && keyOffset == other.keyOffset && loopBars == other.loopBars
               && customMode == other.customMode;
    }

    bool operator!= (const ProgressionSelection& other) const { return ! (*this == other); }
};
