#pragma once

#include "platform/UserFolders.h"
#include "tests/ScopedEnvironmentVariable.h"
#include "tests/ScopedUserRegistry.h"
#include "tests/TemporaryFolder.h"

#include <JuceHeader.h>

// Points the user's Documents folder at "Documents" in a new, empty temporary folder for its
// lifetime, so that the favourites and the chord sets of a test never touch the real ones: on
// Linux through HOME (with XDG_CONFIG_HOME cleared), on Windows through the user's shell folders in
// a registry of the test's own. Everything under the folder is deleted again at the end.
class TemporaryHome : public TemporaryFolder
{
public:
    TemporaryHome()
        : TemporaryFolder ("mistrel-home-")
    {
#if JUCE_WINDOWS
        // A Windows user always has a Documents folder; the shell gives no path for a missing one.
        documents().createDirectory();
        registry.setText ("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", "Personal",
                          documents().getFullPathName());

        if (getUserDocumentsFolder() != documents())
        {
            std::fprintf (stderr, "The Documents folder did not follow the test's registry\n");
            std::abort();
        }
#endif
    }

    juce::File documents() const { return folder.getChildFile ("Documents"); }
    juce::File appFolder() const { return documents().getChildFile ("Tonvale Mistrel"); }
    juce::File chordsFolder() const { return appFolder().getChildFile ("My Chords"); }
    juce::File favoritesFile() const { return appFolder().getChildFile ("favorites.txt"); }

#if JUCE_WINDOWS
    const ScopedUserRegistry registry;
#endif

private:
#if ! JUCE_WINDOWS
    const ScopedEnvironmentVariable home { "HOME", folder.getFullPathName() };
    const ScopedEnvironmentVariable configHome { "XDG_CONFIG_HOME", std::nullopt };
#endif

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
