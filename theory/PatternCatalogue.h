#pragma once

#include "theory/ProgressionPattern.h"

#include <vector>

// Parses the embedded catalogue, in file order. Bad data is never an error: it just yields fewer
// patterns, or none when the text is not a JSON array.
std::vector<ProgressionPattern> loadPatternCatalogue();

// The parser behind loadPatternCatalogue, for any catalogue text. Elements that are not objects are
// skipped, and so are objects without at least one entry in "chordIntervals".
std::vector<ProgressionPattern> parsePatternCatalogue (const juce::String& jsonText);
