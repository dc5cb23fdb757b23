/*
 * Converts single numbers and comma lists between attribute text and values. Both list readers
 * pass a number reader to one shared splitter, so a list element follows the same rules as a lone
 * value. Malformed text raises no error but still gives a value, so range checks are left to the
 * caller.
 */
#include "processor/storage/NumberLists.h"

#include <limits>

namespace
{
bool isAtoiSpace (juce::juce_wchar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

// JUCE's double reader accumulates the exponent digits in an int; more than four significant digits
// already mean 0 or infinity, so a longer exponent is replaced by 9999 before it gets there.
juce::String withShortExponent (const juce::String& text)
{
    auto p = text.getCharPointer();
    int index = 0;

    const auto advance = [&p, &index]() {
        ++p;
        ++index;
    };

    while (juce::CharacterFunctions::isWhitespace (*p))
        advance();

    if (*p == '-' || *p == '+')
        advance();

    while (isDigit (*p) || *p == '.')
        advance();

    if (*p != 'e' && *p != 'E')
        return text;

    advance();

    if (*p == '-' || *p == '+')
        advance();

    const int digitsStart = index;

    while (*p == '0')
        advance();

    // Leading zeros stay out of the count: "1e00012" has two significant digits and is returned as
    // it is, while "1e-12345" keeps its sign and becomes "1e-9999".
    const int significantStart = index;

    while (isDigit (*p))
        advance();

    if (index - significantStart <= 4)
        return text;

    return text.substring (0, digitsStart) + "9999";
}

template <typename Value, typename Reader>
std::vector<Value> readList (const juce::String& text, Reader readToken)
{
    juce::StringArray tokens;
    tokens.addTokens (text, ",", {});

    std::vector<Value> values;
    values.reserve ((size_t) tokens.size());

    // Only blank tokens vanish. Text without digits still counts as a value, so the int reader
    // turns "3,,x" into 3 and 0.
    for (const auto& token : tokens)
        if (token.trim().isNotEmpty())
            values.push_back (readToken (token));

    return values;
}
} // namespace

int readIntLikeAtoi (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (isAtoiSpace (*p))
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    // Accumulated as a negative number, whose range reaches one further than the positive one.
    constexpr auto lowest = std::numeric_limits<int>::lowest();
    juce::int64 value = 0;

    while (isDigit (*p))
    {
        value = value * 10 - (juce::int64) (*p - '0');

        // Checked after each digit, so the 64-bit value stays within about ten times the int range
        // however many digits follow.
        if (value < lowest)
            return negative ? lowest : std::numeric_limits<int>::max();

        ++p;
    }

    if (negative)
        return (int) value;

    // An unsigned "2147483648" passes the loop's check because its negative fits an int; its
    // positive form does not, so it becomes 2147483647.
    return value < -(juce::int64) std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : (int) -value;
}

double readDoubleValue (const juce::String& text)
{
    return withShortExponent (text).getDoubleValue();
}

std::vector<int> readIntList (const juce::String& text)
{
    return readList<int> (text, readIntLikeAtoi);
}

std::vector<double> readDoubleList (const juce::String& text)
{
    return readList<double> (text, readDoubleValue);
}

bool readBoolText (const juce::String& text)
{
    const auto trimmed = text.trim();
    // The number stops at the first non-digit, so "0.5" reads as 0 and is false.
    return readIntLikeAtoi (text) != 0 || trimmed.equalsIgnoreCase ("true") || trimmed.equalsIgnoreCase ("yes");
}

juce::String writeIntList (const std::vector<int>& values)
{
    juce::String text;

    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i > 0)
            text << ",";

        text << values[i];
    }

    return text;
}
