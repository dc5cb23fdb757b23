#pragma once

#include "processor/TonvaleMistrelMidiFxProcessor.h"

#include <vector>

// The custom chords as lists of pitch classes, one per chord: how the tests set and read them.

// Clears the custom chords, then gives chord i the notes of chords[i].
inline void replaceCustomChordNotes (TonvaleMistrelMidiFxProcessor& processor, const std::vector<std::vector<int>>& chords)
{
    processor.clearCustomChords();

    for (size_t i = 0; i < chords.size(); ++i)
        processor.setCustomChordNotes ((int) i, chords[i]);
}

inline std::vector<std::vector<int>> customChordNotesOf (const TonvaleMistrelMidiFxProcessor& processor)
{
    std::vector<std::vector<int>> chords;

    for (int i = 0; i < processor.getCustomChordCount(); ++i)
        chords.push_back (processor.getCustomChordNotes (i));

    return chords;
}
