#include "processor/storage/UserLibrary.h"

#include "platform/SafeFileIO.h"
#include "platform/UserFolders.h"
#include "processor/storage/CustomChordSetFormat.h"
#include "processor/storage/UntrustedXml.h"

#include <BinaryData.h>

#include <algorithm>

namespace
{
// The catalogue has about 1,300 ids; a file far larger than all of them is not a favourites list.
constexpr juce::int64 maxFavoritesFileBytes = 16 * 1024 * 1024;

const juce::String chordSetExtension { ".tmchords" };

// File systems hold a file name of at most 255 bytes (UTF-8; Windows counts 255 UTF-16 units, never
// more than the bytes).
constexpr int maxFileNameBytes = 255;

// A pasted name may carry control characters (a tab, a line break, an escape). A set's name is one
// line of text: each becomes a blank, since Windows allows none of them in a file name and an XML
// document may not hold most of them, so the file would never load again.
juce::String withBlanksForControlCharacters (const juce::String& name)
{
    juce::String result;
    result.preallocateBytes (name.getNumBytesAsUTF8());

    for (auto character : name)
        result += (character < 0x20 || character == 0x7f) ? juce::juce_wchar (' ') : character;

    return result;
}

// The name a set is listed under: its file name without ".tmchords" (a file called only ".tmchords"
// keeps its whole name).
juce::String listedName (const juce::File& file)
{
    return file.getFileNameWithoutExtension();
}

// Names that Windows opens as devices whatever their extension ("CON.tmchords" is the console).
[[maybe_unused]] bool isWindowsDeviceName (const juce::String& fileName)
{
    const auto stem = fileName.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

    for (const char* device : { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" })
        if (stem == device)
            return true;

    return stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT"))
           && stem.getLastCharacter() >= '0' && stem.getLastCharacter() <= '9';
}

// The file of a set, or an empty juce::File when there is no chord folder or the name would address
// anything but a file directly inside it. The path is put together by hand: juce::File::getChildFile
// takes a name starting with "~" for a home folder on Linux.
juce::File chordSetFile (const juce::String& name)
{
    const auto folder = UserLibrary::getCustomChordsFolder();

    if (folder == juce::File())
        return {};

    const auto fileName = UserLibrary::toChordSetFileName (name) + chordSetExtension;

#if JUCE_WINDOWS
    if (isWindowsDeviceName (fileName))
        return {};
#endif

    const juce::File file (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);

    if (file.getParentDirectory() != folder || file.getFileName() != fileName)
        return {};

    return file;
}

// The set a listed name stands for: the file listed under exactly that name, which also finds sets
// saved under an earlier rule that kept a blank where a removed character had been ("Refrain :" was
// saved as "Refrain .tmchords" and listed as "Refrain "); else the file that name is saved under.
juce::File existingChordSetFile (const juce::String& name)
{
    const auto folder = UserLibrary::getCustomChordsFolder();

    if (folder == juce::File())
        return {};

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*" + chordSetExtension))
        if (listedName (file) == name)
            return file;

    return chordSetFile (name);
}
} // namespace

juce::File UserLibrary::getCustomChordsFolder()
{
    const auto documents = getUserDocumentsFolder();

    // Without a Documents folder the path would start at the root of the drive.
    if (documents == juce::File())
        return {};

    const auto folder = documents.getChildFile ("Tonvale Mistrel").getChildFile ("My Chords");
    folder.createDirectory();
    return folder;
}

juce::String UserLibrary::toChordSetFileName (const juce::String& name)
{
    // Trimmed again once the illegal characters are gone, so that the name the list shows is the
    // one that finds the file: "Refrain :" is stored and listed as "Refrain".
    auto fileName = juce::File::createLegalFileName (withBlanksForControlCharacters (name).trim()).trim();

    // createLegalFileName's 128-character limit counts characters; a long name in a script of several
    // bytes per character is cut further, a whole character at a time, until it fits with its extension.
    const auto extensionBytes = (int) chordSetExtension.getNumBytesAsUTF8();

    while ((int) fileName.getNumBytesAsUTF8() + extensionBytes > maxFileNameBytes)
        fileName = fileName.dropLastCharacters (1);

    return fileName.trimEnd();
}

void UserLibrary::saveCustomChordSet (const juce::String& name, const std::array<std::vector<int>, chordSetSlots>& notes, int count)
{
    if (toChordSetFileName (name).isEmpty())
        return;

    const auto file = chordSetFile (name);

    if (file == juce::File())
        return;

    const auto bytes = writeCustomChordSetFile (withBlanksForControlCharacters (name).trim(), notes, count);
    replaceFileContents (file, bytes.getData(), bytes.getSize());
}

juce::Result UserLibrary::readCustomChordSet (const juce::String& name, std::vector<std::vector<int>>& chords)
{
    const auto file = existingChordSetFile (name);
    const auto quoted = "\"" + name + "\"";

    if (! file.existsAsFile())
        return juce::Result::fail ("Couldn't find " + quoted + ": its file has been moved or deleted.");

    if (file.getSize() > maxChordSetFileBytes)
        return juce::Result::fail ("Couldn't load " + quoted + ": its file is far too large for a chord set.");

    const auto bytes = readWholeFile (file, maxChordSetFileBytes);

    if (! bytes.has_value())
        return juce::Result::fail ("Couldn't open " + quoted + ".");

    auto read = readCustomChordSetText (decodeTextFileBytes (*bytes));

    if (! read.has_value())
        return juce::Result::fail ("Couldn't load " + quoted + ": its file is damaged or isn't a chord set.");

    chords = std::move (*read);
    return juce::Result::ok();
}

bool UserLibrary::deleteCustomChordSet (const juce::String& name)
{
    const auto file = existingChordSetFile (name);
    return file.existsAsFile() && file.deleteFile();
}

juce::StringArray UserLibrary::getCustomChordSetNames()
{
    const auto folder = getCustomChordsFolder();

    if (folder == juce::File())
        return {};

    juce::StringArray names;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*" + chordSetExtension))
        names.add (listedName (file));

    // Ignoring case, with names that differ only in case in a fixed order.
    std::sort (names.begin(), names.end(), [] (const juce::String& a, const juce::String& b) {
        const int order = a.compareIgnoreCase (b);
        return order != 0 ? order < 0 : a.compare (b) < 0;
    });

    return names;
}

//==============================================================================
juce::File UserLibrary::getFavoritesFile()
{
    const auto documents = getUserDocumentsFolder();

    if (documents == juce::File())
        return {};

    return documents.getChildFile ("Tonvale Mistrel").getChildFile ("favorites.txt");
}

UserLibrary::UserLibrary()
{
    // The resource's own size: it has no terminating zero.
    builtInFavorites = juce::StringArray::fromLines (juce::String::createStringFromData (BinaryData::vorn_favorites_txt,
                                                                                         BinaryData::vorn_favorites_txtSize));
    builtInFavorites.trim();
    builtInFavorites.removeEmptyStrings (true);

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

void UserLibrary::setFavorite (const juce::String& patternId, bool shouldBeFavorite)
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

bool UserLibrary::isFavorite (const juce::String& patternId) const
{
    return userFavorites.contains (patternId);
}
