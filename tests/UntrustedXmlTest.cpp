#include "processor/UntrustedXml.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
std::string nested (int levels)
{
    std::string text;

    for (int i = 0; i < levels; ++i)
        text += "<a>";

    for (int i = 0; i < levels; ++i)
        text += "</a>";

    return text;
}
} // namespace

TEST (UntrustedXml, ParsesPlainDocumentsAndRefusesWhatTheParserCannotTakeSafely)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool parses;
    };

    const Case cases[] = {
        { "declaration, comments and empty elements", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- c --><A x=\"1\" y='2'><B/> <C></C ></A>", true },
        { "predefined and numeric references", "<A v=\"&lt;&gt;&amp;&quot;&apos;&#233;&#x1F3B5;\">&amp; text</A>", true },
        { "CDATA and processing instructions in content", "<A><![CDATA[ <not> a tag ]]><?pi x?></A>", true },
        { "'>' and '/' in attribute values", "<A v=\"a/>b\"><B/></A>", true },
        { "trailing text after the root", "<A/> anything <b>", true },
        { "nesting at the limit", nested (maxXmlNesting), true },
        { "nesting beyond the limit", nested (maxXmlNesting + 1), false },
        { "very deep nesting", nested (100000), false },
        { "document type declaration", "<!DOCTYPE A><A/>", false },
        { "entity declarations", "<!DOCTYPE A [<!ENTITY e \"<b>\">]><A>&e;</A>", false },
        { "undeclared reference", "<A>&e;</A>", false },
        { "reference whose name holds tags", "<A>&<b><b>;</A>", false },
        { "numeric reference without its semicolon", "<A><b>&#1</b><b>&#1</b></A>", false },
        { "hex reference too long", "<A>&#x1234567;</A>", false },
        { "reference in an attribute", "<A v=\"&x;\"/>", false },
        { "unquoted attribute", "<A v=1/>", false },
        { "'<' in an attribute", "<A v=\"<\"/>", false },
        { "mismatched close tag", "<A><B></C></A>", false },
        { "unterminated comment", "<A><!-- </A>", false },
        { "no root", "<?xml version=\"1.0\"?>", false },
        { "text before the root", "x<A/>", false },
        { "space after '<'", "< A/>", false },
        { "empty", "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseUntrustedXml (juce::String::fromUTF8 (c.text.data(), (int) c.text.size())) != nullptr, c.parses) << c.what;
}

TEST (UntrustedXml, KeepsWhatTheDocumentSays)
{
    const auto xml = parseUntrustedXml ("<A v=\"1 &lt;2&#233;\"><B n=\"x\"/>hi<C/></A>");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("v"), juce::String::fromUTF8 ("1 <2\xc3\xa9"));
    EXPECT_EQ (xml->getNumChildElements(), 3);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("n"), "x");
}

TEST (UntrustedXml, DecodesBytesIntoValidText)
{
    const juce::String replaced = juce::String::charToString (0xfffd);

    EXPECT_EQ (decodeUtf8Bytes ("abc", 2), "ab");
    EXPECT_EQ (decodeUtf8Bytes ("a\0b", 3), "a");
    EXPECT_EQ (decodeUtf8Bytes (nullptr, 4), "");
    EXPECT_EQ (decodeUtf8Bytes ("\xc3\xa9\xf0\x9f\x8e\xb5", 6), juce::String::fromUTF8 ("\xc3\xa9\xf0\x9f\x8e\xb5"));

    // Malformed sequences: every byte that is not part of a well-formed one is replaced.
    EXPECT_EQ (decodeUtf8Bytes ("x\xe2", 2), "x" + replaced);
    EXPECT_EQ (decodeUtf8Bytes ("\xc0\xa0", 2), replaced + replaced);                // an overlong space
    EXPECT_EQ (decodeUtf8Bytes ("\xed\xa0\x80", 3), replaced + replaced + replaced); // a surrogate
    EXPECT_EQ (decodeUtf8Bytes ("\xff\x7f", 2), replaced + "\x7f");

    // A lead byte whose sequence is cut short, decoding to a space: had it been stored as it is,
    // trimming would step over the end of the text.
    const std::unique_ptr<char[]> cut (new char[3] { '\xf0', '\x80', '\xa0' });
    EXPECT_EQ (decodeUtf8Bytes (cut.get(), 3).trim(), replaced + replaced + replaced);
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (decodeUtf8Bytes (cut.get(), 3).toRawUTF8(), 100));
}
