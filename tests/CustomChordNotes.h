#pragma once

#include "processor/TonvaleMistrelMidiFxProcessor.h"

#include <vector>

// The custom chords as lists of pitch classes, one per chord: how the tests set and read them.

// Clears the custom chords, then gives chord i the notes of chords[i].
inline void replaceCustomChordNotes (TonvaleMistrelMidiFxProcessor& processor, const std::vector<std::vector<int>>& chords)
{
    processor.getModel().clearCustomChords();

    for (size_t i = 0; i < chords.size(); ++i)
        processor.getModel().setCustomChordNotes ((int) i, chords[i]);
}

inline std::vector<std::vector<int>> customChordNotesOf (const TonvaleMistrelMidiFxProcessor& processor)
{
    std::vector<std::vector<int>> chords;

    for (int i = 0; i < processor.getModel().getCustomChordCount(); ++i)
        chords.push_back (processor.getModel().getCustomChordNotes (i));

    return chords;
}

// The rest of the custom progression, set as a state restore would set it: each change keeps what it
// does not name and rebuilds the live timeline in custom mode.
template <typename Change>
void changeCustomChords (TonvaleMistrelMidiFxProcessor& processor, Change&& change)
{
    auto chords = processor.getModel().getCustomChords();
    change (chords);
    processor.getModel().replaceCustomChords (chords);
}

using ChordsWithRoots = std::vector<std::pair<std::vector<int>, int>>;

// The chords in the slots with the roots given (not detected ones); the rest of the progression stays.
inline void putChordsWithRoots (SavedCustomChords& custom, const ChordsWithRoots& chords)
{
    for (size_t i = 0; i < custom.notes.size(); ++i)
    {
        custom.notes[i] = i < chords.size() ? chords[i].first : std::vector<int>();
        custom.roots[i] = i < chords.size() ? chords[i].second : -1;
    }

    custom.count = (int) chords.size();
}

// The chords with the roots given and a remembered key.
inline void setCustomChordsWithRoots (TonvaleMistrelMidiFxProcessor& processor,
                                      const ChordsWithRoots& chords,
                                      std::vector<int> scale = {},
                                      int key = -1)
{
    changeCustomChords (processor, [&] (SavedCustomChords& custom) {
        putChordsWithRoots (custom, chords);
        custom.rememberedKeyScale = std::move (scale);
        custom.rememberedKeyTonic = key;
    });
}

// The stored chord lengths in beats, counted as dragged or not.
inline void setStoredChordLengths (TonvaleMistrelMidiFxProcessor& processor, std::vector<double> lengths, bool dragged)
{
    changeCustomChords (processor, [&] (SavedCustomChords& custom) {
        custom.durationsBeats = std::move (lengths);
        custom.timingDragged = dragged;
    });
}
