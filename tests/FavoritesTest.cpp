#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "tests/FileSizeLimit.h"
#include "tests/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace
{
using Processor = TonvaleMistrelMidiFxProcessor;

std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

class Favorites : public ::testing::Test
{
protected:
    // The favourites file is read once, when an instance is made; tests that write it first make
    // their own instance afterwards.
    std::unique_ptr<Processor> makeProcessor() const { return std::make_unique<Processor>(); }

    void writeFavoritesFile (const std::string& bytes) const
    {
        home.appFolder().createDirectory();
        home.favoritesFile().replaceWithData (bytes.data(), bytes.size());
    }

    TemporaryHome home;
};
} // namespace

TEST_F (Favorites, TheMakersListComesFromTheEmbeddedResource)
{
    const auto processor = makeProcessor();
    const auto& list = processor->builtInFavorites;

    const auto resource = juce::File (MISTREL_SOURCE_DIR).getChildFile ("resources/vorn_favorites.txt");
    juce::StringArray lines;
    lines.addLines (resource.loadFileAsString());
    lines.trim();
    lines.removeEmptyStrings();

    EXPECT_EQ (list.size(), 55);
    EXPECT_EQ (list, lines);
    EXPECT_EQ (list[0], "167A_natural_minor_Emotional-Uplifting");

    for (const auto& id : list)
    {
        const auto inCatalogue = std::any_of (processor->getModel().getCatalogue().begin(), processor->getModel().getCatalogue().end(),
                                              [&id] (const ProgressionPattern& p) { return p.id == id; });
        EXPECT_TRUE (inCatalogue) << id;
    }

    // The maker's list is not the user's.
    EXPECT_FALSE (processor->isFavorite (list[0]));
    EXPECT_TRUE (processor->userFavorites.isEmpty());
}

TEST_F (Favorites, WritesTheExactFile)
{
    const auto processor = makeProcessor();
    EXPECT_EQ (Processor::getFavoritesFile(), home.favoritesFile());
    EXPECT_FALSE (home.favoritesFile().exists()) << "loading creates nothing";

    struct Step
    {
        const char* id;
        bool favorite;
        std::string expectedFile;
    };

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
        const auto id = juce::String::fromUTF8 (step.id);
        processor->setFavorite (id, step.favorite);
        EXPECT_EQ (processor->isFavorite (id), step.favorite);
        ASSERT_TRUE (home.favoritesFile().existsAsFile());
        EXPECT_EQ (bytesOf (home.favoritesFile()), step.expectedFile);
    }
}

TEST_F (Favorites, EveryChangeRewritesTheFile)
{
    const auto processor = makeProcessor();
    processor->setFavorite ("x", true);
    home.favoritesFile().replaceWithText ("edited elsewhere");

    processor->setFavorite ("x", true);
    EXPECT_EQ (bytesOf (home.favoritesFile()), "x");
}

TEST_F (Favorites, IdsThatCannotBeALineAreIgnored)
{
    const auto processor = makeProcessor();

    for (const auto* id : { "", "two\nlines", "carriage\rreturn" })
    {
        processor->setFavorite (id, true);
        EXPECT_FALSE (processor->isFavorite (id));
    }

    EXPECT_FALSE (home.favoritesFile().exists());
}

TEST_F (Favorites, ReadsAHandEditedFile)
{
    // A blank line, a line of spaces, an id followed by spaces, and all three kinds of line end.
    writeFavoritesFile ("first\r\n\r\n   \nsecond  \nthird\rfourth\r\n");
    const auto processor = makeProcessor();

    EXPECT_EQ (processor->userFavorites, juce::StringArray ({ "first", "second  ", "third", "fourth" }));
    EXPECT_TRUE (processor->isFavorite ("second  "));
    EXPECT_FALSE (processor->isFavorite ("second"));

    processor->setFavorite ("fifth", true);
    EXPECT_EQ (bytesOf (home.favoritesFile()), "first\r\nsecond  \r\nthird\r\nfourth\r\nfifth");
}

TEST_F (Favorites, EachInstanceReadsTheFileOnceAndTheLastChangeWins)
{
    const auto first = makeProcessor();
    const auto second = makeProcessor();

    first->setFavorite ("from_first", true);
    second->setFavorite ("from_second", true);
    EXPECT_EQ (bytesOf (home.favoritesFile()), "from_second");

    const auto third = makeProcessor();
    EXPECT_EQ (third->userFavorites, juce::StringArray ({ "from_second" }));
}

TEST_F (Favorites, AFailedWriteLeavesTheOldFileWhole)
{
    writeFavoritesFile ("kept_one\r\nkept_two");
    const auto processor = makeProcessor();

    {
        const FileSizeLimit diskFull (10);
        processor->setFavorite ("a_much_longer_third_id", true);
    }

    EXPECT_EQ (bytesOf (home.favoritesFile()), "kept_one\r\nkept_two");
    EXPECT_EQ (home.appFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no partial file left";

    // The change is kept in memory and written by the next change that succeeds.
    processor->setFavorite ("kept_one", false);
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
        out.setPosition (17 * 1024 * 1024);
        out.writeText ("end", false, false, nullptr);
    }

    const auto sizeBefore = home.favoritesFile().getSize();
    const auto processor = makeProcessor();
    EXPECT_TRUE (processor->userFavorites.isEmpty());

    processor->setFavorite ("new", true);
    EXPECT_TRUE (processor->isFavorite ("new"));
    EXPECT_EQ (home.favoritesFile().getSize(), sizeBefore);
    EXPECT_TRUE (home.favoritesFile().loadFileAsString().startsWith ("precious"));
}

TEST_F (Favorites, AFolderInPlaceOfTheFileIsLeftAlone)
{
    home.favoritesFile().createDirectory();
    const auto processor = makeProcessor();
    EXPECT_TRUE (processor->userFavorites.isEmpty());

    processor->setFavorite ("id", true);
    EXPECT_TRUE (processor->isFavorite ("id"));
    EXPECT_TRUE (home.favoritesFile().isDirectory());
}
