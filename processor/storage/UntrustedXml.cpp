#include "processor/storage/UntrustedXml.h"

#include <expat.h>

#include <algorithm>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace
{
// juce::XmlElement's tree, built from expat's events. An element's children are gathered here while
// it is open and linked in when it closes: juce::XmlElement appends a child by walking its whole list,
// so appending a long list one child at a time would cost its length squared.
class TreeBuilder
{
public:
    explicit TreeBuilder (XML_Parser parserToStop)
        : parser (parserToStop)
    {
    }

    void listenTo()
    {
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, startElement, endElement);
        XML_SetCharacterDataHandler (parser, characters);

        // A document type may declare entities, whose references expand, one inside the other. None
        // is taken: the parser stops at the declaration, and at any entity declared should it get that far.
        XML_SetStartDoctypeDeclHandler (parser, startDocumentType);
        XML_SetEntityDeclHandler (parser, entityDeclared);
    }

    // The root once the whole document has been read, or nullptr when it was refused.
    std::unique_ptr<juce::XmlElement> takeRoot()
    {
        return refused ? nullptr : std::move (root);
    }

private:
    struct OpenElement
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    static TreeBuilder& of (void* userData)
    {
        return *static_cast<TreeBuilder*> (userData);
    }

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        of (userData).open (name, attributes);
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        of (userData).close();
    }

    static void XMLCALL characters (void* userData, const XML_Char* text, int length)
    {
        of (userData).pendingText.append (text, (size_t) length);
    }

    static void XMLCALL startDocumentType (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        of (userData).refuse();
    }

    static void XMLCALL entityDeclared (void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                        const XML_Char*, const XML_Char*, const XML_Char*)
    {
        of (userData).refuse();
    }

    // Expat may still report what it has read after being stopped; all of it is ignored.
    void refuse()
    {
        refused = true;
        XML_StopParser (parser, XML_FALSE);
    }

    void open (const XML_Char* name, const XML_Char** attributes)
    {
        if (refused)
            return;

        if ((int) openElements.size() >= maxXmlNesting)
        {
            refuse();
            return;
        }

        if (! isKnownName (name))
            return;

        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
            if (! isKnownName (*attribute))
                return;

        keepPendingText();
        auto element = std::make_unique<juce::XmlElement> (name);

        // Name and value pairs in document order; expat has refused any name given twice.
        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
            element->setAttribute (juce::Identifier (attribute[0]), juce::String::fromUTF8 (attribute[1]));

        openElements.push_back ({ std::move (element), {} });
    }

    void close()
    {
        if (refused)
            return;

        keepPendingText();
        auto closing = std::move (openElements.back());
        openElements.pop_back();

        for (auto child = closing.children.rbegin(); child != closing.children.rend(); ++child)
            closing.element->prependChildElement (child->release());

        if (openElements.empty())
            root = std::move (closing.element);
        else
            openElements.back().children.push_back (std::move (closing.element));
    }

    // Counts a name the first time it is met; past maxXmlNames different ones the document is refused.
    bool isKnownName (const XML_Char* name)
    {
        if (names.insert (name).second && (int) names.size() > maxXmlNames)
            refuse();

        return ! refused;
    }

    // The text read since the last tag, as a child of the open element when it holds more than white
    // space (juce::parseXML drops the rest too).
    void keepPendingText()
    {
        if (pendingText.empty())
            return;

        const juce::String text (juce::CharPointer_UTF8 (pendingText.data()), juce::CharPointer_UTF8 (pendingText.data() + pendingText.size()));
        pendingText.clear();

        if (! openElements.empty() && text.containsNonWhitespaceChars())
            openElements.back().children.emplace_back (juce::XmlElement::createTextElement (text));
    }

    XML_Parser parser;
    std::vector<OpenElement> openElements;
    std::unordered_set<std::string> names;
    std::string pendingText;
    std::unique_ptr<juce::XmlElement> root;
    bool refused = false;
};
} // namespace

juce::String decodeUtf8Bytes (const void* data, size_t numBytes)
{
    if (data == nullptr)
        return {};

    // Only well-formed sequences are kept. juce::String stores UTF-8 as it is given, and its
    // character stepping trusts every lead byte, so a malformed sequence left in the text would let
    // later string operations step past its end.
    constexpr juce::juce_wchar replacement = 0xfffd;
    constexpr juce::juce_wchar lowestOfLength[] = { 0, 0x80, 0x800, 0x10000 };

    const auto* bytes = static_cast<const juce::uint8*> (data);
    std::vector<juce::juce_wchar> chars;
    chars.reserve (numBytes + 1);

    for (size_t i = 0; i < numBytes && bytes[i] != 0;)
    {
        const auto lead = bytes[i];

        if (lead < 0x80)
        {
            chars.push_back ((juce::juce_wchar) lead);
            ++i;
            continue;
        }

        const int extra = lead >= 0xc0 && lead < 0xe0 ? 1 : (lead >= 0xe0 && lead < 0xf0 ? 2 : (lead >= 0xf0 && lead < 0xf8 ? 3 : 0));
        auto c = (juce::juce_wchar) (lead & (0x3f >> extra));
        bool wellFormed = extra > 0 && i + (size_t) extra < numBytes;

        for (int k = 1; wellFormed && k <= extra; ++k)
        {
            const auto next = bytes[i + (size_t) k];
            wellFormed = (next & 0xc0) == 0x80;
            c = (c << 6) | (juce::juce_wchar) (next & 0x3f);
        }

        wellFormed = wellFormed && c >= lowestOfLength[extra] && c <= 0x10ffff && (c < 0xd800 || c > 0xdfff);
        chars.push_back (wellFormed ? c : replacement);
        i += wellFormed ? (size_t) extra + 1 : 1;
    }

    chars.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (chars.data()));
}

juce::String decodeTextFileBytes (const juce::MemoryBlock& bytes)
{
    if (bytes.getSize() > (size_t) std::numeric_limits<int>::max())
        return {};

    return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    // The text is decoded already: expat reads it as UTF-8 whatever encoding its declaration names.
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype (&XML_ParserFree)> parser (XML_ParserCreate ("UTF-8"), XML_ParserFree);

    if (parser == nullptr)
        return nullptr;

    TreeBuilder builder (parser.get());
    builder.listenTo();

    // Given whole: expat before 2.6 reads a token that spans pieces again with every piece. Only text
    // longer than its int length can hold goes in more than one.
    constexpr auto pieceBytes = (size_t) std::numeric_limits<int>::max();
    const char* next = text.toRawUTF8();
    size_t remaining = text.getNumBytesAsUTF8();

    do
    {
        const auto length = std::min (remaining, pieceBytes);
        remaining -= length;

        if (XML_Parse (parser.get(), next, (int) length, remaining == 0 ? XML_TRUE : XML_FALSE) != XML_STATUS_OK)
            return nullptr;

        next += length;
    } while (remaining > 0);

    return builder.takeRoot();
}
