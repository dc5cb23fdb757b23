#pragma once

#include "theory/ProgressionPattern.h"

// The catalogue pattern the progression model has selected, with its chord count; no pattern and no
// chords when none is selected (an empty catalogue).
struct SelectedPattern
{
    int index = -1;
    const ProgressionPattern* pattern = nullptr; // into the catalogue, which never changes
    int chordCount = 0;

    bool isValid() const noexcept { return pattern != nullptr; }
};
