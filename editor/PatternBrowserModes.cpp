/*
 * Translates between the mode box's ids, the mode keys and the texts shown to the user. A mode's
 * position in modeKeys links them: the box ids and the display names are both derived from it, so
 * modeDisplayNames has to keep the order of modeKeys.
 */
#include "editor/PatternBrowserModes.h"

#include "theory/Modes.h"

namespace
{
constexpr int firstModeComboId = 2;
constexpr int makerFavoritesComboId = 11;

constexpr const char* modeDisplayNames[numModes] = { "Natural Minor", "Harmonic Minor", "Phrygian", "Major",
                                                     "Dorian", "Lydian", "Mixolydian", "Locrian" };

// U+00B7 MIDDLE DOT between spaces.
const juce::String itemSeparator = juce::String (" ") + juce::String::charToString ((juce::juce_wchar) 0x00b7) + " ";
} // namespace

juce::String comboIdToModeKey (int id)
{
    if (id == 1)
        return allModesFilterId;

    // Id 2 is rank 0 and id 9 is rank 7. Id 10 matches no test here and falls through to the
    // user's favourites.
    if (id >= firstModeComboId && id < firstModeComboId + numModes)
        return modeKeys[(size_t) (id - firstModeComboId)];

    if (id == makerFavoritesComboId)
        return makerFavoritesFilterId;

    return favoritesFilterId;
}

int modeKeyToComboId (const juce::String& modeKey)
{
    const int rank = getModeRank (modeKey);
    // An unknown key has rank numModes, which would give id 10, the favourites, so it is sent back
    // to rank 0.
    return firstModeComboId + (rank < numModes ? rank : 0);
}

int getModeRank (const juce::String& modeKey)
{
    for (int rank = 0; rank < numModes; ++rank)
        if (modeKey == modeKeys[(size_t) rank])
            return rank;

    return numModes;
}

juce::String getModeDisplayName (const juce::String& modeKey)
{
    const int rank = getModeRank (modeKey);
    return rank < numModes ? juce::String (modeDisplayNames[rank]) : juce::String();
}

juce::String makePatternItemText (const ProgressionPattern& pattern)
{
    juce::String mood = pattern.primaryDescriptor;

    if (pattern.secondaryDescriptor.isNotEmpty())
        mood += " / " + pattern.secondaryDescriptor;

    auto text = getModeDisplayName (pattern.mode) + itemSeparator + pattern.filenameDegrees + pattern.variantLetter
                + itemSeparator + mood;

    if (pattern.qualityFolder == "five_notes")
        text += itemSeparator + "5 notes";

    return text;
}
