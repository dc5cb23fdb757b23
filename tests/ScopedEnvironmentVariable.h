#pragma once

#include <JuceHeader.h>

#include <cstdlib>
#include <optional>
#include <string>

// Sets one environment variable (or removes it, given no value) for its lifetime, and puts back
// what was there before. The user's temporary folder (and on Linux the Documents folder) is read
// from the environment, so this is how a test points them at temporary ones.
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* variableName, const std::optional<juce::String>& value)
        : name (variableName)
    {
        if (const char* current = std::getenv (name))
            old = std::string (current);

        set (value);
    }

    ~ScopedEnvironmentVariable()
    {
        if (old.has_value())
            write (old->c_str());
        else
            write (nullptr);
    }

    void set (const std::optional<juce::String>& value) const
    {
        write (value.has_value() ? value->toRawUTF8() : nullptr);
    }

private:
    // Windows removes a variable that is set to nothing; its C library also sets the process's
    // environment, which the system's own calls (GetTempPathW) read.
    void write (const char* value) const
    {
#if JUCE_WINDOWS
        ::_putenv_s (name, value != nullptr ? value : "");
#else
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
#endif
    }

    const char* const name;
    std::optional<std::string> old;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironmentVariable)
};

// The variable that names the temporary folder: GetTempPathW reads TMP first.
#if JUCE_WINDOWS
constexpr const char* temporaryFolderVariable = "TMP";
#else
constexpr const char* temporaryFolderVariable = "TMPDIR";
#endif
