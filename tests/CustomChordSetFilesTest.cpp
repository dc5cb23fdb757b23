/*
 * Exercises chord set files from end to end: saving, listing, loading and deleting them by name,
 * in a home folder set up for each test. The processor saves and loads, while UserLibrary turns a
 * typed name into a file name, lists the sets and deletes them. Several tests put hand-made files
 * straight into the folder to see how damaged or foreign content is handled. A load either
 * replaces the custom chords and switches to custom mode, or fails and leaves the state as it was.
 */
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "tests/CustomChordNotes.h"
#include "tests/FileSizeLimit.h"
#include "tests/TemporaryHome.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
using Processor = TonvaleMistrelMidiFxProcessor;
using Chords = std::vector<std::vector<int>>;

// Raw bytes, so that line endings and the XML declaration take part in the comparison.
std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    // The size is passed along with the pointer, so a zero byte does not end the string early.
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

// Counts repeats of the text, not bytes: "é" 128 times is 128 characters but 256 bytes in UTF-8.
juce::String repeated (const char* utf8, int times)
{
    juce::String text;

    for (int i = 0; i < times; ++i)
        text << juce::String::fromUTF8 (utf8);

    return text;
}

// The complete state as the host would store it. Comparing two of these shows in one step whether
// a refused load changed anything that gets saved.
std::string savedState (Processor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

// Googletest builds a new fixture for each test, so neither files nor chords carry over from one
// test to the next.
class ChordSetFiles : public ::testing::Test
{
protected:
    void setChords (const Chords& chords)
    {
        replaceCustomChordNotes (processor, chords);
    }

    // Reads the chords back from the processor, not from the file.
    Chords loadedChords() const
    {
        return customChordNotesOf (processor);
    }

    // Puts a file into the chord folder without going through the save code. The folder is created
    // first, because it does not exist until something asks for it. The file name includes the
    // extension, unlike the names given to load and delete.
    juce::File writeSetFile (const juce::String& fileName, const void* data, size_t size) const
    {
        home.chordsFolder().createDirectory();
        const auto file = home.chordsFolder().getChildFile (fileName);
        file.replaceWithData (data, size);
        return file;
    }

    // Passes the string's own size, so text with a zero byte in it, such as the "binary" row
    // below, is written whole.
    juce::File writeSetFile (const juce::String& fileName, const std::string& text) const
    {
        return writeSetFile (fileName, text.data(), text.size());
    }

    // Members are built in the order they stand and destroyed in reverse, so the temporary home is
    // there before the processor starts and until after it is gone. Keep this order.
    TemporaryHome home;
    Processor processor;
};
} // namespace

TEST_F (ChordSetFiles, LiveInTheChordFolderUnderDocuments)
{
    // Has to come before the first call to UserLibrary, which makes the folder. It also shows that
    // constructing the processor does not create it.
    EXPECT_FALSE (home.chordsFolder().exists());
    EXPECT_EQ (UserLibrary::getCustomChordsFolder(), home.chordsFolder());
    // Asking for the folder creates it, parents included.
    EXPECT_TRUE (home.chordsFolder().isDirectory());
}

TEST_F (ChordSetFiles, SavesTheExactFile)
{
    struct Case
    {
        const char* what;
        juce::String name;
        Chords chords;
        // Null means the name itself plus ".tmchords".
        const char* fileName;
        std::string expected;
    };

    // The expected texts spell out each byte, including the CRLF line endings and the blank line
    // after the declaration, so a change in the XML formatting shows up here. A chord without
    // notes still gets a Slot element, which keeps the later chords in their positions.
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";
    const std::string twoChords = declaration
                                  + "<TonvaleMistrelCustomChords name=\"Evening Set\" chordCount=\"2\">\r\n"
                                    "  <Slot notes=\"0,4,7\"/>\r\n"
                                    "  <Slot notes=\"\"/>\r\n"
                                    "</TonvaleMistrelCustomChords>\r\n";
    const std::string longName (70, 'x');
    // The long name pushes chordCount to a second line, indented to stand under the first
    // attribute. Without chords the root element closes itself.
    const std::string wrapped = declaration
                                + "<TonvaleMistrelCustomChords name=\"" + longName + "\"\r\n"
                                + "                            chordCount=\"0\"/>\r\n";
    // The name is treated in two ways: the attribute keeps all its characters as XML entities,
    // while the file name drops <, > and the quotes but keeps the ampersand.
    const std::string escaped = declaration
                                + "<TonvaleMistrelCustomChords name=\"a&lt;b&gt; &amp; &quot;c&quot;\" chordCount=\"1\">\r\n"
                                  "  <Slot notes=\"11\"/>\r\n"
                                  "</TonvaleMistrelCustomChords>\r\n";

    const Case cases[] = {
        { "two chords, one without notes", "Evening Set", { { 0, 4, 7 }, {} }, "Evening Set.tmchords", twoChords },
        { "a long name wraps the attributes at 60 columns", juce::String (longName), {}, nullptr, wrapped },
        { "characters XML cannot hold as they are", "a<b> & \"c\"", { { 11 } }, "ab & c.tmchords", escaped },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setChords (c.chords);
        processor.saveCustomChordSet (c.name);
        const auto fileName = c.fileName != nullptr ? juce::String (c.fileName) : c.name + ".tmchords";
        EXPECT_EQ (bytesOf (home.chordsFolder().getChildFile (fileName)), c.expected);
    }
}

TEST_F (ChordSetFiles, NamesAreTrimmedMadeLegalAndKeptInsideTheFolder)
{
    struct Case
    {
        juce::String typed;
        juce::String fileName; // without ".tmchords"
    };

    // The extension takes 9 of the 255 bytes and leaves 246: 82 characters of 3 bytes, 61 of 4
    // bytes (244) or 123 of 2 bytes. In the last row 122 letters and the blank make 245 bytes, the
    // next letter no longer fits, and the blank now at the end is trimmed. Plain letters meet the
    // limit of 128 characters first.
    const Case cases[] = {
        { "  Evening Set  ", "Evening Set" },
        { "Bass/Lines: 2?", "BassLines 2" },
        { "../../escape", "....escape" },
        { "..", ".." },
        { "~", "~" },
        { "~root", "~root" },
        { "~/Desktop/x", "~Desktopx" },
        { juce::String::fromUTF8 ("Étude №5"), juce::String::fromUTF8 ("Étude №5") },
        // Trimmed again once the illegal characters are gone, so that the listed name finds its file.
        { "Refrain :", "Refrain" },
        { "Verse /", "Verse" },
        { "# Intro", "Intro" },
        { "Bridge ?", "Bridge" },
        // A file name holds 255 bytes: long names are cut at a character boundary so that the name
        // with ".tmchords" fits, and never beyond 128 characters.
        { repeated ("和", 90), repeated ("和", 82) },
        { repeated ("🎵", 70), repeated ("🎵", 61) },
        { repeated ("é", 128), repeated ("é", 123) },
        { repeated ("x", 200), repeated ("x", 128) },
        { repeated ("x", 127) + " " + repeated ("y", 9), repeated ("x", 127) }, // no blank left at the cut
        { repeated ("é", 122) + " " + repeated ("é", 10), repeated ("é", 122) },
    };

    setChords ({ { 2, 5, 9 } });
    // Kept for the check at the end of the loop that no file appears here.
    const auto workingDirectory = juce::File::getCurrentWorkingDirectory();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        EXPECT_EQ (UserLibrary::toChordSetFileName (c.typed), c.fileName);

        processor.saveCustomChordSet (c.typed);
        // The "./" in front keeps a name such as "~root" relative: getChildFile treats a path that
        // begins with a tilde as absolute on macOS and Linux and would leave the chord folder.
        const auto file = home.chordsFolder().getChildFile ("./" + c.fileName + ".tmchords");
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (file.getParentDirectory(), home.chordsFolder());
        EXPECT_TRUE (bytesOf (file).find ("name=\"") != std::string::npos);
        EXPECT_TRUE (UserLibrary::getCustomChordSetNames().contains (c.fileName));

        // Loading takes the name as typed, not the cleaned one, so it must go through the same
        // conversion as saving.
        EXPECT_TRUE (processor.loadCustomChordSet (c.typed));
        EXPECT_EQ (loadedChords(), (Chords { { 2, 5, 9 } }));
        EXPECT_FALSE (workingDirectory.getChildFile ("./" + c.fileName + ".tmchords").exists());
    }

    // Nothing was written anywhere but the chord folder.
    EXPECT_EQ (home.folder.findChildFiles (juce::File::findFiles, true, "*").size(), juce::numElementsInArray (cases));
    // The file names in the table all differ, so each row adds exactly one file. A new row that
    // ends in a name already used would overwrite that file and break both counts.
    EXPECT_EQ (home.chordsFolder().getNumberOfChildFiles (juce::File::findFiles), juce::numElementsInArray (cases));

    // The file keeps the trimmed name as typed, the list the legal one.
    processor.saveCustomChordSet ("  Night/Day  ");
    EXPECT_TRUE (bytesOf (home.chordsFolder().getChildFile ("NightDay.tmchords")).find ("name=\"Night/Day\"") != std::string::npos);
}

// Whatever the name a set was saved under, now or by an earlier rule (which kept a blank where a
// removed character had been), the name the list shows loads the set and deletes it.
TEST_F (ChordSetFiles, EveryListedNameLoadsAndDeletes)
{
    struct Case
    {
        const char* what;
        // Exactly one of typed and fileName is filled in each row; an empty fileName means that
        // the set is saved through the processor.
        juce::String typed;    // saved under this name, or
        juce::String fileName; // a file already in the folder
    };

    // The last row is a file with nothing before its extension. It is listed as ".tmchords", and
    // that name must lead back to the same file rather than to one with the extension added twice.
    const Case cases[] = {
        { "a colon at the end", "Refrain :", {} },
        { "a slash at the end", "Verse /", {} },
        { "a number sign in front", "# Intro", {} },
        { "a question mark at the end", "Bridge ?", {} },
        { "90 Chinese characters", repeated ("和", 90), {} },
        { "70 emoji", repeated ("🎵", 70), {} },
        { "128 accented letters", repeated ("é", 128), {} },
        { "a pasted control character", juce::String ("Verse") + juce::String::charToString (1) + "Two", {} },
        { "a pasted tab and line break", "Verse\tTwo\r\n", {} },
        { "saved by the earlier rule: a blank at the end", {}, "Refrain .tmchords" },
        { "saved by the earlier rule: a blank in front", {}, " Intro.tmchords" },
#if ! JUCE_WINDOWS
        // A Windows file name cannot hold a question mark, so there is no such file there.
        { "saved by the earlier rule: blanks around", {}, " Coda ?.tmchords" },
#endif
        { "a file called only by its extension", {}, ".tmchords" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each row starts with an empty folder, so the single name listed afterwards belongs to
        // this row.
        home.chordsFolder().deleteRecursively();
        setChords ({ { 2, 5, 9 }, { 7, 11 } });

        if (c.fileName.isEmpty())
            processor.saveCustomChordSet (c.typed);
        else
            writeSetFile (c.fileName, "<TonvaleMistrelCustomChords name=\"x\" chordCount=\"2\"><Slot notes=\"2,5,9\"/><Slot notes=\"7,11\"/></TonvaleMistrelCustomChords>");

        const auto names = UserLibrary::getCustomChordSetNames();
        // Stops here when the count is off, since names[0] is used from here on.
        ASSERT_EQ (names.size(), 1);

        // Different chords are put in place first, so the comparison after loading cannot pass on
        // what was there before.
        setChords ({ { 0 } });
        EXPECT_TRUE (processor.loadCustomChordSet (names[0])) << names[0];
        EXPECT_EQ (loadedChords(), (Chords { { 2, 5, 9 }, { 7, 11 } }));

        EXPECT_TRUE (UserLibrary::deleteCustomChordSet (names[0])) << names[0];
        EXPECT_TRUE (UserLibrary::getCustomChordSetNames().isEmpty());
    }
}

TEST_F (ChordSetFiles, ANameWithoutLegalCharactersWritesNothing)
{
    setChords ({ { 0 } });

    // Nothing is left of these names once blanks, illegal characters and control characters are
    // gone.
    for (const auto& name : { juce::String(), juce::String ("   "), juce::String ("/:?*"), juce::String (" \\ "),
                              juce::String::charToString (7) + juce::String::charToString (27) })
    {
        SCOPED_TRACE (name);
        processor.saveCustomChordSet (name);
        // Counts folders as well as files, so a slash in the name must not create a subfolder
        // either.
        EXPECT_EQ (home.chordsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
}

TEST_F (ChordSetFiles, SaveLoadAndReplace)
{
    // Gives the pattern side values of its own, a key, a loop length and a moved chord boundary,
    // so that the checks at the end can tell whether loading a set disturbed them.
    processor.getModel().selectPattern (0, 3, 8);
    processor.getModel().movePatternChordBoundary (0, 5.0);
    const auto overrides = processor.getModel().getChordTimingOverrides();
    // Without an override to lose, the later comparison would prove nothing.
    ASSERT_EQ (overrides.size(), 1u);

    setChords ({ { 0, 4, 7 }, { 5, 9 }, { 7, 11, 2 } });
    processor.saveCustomChordSet ("Set");
    // One chord after three: anything left over from the longer file would show up in the loaded
    // chords.
    setChords ({ { 1 } });
    processor.saveCustomChordSet ("Set"); // replaces the file

    // Moves the processor away from the saved set in each respect that loading must reset: other
    // chords, a rotation, and custom mode switched off.
    setChords ({ { 3 }, { 4 } });
    processor.getModel().rotateCustomChords (1);
    processor.getModel().setUseCustomProgression (false);

    ASSERT_TRUE (processor.loadCustomChordSet ("Set"));
    EXPECT_EQ (loadedChords(), (Chords { { 1 } }));
    EXPECT_TRUE (processor.getModel().isCustomMode());
    EXPECT_EQ (processor.getModel().getCustomChordRoot (0), -1); // roots are not stored
    EXPECT_EQ (processor.getModel().getCustomRotationOffset(), 0);
    EXPECT_TRUE (processor.getModel().getCustomChords().durationsBeats.empty());
    EXPECT_FALSE (processor.getModel().getCustomChords().timingDragged);
    EXPECT_TRUE (processor.getModel().getCustomChords().rememberedKeyScale.empty());
    EXPECT_EQ (processor.getModel().getCustomChords().rememberedKeyTonic, -1);
    // The live timeline has been rebuilt as well: one loaded chord, one segment.
    EXPECT_EQ (processor.getModel().getChordTimelineCopy().segments.size(), 1u);

    // The pattern, key, loop length and timing overrides stay.
    EXPECT_EQ (processor.getModel().getSelection().patternIndex, 0);
    EXPECT_EQ (processor.getModel().getSelection().keyOffset, 3);
    EXPECT_EQ (processor.getModel().getSelection().loopBars, 8);
    EXPECT_EQ (processor.getModel().getChordTimingOverrides(), overrides);

    // No chords: a file with chordCount 0 that loads as no chords in custom mode.
    processor.getModel().clearCustomChords();
    processor.saveCustomChordSet ("Empty");
    // Custom mode is switched off again, so finding it on below is the work of the load, even for
    // a set without chords.
    processor.getModel().setUseCustomProgression (false);
    ASSERT_TRUE (processor.loadCustomChordSet ("Empty"));
    EXPECT_EQ (processor.getModel().getCustomChordCount(), 0);
    EXPECT_TRUE (processor.getModel().isCustomMode());
}

// Files as a user might have edited or damaged them. Rows without chords must not load and must
// leave the custom chords and the mode as they were.
TEST_F (ChordSetFiles, LoadsWhatIsValidOrNothing)
{
    struct Case
    {
        const char* what;
        std::string text;
        // No value means that the load must fail. An empty list is something else: the load
        // succeeds and leaves no chords.
        std::optional<Chords> expected;
    };

    // Wraps the given attributes and children in a complete document, so that a row differs from a
    // well-formed file only in what it is about.
    const auto file = [] (const std::string& rootAttributes, const std::string& children) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TonvaleMistrelCustomChords name=\"x\" " + rootAttributes + ">"
               + children + "</TonvaleMistrelCustomChords>";
    };
    // One Slot element for each string, the notes written as given, without any checks.
    const auto slots = [] (std::initializer_list<const char*> notes) {
        std::string text;

        for (const auto* n : notes)
            text += std::string ("<Slot notes=\"") + n + "\"/>";

        return text;
    };
    std::string deep;

    for (int i = 0; i < 50; ++i)
        deep += "<a>";

    // With a chordCount the list is cut or padded with empty chords to that number, limited to 0
    // to 8: 6 with two slots gives four empty chords at the end. Without one, slots that have no
    // notes are dropped. Of "12,-1, 3 ,99999999999" only 3 lies within 0 to 11, while "x" reads as
    // 0 and so counts as a note.
    const Case cases[] = {
        { "chordCount 6 with two slots", file ("chordCount=\"6\"", slots ({ "0,4,7", "2" })), Chords { { 0, 4, 7 }, { 2 }, {}, {}, {}, {} } },
        { "chordCount 3 with five slots", file ("chordCount=\"3\"", slots ({ "1", "2", "3", "4", "5" })), Chords { { 1 }, { 2 }, { 3 } } },
        { "no chordCount drops chords without notes", file ("", slots ({ "1", "", "3" })), Chords { { 1 }, { 3 } } },
        { "notes are sorted without repeats", file ("chordCount=\"1\"", slots ({ "7,0,4,4" })), Chords { { 0, 4, 7 } } },
        { "only the first eight slots are read", file ("", slots ({ "0", "1", "2", "3", "4", "5", "6", "7", "8", "9" })),
          Chords { { 0 }, { 1 }, { 2 }, { 3 }, { 4 }, { 5 }, { 6 }, { 7 } } },
        { "chordCount -2 gives no chords", file ("chordCount=\"-2\"", slots ({ "1" })), Chords {} },
        { "chordCount beyond int gives eight", file ("chordCount=\"99999999999\"", slots ({ "1" })), Chords { { 1 }, {}, {}, {}, {}, {}, {}, {} } },
        { "notes outside 0..11 are dropped", file ("", slots ({ "12,-1, 3 ,99999999999", "x" })), Chords { { 3 }, { 0 } } },
        { "any root and child tags", "<Mine><a notes=\"5\"/>text<b/><c notes=\"6\"/></Mine>", Chords { { 5 }, { 6 } } },
        { "UTF-8 byte-order mark", "\xEF\xBB\xBF" + file ("", slots ({ "9" })), Chords { { 9 } } },
        { "a declaration naming another encoding is read as UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><A n=\"\xC3\xA9\"><Slot notes=\"2\"/></A>",
          Chords { { 2 } } },
        { "comments, processing instructions and CDATA among the slots",
          file ("", "<!-- c --><Slot notes=\"1\"/><?p x?><![CDATA[<Slot notes=\"2\"/>]]><Slot notes=\"3\"/>"), Chords { { 1 }, { 3 } } },
        { "a processing instruction followed by text in the root, as in a file that once hung the host",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TonvaleMistrelCustomChords name=\"A\"><?p?>text=\"\"/></TonvaleMistrelCustomChords>", Chords {} },
        { "empty file", "", std::nullopt },
        { "not XML", "hello", std::nullopt },
        { "cut off", file ("chordCount=\"2\"", slots ({ "1", "2" })).substr (0, 90), std::nullopt },
        { "unmatched tags", "<A><Slot notes=\"1\"></A>", std::nullopt },
        { "document type declaration", "<!DOCTYPE A [<!ENTITY e \"1\">]><A><Slot notes=\"&e;\"/></A>", std::nullopt },
        { "two roots", file ("", slots ({ "1" })) + "<A><Slot notes=\"2\"/></A>", std::nullopt },
        { "an XML declaration inside the root", file ("", "<?xml version=\"1.0\"?>" + slots ({ "1" })), std::nullopt },
        { "nested too deeply", "<A>" + deep + "</A>", std::nullopt },
        { "binary", std::string ("\x00\xff\x13\x37", 4), std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A starting point that no row expects, in pattern mode, so that both a successful load
        // and an unwanted change can be seen.
        setChords ({ { 10 }, { 11 } });
        processor.getModel().setUseCustomProgression (false);
        // Taken after the set-up and before the load, so any difference later comes from the load.
        const auto before = savedState (processor);

        writeSetFile ("case.tmchords", c.text);
        const bool loaded = processor.loadCustomChordSet ("case");
        EXPECT_EQ (loaded, c.expected.has_value());

        if (c.expected.has_value())
        {
            EXPECT_EQ (loadedChords(), *c.expected);
            EXPECT_TRUE (processor.getModel().isCustomMode());
        }
        else
        {
            // Compares the whole saved state, not just chords and mode, so a partly applied file
            // would be noticed too.
            EXPECT_EQ (savedState (processor), before);
        }
    }
}

TEST_F (ChordSetFiles, ReadsUtf16FilesAndRefusesHugeOnes)
{
    const juce::String text { "<A chordCount=\"1\"><Slot notes=\"4,8\"/></A>" };
    juce::MemoryOutputStream utf16;
    // The two flags ask for UTF-16 and a byte-order mark. The text has no XML declaration, so the
    // mark is what tells the reader the encoding; the null leaves line endings alone.
    utf16.writeText (text, true, true, nullptr);
    writeSetFile ("wide.tmchords", utf16.getData(), utf16.getDataSize());
    ASSERT_TRUE (processor.loadCustomChordSet ("wide"));
    EXPECT_EQ (loadedChords(), (Chords { { 4, 8 } }));

    // Valid XML, but far larger than any chord set.
    std::string huge = "<A chordCount=\"1\"><Slot notes=\"1\"/>";
    // Two megabytes of blanks between the slot and the closing tag keep the XML well formed, so
    // size is the only reason left to refuse it.
    huge += std::string (2 * 1024 * 1024, ' ');
    huge += "</A>";
    writeSetFile ("huge.tmchords", huge);
    EXPECT_EQ (processor.loadCustomChordSet ("huge").getErrorMessage(), "Couldn't load \"huge\": its file is far too large for a chord set.");
    // Still the chords of the file loaded before: the refusal changed nothing.
    EXPECT_EQ (loadedChords(), (Chords { { 4, 8 } }));
}

TEST_F (ChordSetFiles, DeletesOnlyExistingFiles)
{
    setChords ({ { 0 } });
    processor.saveCustomChordSet ("Gone");

    // Deleting trims the name just as saving does.
    EXPECT_TRUE (UserLibrary::deleteCustomChordSet (" Gone "));
    EXPECT_FALSE (home.chordsFolder().getChildFile ("Gone.tmchords").exists());
    EXPECT_FALSE (UserLibrary::deleteCustomChordSet ("Gone"));
    EXPECT_EQ (processor.loadCustomChordSet ("Gone").getErrorMessage(), "Couldn't find \"Gone\": its file has been moved or deleted.");

    // A folder that carries the extension of a set. It must count as a missing file: deleting
    // reports failure and leaves it in place, and loading gives the same message as for a file
    // that is gone.
    home.chordsFolder().getChildFile ("Folder.tmchords").createDirectory();
    EXPECT_FALSE (UserLibrary::deleteCustomChordSet ("Folder"));
    EXPECT_EQ (processor.loadCustomChordSet ("Folder").getErrorMessage(), "Couldn't find \"Folder\": its file has been moved or deleted.");
    EXPECT_TRUE (home.chordsFolder().getChildFile ("Folder.tmchords").isDirectory());
}

TEST_F (ChordSetFiles, ListsTheSetsSortedIgnoringCase)
{
    // The last two names must stay out of the list: what counts is that the name ends in
    // ".tmchords", not that it contains it.
    for (const auto* name : { "b.tmchords", "A.tmchords", "c.tmchords", "a.tmchords", ".tmchords", "notes.txt", "x.tmchords.bak" })
        writeSetFile (name, "<A/>");

    // Neither a folder with the right extension nor a set inside a subfolder may be listed, so the
    // search takes files only and does not descend.
    home.chordsFolder().getChildFile ("folder.tmchords").createDirectory();
    home.chordsFolder().getChildFile ("sub").createDirectory();
    home.chordsFolder().getChildFile ("sub/deep.tmchords").replaceWithText ("<A/>");

#if JUCE_WINDOWS
    // Windows file names ignore case: "A.tmchords" and "a.tmchords" are one file, whose name keeps
    // the case of one of the two.
    auto names = UserLibrary::getCustomChordSetNames();
    ASSERT_EQ (names.size(), 4) << names.joinIntoString ("|");
    EXPECT_TRUE (names[1].equalsIgnoreCase ("a")) << names[1];
    // Replaces whichever case the file kept by a fixed one, so the comparison below does not
    // depend on it.
    names.set (1, "a");
    EXPECT_EQ (names, juce::StringArray ({ ".tmchords", "a", "b", "c" }));
#else
    // Names that are equal apart from case are both kept, here "A" before "a", and the file
    // without a name in front of its extension appears under its full name.
    EXPECT_EQ (UserLibrary::getCustomChordSetNames(), juce::StringArray ({ ".tmchords", "A", "a", "b", "c" }));
#endif
}

TEST_F (ChordSetFiles, AFailedSaveLeavesTheOldFileWhole)
{
    setChords ({ { 0, 4, 7 } });
    processor.saveCustomChordSet ("Kept");
    const auto file = home.chordsFolder().getChildFile ("Kept.tmchords");
    const auto before = bytesOf (file);

    // Different chords, and more of them, so a save that went through, wholly or in part, would
    // change the bytes compared below.
    setChords ({ { 0, 3, 7 }, { 5, 8, 0 }, { 7, 10, 2 } });

    {
        // Lives only inside this block, so the limit covers the save and nothing after it.
        const FileSizeLimit diskFull (40);
        processor.saveCustomChordSet ("Kept");
    }

    EXPECT_EQ (bytesOf (file), before);
    // No partial file is left behind either.
    EXPECT_EQ (home.chordsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    // The set is still listed under its name, and no temporary file shows up as a second one.
    EXPECT_EQ (UserLibrary::getCustomChordSetNames(), juce::StringArray ({ "Kept" }));
}
