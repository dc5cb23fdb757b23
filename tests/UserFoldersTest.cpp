/*
 * Checks how the user's documents and temp folders are found. The first test feeds settings text
 * straight to readXdgDocumentsDir with a made-up home of /h, so it needs no files and runs on all
 * platforms. The others go through the real lookups inside a TemporaryHome and change the
 * registry, environment or settings files step by step, each step building on the state the one
 * before left. Which of them are compiled depends on JUCE_WINDOWS.
 */
#include "platform/UserFolders.h"
#include "tests/TemporaryHome.h"

#include <gtest/gtest.h>

TEST (UserFolders, ReadsTheDocumentsFolderFromUserDirs)
{
    struct Case
    {
        const char* what;
        const char* text;
        // Empty when the text yields no usable folder.
        const char* expected;
    };

    // $HOME is replaced only as a whole name: "$HOME/D" gives /h/D and "$HOME" gives /h, but
    // "$HOMEWORK/x" gives nothing. The key has to match in full as well, so XDG_DOCUMENTS_DIRS is
    // passed over.
    const Case cases[] = {
        { "relative to home", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "/h/Dokumente" },
        { "absolute, trailing slash dropped", "XDG_DOCUMENTS_DIR=\"/data/docs/\"", "/data/docs" },
        { "the home folder itself", "XDG_DOCUMENTS_DIR=\"$HOME\"", "/h" },
        { "blanks around the equals sign", "  XDG_DOCUMENTS_DIR = \"$HOME/D\"", "/h/D" },
        { "escaped characters", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\" \\\\ 1\"", "/h/My \"Docs\" \\ 1" },
        { "among other entries and comments; the last one wins",
          "# XDG_DOCUMENTS_DIR=\"$HOME/commented\"\r\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\r\n"
          "XDG_DOCUMENTS_DIR=\"$HOME/first\"\r\nXDG_DOCUMENTS_DIR=\"$HOME/second\"\r\n",
          "/h/second" },
        { "a relative path is not a folder", "XDG_DOCUMENTS_DIR=\"Documents\"", "" },
        { "another variable", "XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"", "" },
        { "no quotes", "XDG_DOCUMENTS_DIR=$HOME/Documents", "" },
        { "no closing quote", "XDG_DOCUMENTS_DIR=\"$HOME/Documents", "" },
        { "a longer key", "XDG_DOCUMENTS_DIRS=\"$HOME/x\"", "" },
        { "nothing set", "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (readXdgDocumentsDir (c.text, "/h"), juce::String (c.expected)) << c.what;
}

#if JUCE_WINDOWS
TEST (UserFolders, DocumentsFollowTheUsersShellFolders)
{
    const TemporaryHome home;
    // The starting point before any setting is changed, so the next result can be put down to the
    // registry value.
    EXPECT_EQ (getUserDocumentsFolder(), home.documents());

    const juce::String shellFolders { "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders" };
    const auto moved = home.folder.getChildFile ("Moved Documents");
    ASSERT_TRUE (moved.createDirectory().wasOk());
    ASSERT_TRUE (home.registry.setText (shellFolders, "Personal", moved.getFullPathName()));
    EXPECT_EQ (getUserDocumentsFolder(), moved);

    // A relative setting would be resolved against whatever the host's working folder is.
    ASSERT_TRUE (home.registry.setText (shellFolders, "Personal", "Relative\\Documents"));
    // The result is an empty File, not the folder from the previous setting.
    EXPECT_EQ (getUserDocumentsFolder(), juce::File());
}

TEST (UserFolders, TempFolderFollowsTmp)
{
    const TemporaryHome home;
    const ScopedEnvironmentVariable tmp { "TMP", home.folder.getFullPathName() };
    EXPECT_EQ (getUserTempFolder(), home.folder);

    // The test doesn't create this folder and still expects it back, unlike on Linux, where a
    // missing one is given up for /tmp. The space checks that the path is taken whole.
    const auto nested = home.folder.getChildFile ("a b").getChildFile ("c");
    tmp.set (nested.getFullPathName());
    EXPECT_EQ (getUserTempFolder(), nested);
}
#else
// HOME, the XDG settings and TMPDIR are how a Linux desktop names these folders.
TEST (UserFolders, DocumentsFollowHomeAndTheXdgSettings)
{
    const TemporaryHome home;
    // No settings file has been written yet, so this is the default.
    EXPECT_EQ (getUserDocumentsFolder(), home.folder.getChildFile ("Documents"));

    const auto config = home.folder.getChildFile (".config");
    config.createDirectory();
    // This file has to keep its entry until the relative XDG_CONFIG_HOME has been tried, because
    // that step expects Papiers again.
    config.getChildFile ("user-dirs.dirs").replaceWithText ("XDG_DOCUMENTS_DIR=\"$HOME/Papiers\"\n");
    EXPECT_EQ (getUserDocumentsFolder(), home.folder.getChildFile ("Papiers"));

    // XDG_CONFIG_HOME moves the settings file; a relative one is ignored.
    const auto otherConfig = home.folder.getChildFile ("elsewhere");
    otherConfig.createDirectory();
    // An absolute path outside the home folder makes it plain which of the two settings files was
    // read.
    otherConfig.getChildFile ("user-dirs.dirs").replaceWithText ("XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
    ::setenv ("XDG_CONFIG_HOME", otherConfig.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (getUserDocumentsFolder(), juce::File ("/srv/docs"));

    ::setenv ("XDG_CONFIG_HOME", "elsewhere", 1);
    // A folder called elsewhere does exist under the home folder, yet the lookup returns to
    // .config rather than resolving the name against it.
    EXPECT_EQ (getUserDocumentsFolder(), home.folder.getChildFile ("Papiers"));

    // A settings file without the entry falls back to ~/Documents.
    config.getChildFile ("user-dirs.dirs").replaceWithText ("XDG_MUSIC_DIR=\"$HOME/Music\"\n");
    // XDG_CONFIG_HOME is still the ignored relative value here, so the rewritten file in .config
    // is the one that counts.
    EXPECT_EQ (getUserDocumentsFolder(), home.folder.getChildFile ("Documents"));
}

TEST (UserFolders, TempFolderFollowsTmpdir)
{
    const TemporaryHome home;
    const ScopedEnvironmentVariable tmpdir { "TMPDIR", home.folder.getFullPathName() };
    EXPECT_EQ (getUserTempFolder(), home.folder);

    // Relative, missing and empty: each one leads to /tmp instead of an error or an empty File.
    for (const auto* unusable : { "relative/tmp", "/no/such/folder", "" })
    {
        tmpdir.set (juce::String (unusable));
        EXPECT_EQ (getUserTempFolder(), juce::File ("/tmp")) << unusable;
    }
}
#endif
