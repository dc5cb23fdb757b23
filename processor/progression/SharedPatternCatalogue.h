#pragma once

#include "theory/ProgressionPattern.h"

#include <vector>

// The embedded catalogue as loadPatternCatalogue reads it, parsed once per process: every instance
// gets its own copy of the parsed patterns, which takes a fraction of the time that parsing the
// 1.2 MB of JSON again would. The parsed patterns stay until the module unloads.
std::vector<ProgressionPattern> copySharedPatternCatalogue();
