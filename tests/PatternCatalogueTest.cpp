/*
 * Follows chord progressions from JSON text to a timed chord timeline and checks each step on the
 * way. Parsed text becomes patterns, which can be rotated, scaled to a loop length and then turned
 * into segments measured in beats, and one test chains the last three steps in that order. Small
 * helpers build patterns in memory and compare them in two halves, so a test can demand that the
 * describing fields survive while the chord lists change. The last test covers ownership instead:
 * processor instances share one parsed catalogue that must stay alive after they are gone.
 */
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "processor/progression/SharedPatternCatalogue.h"
#include "theory/Modes.h"
#include "theory/PatternCatalogue.h"
#include "theory/PatternChords.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{
// The two ends of the int range serve as offsets, bar counts and expected clamp results. The lower
// end has no positive counterpart in an int, so arithmetic that simply negated or multiplied such
// a value would overflow.
constexpr auto intMax = std::numeric_limits<int>::max();
constexpr auto intMin = std::numeric_limits<int>::lowest();

using Chords = std::vector<std::vector<int>>;

// Four chords told apart by every list: degrees 1..4, one-note "chords" 0..3 and lengths 1..4 × 96.
ProgressionPattern makeAbcdPattern()
{
    // The describing fields all hold different, non-empty text, so one that is lost or swapped
    // during a transformation shows up in the comparison.
    ProgressionPattern p;
    p.id = "abcd";
    p.mode = "dorian";
    p.filenameDegrees = "1234";
    p.variantLetter = "B";
    p.primaryDescriptor = "Dark";
    p.secondaryDescriptor = "Moody";
    p.qualityFolder = "triad";
    p.chordCount = 4;
    p.degrees = { 1, 2, 3, 4 };
    p.chordIntervals = { { 0 }, { 1 }, { 2 }, { 3 } };
    p.chordDurationsTicks = { 96, 192, 288, 384 };
    return p;
}

// Builds a pattern whose chordCount agrees with its interval lists. Tests that need a count at
// odds with the lists overwrite it afterwards. Degrees and ticks may have other lengths than the
// intervals, which several tests rely on.
ProgressionPattern makePattern (const char* mode, std::vector<int> degrees, Chords intervals, std::vector<int> ticks)
{
    ProgressionPattern p;
    p.id = "test";
    p.mode = mode;
    // The count has to be taken before the intervals are moved into the pattern two lines below;
    // the parameter's contents can't be relied on after that.
    p.chordCount = (int) intervals.size();
    p.degrees = std::move (degrees);
    p.chordIntervals = std::move (intervals);
    p.chordDurationsTicks = std::move (ticks);
    return p;
}

// Compares everything except the three per-chord lists. EXPECT rather than ASSERT lets one run
// report all the fields that differ.
void expectSameDescription (const ProgressionPattern& expected, const ProgressionPattern& actual)
{
    EXPECT_EQ (expected.id, actual.id);
    EXPECT_EQ (expected.mode, actual.mode);
    EXPECT_EQ (expected.filenameDegrees, actual.filenameDegrees);
    EXPECT_EQ (expected.variantLetter, actual.variantLetter);
    EXPECT_EQ (expected.primaryDescriptor, actual.primaryDescriptor);
    EXPECT_EQ (expected.secondaryDescriptor, actual.secondaryDescriptor);
    EXPECT_EQ (expected.qualityFolder, actual.qualityFolder);
    EXPECT_EQ (expected.chordCount, actual.chordCount);
}

// The counterpart for the per-chord lists. Rotation tests pass a hand-built expectation here,
// while the "left alone" tests pass the input itself.
void expectSameChords (const ProgressionPattern& expected, const ProgressionPattern& actual)
{
    EXPECT_EQ (expected.degrees, actual.degrees);
    EXPECT_EQ (expected.chordIntervals, actual.chordIntervals);
    EXPECT_EQ (expected.chordDurationsTicks, actual.chordDurationsTicks);
}

} // namespace

//==============================================================================
TEST (PatternCatalogueTest, FilterIdsAreDistinctFromModeKeys)
{
    EXPECT_EQ (juce::String ("__favorites__"), favoritesFilterId);
    EXPECT_EQ (juce::String ("__all_modes__"), allModesFilterId);
    EXPECT_EQ (juce::String ("__vorn_favorites__"), makerFavoritesFilterId);

    // Mode keys and filter ids must never be equal, or a stored string could mean either a mode or
    // one of the special filters.
    for (const auto* key : modeKeys)
        for (const auto* id : { &favoritesFilterId, &allModesFilterId, &makerFavoritesFilterId })
            EXPECT_NE (*id, juce::String (key));
}

TEST (PatternCatalogueTest, TextThatIsNotAnArrayGivesNoPatterns)
{
    // The top level has to be an array: a lone object gives nothing, even though it would be a
    // valid element. The last text holds one complete object but lacks the closing bracket, and
    // that object must not be returned as a partial result.
    for (const auto* text : { "", "not json", "{ \"id\": \"x\", \"chordIntervals\": [[0]] }", "42", "\"text\"", "null",
                              "[", "[]", "[{\"id\": \"x\", \"chordIntervals\": [[0]]}" })
    {
        SCOPED_TRACE (text);
        EXPECT_TRUE (parsePatternCatalogue (text).empty());
    }
}

TEST (PatternCatalogueTest, ReadsEveryField)
{
    // The entry also carries values that are not checked below, among them an array under an extra
    // key. They must not stop the other fields from being read.
    const auto patterns = parsePatternCatalogue (R"([{
        "id": "167A_natural_minor_Emotional-Uplifting",
        "key": "C",
        "mode": "natural_minor",
        "filenameDegrees": "167",
        "variantLetter": "A",
        "primaryDescriptor": "Emotional",
        "secondaryDescriptor": "Uplifting",
        "qualityFolder": "extended",
        "chordCount": 3,
        "degrees": [1, 6, 7],
        "chordIntervals": [[0, 3, 7, 10], [0, 4, 7, 11], [0, 4, 7, 10]],
        "chordDurationsTicks": [768, 384, 384],
        "isMelodyCluster": false,
        "extraTags": ["ignored"]
    }])");

    // ASSERT is needed here because the next line indexes the vector; with an empty result, an
    // EXPECT would carry on and read past its end.
    ASSERT_EQ (1u, patterns.size());
    const auto& p = patterns[0];
    EXPECT_EQ (juce::String ("167A_natural_minor_Emotional-Uplifting"), p.id);
    EXPECT_EQ (juce::String ("natural_minor"), p.mode);
    EXPECT_EQ (juce::String ("167"), p.filenameDegrees);
    EXPECT_EQ (juce::String ("A"), p.variantLetter);
    EXPECT_EQ (juce::String ("Emotional"), p.primaryDescriptor);
    EXPECT_EQ (juce::String ("Uplifting"), p.secondaryDescriptor);
    EXPECT_EQ (juce::String ("extended"), p.qualityFolder);
    EXPECT_EQ (3, p.chordCount);
    EXPECT_EQ ((std::vector<int> { 1, 6, 7 }), p.degrees);
    EXPECT_EQ ((Chords { { 0, 3, 7, 10 }, { 0, 4, 7, 11 }, { 0, 4, 7, 10 } }), p.chordIntervals);
    EXPECT_EQ ((std::vector<int> { 768, 384, 384 }), p.chordDurationsTicks);
}

TEST (PatternCatalogueTest, SkipsAndDropsBadElementsInOrder)
{
    // An element survives only if it is an object whose chordIntervals is a non-empty array. The
    // numbers, text, null, boolean and bare array between the two good entries are skipped without
    // ending the parse, and the survivors keep their order.
    const auto patterns = parsePatternCatalogue (R"([
        {"id": "first", "chordIntervals": [[0, 4, 7]]},
        17, "text", null, true, [[0, 4, 7]],
        {"id": "no intervals"},
        {"id": "empty intervals", "chordIntervals": []},
        {"id": "intervals not an array", "chordIntervals": "0,4,7"},
        {"id": "second", "chordIntervals": [[0, 3, 7]]}
    ])");

    ASSERT_EQ (2u, patterns.size());
    EXPECT_EQ (juce::String ("first"), patterns[0].id);
    EXPECT_EQ (juce::String ("second"), patterns[1].id);
}

TEST (PatternCatalogueTest, MissingAndNullFieldsReadAsEmpty)
{
    const auto patterns = parsePatternCatalogue (R"([{
        "id": null,
        "variantLetter": null,
        "qualityFolder": null,
        "degrees": "1 5",
        "chordDurationsTicks": 384,
        "chordIntervals": [[0, 4, 7], 5, [], null]
    }])");

    ASSERT_EQ (1u, patterns.size());
    const auto& p = patterns[0];
    EXPECT_TRUE (p.id.isEmpty());
    EXPECT_TRUE (p.mode.isEmpty());
    EXPECT_TRUE (p.variantLetter.isEmpty());
    EXPECT_TRUE (p.qualityFolder.isEmpty());
    EXPECT_TRUE (p.primaryDescriptor.isEmpty());
    // The count is read from its own field and not derived from the intervals: it is 0 here
    // although four chords are read below. Code that uses both has to cope with them disagreeing.
    EXPECT_EQ (0, p.chordCount);
    // A list field holding text or a single number gives an empty list; "1 5" is not split and 384
    // does not become a one-element list.
    EXPECT_TRUE (p.degrees.empty());
    EXPECT_TRUE (p.chordDurationsTicks.empty());

    // A chord that is not an array is still a chord, just with no notes.
    EXPECT_EQ ((Chords { { 0, 4, 7 }, {}, {}, {} }), p.chordIntervals);
}

TEST (PatternCatalogueTest, NumbersConvertLikeVarsWithoutOverflow)
{
    const auto patterns = parsePatternCatalogue (R"([{
        "chordCount": 2.9,
        "degrees": [1.7, "5", true, -2],
        "chordDurationsTicks": [1e20, -1e20, 9223372036854775807, 384.5],
        "chordIntervals": [[0, 4.2, 7]]
    }])");

    ASSERT_EQ (1u, patterns.size());
    const auto& p = patterns[0];
    // Fractions are cut off rather than rounded, so 2.9 gives 2. In the lists below, numeric text
    // converts to its number and true counts as 1.
    EXPECT_EQ (2, p.chordCount);
    EXPECT_EQ ((std::vector<int> { 1, 5, 1, -2 }), p.degrees);
    // Values outside the int range clamp to its nearest end. Plain narrowing of the largest 64-bit
    // integer would keep only its low 32 bits and give -1 instead.
    EXPECT_EQ ((std::vector<int> { intMax, intMin, intMax, 384 }), p.chordDurationsTicks);
    EXPECT_EQ ((Chords { { 0, 4, 7 } }), p.chordIntervals);
}

TEST (PatternCatalogueTest, KeepsTextAsWritten)
{
    // Both the input and the expected text go through fromUTF8, since JUCE's plain char pointer
    // constructor is meant for ASCII and would not decode these characters.
    const auto patterns = parsePatternCatalogue (juce::String::fromUTF8 (u8R"([{"id": "Sérénade – ☾", "chordIntervals": [[0]]}])"));

    ASSERT_EQ (1u, patterns.size());
    EXPECT_EQ (juce::String::fromUTF8 (u8"Sérénade – ☾"), patterns[0].id);
}

//==============================================================================
TEST (PatternCatalogueTest, RotateChordsSplitsAtK)
{
    // The chords have different sizes and one is empty, so the cases also show that chords move
    // whole and that an empty one keeps its place in the cycle.
    const Chords abc { { 0 }, { 1, 2 }, {} };

    struct Case
    {
        int k;
        Chords expected;
    };

    // A positive k moves the first k chords to the end. A negative k is wrapped upwards: -1
    // becomes 2 for three chords, so the last chord comes first.
    const Case cases[] = {
        { 0, abc },
        { 1, { { 1, 2 }, {}, { 0 } } },
        { 2, { {}, { 0 }, { 1, 2 } } },
        { 3, abc },
        // Outside 0..size, brought back modulo the size.
        { 4, { { 1, 2 }, {}, { 0 } } },
        { -1, { {}, { 0 }, { 1, 2 } } },
        { intMin, { { 1, 2 }, {}, { 0 } } }, // INT_MIN is -2 modulo 3
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("k " + std::to_string (c.k));
        EXPECT_EQ (c.expected, rotateChords (abc, c.k));
    }

    // An empty list must be handled before wrapping k, because a remainder by a size of zero is
    // undefined.
    EXPECT_TRUE (rotateChords ({}, 0).empty());
    EXPECT_TRUE (rotateChords ({}, 5).empty());
}

TEST (PatternCatalogueTest, RotatePatternMovesAllThreeListsTogether)
{
    const auto abcd = makeAbcdPattern();

    struct Case
    {
        int offset;
        std::vector<int> order; // indices of A B C D after rotation
    };

    // The offset wraps by the four chords: 6 becomes 2, so C leads. For -5 the C++ remainder is
    // -1, and 4 must be added to reach 3, which puts D first.
    const Case cases[] = {
        { 0, { 0, 1, 2, 3 } },
        { 1, { 1, 2, 3, 0 } },
        { -1, { 3, 0, 1, 2 } },
        { 4, { 0, 1, 2, 3 } },
        { 6, { 2, 3, 0, 1 } },
        { -5, { 3, 0, 1, 2 } },
        { -8, { 0, 1, 2, 3 } },
        { 1001, { 1, 2, 3, 0 } },
        { intMax, { 3, 0, 1, 2 } }, // INT_MAX is 3 modulo 4
        { intMin, { 0, 1, 2, 3 } }, // INT_MIN is 0 modulo 4
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("offset " + std::to_string (c.offset));

        auto expected = abcd;
        for (size_t i = 0; i < 4; ++i)
        {
            // Position i of the result takes its degree, intervals and length from the same source
            // index. If one list were shifted differently, a chord would play with another chord's
            // root or duration.
            const auto from = (size_t) c.order[i];
            expected.degrees[i] = abcd.degrees[from];
            expected.chordIntervals[i] = abcd.chordIntervals[from];
            expected.chordDurationsTicks[i] = abcd.chordDurationsTicks[from];
        }

        const auto rotated = rotatePattern (abcd, c.offset);
        expectSameDescription (abcd, rotated);
        expectSameChords (expected, rotated);
    }
}

TEST (PatternCatalogueTest, RotatePatternLeavesSingleChordsAlone)
{
    // A melody cluster: one chord but several degrees, which must not be rotated on their own.
    auto cluster = makePattern ("phrygian", { 1, 2, 5 }, { { 0, 1, 7 } }, { 1536 });

    auto empty = makeAbcdPattern();
    // This pattern and the next still hold four full chords, so they prove that chordCount, not
    // the list size, decides whether to rotate. A count of 0 must also never be used as a divisor.
    empty.chordCount = 0;

    auto negativeCount = makeAbcdPattern();
    negativeCount.chordCount = -3;

    for (const auto* pattern : { &cluster, &empty, &negativeCount })
    {
        for (const auto offset : { 1, -1, 2, intMax, intMin })
        {
            SCOPED_TRACE ("chordCount " + std::to_string (pattern->chordCount) + " offset " + std::to_string (offset));
            const auto rotated = rotatePattern (*pattern, offset);
            expectSameDescription (*pattern, rotated);
            expectSameChords (*pattern, rotated);
        }
    }
}

TEST (PatternCatalogueTest, RotatePatternNeverReadsPastShortLists)
{
    // The count stays 4 while degrees has two entries and durations none, so the shift is valid
    // for the intervals only.
    auto p = makeAbcdPattern();
    p.degrees = { 1, 5 };
    p.chordDurationsTicks = {};

    // Shift 3 is beyond the two degrees: they stay as they are instead of being read past their end.
    const auto rotated = rotatePattern (p, 3);
    // Wrapping the shift by this list's own size would give 3 modulo 2, which is 1, and swap the
    // degrees to 5, 1. The shift is wrapped by chordCount alone.
    EXPECT_EQ ((std::vector<int> { 1, 5 }), rotated.degrees);
    EXPECT_TRUE (rotated.chordDurationsTicks.empty());
    EXPECT_EQ ((Chords { { 3 }, { 0 }, { 1 }, { 2 } }), rotated.chordIntervals);

    // A count far above the real number of chords must neither overflow nor over-read.
    auto huge = makeAbcdPattern();
    huge.chordCount = intMax;
    // The shift stays at INT_MAX - 1, far beyond four chords, so nothing moves. Wrapping by the
    // real size would give 2 and reorder them. Offset -1 below ends up at the same shift, because
    // it is wrapped by the same huge count.
    const auto hugeRotated = rotatePattern (huge, intMax - 1);
    expectSameChords (huge, hugeRotated);
    EXPECT_EQ (huge.chordIntervals, rotatePattern (huge, -1).chordIntervals);
}

//==============================================================================
TEST (PatternCatalogueTest, ScaleDurationsToTheLoopLength)
{
    struct Case
    {
        int loopBars;
        std::vector<int> ticks;
        std::vector<int> expected;
    };

    // Lengths are written for four bars and scaled by loopBars / 4, so 768 at 3 bars gives 576. A
    // length of 0 or less is replaced before scaling, which is why 2 bars turns it into 96. The
    // product needs a type wider than int before it is clamped.
    const Case cases[] = {
        { 1, { 768, 384, 384 }, { 192, 96, 96 } },
        { 2, { 768, 384, 384 }, { 384, 192, 192 } },
        { 4, { 768, 384, 384 }, { 768, 384, 384 } },
        { 8, { 768, 384, 384 }, { 1536, 768, 768 } },
        { 3, { 768, 384, 384 }, { 576, 288, 288 } },
        { 2, { 0, 384, -5 }, { 96, 192, 96 } }, // lengths of 0 or less count as 192
        { 4, { 0, -5, 384 }, { 0, -5, 384 } },  // 4 bars leaves even those untouched
        { 1, { 2, 6, 10 }, { 1, 2, 3 } },       // 0.5, 1.5, 2.5: halves away from zero, not to even
        { 1, { 1, 3, 5 }, { 0, 1, 1 } },        // 0.25, 0.75, 1.25
        { -1, { 2, 6, 10 }, { -1, -2, -3 } },   // away from zero on the negative side as well
        { 0, { 768, 384, 384 }, { 0, 0, 0 } },
        { intMax, { 768, 384, 384 }, { intMax, intMax, intMax } }, // clamped, not overflowed
        { intMin, { 768, 384, 384 }, { intMin, intMin, intMin } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("loopBars " + std::to_string (c.loopBars));
        // Three chords keep these cases clear of the rule that single chords are not scaled.
        const auto p = makePattern ("major", { 1, 4, 5 }, { { 0, 4, 7 }, { 0, 4, 7 }, { 0, 4, 7, 10 } }, c.ticks);
        const auto scaled = scalePatternDurations (p, c.loopBars);

        expectSameDescription (p, scaled);
        EXPECT_EQ (p.degrees, scaled.degrees);
        EXPECT_EQ (p.chordIntervals, scaled.chordIntervals);
        EXPECT_EQ (c.expected, scaled.chordDurationsTicks);
    }
}

TEST (PatternCatalogueTest, SingleChordsKeepTheirFullLength)
{
    // Scaling to 1 bar would otherwise cut 1536 ticks to 384. All three degrees must stay too,
    // although a pattern with several chords has its surplus degrees trimmed.
    const auto cluster = makePattern ("phrygian", { 1, 2, 5 }, { { 0, 1, 7 } }, { 1536 });

    for (const auto loopBars : { 1, 2, 8 })
    {
        SCOPED_TRACE ("loopBars " + std::to_string (loopBars));
        expectSameChords (cluster, scalePatternDurations (cluster, loopBars));
    }
}

TEST (PatternCatalogueTest, ScaleFollowsTheIntervalListsWhenListsDiffer)
{
    // Hand-edited data: three chords, one degree, one length, and an extra degree on another pattern.
    auto shortLists = makePattern ("major", { 4 }, { { 0 }, { 0 }, { 0 } }, { 768 });
    // The durations are filled up to three chords: 768 halves to 384, and each missing length
    // counts as 192 and halves to 96. The missing degrees are not filled in, so later steps still
    // see a short list.
    const auto scaled = scalePatternDurations (shortLists, 2);
    EXPECT_EQ ((std::vector<int> { 4 }), scaled.degrees);
    EXPECT_EQ ((std::vector<int> { 384, 96, 96 }), scaled.chordDurationsTicks);
    EXPECT_EQ (shortLists.chordIntervals, scaled.chordIntervals);

    // With two chords, the third degree and the 99-tick length belong to nothing and are dropped.
    auto longDegrees = makePattern ("major", { 1, 5, 6 }, { { 0 }, { 0 } }, { 768, 768, 99 });
    const auto trimmed = scalePatternDurations (longDegrees, 8);
    EXPECT_EQ ((std::vector<int> { 1, 5 }), trimmed.degrees);
    EXPECT_EQ ((std::vector<int> { 1536, 1536 }), trimmed.chordDurationsTicks);
}

//==============================================================================
TEST (PatternCatalogueTest, TimelineOfAMajorProgression)
{
    const auto p = makePattern ("major", { 1, 5, 6, 4 }, { { 0, 4, 7 }, { 0, 4, 7 }, { 0, 3, 7 }, { 0, 4, 7 } }, { 384, 384, 384, 384 });

    struct Case
    {
        int keyOffset;
        // A segment lists its start beat, end beat, sorted pitch classes and root pitch class.
        // Being sorted, the notes don't show which one is the root, so it is kept separately.
        std::vector<ChordSegment> expected;
    };

    // One beat is 96 ticks, so 384 ticks last 4 beats. Degree 5 of major lies 7 semitones up, and
    // adding 0, 4, 7 gives 7, 11, 14, which folds into 0..11 and sorts to 2, 7, 11. Key offsets
    // wrap by 12: -10 matches 2, and INT_MAX acts as 7.
    const Case cases[] = {
        { 0, { ChordSegment { 0, 4, { 0, 4, 7 }, 0 }, ChordSegment { 4, 8, { 2, 7, 11 }, 7 }, ChordSegment { 8, 12, { 0, 4, 9 }, 9 }, ChordSegment { 12, 16, { 0, 5, 9 }, 5 } } },
        { 2, { ChordSegment { 0, 4, { 2, 6, 9 }, 2 }, ChordSegment { 4, 8, { 1, 4, 9 }, 9 }, ChordSegment { 8, 12, { 2, 6, 11 }, 11 }, ChordSegment { 12, 16, { 2, 7, 11 }, 7 } } },
        { -10, { ChordSegment { 0, 4, { 2, 6, 9 }, 2 }, ChordSegment { 4, 8, { 1, 4, 9 }, 9 }, ChordSegment { 8, 12, { 2, 6, 11 }, 11 }, ChordSegment { 12, 16, { 2, 7, 11 }, 7 } } },
        { intMax, { ChordSegment { 0, 4, { 2, 7, 11 }, 7 }, ChordSegment { 4, 8, { 2, 6, 9 }, 2 }, ChordSegment { 8, 12, { 4, 7, 11 }, 4 }, ChordSegment { 12, 16, { 0, 4, 7 }, 0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("key " + std::to_string (c.keyOffset));
        const auto timeline = buildPatternTimeline (p, c.keyOffset);
        EXPECT_EQ (c.expected, timeline.segments);
        EXPECT_EQ (16.0, timeline.loopLengthBeats);
    }
}

TEST (PatternCatalogueTest, TimelineEdgeCases)
{
    struct Case
    {
        const char* name;
        ProgressionPattern pattern;
        int keyOffset;
        std::vector<ChordSegment> expected;
        double loopLength;
    };

    // Defaults apply per chord: in the third case, 96 ticks give beats 0 to 1, then the absent
    // length counts as 192 ticks and ends at 3. Degree 9 clamps to 7, which is pitch class 11 in
    // major. The noteless chord still takes up time, so the next one starts at 0.5.
    const Case cases[] = {
        { "melody cluster uses only its first degree", makePattern ("phrygian", { 1, 2, 5 }, { { 0, 1, 7 } }, { 1536 }), 0, { ChordSegment { 0, 16, { 0, 1, 7 }, 0 } }, 16.0 },
        { "root that is not a chord tone", makePattern ("natural_minor", { 1 }, { { 1, 5, 10 } }, { 1536 }), 0, { ChordSegment { 0, 16, { 1, 5, 10 }, 0 } }, 16.0 },
        { "missing degree and length default to 1 and two beats", makePattern ("major", { 5 }, { { 0, 4, 7 }, { 0, 4, 7 } }, { 96 }), 0, { ChordSegment { 0, 1, { 2, 7, 11 }, 7 }, ChordSegment { 1, 3, { 0, 4, 7 }, 0 } }, 3.0 },
        { "zero and negative lengths count as two beats", makePattern ("major", { 1, 1 }, { { 0 }, { 0 } }, { 0, -384 }), 0, { ChordSegment { 0, 2, { 0 }, 0 }, ChordSegment { 2, 4, { 0 }, 0 } }, 4.0 },
        { "a chord without notes keeps its root and length", makePattern ("dorian", { 4, 5 }, { {}, { 0, 3, 7 } }, { 48, 144 }), 0, { ChordSegment { 0, 0.5, {}, 5 }, ChordSegment { 0.5, 2, { 2, 7, 10 }, 7 } }, 2.0 },
        { "degrees outside 1..7 are clamped", makePattern ("major", { 0, 9 }, { { 0 }, { 0 } }, { 384, 384 }), 0, { ChordSegment { 0, 4, { 0 }, 0 }, ChordSegment { 4, 8, { 11 }, 11 } }, 8.0 },
        { "no chords", makePattern ("major", { 1 }, {}, { 384 }), 0, {}, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto timeline = buildPatternTimeline (c.pattern, c.keyOffset);
        EXPECT_EQ (c.expected, timeline.segments);
        // Exact comparison of doubles works here because these lengths are whole beats, and the
        // half beats in the segments are exact in binary as well.
        EXPECT_EQ (c.loopLength, timeline.loopLengthBeats);
    }
}

TEST (PatternCatalogueTest, RotatedAndScaledPatternStaysContiguous)
{
    // The order the processor chains them in: rotate, scale, build.
    const auto p = makePattern ("natural_minor", { 1, 6, 7 }, { { 0, 3, 7, 10 }, { 0, 4, 7, 11 }, { 0, 4, 7, 10 } }, { 768, 384, 384 });

    // Rotating by 1 gives degrees 6, 7, 1 with 384, 384, 768 ticks, and 2 bars halve those to 2, 2
    // and 4 beats. Degree 6 of natural minor is 8 semitones up, so key 9 puts its root at 17,
    // which folds to 5.
    const auto timeline = buildPatternTimeline (scalePatternDurations (rotatePattern (p, 1), 2), 9);

    // A minor at 2 bars, starting on the sixth degree: F maj7, G7, then A minor 7 for the long chord.
    const std::vector<ChordSegment> expected {
        ChordSegment { 0, 2, { 0, 4, 5, 9 }, 5 },
        ChordSegment { 2, 4, { 2, 5, 7, 11 }, 7 },
        ChordSegment { 4, 8, { 0, 4, 7, 9 }, 9 },
    };

    EXPECT_EQ (expected, timeline.segments);
    EXPECT_EQ (8.0, timeline.loopLengthBeats);
}

// Instances read one parse of the embedded catalogue in place, and it outlives them all: closing the
// last instance frees none of it, and the next instance reads the same patterns again.
TEST (PatternCatalogueTest, EveryInstanceReadsTheOneParseWhichOutlivesThemAll)
{
    // A separate parse made for this test gives the reference content; the shared catalogue is
    // compared with it by value and with the instances by address.
    const auto parsed = loadPatternCatalogue();
    ASSERT_FALSE (parsed.empty());

    // Only the address is kept, which adds no owner. Holding the shared pointer here would keep
    // the catalogue alive and make the lifetime check below pass regardless.
    const auto* shared = getSharedPatternCatalogue().get();
    ASSERT_NE (shared, nullptr);
    ASSERT_EQ (shared->size(), parsed.size());

    for (size_t i = 0; i < parsed.size(); ++i)
    {
        // ASSERT stops at the first mismatch instead of reporting every later entry, and the
        // streamed index or id tells which pattern differs.
        ASSERT_EQ ((*shared)[i].id, parsed[i].id) << i;
        ASSERT_EQ ((*shared)[i].chordIntervals, parsed[i].chordIntervals) << parsed[i].id;
        ASSERT_EQ ((*shared)[i].chordDurationsTicks, parsed[i].chordDurationsTicks) << parsed[i].id;
    }

    // A weak pointer can observe whether the catalogue still exists without prolonging its life.
    // It is declared outside the block so that it can be checked after both processors are
    // destroyed.
    std::weak_ptr<const std::vector<ProgressionPattern>> afterTheLast;

    {
        TonvaleMistrelMidiFxProcessor first;
        TonvaleMistrelMidiFxProcessor second;
        EXPECT_EQ (&first.getModel().getCatalogue(), shared);
        EXPECT_EQ (&second.getModel().getCatalogue(), shared);
        afterTheLast = getSharedPatternCatalogue();
    }

    // Both instances are gone by now, so a catalogue owned only by them would have expired. This
    // has to hold before the address is compared.
    ASSERT_FALSE (afterTheLast.expired());
    EXPECT_EQ (afterTheLast.lock().get(), shared);

    // An instance created after the others have closed must get the same address, which shows that
    // it reuses the existing parse rather than making an equal copy.
    TonvaleMistrelMidiFxProcessor later;
    EXPECT_EQ (&later.getModel().getCatalogue(), shared);
}
