/*
 * Checks the mode tables and the pitch arithmetic built on them, from a mode's seven steps to the
 * pitch classes of a chord in a key. The tests climb in that order: steps by key, one step by
 * degree, the chord root, the scale, then the chord. Each walks a table of cases and names the
 * current row with SCOPED_TRACE, so a failing row is identified and the rest still run.
 */
#include "theory/Modes.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr auto intMax = std::numeric_limits<int>::max();
constexpr auto intMin = std::numeric_limits<int>::lowest();

// What an unknown mode key must yield, the same steps as the first row of the table below.
ModeSteps naturalMinor { 0, 2, 3, 5, 7, 8, 10 };
} // namespace

TEST (ModesTest, EveryModeKeyGivesItsSteps)
{
    // In the editor's list order, which modeKeys must follow.
    const std::array<ModeSteps, numModes> expected { {
        { 0, 2, 3, 5, 7, 8, 10 },
        { 0, 2, 3, 5, 7, 8, 11 },
        { 0, 1, 3, 5, 7, 8, 10 },
        { 0, 2, 4, 5, 7, 9, 11 },
        { 0, 2, 3, 5, 7, 9, 10 },
        { 0, 2, 4, 6, 7, 9, 11 },
        { 0, 2, 4, 5, 7, 9, 10 },
        { 0, 1, 3, 5, 6, 8, 10 },
    } };

    const std::array<const char*, numModes> expectedKeys { "natural_minor", "harmonic_minor", "phrygian", "major",
                                                           "dorian", "lydian", "mixolydian", "locrian" };

    // Position i ties a key to its name and its steps, so reordering modeKeys fails here even when
    // each key still maps to the right steps.
    for (size_t i = 0; i < modeKeys.size(); ++i)
    {
        SCOPED_TRACE (modeKeys[i]);
        EXPECT_STREQ (expectedKeys[i], modeKeys[i]);
        EXPECT_EQ (expected[i], getModeIntervals (modeKeys[i]));
    }
}

TEST (ModesTest, UnknownKeysFallBackToNaturalMinor)
{
    // The lookup is exact: another case, a space at either end or the synonym "ionian" does not
    // reach major.
    for (const auto* key : { "", "Major", "MAJOR", " major", "major ", "ionian", "natural minor" })
    {
        SCOPED_TRACE (key);
        EXPECT_EQ (naturalMinor, getModeIntervals (key));
    }
}

// Degrees count from 1, so mixolydian degree 5 is the fifth step, 7. The clamp must come before
// any subtraction, since INT_MIN - 1 would overflow.
TEST (ModesTest, StepLookupClampsDegreesToTheScale)
{
    struct Case
    {
        int degree;
        int expectedStep;
    };

    // Mixolydian: 0, 2, 4, 5, 7, 9, 10
    const Case cases[] = {
        { 1, 0 },
        { 5, 7 },
        { 7, 10 },
        { 0, 0 },
        { -3, 0 },
        { intMin, 0 },
        { 8, 10 },
        { 100, 10 },
        { intMax, 10 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("degree " + std::to_string (c.degree));
        EXPECT_EQ (c.expectedStep, getModeStep ("mixolydian", c.degree));
    }
}

TEST (ModesTest, ChordRootIsIntervalZeroOnTheDegree)
{
    struct Case
    {
        const char* mode;
        int degree;
        int keyOffset;
        int expectedRoot;
    };

    // The root is the step plus the key offset, folded into 0 to 11 even when negative: phrygian
    // degree 2 gives 1 - 13 = -12, so 0. Adding 6 to INT_MAX directly would overflow an int.
    const Case cases[] = {
        { "major", 5, 0, 7 },
        { "major", 5, 2, 9 },
        { "natural_minor", 7, 5, 3 }, // Eb, the seventh degree of F minor
        { "natural_minor", 1, -3, 9 },
        { "phrygian", 2, -13, 0 },
        { "locrian", 5, 11, 5 },
        { "major", 1, intMax, 7 },          // INT_MAX is 7 modulo 12
        { "lydian", 4, intMax, 1 },         // 6 + 7
        { "major", 1, intMin, 4 },          // INT_MIN is 4 modulo 12
        { "harmonic_minor", 7, intMin, 3 }, // 11 + 4
        { "major", 0, 0, 0 },               // clamped to degree 1
        { "major", 9, 0, 11 },              // clamped to degree 7
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + " degree " + juce::String (c.degree) + " key " + juce::String (c.keyOffset));
        EXPECT_EQ (c.expectedRoot, getChordRootPitchClass (c.mode, c.degree, c.keyOffset));
    }
}

TEST (ModesTest, ScaleIsInDegreeOrderFromTheTonic)
{
    struct Case
    {
        const char* mode;
        int keyOffset;
        std::vector<int> expected;
    };

    // The scale is not sorted once it wraps: D major ends 9, 11, 1, since 11 + 2 = 13 folds to 1.
    // An offset of 26 reads as 2.
    const Case cases[] = {
        { "major", 0, { 0, 2, 4, 5, 7, 9, 11 } },
        { "major", 2, { 2, 4, 6, 7, 9, 11, 1 } },
        { "locrian", -1, { 11, 0, 2, 4, 5, 7, 9 } },
        { "dorian", 26, { 2, 4, 5, 7, 9, 11, 0 } },
        { "natural_minor", intMax, { 7, 9, 10, 0, 2, 3, 5 } },
        { "phrygian", intMin, { 4, 5, 7, 9, 11, 0, 2 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + " key " + juce::String (c.keyOffset));
        EXPECT_EQ (c.expected, buildModeScale (c.mode, c.keyOffset));
    }
}

TEST (ModesTest, ChordPitchClassesInAKey)
{
    struct Case
    {
        const char* name;
        const char* mode;
        int degree;
        std::vector<int> intervals;
        int keyOffset;
        std::vector<int> expected;
    };

    // Unlike the scale, a chord comes back sorted and without duplicates. D major's dominant has
    // root 7 + 2 = 9, so 0, 4, 7 become 9, 13, 16, fold to 9, 1, 4 and sort to 1, 4, 9. In the
    // extreme row the root is 10 + 11 = 21, so 9, and the intervals count as 7 and 4, giving 4 and
    // 1.
    const Case cases[] = {
        { "dominant in D major", "major", 5, { 0, 4, 7 }, 2, { 1, 4, 9 } },
        { "negative key offset", "natural_minor", 1, { 0, 3, 7 }, -3, { 0, 4, 9 } },
        { "octave folds onto one pitch class", "natural_minor", 1, { 0, 12, 7 }, 0, { 0, 7 } },
        { "repeated interval", "major", 1, { 0, 4, 4, 7 }, 0, { 0, 4, 7 } },
        { "result is sorted", "major", 6, { 0, 3, 7 }, 0, { 0, 4, 9 } },
        { "interval set without 0", "natural_minor", 1, { 1, 5, 10 }, 0, { 1, 5, 10 } },
        { "negative intervals", "major", 1, { -1, -5 }, 0, { 7, 11 } },
        { "no intervals", "major", 3, {}, 7, {} },
        { "key offset INT_MAX", "major", 1, { 0, 4, 7 }, intMax, { 2, 7, 11 } },
        { "key offset INT_MIN", "major", 1, { 0, 4, 7 }, intMin, { 4, 8, 11 } },
        { "extreme intervals", "locrian", 7, { intMax, intMin }, 11, { 1, 4 } },
        { "degree 0 is read as degree 1", "dorian", 0, { 0, 3, 7 }, 0, { 0, 3, 7 } },
        { "degree 8 is read as degree 7", "dorian", 8, { 0, 4, 7 }, 0, { 2, 5, 10 } },
        { "degree INT_MIN is read as degree 1", "major", intMin, { 0 }, 0, { 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.expected, getChordPitchClasses (c.mode, c.degree, c.intervals, c.keyOffset));
    }
}
