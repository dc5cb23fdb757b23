#include "theory/PatternCatalogue.h"

#include <BinaryData.h>

#include <limits>

namespace
{
// Like juce::var's int conversion, but a double out of int range is clamped instead of being cast
// (which would be undefined behaviour).
int varToInt (const juce::var& value)
{
    if (value.isDouble())
    {
        constexpr auto lowest = (double) std::numeric_limits<int>::lowest();
        constexpr auto highest = (double) std::numeric_limits<int>::max();
        return (int) juce::jlimit (lowest, highest, (double) value);
    }

    if (value.isInt64())
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::lowest(),
                                   (juce::int64) std::numeric_limits<int>::max(),
                                   (juce::int64) value);

    return (int) value;
}

std::vector<int> toIntList (const juce::var& value)
{
    std::vector<int> result;

    if (const auto* array = value.getArray())
    {
        result.reserve ((size_t) array->size());

        for (const auto& element : *array)
            result.push_back (varToInt (element));
    }

    return result;
}

// A missing key and a JSON null both read as void, which converts to an empty string.
juce::String readText (const juce::DynamicObject& object, const char* key)
{
    return object.getProperty (key).toString();
}

ProgressionPattern readPattern (const juce::DynamicObject& object)
{
    ProgressionPattern pattern;
    pattern.id = readText (object, "id");
    pattern.mode = readText (object, "mode");
    pattern.filenameDegrees = readText (object, "filenameDegrees");
    pattern.variantLetter = readText (object, "variantLetter");
    pattern.primaryDescriptor = readText (object, "primaryDescriptor");
    pattern.secondaryDescriptor = readText (object, "secondaryDescriptor");
    pattern.qualityFolder = readText (object, "qualityFolder");
    pattern.chordCount = varToInt (object.getProperty ("chordCount"));
    pattern.degrees = toIntList (object.getProperty ("degrees"));
    pattern.chordDurationsTicks = toIntList (object.getProperty ("chordDurationsTicks"));

    if (const auto* chords = object.getProperty ("chordIntervals").getArray())
    {
        pattern.chordIntervals.reserve ((size_t) chords->size());

        // A chord that is not an array still counts as a chord, just one with no notes.
        for (const auto& chord : *chords)
            pattern.chordIntervals.push_back (toIntList (chord));
    }

    return pattern;
}
} // namespace

std::vector<ProgressionPattern> parsePatternCatalogue (const juce::String& jsonText)
{
    std::vector<ProgressionPattern> patterns;

    const auto parsed = juce::JSON::parse (jsonText);
    const auto* elements = parsed.getArray();

    if (elements == nullptr)
        return patterns;

    patterns.reserve ((size_t) elements->size());

    for (const auto& element : *elements)
    {
        const auto* object = element.getDynamicObject();

        if (object == nullptr)
            continue;

        auto pattern = readPattern (*object);

        if (! pattern.chordIntervals.empty())
            patterns.push_back (std::move (pattern));
    }

    return patterns;
}

std::vector<ProgressionPattern> loadPatternCatalogue()
{
    // The resource's own size, so the text is neither cut short nor read past its end.
    return parsePatternCatalogue (juce::String::createStringFromData (BinaryData::patterns_json,
                                                                      BinaryData::patterns_jsonSize));
}
