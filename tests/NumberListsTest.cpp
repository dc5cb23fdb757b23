/*
 * Checks the readers and writers for numbers kept as text: single ints, doubles and bools, and
 * comma-separated lists. Malformed or oversized text must still give a definite value.
 */
#include "processor/storage/NumberLists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (NumberLists, ReadsIntsLikeAtoiWithoutOverflowing)
{
    constexpr auto intMax = std::numeric_limits<int>::max();
    constexpr auto intMin = std::numeric_limits<int>::lowest();

    // Leading white space and one sign are accepted, then digits up to the first other character,
    // so "0x1F" stops after its 0. Values out of range stick at the nearer end of int.
    const std::pair<const char*, int> cases[] = {
        { "42", 42 },
        { " \t\r\n-12abc", -12 },
        { "+7", 7 },
        { "0x1F", 0 },
        { "abc", 0 },
        { "", 0 },
        { "- 5", 0 },
        { "3.9", 3 },
        { "2147483647", intMax },
        { "2147483648", intMax },
        { "99999999999999999999", intMax },
        { "-2147483648", intMin },
        { "-2147483649", intMin },
        { "-99999999999999999999", intMin },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (readIntLikeAtoi (text), expected) << text;
}

TEST (NumberLists, ReadsDoublesEvenWithAbsurdExponents)
{
    // An exponent may itself be too long for an int; it then gives infinity or zero by its sign,
    // while leading zeros in it change nothing.
    const std::pair<const char*, double> cases[] = {
        { "2.000000", 2.0 },
        { " 1.5", 1.5 },
        { "-0.25", -0.25 },
        { "1e3", 1000.0 },
        { "1e0003", 1000.0 },
        { "1e99999999999", std::numeric_limits<double>::infinity() },
        { "-1e99999999999", -std::numeric_limits<double>::infinity() },
        { "1e-99999999999", 0.0 },
        { "1e+0000000000000000000002", 100.0 },
        { "x", 0.0 },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (readDoubleValue (text), expected) << text;

    // NaN compares unequal even to itself, so it cannot be a row of the table above.
    EXPECT_TRUE (std::isnan (readDoubleValue ("nan")));
}

TEST (NumberLists, SplitsCommaListsSkippingEmptyTokens)
{
    EXPECT_EQ (readIntList ("0,4,7"), (std::vector<int> { 0, 4, 7 }));
    EXPECT_EQ (readIntList (" 0, 4 ,, 7,"), (std::vector<int> { 0, 4, 7 }));
    // Repeats are kept, and a token that is not a number reads as 0 instead of being skipped.
    EXPECT_EQ (readIntList ("4,4,x"), (std::vector<int> { 4, 4, 0 }));
    EXPECT_EQ (readIntList (" , "), std::vector<int>());
    EXPECT_EQ (readIntList ("\"1,2\""), (std::vector<int> { 0, 2 })); // quotes do not group
    EXPECT_EQ (readDoubleList ("2.000000,1.5,,0.5"), (std::vector<double> { 2.0, 1.5, 0.5 }));

    EXPECT_EQ (writeIntList ({ 0, 4, 7 }), "0,4,7");
    EXPECT_EQ (writeIntList ({ -1 }), "-1");
    EXPECT_EQ (writeIntList ({}), "");
}

TEST (NumberLists, ReadsBoolsAsJuceVarDoes)
{
    // A non-zero leading number is true, as in "2x". Words must match whole, in either case, so
    // "truest" is false.
    for (const auto* yes : { "1", "-3", "true", " TRUE ", "yes", "Yes", "2x", "99999999999" })
        EXPECT_TRUE (readBoolText (yes)) << yes;

    for (const auto* no : { "0", "", "false", "no", "on", "x1", "truest" })
        EXPECT_FALSE (readBoolText (no)) << no;
}
