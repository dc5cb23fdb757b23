#pragma once

#include "processor/storage/CustomChordSetFormat.h"

#include <JuceHeader.h>

#include <array>
#include <vector>

// What the user keeps outside the host's project, shared by every instance: saved custom chord sets
// (one ".tmchords" file per name in Documents/Tonvale Mistrel/My Chords) and the favourite patterns
// (Documents/Tonvale Mistrel/favorites.txt), beside the maker's favourites compiled into the module.
//
// Threads: message thread only; the audio thread never touches files. Failures are silent, and a
// failed write leaves the old file whole. Without a Documents folder there is no folder or file (an
// empty juce::File) and nothing is written.
class UserLibrary
{
public:
    // Reads the maker's favourites and the user's favourites file, once.
    UserLibrary();

    //==============================================================================
    // Saved chord sets.
    static juce::File getCustomChordsFolder();
    static juce::String toChordSetFileName (const juce::String& name);

    // Writes the first count chords under the name; a name with no legal characters writes nothing.
    static void saveCustomChordSet (const juce::String& name, const std::array<std::vector<int>, chordSetSlots>& notes, int count);

    // Reads the chords of the set the name is listed under into chords. A set that is missing,
    // unreadable or damaged fails with a sentence for the status line, and chords stays as it was.
    static juce::Result readCustomChordSet (const juce::String& name, std::vector<std::vector<int>>& chords);

    static bool deleteCustomChordSet (const juce::String& name);

    // The names of the saved sets, ignoring case.
    static juce::StringArray getCustomChordSetNames();

    //==============================================================================
    // Favourites.
    static juce::File getFavoritesFile();
    const juce::StringArray& getBuiltInFavorites() const noexcept { return builtInFavorites; }
    const juce::StringArray& getUserFavorites() const noexcept { return userFavorites; }

    // Adds or removes a user favourite and rewrites the file.
    void setFavorite (const juce::String& patternId, bool shouldBeFavorite);
    bool isFavorite (const juce::String& patternId) const;

private:
    juce::StringArray builtInFavorites;
    juce::StringArray userFavorites;

    // A favourites file that exists but cannot be read is never rewritten by this instance, so a
    // passing read error cannot wipe the user's list.
    bool favoritesFileUnreadable = false;

    JUCE_DECLARE_NON_COPYABLE (UserLibrary)
};
