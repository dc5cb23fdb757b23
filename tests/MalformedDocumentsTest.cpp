#include "processor/storage/UntrustedXml.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "tests/CustomChordNotes.h"
#include "tests/NestedElements.h"
#include "tests/StateBlock.h"
#include "tests/TemporaryHome.h"

#include <gtest/gtest.h>

#include <string>

// Documents that are not well-formed XML, handed over the two ways outside XML reaches the plug-in:
// as the state a host restores, and as a saved chord set chosen from the list. Each must come back
// (a reader that loops forever would hang the test) and change nothing.
namespace
{
using Processor = TonvaleMistrelMidiFxProcessor;

// One text that both readers take: the state's snap mode and bypass, and one chord for a chord set.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const std::string openRoot = "<TonvaleMistrelState snapMode=\"2\" bypassed=\"1\" chordCount=\"1\">";
const std::string oneSlot = "<Slot notes=\"1,5,8\"/>";
const std::string closeRoot = "</TonvaleMistrelState>";
const std::string wellFormed = declaration + openRoot + oneSlot + closeRoot;

// Ten entities, each ten references to the one before: the last would expand to 10^10 copies of the first.
std::string entitiesThatExpandABillionTimes()
{
    std::string text = "<!DOCTYPE TonvaleMistrelState [<!ENTITY e0 \"laughs\">";

    for (int level = 1; level <= 10; ++level)
    {
        text += "<!ENTITY e" + std::to_string (level) + " \"";

        for (int i = 0; i < 10; ++i)
            text += "&e" + std::to_string (level - 1) + ";";

        text += "\">";
    }

    return text + "]><TonvaleMistrelState snapMode=\"2\" patternId=\"&e10;\">" + oneSlot + closeRoot;
}

// A saved chord set file damaged in two places, found by fuzzing: juce::parseXML never returned from it.
const std::string fileThatHung = "<?xml version=\"1.0\"\xda\x9a\x91\x9c"
                                 "oding=\"UTF-8\"?>\r\n\r\n"
                                 "<TonvaleMistrelCustomChords name=\"Evening Set\" chordCount=\"2\">\r\n"
                                 "  <Slot notes=\"0,4,7\"/>\r\n"
                                 " <?p?>4G notes=\"\"/>\r\n"
                                 "</TonvaleMistrelCustomChords>\r\n";

class MalformedDocuments : public ::testing::Test
{
protected:
    MalformedDocuments()
    {
        replaceCustomChordNotes (processor, { { 0, 4, 7 }, { 2, 5, 9 } });
        processor.getSnapper().setSnapMode (SnapMode::key);
    }

    std::string saved()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return { static_cast<const char*> (block.getData()), block.getSize() };
    }

    void restore (const std::string& document)
    {
        const auto block = makeStateBlockOfBytes (document.data(), document.size());
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    // Saves the document as a chord set file and loads it by the name the list shows for it.
    juce::Result loadAsListedChordSet (const std::string& document)
    {
        home.chordsFolder().createDirectory();
        home.chordsFolder().getChildFile ("Case.tmchords").replaceWithData (document.data(), document.size());

        const auto names = UserLibrary::getCustomChordSetNames();

        if (names != juce::StringArray ("Case"))
            return juce::Result::fail ("not listed: " + names.joinIntoString (", "));

        return processor.loadCustomChordSet (names[0]);
    }

    TemporaryHome home;
    Processor processor;
};
} // namespace

// The document the rows below break changes both the state and the chords when it is whole.
TEST_F (MalformedDocuments, TheWholeDocumentChangesStateAndChords)
{
    restore (wellFormed);
    EXPECT_EQ (processor.getSnapper().getSnapMode(), SnapMode::root);
    EXPECT_TRUE (processor.getSnapper().isBypassed());

    EXPECT_TRUE (loadAsListedChordSet (wellFormed).wasOk());
    EXPECT_EQ (customChordNotesOf (processor), (std::vector<std::vector<int>> { { 1, 5, 8 } }));
}

TEST_F (MalformedDocuments, ChangeNothingAsAStateOrAsAChosenChordSet)
{
    struct Case
    {
        const char* what;
        std::string document;
    };

    const Case cases[] = {
        { "a processing instruction without a target", declaration + openRoot + "<? x?>" + oneSlot + closeRoot },
        { "a processing instruction that never ends", declaration + openRoot + "<?p text=\"\"/>" + oneSlot + closeRoot },
        { "an XML declaration inside the root", declaration + openRoot + declaration + oneSlot + closeRoot },
        { "an XML declaration after a comment", "<!-- saved -->" + declaration + openRoot + oneSlot + closeRoot },
        { "two XML declarations", declaration + declaration + openRoot + oneSlot + closeRoot },
        { "two roots", wellFormed + openRoot + oneSlot + closeRoot },
        { "text after the root", wellFormed + "text" },
        { "an unclosed root", declaration + openRoot + oneSlot },
        { "a close tag that does not match", declaration + openRoot + "<Slot notes=\"1\"></Slat>" + closeRoot },
        { "an unterminated comment", declaration + openRoot + oneSlot + "<!-- " + closeRoot },
        { "an unterminated CDATA section", declaration + openRoot + oneSlot + "<![CDATA[ " + closeRoot },
        { "a document type with an entity", "<!DOCTYPE TonvaleMistrelState [<!ENTITY slot \"<Slot notes='1'/>\">]>" + openRoot + "&slot;" + closeRoot },
        { "entities that expand a billion times", entitiesThatExpandABillionTimes() },
        { "a document type without entities", "<!DOCTYPE TonvaleMistrelState>" + openRoot + oneSlot + closeRoot },
        { "an undeclared entity", openRoot + "&slot;" + oneSlot + closeRoot },
        { "invalid UTF-8 in an element name", openRoot + "<Slot\x80 notes=\"1\"/>" + closeRoot },
        { "invalid UTF-8 in an attribute name", "<TonvaleMistrelState snapMode=\"2\" by\xc0\x80passed=\"1\">" + oneSlot + closeRoot },
        { "a NUL in the middle", declaration + openRoot + oneSlot + std::string (1, '\0') + closeRoot },
        { "nesting beyond the limit", openRoot + nestedElements (maxXmlNesting) + oneSlot + closeRoot },
        { "very deep nesting", openRoot + nestedElements (100000) + closeRoot },
        { "the chord set file that hung", fileThatHung },
    };

    const auto before = saved();
    const int generation = processor.getModel().getTimelineGeneration();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        restore (c.document);
        EXPECT_EQ (saved(), before);
        EXPECT_EQ (processor.getModel().getTimelineGeneration(), generation);

        EXPECT_EQ (loadAsListedChordSet (c.document).getErrorMessage(), "Couldn't load \"Case\": its file is damaged or isn't a chord set.");
        EXPECT_EQ (saved(), before);
    }
}
