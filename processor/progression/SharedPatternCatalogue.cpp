#include "processor/progression/SharedPatternCatalogue.h"

#include "theory/PatternCatalogue.h"

std::shared_ptr<const std::vector<ProgressionPattern>> getSharedPatternCatalogue()
{
    // Thread-safe initialisation; the static holds the parse for the module's lifetime.
    static const auto parsed = std::make_shared<const std::vector<ProgressionPattern>> (loadPatternCatalogue());
    return parsed;
}
