/*
 * Checks how UserLibrary keeps the user's favourites: read from a text file when the library is
 * made, held in memory, and written back whole on each accepted change. A test prepares the file
 * in its temporary home, makes a library, changes it through setFavorite() and compares the bytes
 * on disk with the list in memory. The order counts, since a file written later is not seen by a
 * library that already exists. When the file cannot be written or read, memory still takes the
 * change and the old file stays.
 */
#include "processor/progression/SharedPatternCatalogue.h"
#include "processor/storage/UserLibrary.h"
#include "tests/FileSizeLimit.h"
#include "tests/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace
{

// Returns the raw bytes, so that line ends and UTF-8 sequences are compared exactly. A missing
// file gives an empty string, just like an empty one.
std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

class Favorites : public ::testing::Test
{
protected:
    // The favourites file is read once, when an instance's library is made; tests that write it
    // first make their own library afterwards.
    std::unique_ptr<UserLibrary> makeLibrary() const { return std::make_unique<UserLibrary>(); }

    void writeFavoritesFile (const std::string& bytes) const
    {
        // The folder comes first, because a file cannot be created in a folder that does not
        // exist.
        home.appFolder().createDirectory();
        home.favoritesFile().replaceWithData (bytes.data(), bytes.size());
    }

    TemporaryHome home;
};
} // namespace

TEST_F (Favorites, TheMakersListComesFromTheEmbeddedResource)
{
    const auto library = makeLibrary();
    const auto& list = library->getBuiltInFavorites();

    // Read from the source tree at run time, so the embedded copy is compared with the file it was
    // built from. The lines get the same trimming and dropping of blanks as the list.
    const auto resource = juce::File (MISTREL_SOURCE_DIR).getChildFile ("resources/vorn_favorites.txt");
    juce::StringArray lines;
    lines.addLines (resource.loadFileAsString());
    lines.trim();
    lines.removeEmptyStrings();

    EXPECT_EQ (list.size(), 55);
    EXPECT_EQ (list, lines);
    EXPECT_EQ (list[0], "167A_natural_minor_Emotional-Uplifting");

    const auto catalogue = *getSharedPatternCatalogue();

    for (const auto& id : list)
    {
        const auto inCatalogue = std::any_of (catalogue.begin(), catalogue.end(),
                                              [&id] (const ProgressionPattern& p) { return p.id == id; });
        EXPECT_TRUE (inCatalogue) << id;
    }

    // The maker's list is not the user's.
    EXPECT_FALSE (library->isFavorite (list[0]));
    EXPECT_TRUE (library->getUserFavorites().isEmpty());
}

TEST_F (Favorites, WritesTheExactFile)
{
    const auto library = makeLibrary();
    EXPECT_EQ (UserLibrary::getFavoritesFile(), home.favoritesFile());
    EXPECT_FALSE (home.favoritesFile().exists()) << "loading creates nothing";

    struct Step
    {
        const char* id;
        bool favorite;
        std::string expectedFile;
    };

    // The steps run in order on one library, so each expected file builds on the step before. New
    // ids go to the end, and \r\n stands between ids but not after the last.
    const Step steps[] = {
        { "b_one", true, "b_one" },
        { "a_two", true, "b_one\r\na_two" },
        { "b_one", true, "b_one\r\na_two" },          // already there: one entry
        { "B_ONE", true, "b_one\r\na_two\r\nB_ONE" }, // ids are case-sensitive
        { "\xc3\xa9t\xc3\xa9", true, "b_one\r\na_two\r\nB_ONE\r\n\xc3\xa9t\xc3\xa9" },
        { "b_one", false, "a_two\r\nB_ONE\r\n\xc3\xa9t\xc3\xa9" },
        { "missing", false, "a_two\r\nB_ONE\r\n\xc3\xa9t\xc3\xa9" },
        { "a_two", false, "B_ONE\r\n\xc3\xa9t\xc3\xa9" },
        { "B_ONE", false, "\xc3\xa9t\xc3\xa9" },
        { "\xc3\xa9t\xc3\xa9", false, "" }, // the last one removed leaves an empty file
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.id);
        // One id has bytes outside ASCII, which a juce::String built straight from a char pointer
        // would not decode as UTF-8.
        const auto id = juce::String::fromUTF8 (step.id);
        library->setFavorite (id, step.favorite);
        EXPECT_EQ (library->isFavorite (id), step.favorite);
        // Needed before the bytes are compared: the last step expects an empty file, and a missing
        // one would read the same.
        ASSERT_TRUE (home.favoritesFile().existsAsFile());
        EXPECT_EQ (bytesOf (home.favoritesFile()), step.expectedFile);
    }
}

TEST_F (Favorites, EveryChangeRewritesTheFile)
{
    const auto library = makeLibrary();
    library->setFavorite ("x", true);
    home.favoritesFile().replaceWithText ("edited elsewhere");

    // x is already a favourite, so the list does not change, yet the file is written again and the
    // outside edit is lost.
    library->setFavorite ("x", true);
    EXPECT_EQ (bytesOf (home.favoritesFile()), "x");
}

TEST_F (Favorites, IdsThatCannotBeALineAreIgnored)
{
    const auto library = makeLibrary();

    // A line break inside an id would turn it into two ids on the next reading, and an empty id
    // would be dropped as a blank line.
    for (const auto* id : { "", "two\nlines", "carriage\rreturn" })
    {
        library->setFavorite (id, true);
        EXPECT_FALSE (library->isFavorite (id));
    }

    EXPECT_FALSE (home.favoritesFile().exists());
}

TEST_F (Favorites, ReadsAHandEditedFile)
{
    // A blank line, a line of spaces, an id followed by spaces, and all three kinds of line end.
    writeFavoritesFile ("first\r\n\r\n   \nsecond  \nthird\rfourth\r\n");
    const auto library = makeLibrary();

    EXPECT_EQ (library->getUserFavorites(), juce::StringArray ({ "first", "second  ", "third", "fourth" }));
    EXPECT_TRUE (library->isFavorite ("second  "));
    EXPECT_FALSE (library->isFavorite ("second"));

    library->setFavorite ("fifth", true);
    EXPECT_EQ (bytesOf (home.favoritesFile()), "first\r\nsecond  \r\nthird\r\nfourth\r\nfifth");
}

TEST_F (Favorites, EachInstanceReadsTheFileOnceAndTheLastChangeWins)
{
    const auto first = makeLibrary();
    // Made before the first change is written, so its list starts empty and its own write replaces
    // from_first instead of adding to it.
    const auto second = makeLibrary();

    first->setFavorite ("from_first", true);
    second->setFavorite ("from_second", true);
    EXPECT_EQ (bytesOf (home.favoritesFile()), "from_second");

    const auto third = makeLibrary();
    EXPECT_EQ (third->getUserFavorites(), juce::StringArray ({ "from_second" }));
}

TEST_F (Favorites, AFailedWriteLeavesTheOldFileWhole)
{
    writeFavoritesFile ("kept_one\r\nkept_two");
    const auto library = makeLibrary();

    {
        // The new list needs 8 + 2 + 8 + 2 + 22 = 42 bytes, so a limit of 10 stops the write. The
        // limit ends with this scope, before the later change that must succeed.
        const FileSizeLimit diskFull (10);
        library->setFavorite ("a_much_longer_third_id", true);
    }

    EXPECT_EQ (bytesOf (home.favoritesFile()), "kept_one\r\nkept_two");
    EXPECT_EQ (home.appFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no partial file left";

    // The change is kept in memory and written by the next change that succeeds.
    library->setFavorite ("kept_one", false);
    EXPECT_EQ (bytesOf (home.favoritesFile()), "kept_two\r\na_much_longer_third_id");
}

TEST_F (Favorites, AFileThatCannotBeReadIsNeverOverwritten)
{
    // Far larger than any favourites list: it is not loaded, and so it must not be replaced by the
    // short list this instance knows.
    home.appFolder().createDirectory();

    {
        juce::FileOutputStream out (home.favoritesFile());
        ASSERT_TRUE (out.openedOk());
        out.writeText ("precious", false, false, nullptr);
        // Moving 17 MiB ahead before the last write makes the file that large without writing the
        // bytes between. The stream closes with this scope, before the size is taken.
        out.setPosition (17 * 1024 * 1024);
        out.writeText ("end", false, false, nullptr);
    }

    const auto sizeBefore = home.favoritesFile().getSize();
    const auto library = makeLibrary();
    EXPECT_TRUE (library->getUserFavorites().isEmpty());

    library->setFavorite ("new", true);
    EXPECT_TRUE (library->isFavorite ("new"));
    EXPECT_EQ (home.favoritesFile().getSize(), sizeBefore);
    EXPECT_TRUE (home.favoritesFile().loadFileAsString().startsWith ("precious"));
}

TEST_F (Favorites, AFolderInPlaceOfTheFileIsLeftAlone)
{
    home.favoritesFile().createDirectory();
    const auto library = makeLibrary();
    EXPECT_TRUE (library->getUserFavorites().isEmpty());

    library->setFavorite ("id", true);
    EXPECT_TRUE (library->isFavorite ("id"));
    EXPECT_TRUE (home.favoritesFile().isDirectory());
}
