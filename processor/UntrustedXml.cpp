#include "processor/UntrustedXml.h"

#include <cctype>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace
{
bool startsWith (const char* text, const char* prefix)
{
    return std::strncmp (text, prefix, std::strlen (prefix)) == 0;
}

bool isNameStart (char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool isNameChar (char c)
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A well-formedness check of the plain XML these files hold, without recursion. juce::XmlDocument is
// lenient: it recovers from errors and reads on, expands undeclared "&name;" references whose text
// starts with '<' as elements, lets a bad numeric reference swallow the next characters (a close tag
// among them), and recurses once per level. Text that passes here is read by it exactly as written,
// so its recursion is bounded by maxXmlNesting; anything else is refused before it gets there.
class PlainXmlChecker
{
public:
    explicit PlainXmlChecker (const char* text)
        : p (text)
    {
    }

    bool check()
    {
        if (! skipMisc() || ! readStartTag())
            return false;

        while (! open.empty())
        {
            const char c = *p;

            if (c == 0)
                return false;

            if (c == '&')
            {
                if (! readReference())
                    return false;
            }
            else if (c != '<')
            {
                ++p;
            }
            else if (startsWith (p, "<!--"))
            {
                if (! skipPast (4, "-->"))
                    return false;
            }
            else if (startsWith (p, "<![CDATA["))
            {
                if (! skipPast (9, "]]>"))
                    return false;
            }
            else if (startsWith (p, "<?"))
            {
                if (! skipPast (2, "?>"))
                    return false;
            }
            else if (startsWith (p, "</"))
            {
                if (! readEndTag())
                    return false;
            }
            else if (! readStartTag())
            {
                return false;
            }
        }

        // The parser stops reading at the end of the root element.
        return true;
    }

private:
    bool skipPast (size_t openerLength, const char* terminator)
    {
        const char* end = std::strstr (p + openerLength, terminator);

        if (end == nullptr)
            return false;

        p = end + std::strlen (terminator);
        return true;
    }

    bool skipSpace()
    {
        const char* start = p;

        while (isSpace (*p))
            ++p;

        return p != start;
    }

    // White space, comments and processing instructions (the XML declaration among them).
    bool skipMisc()
    {
        for (;;)
        {
            skipSpace();

            if (startsWith (p, "<?"))
            {
                if (! skipPast (2, "?>"))
                    return false;
            }
            else if (startsWith (p, "<!--"))
            {
                if (! skipPast (4, "-->"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    std::string_view readName()
    {
        const char* start = p;

        if (! isNameStart (*p))
            return {};

        while (isNameChar (*p))
            ++p;

        return { start, (size_t) (p - start) };
    }

    // The five predefined entities and numeric character references; nothing else is declared.
    bool readReference()
    {
        for (const char* entity : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        {
            if (startsWith (p, entity))
            {
                p += std::strlen (entity);
                return true;
            }
        }

        const bool hex = startsWith (p, "&#x");
        const char* digits = p + (hex ? 3 : 2);

        if (! hex && ! startsWith (p, "&#"))
            return false;

        const char* q = digits;

        while (hex ? std::isxdigit ((unsigned char) *q) != 0 : (*q >= '0' && *q <= '9'))
            ++q;

        const auto count = q - digits;

        if (count < 1 || count > (hex ? 6 : 7) || *q != ';')
            return false;

        p = q + 1;
        return true;
    }

    bool readStartTag()
    {
        if (*p != '<')
            return false;

        ++p;
        const auto name = readName();

        if (name.empty())
            return false;

        for (;;)
        {
            const bool spaced = skipSpace();

            if (startsWith (p, "/>"))
            {
                p += 2;
                return true;
            }

            if (*p == '>')
            {
                ++p;
                open.push_back (name);
                return open.size() <= (size_t) maxXmlNesting;
            }

            if (! spaced || readName().empty())
                return false;

            skipSpace();

            if (*p != '=')
                return false;

            ++p;
            skipSpace();
            const char quote = *p;

            if (quote != '"' && quote != '\'')
                return false;

            for (++p; *p != quote;)
            {
                if (*p == 0 || *p == '<')
                    return false;

                if (*p == '&')
                {
                    if (! readReference())
                        return false;
                }
                else
                {
                    ++p;
                }
            }

            ++p;
        }
    }

    bool readEndTag()
    {
        p += 2;

        if (readName() != open.back())
            return false;

        skipSpace();

        if (*p != '>')
            return false;

        ++p;
        open.pop_back();
        return true;
    }

    const char* p;
    std::vector<std::string_view> open;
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
    if (! PlainXmlChecker (text.toRawUTF8()).check())
        return nullptr;

    return juce::parseXML (text);
}
