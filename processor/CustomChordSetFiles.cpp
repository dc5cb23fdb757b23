// Saved custom chord sets: one ".tmchords" file per name in Documents/Tonvale Mistrel/My Chords.
#include "processor/TonvaleMistrelMidiFxProcessor.h"

#include "platform/SafeFileIO.h"
#include "platform/UserFolders.h"
#include "processor/CustomChordSetFormat.h"
#include "processor/UntrustedXml.h"

#include <algorithm>

namespace
{
const juce::String chordSetExtension { ".tmchords" };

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
    const auto folder = TonvaleMistrelMidiFxProcessor::getCustomChordsFolder();

    if (folder == juce::File())
        return {};

    const auto fileName = TonvaleMistrelMidiFxProcessor::toChordSetFileName (name) + chordSetExtension;

#if JUCE_WINDOWS
    if (isWindowsDeviceName (fileName))
        return {};
#endif

    const juce::File file (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);

    if (file.getParentDirectory() != folder || file.getFileName() != fileName)
        return {};

    return file;
}
} // namespace

juce::File TonvaleMistrelMidiFxProcessor::getCustomChordsFolder()
{
    const auto documents = getUserDocumentsFolder();

    // Without a Documents folder the path would start at the root of the drive.
    if (documents == juce::File())
        return {};

    const auto folder = documents.getChildFile ("Tonvale Mistrel").getChildFile ("My Chords");
    folder.createDirectory();
    return folder;
}

juce::String TonvaleMistrelMidiFxProcessor::toChordSetFileName (const juce::String& name)
{
    return juce::File::createLegalFileName (name.trim());
}

void TonvaleMistrelMidiFxProcessor::saveCustomChordSet (const juce::String& name)
{
    if (toChordSetFileName (name).isEmpty())
        return;

    const auto file = chordSetFile (name);

    if (file == juce::File())
        return;

    std::array<std::vector<int>, maxCustomChords> notes;
    int count = 0;

    {
        const juce::ScopedLock lock (customChordsLock);
        notes = customChordNotes;
        count = customChordCount;
    }

    const auto bytes = writeCustomChordSetFile (name.trim(), notes, count);
    replaceFileContents (file, bytes.getData(), bytes.getSize());
}

bool TonvaleMistrelMidiFxProcessor::loadCustomChordSet (const juce::String& name)
{
    const auto file = chordSetFile (name);

    if (! file.existsAsFile())
        return false;

    const auto bytes = readWholeFile (file, maxChordSetFileBytes);

    if (! bytes.has_value())
        return false;

    const auto chords = readCustomChordSetText (decodeTextFileBytes (*bytes));

    if (! chords.has_value())
        return false;

    replaceCustomProgression (*chords);
    return true;
}

bool TonvaleMistrelMidiFxProcessor::deleteCustomChordSet (const juce::String& name)
{
    const auto file = chordSetFile (name);
    return file.existsAsFile() && file.deleteFile();
}

juce::StringArray TonvaleMistrelMidiFxProcessor::getCustomChordSetNames()
{
    const auto folder = getCustomChordsFolder();

    if (folder == juce::File())
        return {};

    juce::StringArray names;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*" + chordSetExtension))
        names.add (file.getFileNameWithoutExtension());

    // Ignoring case, with names that differ only in case in a fixed order.
    std::sort (names.begin(), names.end(), [] (const juce::String& a, const juce::String& b) {
        const int order = a.compareIgnoreCase (b);
        return order != 0 ? order < 0 : a.compare (b) < 0;
    });

    return names;
}
