/*
 * Checks how a list of timed notes becomes a loop of chords, from the whole of detectChords down
 * to the steps beneath it: note weights, pitch class masks, span costs, the tones and root of a
 * span, and merging. Many tests walk a table of named cases, with input and expected chords built
 * by the small helpers at the top. Successful results of detectChords also go through
 * expectWellFormed, which holds the rules that don't depend on the input. The last test feeds in
 * random notes and leans on those rules, since no exact answer is known there.
 */
#include <gtest/gtest.h>

#include "theory/ChordDetection.h"

#include <bitset>
#include <cmath>
#include <limits>
#include <random>

namespace
{
// Nothing is validated here, so reversed, NaN and out-of-range notes reach the detector exactly as
// a test writes them.
TimedNote note (double start, double end, int number, int velocity = 100)
{
    return { start, end, number, velocity };
}

// A triad (or any chord) held over [start, end).
std::vector<TimedNote> heldChord (std::initializer_list<int> numbers, double start, double end, int velocity = 100)
{
    std::vector<TimedNote> notes;

    for (auto n : numbers)
        notes.push_back (note (start, end, n, velocity));

    return notes;
}

// Keeps the parts in the order given, without sorting by time, so a bass note listed last can
// still start at beat 0.
std::vector<TimedNote> joined (std::initializer_list<std::vector<TimedNote>> parts)
{
    std::vector<TimedNote> all;

    for (const auto& p : parts)
        all.insert (all.end(), p.begin(), p.end());

    return all;
}

// Pitch classes must be given in rising order, because results are sorted that way and compared
// element by element. F major on 65 69 72 is therefore written { 0, 5, 9 } with root 5.
DetectedChord chord (std::vector<int> pitchClasses, int root, double start, double end)
{
    return { std::move (pitchClasses), root, start, end };
}

// Text for failure messages. One bar of C major prints as {0 4 7 root 0 [0.000000, 4.000000)},
// since std::to_string writes doubles with six decimals.
std::string describe (const std::vector<DetectedChord>& chords)
{
    std::string text;

    for (const auto& c : chords)
    {
        text += "{";

        for (auto pc : c.pitchClasses)
            text += std::to_string (pc) + " ";

        text += "root " + std::to_string (c.rootPitchClass) + " [" + std::to_string (c.startBeat) + ", "
                + std::to_string (c.endBeat) + ")} ";
    }

    return text;
}

// What every successful result promises its callers, whatever the input was.
void expectWellFormed (const ChordDetectionResult& result, const std::string& label)
{
    // Adds the label to failures reported until this function returns. A failed ASSERT leaves only
    // this helper, so the calling test still goes on with its own checks.
    SCOPED_TRACE (label);
    ASSERT_TRUE (result.ok);
    EXPECT_TRUE (result.message.isEmpty());
    EXPECT_TRUE (result.loopBars == 1 || result.loopBars == 2 || result.loopBars == 4 || result.loopBars == 8);
    // Has to stop here on an empty list, because front() and back() below would be undefined.
    ASSERT_GE (result.chords.size(), 1u);
    EXPECT_LE (result.chords.size(), 8u);
    // Together with the check in the loop that one chord ends where the next starts, these two
    // make the chords cover the loop without gaps or overlaps. At four beats to a bar, a 2-bar
    // loop ends at beat 8.
    EXPECT_EQ (result.chords.front().startBeat, 0.0);
    EXPECT_EQ (result.chords.back().endBeat, result.loopBars * 4.0);

    for (size_t i = 0; i < result.chords.size(); ++i)
    {
        const auto& c = result.chords[i];
        EXPECT_LT (c.startBeat, c.endBeat);
        // Chord edges lie on a grid of two beats, half a bar. Exact comparison works because such
        // small multiples of 2 are stored in a double without rounding.
        EXPECT_EQ (std::fmod (c.startBeat, 2.0), 0.0);
        EXPECT_EQ (std::fmod (c.endBeat, 2.0), 0.0);
        ASSERT_FALSE (c.pitchClasses.empty());
        EXPECT_LE (c.pitchClasses.size(), 6u);

        for (size_t k = 0; k < c.pitchClasses.size(); ++k)
        {
            EXPECT_GE (c.pitchClasses[k], 0);
            EXPECT_LE (c.pitchClasses[k], 11);

            // Strictly rising order rules out duplicates as well as disorder. The guard is needed
            // because k is unsigned and k - 1 would wrap at 0.
            if (k > 0)
            {
                EXPECT_LT (c.pitchClasses[k - 1], c.pitchClasses[k]);
            }
        }

        EXPECT_NE (std::find (c.pitchClasses.begin(), c.pitchClasses.end(), c.rootPitchClass), c.pitchClasses.end());

        if (i > 0)
        {
            EXPECT_EQ (result.chords[i - 1].endBeat, c.startBeat);
            // The roots are left out on purpose of the rule: neighbours with the same tones but
            // different roots still count as a repeat.
            EXPECT_NE (result.chords[i - 1].pitchClasses, c.pitchClasses) << "neighbours with equal tones are merged";
        }
    }
}
} // namespace

//==============================================================================
TEST (ChordDetection, WorkedExamples)
{
    struct Case
    {
        const char* name;
        std::vector<TimedNote> notes;
        int loopBars;
        std::vector<DetectedChord> chords;
    };

    // In the invalid row, note 66 is pitch class 6, which would show up as an extra tone if it got
    // through. The short bass note 40 is pitch class 4, already in the triad, so only a wrong root
    // could give it away. Note 45 adds pitch class 9 and takes the root.
    const std::vector<Case> cases {
        { "one bar of C major", heldChord ({ 60, 64, 67 }, 0, 4), 1, { chord ({ 0, 4, 7 }, 0, 0, 4) } },
        { "two bars of the same C major triad", heldChord ({ 60, 64, 67 }, 0, 8), 2, { chord ({ 0, 4, 7 }, 0, 0, 8) } },
        { "C F G C, one bar each, in root position",
          joined ({ heldChord ({ 60, 64, 67 }, 0, 4), heldChord ({ 65, 69, 72 }, 4, 8),
                    heldChord ({ 67, 71, 74 }, 8, 12), heldChord ({ 72, 76, 79 }, 12, 16) }),
          4,
          { chord ({ 0, 4, 7 }, 0, 0, 4), chord ({ 0, 5, 9 }, 5, 4, 8), chord ({ 2, 7, 11 }, 7, 8, 12), chord ({ 0, 4, 7 }, 0, 12, 16) } },
        { "a single note over beats 0 to 2 fills the bar", { note (0, 2, 62) }, 1, { chord ({ 2 }, 2, 0, 4) } },
        { "a velocity-0 note is analysed, not dropped", { note (0, 4, 57, 0) }, 1, { chord ({ 9 }, 9, 0, 4) } },
        { "invalid notes are ignored",
          joined ({ heldChord ({ 60, 64, 67 }, 0, 4),
                    { note (0, 4, 128), note (0, 4, -1), note (1, 1, 66), note (3, 2, 66),
                      note (std::numeric_limits<double>::quiet_NaN(), 4, 66), note (0, std::numeric_limits<double>::infinity(), 66),
                      note (-std::numeric_limits<double>::infinity(), 4, 66) } }),
          1,
          { chord ({ 0, 4, 7 }, 0, 0, 4) } },
        { "the root is the lowest tone held long enough, not a short passing bass note",
          joined ({ heldChord ({ 60, 64, 67 }, 0, 4), { note (0, 0.5, 40) } }),
          1,
          { chord ({ 0, 4, 7 }, 0, 0, 4) } },
        { "a held bass note below the triad is the root",
          joined ({ heldChord ({ 60, 64, 67 }, 0, 4), { note (0, 4, 45) } }),
          1,
          { chord ({ 0, 4, 7, 9 }, 9, 0, 4) } },
    };

    for (const auto& c : cases)
    {
        const auto result = detectChords (c.notes);
        expectWellFormed (result, c.name);
        EXPECT_EQ (result.loopBars, c.loopBars) << c.name;
        EXPECT_FALSE (result.truncated) << c.name;
        EXPECT_EQ (result.chords, c.chords) << c.name << "\n  got " << describe (result.chords);
    }
}

TEST (ChordDetection, BarAlignmentAndLoopLength)
{
    struct Case
    {
        const char* name;
        double start;
        double end;
        int loopBars;
        bool truncated;
    };

    // Length is measured from the aligned bar, and the bar count is rounded up to 1, 2, 4 or 8. A
    // start at 3.8 moves to beat 4, so an end at 19.9 leaves 15.9 beats, or 4 bars. A start at -3
    // belongs to the bar from -4, so an end at 1 leaves 5 beats, or 2 bars.
    const std::vector<Case> cases {
        { "starting a fifth of a beat early counts as the next bar", 3.8, 19.9, 4, false },
        { "starting 0.3 beats early does not", 3.7, 8.0, 2, false },
        { "three bars round up to four", 0.0, 12.5, 4, false },
        { "half a beat of overhang is forgiven", 0.0, 8.49, 2, false },
        { "overhang just past half a beat is a bar", 0.0, 4.51, 2, false },
        { "exactly one bar", 0.0, 4.0, 1, false },
        { "five bars make an eight-bar loop", 0.0, 18.0, 8, false },
        { "eight bars fit", 0.0, 32.0, 8, false },
        { "nine bars are truncated", 0.0, 36.0, 8, true },
        { "a negative start is aligned to the bar holding it", -3.0, 1.0, 2, false },
        { "material far from zero", 1.0e15, 1.0e15 + 8.0, 2, false },
        { "an absurdly long note", 0.0, 1.0e300, 8, true },
        { "an absurdly early note", -1.0e300, 4.0, 8, true },
        { "the whole double range", -std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), 8, true },
    };

    for (const auto& c : cases)
    {
        const auto result = detectChords ({ note (c.start, c.end, 60) });
        SCOPED_TRACE (c.name);

        // Success is not demanded, as the table is about loop length: a result without chords
        // passes if it carries the usual message. Loop length and truncation are checked either
        // way.
        if (result.ok)
            expectWellFormed (result, c.name);
        else
            EXPECT_EQ (result.message, "There are no notes to work with.");

        EXPECT_EQ (result.loopBars, c.loopBars);
        EXPECT_EQ (result.truncated, c.truncated);
    }
}

TEST (ChordDetection, TruncatedMaterialIgnoresNotesFromBeat32)
{
    // C major for nine bars, with a loud F# that only enters in the ninth.
    const auto notes = joined ({ heldChord ({ 48, 52, 55 }, 0, 36), { note (32, 36, 42, 127), note (32, 36, 54, 127) } });
    // The loop covers beats 0 to 32, and both F# notes start at 32, its exclusive end. If they
    // counted, pitch class 6 could join the tones, and 42, being lower than 48, could take the
    // root.
    const auto result = detectChords (notes);

    expectWellFormed (result, "nine bars");
    EXPECT_TRUE (result.truncated);
    EXPECT_EQ (result.loopBars, 8);
    EXPECT_EQ (result.chords, (std::vector<DetectedChord> { chord ({ 0, 4, 7 }, 0, 0, 32) })) << describe (result.chords);
}

TEST (ChordDetection, NothingToAnalyse)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    struct Case
    {
        const char* name;
        std::vector<TimedNote> notes;
        int loopBars;
    };

    // Without a usable note the loop length stays at 4. The smallest int is a useful extreme
    // because its remainder by 12 is -8, which could not index a pitch class.
    const std::vector<Case> cases {
        { "no notes", {}, 4 },
        { "only zero-length notes", { note (1, 1, 60), note (2, 2, 64) }, 4 },
        { "only reversed notes", { note (2, 1, 60) }, 4 },
        { "only invalid note numbers", { note (0, 4, 128), note (0, 4, -5), note (0, 4, std::numeric_limits<int>::min()) }, 4 },
        { "only non-finite times", { note (nan, 4, 60), note (0, nan, 60), note (0, std::numeric_limits<double>::infinity(), 60) }, 4 },
        // Aligned to beat 4, the note ends before the loop starts: the loop length found stays.
        { "a note that ends before the aligned bar", { note (3.8, 3.9, 60) }, 1 },
    };

    for (const auto& c : cases)
    {
        const auto result = detectChords (c.notes);
        EXPECT_FALSE (result.ok) << c.name;
        EXPECT_EQ (result.message, "There are no notes to work with.") << c.name;
        EXPECT_TRUE (result.chords.empty()) << c.name;
        EXPECT_EQ (result.loopBars, c.loopBars) << c.name;
        EXPECT_FALSE (result.truncated) << c.name;
    }
}

TEST (ChordDetection, SpanCostPrefersFewerChordsAndBarLines)
{
    // One C major bar analysed as four cells: the same chord over the first two cells costs less as one
    // span than as two, and a chord starting mid-bar pays for it.
    const auto notes = heldChord ({ 60, 64, 67 }, 0, 8);
    // Holds three parallel lists with one entry per cell, so they have to be filled and changed
    // together.
    ChordSpanContext context;

    // The notes last eight beats, so the four cells of two beats span two bars: cells 0 and 2
    // start on bar lines, cells 1 and 3 in mid-bar.
    for (int i = 0; i < 4; ++i)
    {
        PitchClassWeights plain;

        // Sums the bare note weights by pitch class, so 60, 64 and 67 land on 0, 4 and 7. The
        // second list takes its weights from computeCellWeights instead.
        for (const auto& n : notes)
            plain[n.noteNumber % 12] += n.weightedOverlap (2.0 * i, 2.0 * i + 2.0);

        context.plain.push_back (plain);
        context.bassWeighted.push_back (computeCellWeights (notes, 2.0 * i, 2.0 * i + 2.0));
        context.nonEmpty.push_back (true);
    }

    // Lower cost is better. The cells have equal content, so each difference below isolates one
    // term: 0.2 for starting in mid-bar at cell 1, and nothing for cell 2, which lies on a bar
    // line like cell 0.
    EXPECT_LT (scoreChordSpan (context, 0, 2), scoreChordSpan (context, 0, 1) + scoreChordSpan (context, 1, 2));
    EXPECT_NEAR (scoreChordSpan (context, 1, 2) - scoreChordSpan (context, 0, 1), 0.2, 1e-12);
    EXPECT_NEAR (scoreChordSpan (context, 2, 3) - scoreChordSpan (context, 0, 1), 0.0, 1e-12);

    // The flag and both sets of weights are cleared together, so the three lists still agree that
    // cell 2 holds no notes.
    context.nonEmpty[2] = false;
    context.bassWeighted[2] = {};
    context.plain[2] = {};
    EXPECT_TRUE (std::isinf (scoreChordSpan (context, 2, 3))) << "a span without notes cannot be a chord";
    // Both spans hold just the notes of cell 3. The longer one pays 0.01 for the empty cell and
    // the shorter one 0.2 for its mid-bar start, a difference of -0.19.
    EXPECT_NEAR (scoreChordSpan (context, 2, 4) - scoreChordSpan (context, 3, 4), 0.01 - 0.2, 1e-12)
        << "an empty leading cell costs 0.01, and starting on the bar line saves the mid-bar 0.2";
    // Span ends are exclusive, so with four cells a span from 4 is already outside, and one from 3
    // to 3 covers no cell. Both cost infinity.
    EXPECT_TRUE (std::isinf (scoreChordSpan (context, 4, 9))) << "cells beyond the analysis are never read";
    EXPECT_TRUE (std::isinf (scoreChordSpan (context, 3, 3)));
}

TEST (ChordDetection, WalkingBassOverBarsIsNotOneChord)
{
    // Four bars, each dominated by a different single bass note: the lone-note penalty splits them.
    const auto notes = joined ({ { note (0, 4, 36) }, { note (4, 8, 41) }, { note (8, 12, 43) }, { note (12, 16, 36) } });
    // Bars one and four are both C, yet they stay two chords, because only neighbours are merged.
    const auto result = detectChords (notes);

    expectWellFormed (result, "walking bass");
    EXPECT_EQ (result.chords,
               (std::vector<DetectedChord> { chord ({ 0 }, 0, 0, 4), chord ({ 5 }, 5, 4, 8), chord ({ 7 }, 7, 8, 12), chord ({ 0 }, 0, 12, 16) }))
        << describe (result.chords);
}

TEST (ChordDetection, NoteWeights)
{
    struct Case
    {
        int noteNumber;
        int velocity;
        double from;
        double to;
        double expected;
    };

    // A note held over [1, 3).
    const std::vector<Case> cases {
        { 60, 127, 0, 4, 2.0 },       // full velocity, at or below middle C
        { 66, 127, 0, 4, 2.0 * 0.7 }, // halfway up the first falling octave
        { 72, 127, 0, 4, 2.0 * 0.4 },
        { 78, 127, 0, 4, 2.0 * 0.275 },
        { 84, 127, 0, 4, 2.0 * 0.15 },
        { 100, 127, 0, 4, 2.0 * 0.15 },
        { 60, 0, 0, 4, 1.0 },    // velocity 0 counts half
        { 60, -20, 0, 4, 1.0 },  // clamped to 0
        { 60, 500, 0, 4, 2.0 },  // clamped to 127
        { 60, 127, 2, 10, 1.0 }, // partial overlap
        { 60, 127, 3, 5, 0.0 },  // touching at the end
        { 60, 127, -5, 1, 0.0 }, // touching at the start
    };

    for (const auto& c : cases)
    {
        // The weight is the overlap in beats times a velocity factor from 0.5 to 1 and a pitch
        // factor. Note 78 lies halfway between 0.4 at 72 and 0.15 at 84, hence 0.275. Velocity 0
        // gives 2 * 0.5 = 1, and the window [2, 10) leaves one beat of the note.
        const auto n = note (1, 3, c.noteNumber, c.velocity);
        EXPECT_NEAR (n.weightedOverlap (c.from, c.to), c.expected, 1e-12)
            << "note " << c.noteNumber << " velocity " << c.velocity << " window [" << c.from << ", " << c.to << ")";
    }
}

TEST (ChordDetection, StrongPitchClassMask)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, double>> weights;
        int mask;
    };

    // Bit n of the mask stands for pitch class n, so strong pitch classes 0 and 4 give 0b10001.
    // The limit itself is included: 0.2 against a heaviest weight of 1.0 passes.
    const std::vector<Case> cases {
        { "all empty", {}, 0 },
        { "a fifth of the heaviest is strong, less is not", { { 0, 1.0 }, { 4, 0.2 }, { 7, 0.19 } }, 0b10001 },
        { "negative weights never count", { { 2, -1.0 } }, 0 },
        { "every pitch class", { { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 5, 1 }, { 6, 1 }, { 7, 1 }, { 8, 1 }, { 9, 1 }, { 10, 1 }, { 11, 1 } }, 0xfff },
    };

    for (const auto& c : cases)
    {
        // Pitch classes that a row doesn't list keep their default weight, which must be zero for
        // the empty row to give mask 0.
        PitchClassWeights w;

        for (auto [pc, value] : c.weights)
            w[pc] = value;

        EXPECT_EQ (w.strongPitchClassMask(), c.mask) << c.name;
    }
}

TEST (ChordDetection, LowestPitchClassAt)
{
    const std::vector<TimedNote> notes { note (0, 2, 64), note (1, 3, 60), note (1, 3, 200) };

    // A note sounds from its start up to, but not including, its end. At beat 1 both 64 and 60
    // sound and the lower wins, giving 0. At beat 3 the last notes have ended, and -1 stands for
    // silence.
    const std::vector<std::pair<double, int>> cases { { 0.0, 4 }, { 0.5, 4 }, { 1.0, 0 }, { 2.0, 0 }, { 3.0, -1 }, { -1.0, -1 } };

    for (auto [beat, expected] : cases)
        EXPECT_EQ (lowestPitchClassAt (notes, beat), expected) << "at beat " << beat;
}

TEST (ChordDetection, ChordWithTooManyTonesKeepsRootAndFiveHeaviest)
{
    // Seven pitch classes; the low C is the lightest of them but is the root, and B is the lightest
    // of the others.
    const std::vector<TimedNote> notes {
        note (0, 4, 48, 1),
        note (0, 4, 50, 127),
        note (0.2, 4, 52, 127),
        note (0.4, 4, 53, 127),
        note (0.6, 4, 55, 127),
        note (0.8, 4, 57, 127),
        note (1.0, 4, 59, 127),
    };

    // The later starts shorten the loud notes step by step, from 4 beats for D to 3 for B, so B is
    // dropped without a tie. C at velocity 1 weighs about 4 * 0.504 = 2.02, less than B, and stays
    // because it is the root.
    EXPECT_EQ (chordForSpan (notes, 0, 4), chord ({ 0, 2, 4, 5, 7, 9 }, 0, 0, 4));
}

TEST (ChordDetection, ChordForSpanTones)
{
    struct Case
    {
        const char* name;
        std::vector<TimedNote> notes;
        DetectedChord expected;
    };

    // In the dominant-note row, weightedOverlap gives 4 for note 36, about 1.27 for 76 and 1.02
    // for 79. A limit of 0.3 of the heaviest, 1.2, would lose pitch class 7; 0.3 of the second
    // heaviest, 0.38, keeps it. In the faint-note row, 55 sounds for one beat of four, a quarter
    // of the others. In the last row, pitch classes 2 and 9 both total one beat, so 2 wins.
    const std::vector<Case> cases {
        { "nothing sounds", { note (4, 8, 60) }, chord ({}, -1, 0, 4) },
        // A loud low note does not raise the bar for the rest: the threshold follows the second heaviest.
        { "one dominant note", { note (0, 4, 36, 127), note (0, 4, 76, 127), note (0, 4, 79, 127) }, chord ({ 0, 4, 7 }, 0, 0, 4) },
        { "a faint note under 0.3 of the reference is no tone",
          { note (0, 4, 48), note (0, 4, 52), note (0, 1, 55) },
          chord ({ 0, 4 }, 0, 0, 4) },
        // Every note is too short to be a root: the heaviest tone is, the lowest pitch class on a tie.
        { "no note held long enough", { note (0, 0.5, 50), note (1, 1.5, 57), note (2, 2.5, 38), note (3, 3.5, 45) }, chord ({ 2, 9 }, 2, 0, 4) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (chordForSpan (c.notes, 0, 4), c.expected) << c.name << "\n  got " << describe ({ chordForSpan (c.notes, 0, 4) });
}

TEST (ChordDetection, MergingRepeatedChords)
{
    struct Case
    {
        const char* name;
        std::vector<DetectedChord> chords;
        std::vector<DetectedChord> merged;
    };

    // In the third row the first two parts merge into 4 beats with root 0, which tie with the 4
    // beats of root 7, so the earlier root stays. Judged by its first 2 beats alone, root 0 would
    // lose.
    const std::vector<Case> cases {
        { "the longer part's root wins", { chord ({ 0, 4, 7 }, 4, 0, 2), chord ({ 0, 4, 7 }, 0, 2, 6) }, { chord ({ 0, 4, 7 }, 0, 0, 6) } },
        { "equal lengths keep the earlier root", { chord ({ 0, 4, 7 }, 4, 0, 4), chord ({ 0, 4, 7 }, 0, 4, 8) }, { chord ({ 0, 4, 7 }, 4, 0, 8) } },
        { "a merged chord counts its whole length",
          { chord ({ 0, 4, 7 }, 0, 0, 2), chord ({ 0, 4, 7 }, 4, 2, 4), chord ({ 0, 4, 7 }, 7, 4, 8) },
          { chord ({ 0, 4, 7 }, 0, 0, 8) } },
        { "different tones stay apart", { chord ({ 0, 4, 7 }, 0, 0, 4), chord ({ 0, 4, 9 }, 9, 4, 8), chord ({ 0, 4, 9 }, 0, 8, 16) }, { chord ({ 0, 4, 7 }, 0, 0, 4), chord ({ 0, 4, 9 }, 0, 4, 16) } },
        { "nothing to merge", {}, {} },
    };

    for (const auto& c : cases)
    {
        // Merging works in place and the table is const, so each case needs its own copy.
        auto chords = c.chords;
        mergeRepeatedChords (chords);
        EXPECT_EQ (chords, c.merged) << c.name << "\n  got " << describe (chords);
    }
}

TEST (ChordDetection, TemplatesAreTheShapesOnEveryRoot)
{
    const auto& templates = getChordTemplates();
    // 27 shapes on 12 roots make 324 entries, stored shape by shape: the index is shape * 12 +
    // root, both from 0. The size has to hold before the fixed indices below are read.
    ASSERT_EQ (templates.size(), 324u);

    for (const auto& t : templates)
    {
        EXPECT_GT (t.pitchClassMask, 0);
        // No bit above 11 may be set. The 12-bit bitset in the next check would silently drop such
        // bits from its count.
        EXPECT_EQ (t.pitchClassMask & ~0xfff, 0);
        EXPECT_EQ ((int) std::bitset<12> ((unsigned long long) t.pitchClassMask).count(), t.noteCount);
    }

    // Shape 5 (the major triad) on D, and the last shape on B.
    EXPECT_EQ (templates[4 * 12 + 2].pitchClassMask, (1 << 2) | (1 << 6) | (1 << 9));
    // Index 323 is the last entry. Tones above B wrap round the octave: two semitones up is 13,
    // which becomes bit 1.
    EXPECT_EQ (templates[26 * 12 + 11].pitchClassMask, (1 << 11) | (1 << 1) | (1 << 3) | (1 << 4) | (1 << 6) | (1 << 9));
}

TEST (ChordDetection, AnyMaterialGivesAWellFormedResult)
{
    // The fixed seed makes the run repeatable with a given standard library. Starts from -6 to 40
    // cover negative times as well as material beyond the 32 beats of the longest loop.
    std::mt19937 random (20240601);
    std::uniform_real_distribution<double> position (-6.0, 40.0);
    std::uniform_real_distribution<double> length (0.0, 9.0);
    std::uniform_int_distribution<int> number (0, 127);
    std::uniform_int_distribution<int> velocity (0, 127);
    std::uniform_int_distribution<int> count (1, 60);

    for (int run = 0; run < 300; ++run)
    {
        std::vector<TimedNote> notes;
        // Run 0 is one very dense case; the others have 1 to 60 notes.
        const auto numNotes = run == 0 ? 20000 : count (random);

        for (int i = 0; i < numNotes; ++i)
        {
            const auto start = position (random);
            // The extra 0.001 keeps a drawn length of 0 from producing a zero-length note, which
            // the detector ignores.
            notes.push_back (note (start, start + 0.001 + length (random), number (random), velocity (random)));
        }

        const auto result = detectChords (notes);

        // Valid notes can still fail: a lone note from 3.8 to 3.9 ends before the bar it is
        // aligned to.
        if (! result.ok)
        {
            EXPECT_EQ (result.message, "There are no notes to work with.") << "run " << run;
            continue;
        }

        expectWellFormed (result, "run " + std::to_string (run));
        // Material is cut only when eight bars can't hold it, so truncation with a shorter loop
        // would be a contradiction.
        EXPECT_TRUE (result.loopBars == 8 || ! result.truncated) << "run " << run;
    }
}
