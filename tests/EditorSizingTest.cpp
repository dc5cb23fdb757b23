// How big the editor window opens, its limits, the start-up correction against hosts that resize
// it while it opens, and the width the processor remembers for the next opening.
#include "editor/EditorSizing.h"
#include "editor/TonvaleMistrelMidiFxEditor.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using PrimaryDisplay = DisplaySettings::PrimaryDisplay;

// The area starts at 0, 0. logPixels stays text because the cases also pass "abc" and an empty
// string; "96" is text at 100 % and "120" is 120 / 96 = 125 %.
FixedDisplaySettings displayOf (int width, int height, double scale, const char* logPixels)
{
    return { PrimaryDisplay { { 0, 0, width, height }, scale }, logPixels };
}

// Gives a preferred width of 1022, so an editor opened with it and no remembered width starts at
// 920 and stays within 511 to 1635.
const FixedDisplaySettings laptop = displayOf (1920, 1040, 1.0, "96");

// The processor is a fixture member so that it outlives the editors a test makes from it. The
// remembered width lives there, which lets one editor leave a width for the next.
class EditorSizingTest : public ::testing::Test
{
protected:
    TonvaleMistrelMidiFxProcessor processor;
};

// Simulates a host that sets the window width itself.
void hostResize (TonvaleMistrelMidiFxEditor& editor, int width)
{
    // The height is derived from the width, so the simulated host changes the size but keeps the
    // 940 : 880 shape: 1000 gives 936.
    editor.setSize (width, EditorSizing::heightForWidth (width));
}
} // namespace

TEST (EditorPreferredWidth, FollowsTheDisplayAndTheWindowsTextScale)
{
    // The figures fit 92 % of the height or 95 % of the width, whichever gives the narrower
    // window. For 1920 x 1040 the height gives 1040 * 0.92 = 956.8, times 940 / 880 = 1022, below
    // the 1824 from the width. Text at 125 % divides that by 1.25, giving 818; a text scale
    // already covered by the display scale changes nothing.
    const struct
    {
        const char* what;
        FixedDisplaySettings display;
        // The last row fixes the order of the steps: a height of 2080 gives 2044, halved for text
        // at 200 % to 1022. Capping at 1900 first would give 950.
        int expected;
    } cases[] = {
        { "1920 x 1040: the height decides", laptop, 1022 },
        { "text at 125 %", displayOf (1920, 1040, 1.0, "120"), 818 },
        { "text at 104 %: no reduction", displayOf (1920, 1040, 1.0, "100"), 1022 },
        { "text scale explained by the display scale", displayOf (1920, 1040, 1.5, "144"), 1022 },
        { "display scale larger than the text scale", displayOf (1920, 1040, 2.0, "96"), 1022 },
        { "4k: capped", displayOf (3840, 2080, 1.0, "96"), 1900 },
        { "narrow display: the width decides", displayOf (1000, 1040, 1.0, "96"), 950 },
        { "small display", displayOf (1280, 680, 1.0, "96"), 668 },
        { "no display: 1600 x 1000", FixedDisplaySettings { std::nullopt, "96" }, 983 },
        { "no display, text at 125 %", FixedDisplaySettings { std::nullopt, "120" }, 786 },
        { "scale 0 counts as 1", displayOf (1920, 1040, 0.0, "120"), 818 },
        { "negative scale counts as 1", displayOf (1920, 1040, -1.0, "120"), 818 },
        { "LogPixels not a number", displayOf (1920, 1040, 1.0, "abc"), 1022 },
        { "LogPixels 0", displayOf (1920, 1040, 1.0, "0"), 1022 },
        { "LogPixels negative", displayOf (1920, 1040, 1.0, "-192"), 1022 },
        { "LogPixels empty", displayOf (1920, 1040, 1.0, ""), 1022 },
        { "4k with text at 200 %", displayOf (3840, 2080, 1.0, "192"), 1022 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (EditorSizing::computePreferredWidth (c.display), c.expected) << c.what;
}

TEST (EditorPreferredWidth, LimitsAndStartWidth)
{
    const struct
    {
        int preferred;
        // Half the preferred width, but at least 360, up to 1.6 times it: 1022 gives 511 and 1635.
        // The heights follow from the widths: 1635 * 880 / 940 = 1530.6, so 1531.
        EditorSizing::Limits limits;
    } limitCases[] = {
        { 1022, { 511, 478, 1635, 1531 } },
        { 668, { 360, 337, 1069, 1001 } }, // the floor, not 334
        { 100, { 360, 337, 360, 337 } },   // never a maximum below the minimum
        { 1900, { 950, 889, 3040, 2846 } },
    };

    for (const auto& c : limitCases)
    {
        const auto limits = EditorSizing::computeLimits (c.preferred);
        EXPECT_EQ (limits.minWidth, c.limits.minWidth) << c.preferred;
        EXPECT_EQ (limits.minHeight, c.limits.minHeight) << c.preferred;
        EXPECT_EQ (limits.maxWidth, c.limits.maxWidth) << c.preferred;
        EXPECT_EQ (limits.maxHeight, c.limits.maxHeight) << c.preferred;
    }

    const auto limits = EditorSizing::computeLimits (1022);
    const struct
    {
        const char* what;
        // A width of 0 means there is none. current comes before remembered, and remembered before
        // 90 % of the preferred width (1022 * 0.9 = 919.8, so 920); the one chosen is then brought
        // inside the limits.
        int current, remembered, expected;
    } startCases[] = {
        { "first opening: 90 % of the preferred width", 0, 0, 920 },
        { "remembered width", 0, 1200, 1200 },
        { "remembered width beyond the maximum", 0, 2000, 1635 },
        { "remembered width below the minimum", 0, 300, 511 },
        { "current width wins", 700, 1200, 700 },
        { "current width below the minimum", 200, 0, 511 },
    };

    for (const auto& c : startCases)
        EXPECT_EQ (EditorSizing::chooseStartWidth (c.current, c.remembered, 1022, limits), c.expected) << c.what;

    EXPECT_EQ (EditorSizing::chooseStartWidth (0, 0, 1900, EditorSizing::computeLimits (1900)), 1710);
    EXPECT_EQ (EditorSizing::heightForWidth (1880), 1760);
}

TEST_F (EditorSizingTest, FirstOpeningSizesTheWindowForTheDisplay)
{
    TonvaleMistrelMidiFxEditor editor (processor, laptop);

    EXPECT_EQ (editor.getWidth(), 920);
    EXPECT_EQ (editor.getHeight(), 861);
    EXPECT_EQ (editor.getTargetWidth(), 920);
    EXPECT_EQ (processor.getLastEditorWidth(), 0) << "nothing is remembered before the window settles";
    EXPECT_TRUE (editor.isResizable());

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 511);
    EXPECT_EQ (constrainer->getMinimumHeight(), 478);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1635);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1531);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 940.0 / 880.0);
}

TEST_F (EditorSizingTest, OpensAtTheRememberedWidthWithinTheLimits)
{
    const struct
    {
        int remembered;
        int expected;
    } cases[] = { { 1200, 1200 }, { 2000, 1635 }, { 400, 511 } };

    for (const auto& c : cases)
    {
        // Has to be set before the editor is built, as the opening size is checked straight after
        // construction, without a correction tick.
        processor.setLastEditorWidth (c.remembered);
        TonvaleMistrelMidiFxEditor editor (processor, laptop);
        EXPECT_EQ (editor.getWidth(), c.expected) << c.remembered;
        EXPECT_EQ (editor.getHeight(), EditorSizing::heightForWidth (c.expected)) << c.remembered;
    }
}

// Each pass of the inner loop is one tick: the host acts first, then the editor corrects. From the
// 45th tick on, the phase ends at the first tick that finds the width within 2 px of the target;
// at the 180th it gives up, unsettled.
TEST_F (EditorSizingTest, StartUpCorrectionOverrulesTheHostUntilTheWindowSettles)
{
    struct Case
    {
        const char* what;
        std::function<int (int)> hostWidthAtTick; // 0: the host leaves the window alone
        int ticks;
        int doneAtTick; // the tick after which the phase has ended
        bool settled;
        // The width after all ticks, not at the end of the phase. The last case runs 20 ticks past
        // its end at 180, so the host's 1000 stays.
        int finalWidth;
    };

    const Case cases[] = {
        { "no interference", [] (int) { return 0; }, 60, 45, true, 920 },
        { "host 2 px off: tolerated", [] (int t) { return t == 1 ? 922 : 0; }, 60, 45, true, 922 },
        { "host 3 px off: restored", [] (int t) { return t == 1 ? 917 : 0; }, 60, 45, true, 920 },
        { "host resizes on the 45th tick", [] (int t) { return t == 45 ? 1000 : 0; }, 60, 46, true, 920 },
        { "host resizes until tick 100", [] (int t) { return t <= 100 ? 1000 : 0; }, 120, 101, true, 920 },
        { "host never gives in", [] (int) { return 1000; }, 200, 180, false, 1000 },
    };

    for (const auto& c : cases)
    {
        // All cases share the fixture's processor. Clearing the width makes each one a first
        // opening at 920, whatever an earlier case left behind.
        processor.setLastEditorWidth (0);
        TonvaleMistrelMidiFxEditor editor (processor, laptop);
        // Stays -1 if the phase never ends, which matches no doneAtTick and so fails the check.
        int doneAt = -1;

        for (int tick = 1; tick <= c.ticks; ++tick)
        {
            if (const int hostWidth = c.hostWidthAtTick (tick); hostWidth > 0)
                hostResize (editor, hostWidth);

            if (! editor.isSizeCorrectionDone())
            {
                editor.stepSizeCorrection();

                if (editor.isSizeCorrectionDone())
                    doneAt = tick;
            }
        }

        EXPECT_EQ (doneAt, c.doneAtTick) << c.what;
        EXPECT_EQ (editor.isSizeSettled(), c.settled) << c.what;
        EXPECT_EQ (editor.getWidth(), c.finalWidth) << c.what;
        EXPECT_EQ (editor.getHeight(), EditorSizing::heightForWidth (c.finalWidth)) << c.what;

        // Widths the host set after giving up are not remembered until a phase settles.
        if (! c.settled)
        {
            EXPECT_EQ (processor.getLastEditorWidth(), 0) << c.what;
        }
    }
}

TEST_F (EditorSizingTest, SettledWindowRemembersResizesAndReopensAtThatWidth)
{
    {
        // Destroyed at the end of this scope, so that 1100 can reach the reopened editor only
        // through the processor.
        TonvaleMistrelMidiFxEditor editor (processor, laptop);

        while (! editor.isSizeCorrectionDone())
            editor.stepSizeCorrection();

        ASSERT_TRUE (editor.isSizeSettled());
        hostResize (editor, 1100);
        EXPECT_EQ (editor.getTargetWidth(), 1100);
        EXPECT_EQ (processor.getLastEditorWidth(), 1100);

        // Shown again: a new start-up phase holds the window at the remembered width and a host
        // resize in that phase is not remembered.
        editor.setVisible (true);
        EXPECT_FALSE (editor.isSizeCorrectionDone());
        EXPECT_EQ (editor.getSizeCorrectionTicks(), 0);
        // The settled flag of the first phase stays set while the new one runs, so it does not
        // tell by itself whether a resize will be remembered.
        EXPECT_TRUE (editor.isSizeSettled());

        hostResize (editor, 700);
        EXPECT_EQ (processor.getLastEditorWidth(), 1100);
        editor.stepSizeCorrection();
        EXPECT_EQ (editor.getWidth(), 1100);

        // Hiding changes nothing.
        editor.setVisible (false);
        EXPECT_FALSE (editor.isSizeCorrectionDone());
        EXPECT_EQ (editor.getSizeCorrectionTicks(), 1);
    }

    TonvaleMistrelMidiFxEditor reopened (processor, laptop);
    EXPECT_EQ (reopened.getWidth(), 1100);
    EXPECT_EQ (reopened.getHeight(), EditorSizing::heightForWidth (1100));
}
