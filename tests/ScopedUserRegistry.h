#pragma once

#include <JuceHeader.h>

#if JUCE_WINDOWS
#include "platform/WindowsHeaders.h"

// Gives this process a HKEY_CURRENT_USER of its own for its lifetime: a new, empty key
// that every read and write of the user's registry reaches instead of the real one, the way a test
// on Linux points HOME at a temporary folder. Windows reads the user's shell folders (Documents) and
// text scale (LogPixels) from there. Lifetimes nest: the one before comes back at the end.
class ScopedUserRegistry
{
public:
    ScopedUserRegistry()
        : path ("Software\\Tonvale Mistrel Tests\\" + juce::Uuid().toString())
    {
        if (RegCreateKeyExW (HKEY_CURRENT_USER, path.toWideCharPointer(), 0, nullptr, 0,
                             KEY_ALL_ACCESS, nullptr, &root, nullptr) != ERROR_SUCCESS
            || RegOverridePredefKey (HKEY_CURRENT_USER, root) != ERROR_SUCCESS)
        {
            // Nothing may reach the user's own settings.
            std::fprintf (stderr, "Could not give the test a registry of its own\n");
            std::abort();
        }

        previous = current();
        current() = this;
    }

    ~ScopedUserRegistry()
    {
        current() = previous;
        RegOverridePredefKey (HKEY_CURRENT_USER, previous != nullptr ? previous->root : nullptr);
        RegDeleteTreeW (root, nullptr);
        RegCloseKey (root);
        RegDeleteKeyW (HKEY_CURRENT_USER, path.toWideCharPointer());
    }

    // Writes a value under a key below the stand-in HKEY_CURRENT_USER, making the key if needed.
    bool setValue (const juce::String& key, const juce::String& name, DWORD type, const void* data, DWORD size) const
    {
        HKEY subKey = nullptr;

        if (RegCreateKeyExW (root, key.toWideCharPointer(), 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &subKey, nullptr) != ERROR_SUCCESS)
            return false;

        const auto ok = RegSetValueExW (subKey, name.toWideCharPointer(), 0, type, static_cast<const BYTE*> (data), size) == ERROR_SUCCESS;
        RegCloseKey (subKey);
        return ok;
    }

    bool setText (const juce::String& key, const juce::String& name, const juce::String& text) const
    {
        return setValue (key, name, REG_SZ, text.toWideCharPointer(), (DWORD) (((size_t) text.length() + 1) * sizeof (wchar_t)));
    }

    bool setNumber (const juce::String& key, const juce::String& name, DWORD number) const
    {
        return setValue (key, name, REG_DWORD, &number, sizeof (number));
    }

private:
    static ScopedUserRegistry*& current()
    {
        static ScopedUserRegistry* innermost = nullptr;
        return innermost;
    }

    const juce::String path;
    HKEY root = nullptr;
    ScopedUserRegistry* previous = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScopedUserRegistry)
};
#endif
