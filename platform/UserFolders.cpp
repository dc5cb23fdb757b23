/*
 * Finds the user's Documents and temporary folders from a different source on each platform: the
 * shell and GetTempPathW on Windows, the environment on Linux and BSD, and JUCE's own locations
 * elsewhere. Paths reported by Windows or read from the environment go through one filter that
 * turns an unusable path into an empty juce::File, which the callers test to choose a fallback. On
 * Linux the Documents lookup runs from HOME to the config folder to the text of user-dirs.dirs,
 * and ends at ~/Documents when that gives nothing. No result is kept between calls.
 */
#include "platform/UserFolders.h"

#if JUCE_WINDOWS
#include "platform/WindowsHeaders.h"
#if JUCE_MSVC
#pragma comment(lib, "shell32.lib")
#endif
#endif

namespace
{
// The "~" test is separate because JUCE on Linux counts such a path as absolute and expands it to
// a home folder.
[[maybe_unused]] juce::File absoluteFolderOrNone (const juce::String& path)
{
    // A relative path would be resolved against whatever the host's working directory is.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || path.startsWithChar ('~'))
        return {};

    return juce::File (path);
}

// An unset variable reads as empty, so callers treat unset and empty alike.
[[maybe_unused]] juce::String readEnvironment (const char* name)
{
    return juce::SystemStats::getEnvironmentVariable (name, {});
}

// The value between the quotes of a user-dirs.dirs line, with backslash escapes undone. Returns false
// when the line does not hold a quoted value.
bool readQuotedValue (juce::String::CharPointerType p, juce::String& value)
{
    // The caller has already skipped blanks, so the quote must be the very first character.
    if (*p != '"')
        return false;

    ++p;
    juce::String result;

    for (;;)
    {
        auto c = p.getAndAdvance();

        if (c == 0)
            return false;

        if (c == '"')
            break;

        // The character after a backslash is taken literally, so an escaped quote does not end the
        // value. A backslash at the end of the line makes the whole value invalid.
        if (c == '\\')
        {
            c = p.getAndAdvance();

            if (c == 0)
                return false;
        }

        result += juce::String::charToString (c);
    }

    // Written only once the closing quote is found; whatever follows that quote on the line is
    // ignored.
    value = result;
    return true;
}
} // namespace

juce::String readXdgDocumentsDir (const juce::String& userDirsText, const juce::String& homePath)
{
    static const juce::String key { "XDG_DOCUMENTS_DIR" };
    static const juce::String homeVariable { "$HOME" };

    juce::String found;

    for (const auto& rawLine : juce::StringArray::fromLines (userDirsText))
    {
        const auto line = rawLine.trimStart();

        if (! line.startsWith (key))
            continue;

        auto rest = line.substring (key.length()).trimStart();

        // Also turns away longer names that merely start with the key, since their next character
        // is not "=".
        if (! rest.startsWithChar ('='))
            continue;

        rest = rest.substring (1).trimStart();
        juce::String value;

        if (! readQuotedValue (rest.getCharPointer(), value))
            continue;

        juce::String path;

        if (value.startsWith (homeVariable))
        {
            const auto tail = value.substring (homeVariable.length());

            // "$HOMEWORK/x" names another variable, not the home folder.
            if (tail.isNotEmpty() && ! tail.startsWithChar ('/'))
                continue;

            path = homePath + tail;
        }
        else if (value.startsWithChar ('/'))
        {
            path = value;
        }
        else
        {
            continue;
        }

        // "$HOME/" with a home of /home/u becomes /home/u; the length test keeps a lone "/" from
        // being emptied.
        while (path.length() > 1 && path.endsWithChar ('/'))
            path = path.dropLastCharacters (1);

        // Lines skipped above leave an earlier valid setting standing.
        found = path;
    }

    return found;
}

juce::File getUserDocumentsFolder()
{
#if JUCE_WINDOWS
    WCHAR path[MAX_PATH + 1] = {};

    // No owner window, and the folder is not created when it is missing.
    if (SHGetSpecialFolderPathW (nullptr, path, CSIDL_PERSONAL, FALSE) == FALSE)
        return {};

    return absoluteFolderOrNone (juce::String (path));
#elif JUCE_LINUX || JUCE_BSD
    auto home = readEnvironment ("HOME");

    if (home.isEmpty())
        home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();

    const auto homeFolder = absoluteFolderOrNone (home);

    if (homeFolder == juce::File())
        return {};

    auto configFolder = absoluteFolderOrNone (readEnvironment ("XDG_CONFIG_HOME"));

    if (configFolder == juce::File())
        configFolder = homeFolder.getChildFile (".config");

    const auto userDirsFile = configFolder.getChildFile ("user-dirs.dirs");

    if (userDirsFile.existsAsFile())
    {
        const auto configured = absoluteFolderOrNone (readXdgDocumentsDir (userDirsFile.loadFileAsString(),
                                                                           homeFolder.getFullPathName()));

        // The configured folder is returned without checking that it exists.
        if (configured != juce::File())
            return configured;
    }

    return homeFolder.getChildFile ("Documents");
#else
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
#endif
}

juce::File getUserTempFolder()
{
#if JUCE_WINDOWS
    WCHAR path[MAX_PATH + 2] = {};
    const auto length = GetTempPathW ((DWORD) (MAX_PATH + 1), path);

    // Zero means failure. A buffer that is too small makes the call return the size it needs
    // instead of filling the path.
    if (length == 0 || length > MAX_PATH + 1)
        return {};

    return absoluteFolderOrNone (juce::String (path));
#elif JUCE_LINUX || JUCE_BSD
    const auto fromEnvironment = absoluteFolderOrNone (readEnvironment ("TMPDIR"));

    // An absolute TMPDIR that is not an existing directory is passed over for /tmp.
    if (fromEnvironment.isDirectory())
        return fromEnvironment;

    return juce::File ("/tmp");
#else
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
#endif
}
