#pragma once

#include <JuceHeader.h>

#include <cstdlib>
#include <optional>
#include <string>

// Sets one environment variable (or removes it, given no value) for its lifetime, and puts back
// what was there before. The user's folders are read from the environment on Linux, so this is how
// a test points them at temporary ones.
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
            ::setenv (name, old->c_str(), 1);
        else
            ::unsetenv (name);
    }

    void set (const std::optional<juce::String>& value) const
    {
        if (value.has_value())
            ::setenv (name, value->toRawUTF8(), 1);
        else
            ::unsetenv (name);
    }

private:
    const char* const name;
    std::optional<std::string> old;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironmentVariable)
};
