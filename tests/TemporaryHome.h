#pragma once

#include "tests/ScopedEnvironmentVariable.h"
#include "tests/TemporaryFolder.h"

#include <JuceHeader.h>

// Points HOME at a new, empty temporary folder (and clears XDG_CONFIG_HOME) for its lifetime, so
// that the Documents folder, the favourites and the chord sets of a test never touch the real ones.
// Everything under the folder is deleted again at the end.
class TemporaryHome : public TemporaryFolder
{
public:
    TemporaryHome()
        : TemporaryFolder ("mistrel-home-")
    {
    }

    juce::File documents() const { return folder.getChildFile ("Documents"); }
    juce::File appFolder() const { return documents().getChildFile ("Tonvale Mistrel"); }
    juce::File chordsFolder() const { return appFolder().getChildFile ("My Chords"); }
    juce::File favoritesFile() const { return appFolder().getChildFile ("favorites.txt"); }

private:
    const ScopedEnvironmentVariable home { "HOME", folder.getFullPathName() };
    const ScopedEnvironmentVariable configHome { "XDG_CONFIG_HOME", std::nullopt };

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
