#include "processor/progression/SharedPatternCatalogue.h"

#include "theory/PatternCatalogue.h"

std::vector<ProgressionPattern> copySharedPatternCatalogue()
{
    // Thread-safe initialisation; juce::String copies share their text with atomic counts, so
    // instances on different threads can copy at once.
    static const std::vector<ProgressionPattern> parsed = loadPatternCatalogue();
    return parsed;
}
