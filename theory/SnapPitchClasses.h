#pragma once

#include "theory/SnapMode.h"

#include <vector>

// The pitch set that played notes snap to under a snap mode, with the root the snap candidates start
// from. KEY without a scale and ROOT without a root fall back to the chord.
void selectSnapPitchClasses (SnapMode snapMode,
                             const std::vector<int>& chordPitchClasses,
                             int chordRoot,
                             const std::vector<int>& scalePitchClasses,
                             int keyPitchClass,
                             std::vector<int>& outPitchClasses,
                             int& outRoot);
