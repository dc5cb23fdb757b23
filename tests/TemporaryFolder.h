#pragma once

#include <JuceHeader.h>

// A new, empty folder under the system's temporary folder, deleted with everything in it at the end.
// CTest runs test processes side by side, so the name carries a UUID: a "first free name" would be
// picked by two processes at once, and the first to finish would delete the other's files.
class TemporaryFolder
{
public:
    explicit TemporaryFolder (const juce::String& prefix)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (prefix + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    const juce::File folder;

private:
    JUCE_DECLARE_NON_COPYABLE (TemporaryFolder)
};
