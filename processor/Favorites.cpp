// The maker's favourites (embedded) and the user's favourites (Documents/Tonvale Mistrel/favorites.txt).
#include "processor/TonvaleMistrelMidiFxProcessor.h"

#include "platform/SafeFileIO.h"
#include "platform/UserFolders.h"
#include "processor/UntrustedXml.h"

#include <BinaryData.h>

namespace
{
// The catalogue has about 1,300 ids; a file far larger than all of them is not a favourites list.
constexpr juce::int64 maxFavoritesFileBytes = 16 * 1024 * 1024;
} // namespace

juce::File TonvaleMistrelMidiFxProcessor::getFavoritesFile()
{
    const auto documents = getUserDocumentsFolder();

    if (documents == juce::File())
        return {};

    return documents.getChildFile ("Tonvale Mistrel").getChildFile ("favorites.txt");
}

void TonvaleMistrelMidiFxProcessor::loadFavorites()
{
    // The resource's own size: it has no terminating zero.
    builtInFavorites = juce::StringArray::fromLines (juce::String::createStringFromData (BinaryData::vorn_favorites_txt,
                                                                                         BinaryData::vorn_favorites_txtSize));
    builtInFavorites.trim();
    builtInFavorites.removeEmptyStrings (true);

    userFavorites.clear();
    favoritesFileUnreadable = false;
    const auto file = getFavoritesFile();

    if (! file.existsAsFile())
        return;

    if (const auto bytes = readWholeFile (file, maxFavoritesFileBytes))
    {
        // Lines keep their blanks; lines of nothing but white space are dropped.
        userFavorites = juce::StringArray::fromLines (decodeTextFileBytes (*bytes));
        userFavorites.removeEmptyStrings (true);
    }
    else
    {
        favoritesFileUnreadable = true;
    }
}

void TonvaleMistrelMidiFxProcessor::setFavorite (const juce::String& patternId, bool shouldBeFavorite)
{
    // An id with a line break could not be read back as one line.
    if (patternId.isEmpty() || patternId.containsAnyOf ("\r\n"))
        return;

    if (shouldBeFavorite)
        userFavorites.addIfNotAlreadyThere (patternId);
    else
        userFavorites.removeString (patternId);

    const auto file = getFavoritesFile();

    if (file == juce::File() || favoritesFileUnreadable)
        return;

    file.getParentDirectory().createDirectory();

    // The ids joined by CR LF, no line end after the last, UTF-8 without a byte-order mark.
    const auto text = userFavorites.joinIntoString ("\r\n");
    replaceFileContents (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool TonvaleMistrelMidiFxProcessor::isFavorite (const juce::String& patternId) const
{
    return userFavorites.contains (patternId);
}
