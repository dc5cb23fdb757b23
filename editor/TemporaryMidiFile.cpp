#include "editor/TemporaryMidiFile.h"

#include "platform/UserFolders.h"

juce::File writeTemporaryMidiFile (const juce::MidiFile& midi, const juce::String& fileName)
{
    const auto folder = getUserTempFolder();

    if (folder == juce::File())
        return {};

    const auto file = folder.getChildFile (fileName);

    // Removes an old file, or a folder of that name only when it is empty; one that stays makes
    // the open below fail.
    if (file.exists())
        file.deleteFile();

    juce::FileOutputStream out (file, 16384);

    if (! out.openedOk())
        return {};

    midi.writeTo (out, 1);
    out.flush();
    return file;
}
