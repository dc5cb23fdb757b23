#pragma once

#include "tests/TemporaryFolder.h"

#include <JuceHeader.h>

#include <cstdlib>
#include <optional>
#include <string>

// Points HOME at a new, empty temporary folder (and clears XDG_CONFIG_HOME) for its lifetime, so
// that the Documents folder, the favourites and the chord sets of a test never touch the real ones.
// Everything under the folder is deleted again at the end.
class TemporaryHome : public TemporaryFolder
{
public:
    TemporaryHome()
        : TemporaryFolder ("mistrel-home-"),
          oldHome (read ("HOME")),
          oldConfigHome (read ("XDG_CONFIG_HOME"))
    {
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }

    ~TemporaryHome()
    {
        restore ("HOME", oldHome);
        restore ("XDG_CONFIG_HOME", oldConfigHome);
    }

    juce::File documents() const { return folder.getChildFile ("Documents"); }
    juce::File appFolder() const { return documents().getChildFile ("Tonvale Mistrel"); }
    juce::File chordsFolder() const { return appFolder().getChildFile ("My Chords"); }
    juce::File favoritesFile() const { return appFolder().getChildFile ("favorites.txt"); }

private:
    static std::optional<std::string> read (const char* name)
    {
        if (const char* value = std::getenv (name))
            return std::string (value);

        return std::nullopt;
    }

    static void restore (const char* name, const std::optional<std::string>& value)
    {
        if (value.has_value())
            ::setenv (name, value->c_str(), 1);
        else
            ::unsetenv (name);
    }

    const std::optional<std::string> oldHome;
    const std::optional<std::string> oldConfigHome;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
