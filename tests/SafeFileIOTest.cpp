/*
 * Exercises replaceFileContents and readWholeFile on real files in a temporary folder. Texts go in
 * through replace, and the tests check the reported success, the bytes read back and, where
 * leftovers matter, the number of entries in the folder.
 */
#include "platform/SafeFileIO.h"
#include "platform/WindowsHeaders.h"
#include "tests/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock bytesOf (const juce::String& text)
{
    // The byte count leaves out the terminating null, so "first" gives 5 bytes.
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

bool replace (const juce::File& target, const juce::String& text)
{
    return replaceFileContents (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace

TEST (SafeFileIO, ReplacesOrCreatesAFileWholeAndLeavesNothingBeside)
{
    const TemporaryFolder temporary ("mistrel-safe-file-");
    const auto target = temporary.folder.getChildFile ("set.tmchords");

    // The first text creates the file and the others replace it, longer, then empty, then longer
    // again. The empty one must read back as an empty block, not as nullopt.
    for (const juce::String text : { "first", "a much longer second text", "", "third" })
    {
        ASSERT_TRUE (replace (target, text)) << text;
        EXPECT_EQ (readWholeFile (target, 1024), std::optional (bytesOf (text))) << text;
        // Folders count too: 1 is the target alone, and anything left beside it makes 2.
        EXPECT_EQ (temporary.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << text;
    }
}

TEST (SafeFileIO, RefusesAFolderAsTargetAndReadsOnlyUpToItsLimit)
{
    const TemporaryFolder temporary ("mistrel-safe-file-");
    EXPECT_FALSE (replace (temporary.folder, "text"));
    EXPECT_FALSE (replace (juce::File(), "text"));

    const auto file = temporary.folder.getChildFile ("f.txt");
    ASSERT_TRUE (replace (file, "12345"));
    // The limit is inclusive: five bytes pass at 5, while at 4 nothing comes back, not the first
    // four bytes.
    EXPECT_TRUE (readWholeFile (file, 5).has_value());
    EXPECT_FALSE (readWholeFile (file, 4).has_value());
    EXPECT_FALSE (readWholeFile (temporary.folder.getChildFile ("missing"), 5).has_value());
}

#if JUCE_WINDOWS
// On Windows another program that has the file open (a virus scanner, an editor) can stop it being
// replaced: the old file stays whole and no partial file is left beside it.
TEST (SafeFileIO, AFileHeldOpenByAnotherProgramStaysWhole)
{
    const TemporaryFolder temporary ("mistrel-safe-file-");
    const auto target = temporary.folder.getChildFile ("favorites.txt");
    ASSERT_TRUE (replace (target, "kept"));

    // Sharing only reads makes Windows refuse writing, deleting or renaming the file until the
    // handle closes.
    const auto handle = CreateFileW (target.getFullPathName().toWideCharPointer(), GENERIC_READ, FILE_SHARE_READ,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE (handle, INVALID_HANDLE_VALUE);
    const auto replaced = replace (target, "new text");
    CloseHandle (handle);

    EXPECT_FALSE (replaced);
    EXPECT_EQ (readWholeFile (target, 1024), std::optional (bytesOf ("kept")));
    EXPECT_EQ (temporary.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
#endif
