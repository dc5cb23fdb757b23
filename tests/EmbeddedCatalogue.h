#pragma once

#include "theory/PatternCatalogue.h"

#include <BinaryData.h>

#include <JuceHeader.h>

#include <vector>

// The catalogue as the plug-in loads it, parsed once per test process.
inline const std::vector<ProgressionPattern>& embeddedCatalogue()
{
    static const auto patterns = loadPatternCatalogue();
    return patterns;
}

// The built-in favourites as the processor reads them: lines trimmed, blank lines dropped.
inline juce::StringArray embeddedMakerFavourites()
{
    const auto text = juce::String::createStringFromData (BinaryData::vorn_favorites_txt, BinaryData::vorn_favorites_txtSize);
    auto lines = juce::StringArray::fromLines (text);
    lines.trim();
    lines.removeEmptyStrings (true);
    return lines;
}
