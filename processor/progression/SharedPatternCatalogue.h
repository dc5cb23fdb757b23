#pragma once

#include "theory/ProgressionPattern.h"

#include <memory>
#include <vector>

// The embedded catalogue as loadPatternCatalogue reads it, parsed once per process and read by every
// instance in place: the patterns never change, so no instance needs a copy of its own. They stay
// until the module unloads, so that closing the last instance frees none of them.
std::shared_ptr<const std::vector<ProgressionPattern>> getSharedPatternCatalogue();
