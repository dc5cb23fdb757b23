/*
 * Pins down the chord shape table and the root detection that reads it. Two tests check the table
 * itself, its group sizes and the form of its shapes, because detection can only match shapes in
 * that form. The last test feeds note lists and a hint to detectChordRoot and compares the note
 * that comes back. Group order matters there: a fit in an earlier group settles the root, so
 * moving a shape to another group can change the expected results.
 */
#include "theory/ChordQualityTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>

namespace
{
// Gives a failing row a readable label: notes 0, 4, 7 with hint -1 become "{0, 4, 7} hint -1".
std::string describe (const std::vector<int>& notes, int hint)
{
    std::string text = "{";

    for (size_t i = 0; i < notes.size(); ++i)
        text += (i == 0 ? "" : ", ") + std::to_string (notes[i]);

    return text + "} hint " + std::to_string (hint);
}
} // namespace

TEST (ChordQualityTableTest, GroupsHoldTheirShapesInOrder)
{
    const auto& table = getChordQualityTable();

    ASSERT_EQ (4u, table.size());
    EXPECT_EQ (6u, table[0].size()); // triads
    EXPECT_EQ (8u, table[1].size()); // sevenths
    EXPECT_EQ (2u, table[2].size()); // sixths
    EXPECT_EQ (5u, table[3].size()); // added-note and ninth chords
    // Compares addresses, so both calls must hand out the same table and not a fresh copy.
    EXPECT_EQ (&table, &getChordQualityTable());
}

TEST (ChordQualityTableTest, EveryShapeCanMatch)
{
    // Detection compares against sorted, de-duplicated intervals from 0, so a shape that is not in that
    // form, or that appears twice, could never decide anything.
    std::set<std::vector<int>> seen;

    for (const auto& group : getChordQualityTable())
    {
        for (const auto& shape : group)
        {
            // Asserts instead of expecting, because front() and back() below are undefined on an
            // empty vector.
            ASSERT_FALSE (shape.empty());
            EXPECT_EQ (0, shape.front());
            // Looks for a neighbour pair whose left value is greater than or equal to the right
            // one. Finding none proves strictly ascending order; {0, 4, 4} would stop at 4, 4.
            EXPECT_TRUE (std::adjacent_find (shape.begin(), shape.end(), std::greater_equal<int>()) == shape.end());
            EXPECT_LT (shape.back(), 12);
            EXPECT_TRUE (seen.insert (shape).second) << "shape listed twice";
        }
    }
}

TEST (ChordQualityTableTest, DetectsTheRoot)
{
    constexpr auto intMax = std::numeric_limits<int>::max();
    constexpr auto intMin = std::numeric_limits<int>::lowest();

    struct Case
    {
        const char* name;
        std::vector<int> notes;
        // -1 means no hint.
        int hint;
        // A note exactly as given in notes, or the hint when nothing fits; not a pitch class.
        int expectedRoot;
    };

    // For 0, 4, 7, 9, counting from 9 gives 0, 3, 7, 10, a seventh, while counting from 0 gives 0,
    // 4, 7, 9, a sixth; sevenths come first, so 9 wins. In the last row intMin leaves remainder
    // -8, which is pitch class 4, and intMax leaves 7. Subtracting such notes before reducing them
    // would overflow.
    const Case cases[] = {
        // Fewer than three notes: the hint, whatever it is.
        { "two notes keep the hint", { 0, 4 }, 4, 4 },
        { "two notes without hint", { 0, 4 }, -1, -1 },
        { "no notes", {}, 7, 7 },

        // Group 1, triads.
        { "major triad", { 0, 4, 7 }, -1, 0 },
        { "major triad in another order", { 7, 4, 0 }, -1, 0 },
        { "first inversion read as a minor triad on A", { 0, 4, 9 }, -1, 9 },
        { "sus4 and sus2 both fit, smaller wins", { 0, 5, 7 }, -1, 0 },
        { "sus2 reading chosen by hint", { 0, 5, 7 }, 5, 5 },
        { "hint that is not a candidate is ignored", { 0, 5, 7 }, 7, 0 },
        { "augmented: every note fits", { 0, 4, 8 }, -1, 0 },
        { "augmented with hint", { 0, 4, 8 }, 8, 8 },
        { "diminished", { 2, 5, 8 }, -1, 2 },

        // Group 2 decides before group 3 is consulted.
        { "A minor 7 beats C major 6", { 0, 4, 7, 9 }, -1, 9 },
        { "hint on the group 3 reading loses", { 0, 4, 7, 9 }, 0, 9 },
        { "D minor 7 beats F major 6", { 2, 5, 9, 0 }, 5, 2 },
        { "diminished 7: every note fits", { 0, 3, 6, 9 }, -1, 0 },
        { "diminished 7 with hint", { 0, 3, 6, 9 }, 6, 6 },
        { "diminished 7 with a hint outside the chord", { 0, 3, 6, 9 }, 7, 0 },
        { "dominant 7", { 11, 2, 5, 7 }, -1, 7 },

        // Groups 3 and 4.
        { "A minor 6 is read as F# half-diminished", { 9, 0, 4, 6 }, -1, 6 },
        { "add9", { 0, 2, 4, 7 }, -1, 0 },
        { "major 9", { 0, 2, 4, 7, 11 }, -1, 0 },
        { "minor 9", { 9, 11, 0, 4, 7 }, -1, 9 },

        // No shape fits.
        { "repeated note leaves two pitch classes", { 0, 0, 7 }, 3, 3 },
        { "repeated note without hint", { 0, 0, 7 }, -1, -1 },
        { "cluster", { 0, 1, 2 }, 5, 5 },
        { "all twelve pitch classes", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, -1, -1 },

        // Values are compared modulo 12 but returned as given.
        { "notes above the octave", { 12, 16, 19 }, -1, 12 },
        { "negative root", { -12, 4, 7 }, -1, -12 },
        { "root doubled an octave up, smaller wins", { 0, 12, 4, 7 }, -1, 0 },
        { "root doubled an octave up, hint picks the upper", { 0, 12, 4, 7 }, 12, 12 },
        { "hint compared exactly, not modulo 12", { 0, 4, 7 }, 12, 0 },
        { "extreme values", { intMin, intMax, 0 }, -1, 0 }, // E, G and C
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.name) + ": " + describe (c.notes, c.hint));
        EXPECT_EQ (c.expectedRoot, detectChordRoot (c.notes, c.hint));
    }
}
