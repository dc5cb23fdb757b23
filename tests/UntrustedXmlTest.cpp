/*
 * Checks which XML texts parseUntrustedXml takes, what the resulting tree holds, and how
 * decodeUtf8Bytes turns raw bytes into text. A null result means the document was refused;
 * anything else is the root element, which the later tests walk. Generated inputs sit at the
 * limits maxXmlNesting and maxXmlNames and one step past them, so they move along when those
 * constants change. The tests share no state and can run in any order.
 */
#include "processor/storage/UntrustedXml.h"
#include "tests/NestedElements.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// A root and empty elements with names of their own: count different names in all.
std::string differentNames (int count)
{
    // The root's own name is the first of the count, so the loop starts at 1: a count of 3 gives
    // <a><n1/><n2/></a>.
    std::string text = "<a>";

    for (int i = 1; i < count; ++i)
        text += "<n" + std::to_string (i) + "/>";

    return text + "</a>";
}
} // namespace

TEST (UntrustedXml, ParsesWellFormedDocumentsAndRefusesEverythingElse)
{
    struct Case
    {
        const char* what;
        // A std::string rather than a literal, because the limit cases are built at run time.
        std::string text;
        // Covers acceptance alone; the content of a parsed tree is checked in the next test.
        bool parses;
    };

    // Two rows depend on exact offsets. Inserting at maxXmlNesting * 3 puts <b/> inside the
    // innermost element, which holds only while nestedElements writes opening tags of three
    // characters. Inserting at 2 turns <a> into <a x="1">, showing that attribute names count
    // towards the same limit as element names. The rows with 100000 need both limits to stay below
    // that number.
    const Case cases[] = {
        { "declaration, comments and empty elements", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- c --><A x=\"1\" y='2'><B/> <C></C ></A>", true },
        { "predefined and numeric references", "<A v=\"&lt;&gt;&amp;&quot;&apos;&#233;&#x1F3B5;\">&amp; text</A>", true },
        { "CDATA and processing instructions in content", "<A><![CDATA[ <not> a tag ]]><?pi x?></A>", true },
        { "a processing instruction followed by text", "<A><?p?>text=\"\"/></A>", true },
        { "'>' and '/' in attribute values", "<A v=\"a/>b\"><B/></A>", true },
        { "names beyond ASCII", "<\xC3\x89tude \xE5\x92\x8C=\"1\"/>", true },
        { "comments and processing instructions after the root", "<A/> <!-- c --> <?pi?>", true },
        { "a declaration naming another encoding", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><A/>", true },
        { "nesting at the limit", nestedElements (maxXmlNesting), true },
        { "nesting beyond the limit", nestedElements (maxXmlNesting + 1), false },
        { "an empty element beyond the limit", nestedElements (maxXmlNesting).insert ((size_t) maxXmlNesting * 3, "<b/>"), false },
        { "very deep nesting", nestedElements (100000), false },
        { "as many different names as allowed", differentNames (maxXmlNames), true },
        { "one different name more", differentNames (maxXmlNames + 1), false },
        { "one attribute name more", differentNames (maxXmlNames).insert (2, " x=\"1\""), false },
        { "many different names", differentNames (100000), false },
        { "document type declaration", "<!DOCTYPE A><A/>", false },
        { "entity declarations", "<!DOCTYPE A [<!ENTITY e \"<b>\">]><A>&e;</A>", false },
        { "undeclared reference", "<A>&e;</A>", false },
        { "reference whose name holds tags", "<A>&<b><b>;</A>", false },
        { "numeric reference without its semicolon", "<A><b>&#1</b><b>&#1</b></A>", false },
        { "reference to a character XML does not allow", "<A>&#1;</A>", false },
        { "hex reference too long", "<A>&#x1234567;</A>", false },
        { "reference in an attribute", "<A v=\"&x;\"/>", false },
        { "unquoted attribute", "<A v=1/>", false },
        { "'<' in an attribute", "<A v=\"<\"/>", false },
        { "an attribute given twice", "<A v=\"1\" v=\"2\"/>", false },
        { "mismatched close tag", "<A><B></C></A>", false },
        { "unterminated comment", "<A><!-- </A>", false },
        { "unterminated CDATA section", "<A><![CDATA[ </A>", false },
        { "processing instruction without a target", "<A><? x?></A>", false },
        { "XML declaration inside the root", "<A><?xml version=\"1.0\"?></A>", false },
        { "two roots", "<A/><B/>", false },
        { "text after the root", "<A/> anything", false },
        { "no root", "<?xml version=\"1.0\"?>", false },
        { "text before the root", "x<A/>", false },
        { "space after '<'", "< A/>", false },
        { "a replaced byte in a name", "<A\xEF\xBF\xBD/>", false },
        { "empty", "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseUntrustedXml (juce::String::fromUTF8 (c.text.data(), (int) c.text.size())) != nullptr, c.parses) << c.what;
}

TEST (UntrustedXml, KeepsWhatTheDocumentSays)
{
    // The declaration names ISO-8859-1 but the bytes C3 A9 are UTF-8 for one character. Obeying
    // the declaration would give two characters in attribute a, so the check on it below shows
    // that the declared encoding has no effect.
    const auto xml = parseUntrustedXml (juce::String::fromUTF8 ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                                                                "<A z=\"1 &lt;2&#233;\" a='\xC3\xA9' m=\"&#10;\">\r\n"
                                                                "  <B n=\"x\"/>hi <!-- c --> there<?pi?><C/><![CDATA[<d>]]>\r\n"
                                                                "</A>"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "A");

    // Attributes in document order, references replaced, the text read as UTF-8.
    ASSERT_EQ (xml->getNumAttributes(), 3);
    EXPECT_EQ (xml->getAttributeName (0), "z");
    EXPECT_EQ (xml->getAttributeName (1), "a");
    EXPECT_EQ (xml->getAttributeName (2), "m");
    EXPECT_EQ (xml->getStringAttribute ("z"), juce::String::fromUTF8 ("1 <2\xc3\xa9"));
    EXPECT_EQ (xml->getStringAttribute ("a"), juce::String::fromUTF8 ("\xc3\xa9"));
    // A line break written as a reference stays a line break; XML turns only a literal one in an
    // attribute into a space.
    EXPECT_EQ (xml->getStringAttribute ("m"), "\n");

    // Text between elements is kept when it holds more than white space; comments and processing
    // instructions are dropped.
    ASSERT_EQ (xml->getNumChildElements(), 4);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "B");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("n"), "x");
    // The comment splits this text into "hi " and " there". Both pieces join into one text
    // element, hence the two spaces.
    EXPECT_EQ (xml->getChildElement (1)->getText(), "hi  there");
    EXPECT_EQ (xml->getChildElement (2)->getTagName(), "C");
    // The CDATA section and the line end after it form one text element, and CR LF has become a
    // single LF. The white space before B held nothing else, so it is not among the four children.
    EXPECT_EQ (xml->getChildElement (3)->getText(), "<d>\n");
}

TEST (UntrustedXml, ReadsLongListsOfChildren)
{
    std::string text = "<A>";

    // The names in use stay at three (A, B and i), so this exercises the number of siblings
    // without touching the limits on names or nesting.
    for (int i = 0; i < 200000; ++i)
        text += "<B i=\"" + std::to_string (i) + "\"/>";

    const auto xml = parseUntrustedXml (juce::String (text) + "</A>");
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getNumChildElements(), 200000);
    EXPECT_EQ (xml->getFirstChildElement()->getIntAttribute ("i"), 0);
    // With the count checked above, the first and last values show that the list is complete at
    // both ends and in document order.
    EXPECT_EQ (xml->getChildElement (199999)->getIntAttribute ("i"), 199999);
}

TEST (UntrustedXml, DecodesBytesIntoValidText)
{
    const juce::String replaced = juce::String::charToString (0xfffd);

    // The length decides where reading stops, even though more bytes follow.
    EXPECT_EQ (decodeUtf8Bytes ("abc", 2), "ab");
    // A zero byte inside the given length ends the text, so the b is dropped.
    EXPECT_EQ (decodeUtf8Bytes ("a\0b", 3), "a");
    // A null pointer gives empty text even with a length above zero.
    EXPECT_EQ (decodeUtf8Bytes (nullptr, 4), "");
    EXPECT_EQ (decodeUtf8Bytes ("\xc3\xa9\xf0\x9f\x8e\xb5", 6), juce::String::fromUTF8 ("\xc3\xa9\xf0\x9f\x8e\xb5"));

    // Malformed sequences: every byte that is not part of a well-formed one is replaced.
    EXPECT_EQ (decodeUtf8Bytes ("x\xe2", 2), "x" + replaced);
    EXPECT_EQ (decodeUtf8Bytes ("\xc0\xa0", 2), replaced + replaced);                // an overlong space
    EXPECT_EQ (decodeUtf8Bytes ("\xed\xa0\x80", 3), replaced + replaced + replaced); // a surrogate
    // The byte FF can't occur in UTF-8 and is replaced, while 7F is plain ASCII and must survive
    // right after it.
    EXPECT_EQ (decodeUtf8Bytes ("\xff\x7f", 2), replaced + "\x7f");

    // A lead byte whose sequence is cut short, decoding to a space: had it been stored as it is,
    // trimming would step over the end of the text.
    const std::unique_ptr<char[]> cut (new char[3] { '\xf0', '\x80', '\xa0' });
    // The array has exactly three bytes and no terminator, so the decoder has to stop by length.
    // F0 announces four bytes; as the fourth is absent, each of the three becomes its own
    // replacement character, and trim finds no space to remove.
    EXPECT_EQ (decodeUtf8Bytes (cut.get(), 3).trim(), replaced + replaced + replaced);
    // Decodes again to look at the untrimmed text. It takes nine bytes, three for each replacement
    // character, so 100 is just an upper bound and the terminator ends the scan.
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (decodeUtf8Bytes (cut.get(), 3).toRawUTF8(), 100));
}
