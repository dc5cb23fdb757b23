#pragma once

#include <vector>

// The chord map shows two octaves, C3 (48) to B4 (71). A voicing stacked up from C3 sits low in
// that range, so it is raised by an octave when that brings its centre nearer to the middle of the
// two octaves (59.5) and its top note still fits. A tie keeps the lower octave.
// The notes must be ascending; an empty list comes back unchanged.
std::vector<int> shiftVoicingTowardMiddle (std::vector<int> voicing);
