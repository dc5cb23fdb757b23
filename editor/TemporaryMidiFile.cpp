#include "editor/TemporaryMidiFile.h"

#include "platform/SafeFileIO.h"
#include "platform/UserFolders.h"

juce::File writeTemporaryMidiFile (const juce::MidiFile& midi, const juce::String& fileName)
{
    const auto folder = getUserTempFolder();

    if (folder == juce::File())
        return {};

    const auto file = folder.getChildFile (fileName);

    // A folder of that name is removed only when it is empty; one that stays means no file.
    if (file.isDirectory())
        file.deleteFile();

    juce::MemoryOutputStream bytes;

    if (! midi.writeTo (bytes, 1))
        return {};

    // The new file takes the old one's place whole: a host may still be reading the last one (on
    // Windows with the file held open), and it must never see the two mixed or the new one cut short.
    if (! replaceFileContents (file, bytes.getData(), bytes.getDataSize()))
        return {};

    return file;
}
