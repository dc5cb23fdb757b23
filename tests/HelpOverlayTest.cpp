// The help overlay: navigation, keys, geometry, page layout, text markup and the diagrams.
#include "editor/Fonts.h"
#include "editor/HelpDiagrams.h"
#include "editor/HelpOverlay.h"
#include "editor/HelpText.h"
#include "editor/Palette.h"
#include "editor/TonvaleLookAndFeel.h"

#include <gtest/gtest.h>

#include "tests/ComponentTestHelpers.h"

#include <climits>
#include <string>
#include <vector>

namespace
{
// The callout bar in the rendered overlay is compared with this literal, and the arrow test draws
// with it.
const juce::Colour orange { 0xfff97316 };

// Sums the three channels, so the range is 0 for black to 765 for white; alpha is ignored. The
// tests below use it for coarse thresholds: under 300 counts as dark, over 450 as text ink and
// over 600 as nearly white.
int brightness (juce::Colour colour)
{
    return colour.getRed() + colour.getGreen() + colour.getBlue();
}

// Compares channel by channel, because blending and antialiasing can shift a drawn colour by a few
// steps. Alpha is not compared, and a failure does not stop the calling test.
void expectColourNear (juce::Colour actual, juce::Colour expected, int tolerance, const std::string& what)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << what;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << what;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << what;
}

// The overlay at the editor's design size, drawn with the editor's look.
class HelpOverlayAtDesignSize : public ::testing::Test
{
protected:
    // The look is set before the size, so the layout that setSize triggers already runs with the
    // editor's look.
    HelpOverlayAtDesignSize()
    {
        overlay.setLookAndFeel (&lookAndFeel);
        overlay.setSize (940, 880);
    }

    ~HelpOverlayAtDesignSize() override
    {
        // JUCE expects a component to let go of a custom look before that look is destroyed, so
        // the link is cut here, before the members are torn down.
        overlay.setLookAndFeel (nullptr);
    }

    // The page the viewport shows.
    HelpOverlay::Page& shownPage()
    {
        // The reference form of dynamic_cast throws std::bad_cast if the viewport holds some other
        // component type, so a wrong type cannot be read as a Page. The viewport must already have
        // a viewed component.
        return dynamic_cast<HelpOverlay::Page&> (*findById<juce::Viewport> (overlay, "helpPage").getViewedComponent());
    }

    // The order of these three members matters: they are destroyed in reverse, so the overlay goes
    // first, while the look and the counter its callback increments still exist.
    TonvaleLookAndFeel lookAndFeel;
    int closes = 0;
    HelpOverlay overlay { [this] { ++closes; } };
};

// Finds a tab button by its component ID, "helpTab0" to "helpTab5", so the index is the page
// number counted from 0.
juce::TextButton& tab (HelpOverlay& overlay, size_t index)
{
    return findById<juce::TextButton> (overlay, "helpTab" + juce::String (index));
}

// Turns a page into one letter per item, so a whole page can be compared as a string. The kind is
// used directly as an index into the letters: step has the value 3 and gives S. Reordering the
// enumerators would change the letters without a compile error.
std::string kindsOf (const HelpOverlay::Page& page)
{
    std::string kinds;
    for (const auto& item : page.getItems())
        kinds += "HPBSCI"[item.kind];
    return kinds;
}

// Runs a painter on an opaque sheet of the background colour. Untouched pixels keep exactly that
// colour, which lets a test detect drawing by comparing for inequality. The image handle shares
// its pixels, so returning it does not copy them.
juce::Image paintInto (int width, int height, const std::function<void (juce::Graphics&)>& painter)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (Palette::background);
    painter (g);
    return image;
}
} // namespace

TEST_F (HelpOverlayAtDesignSize, SixTabsCaptionedInOrderAndTheFirstPageShown)
{
    const char* titles[] = { "START HERE", "PLAY LIVE", "DRAG THE MAP", "YOUR CHORDS", "YOUR INSTRUMENT", "HELP" };

    // An ASSERT, since the loop below asks for six tabs by ID.
    ASSERT_EQ (overlay.getNumPages(), 6);
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (tab (overlay, (size_t) i).getButtonText(), titles[i]) << i;
        EXPECT_TRUE (tab (overlay, (size_t) i).isVisible()) << i;
    }

    // No showPage call comes before this, so it checks the state the constructor and the first
    // layout leave behind.
    EXPECT_EQ (overlay.getCurrentPage(), 0);
    // Comparing addresses proves that the viewport shows the overlay's own page object and not
    // another page with equal content.
    EXPECT_EQ (findById<juce::Viewport> (overlay, "helpPage").getViewedComponent(), &overlay.getPage (0));
    EXPECT_EQ (findById<juce::TextButton> (overlay, "helpClose").getButtonText(), "CLOSE");
    EXPECT_EQ (findById<juce::TextButton> (overlay, "helpBack").getButtonText(), "BACK");
    EXPECT_TRUE (overlay.getWantsKeyboardFocus());
}

TEST_F (HelpOverlayAtDesignSize, GeometryAtTheDesignSize)
{
    // The pieces keep 20 px side margins, which leaves 900 px at a width of 940. Six tabs with
    // five 6 px gaps get (900 - 30) / 6 = 145 px each, so they start every 151 px from 20 and the
    // last ends at 775 + 145 = 920. The viewport is the panel less 2 px on each side.
    const struct
    {
        const char* name;
        juce::Rectangle<int> actual, expected;
    } pieces[] = {
        { "close", findById<juce::TextButton> (overlay, "helpClose").getBounds(), { 836, 15, 84, 28 } },
        { "tab 0", findById<juce::TextButton> (overlay, "helpTab0").getBounds(), { 20, 54, 145, 28 } },
        { "tab 1", findById<juce::TextButton> (overlay, "helpTab1").getBounds(), { 171, 54, 145, 28 } },
        { "tab 2", findById<juce::TextButton> (overlay, "helpTab2").getBounds(), { 322, 54, 145, 28 } },
        { "tab 3", findById<juce::TextButton> (overlay, "helpTab3").getBounds(), { 473, 54, 145, 28 } },
        { "tab 4", findById<juce::TextButton> (overlay, "helpTab4").getBounds(), { 624, 54, 145, 28 } },
        { "tab 5", findById<juce::TextButton> (overlay, "helpTab5").getBounds(), { 775, 54, 145, 28 } },
        { "panel", overlay.getPanelBounds(), { 20, 92, 900, 734 } },
        { "viewport", findById<juce::Viewport> (overlay, "helpPage").getBounds(), { 22, 94, 896, 730 } },
        { "back", findById<juce::TextButton> (overlay, "helpBack").getBounds(), { 20, 836, 110, 32 } },
        { "next", findById<juce::TextButton> (overlay, "helpNext").getBounds(), { 690, 836, 230, 32 } },
    };

    for (const auto& piece : pieces)
        EXPECT_EQ (piece.actual, piece.expected) << piece.name;
}

TEST_F (HelpOverlayAtDesignSize, PageWidthFollowsTheScrollBarShownForThePagesPreviousSize)
{
    // Never shown before, the page has no size and so no scroll bar: it gets the full 896.
    overlay.showPage (1);
    // 896 is the full viewport width; nothing is taken off for the scroll bar, although the page
    // turns out tall enough to need one.
    EXPECT_EQ (shownPage().getWidth(), 896);
    ASSERT_GT (shownPage().getHeight(), findById<juce::Viewport> (overlay, "helpPage").getHeight());
    EXPECT_TRUE (findById<juce::Viewport> (overlay, "helpPage").getVerticalScrollBar().isVisible());

    // Shown again, it was tall, so the 10 px scroll bar is left out of its width.
    overlay.showPage (1);
    // Showing the page that is already current is not skipped: it is laid out again, now from its
    // known height, which gives 896 - 10 = 886.
    EXPECT_EQ (shownPage().getWidth(), 886);
    EXPECT_EQ (findById<juce::Viewport> (overlay, "helpPage").getMaximumVisibleWidth(), 886);

    // The last page is short: no scroll bar, full width.
    overlay.showPage (5);
    // The second call uses the height from the first, so it shows that the full width also holds
    // once the page has a size.
    overlay.showPage (5);
    EXPECT_LT (shownPage().getHeight(), findById<juce::Viewport> (overlay, "helpPage").getHeight());
    EXPECT_FALSE (findById<juce::Viewport> (overlay, "helpPage").getVerticalScrollBar().isVisible());
    EXPECT_EQ (shownPage().getWidth(), 896);
}

TEST_F (HelpOverlayAtDesignSize, LastTabTakesTheRemainderOfTheDivision)
{
    // The tabs share 907 - 30 = 877 px, which gives 6 * 146 + 1. The first five stay 146 wide with
    // a step of 152, and the last one takes the spare pixel: it runs from 20 + 5 * 152 = 780 for
    // 147 px, up to the right margin at 927.
    overlay.setSize (947, 880); // A = 907, T = 146 with a remainder of 1

    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (tab (overlay, (size_t) i).getBounds(), juce::Rectangle<int> (20 + (int) i * 152, 54, 146, 28)) << i;

    EXPECT_EQ (findById<juce::TextButton> (overlay, "helpTab5").getBounds(), juce::Rectangle<int> (780, 54, 147, 28));
    EXPECT_EQ (findById<juce::TextButton> (overlay, "helpTab5").getRight(), 927);
}

TEST (HelpOverlay, TinyOverlayGivesEmptyPiecesNeverNegativeOnes)
{
    // These sizes are smaller than the fixed margins. At 60 wide, the side margins leave 20 px,
    // less than the 30 px of tab gaps; at 120 high, the 150 px that the design layout keeps above
    // and below the viewport do not fit. Plain subtraction would go negative in both cases.
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (30, 20), juce::Point<int> (60, 120) })
    {
        HelpOverlay overlay (nullptr);
        overlay.setSize (size.x, size.y);

        std::vector<juce::Component*> pieces { &findById<juce::TextButton> (overlay, "helpClose"), &findById<juce::TextButton> (overlay, "helpBack"), &findById<juce::TextButton> (overlay, "helpNext"), &findById<juce::Viewport> (overlay, "helpPage") };
        for (size_t i = 0; i < HelpOverlay::numPages; ++i)
            pieces.push_back (&tab (overlay, i));

        for (auto* piece : pieces)
        {
            EXPECT_GE (piece->getWidth(), 0);
            EXPECT_GE (piece->getHeight(), 0);
        }

        EXPECT_GE (overlay.getPanelBounds().getWidth(), 0);
        EXPECT_GE (overlay.getPanelBounds().getHeight(), 0);
        EXPECT_EQ (overlay.getPage (0).getWidth(), 200) << "never laid out narrower than 200";
        // No pixels are compared here; the check is that painting gets through with empty or tiny
        // pieces.
        render (overlay);
    }
}

// An index outside 0 to 5 goes to the nearest end. The caption of the next button names the page
// after the shown one, so page 3 gives title 4, "YOUR INSTRUMENT", while the last page has no
// follower and shows the bare word.
TEST_F (HelpOverlayAtDesignSize, ShowPageClampsAndSetsBackAndNext)
{
    const struct
    {
        int index, shown;
        bool backEnabled, nextEnabled;
        const char* nextCaption;
    } cases[] = {
        { INT_MIN, 0, false, true, "NEXT:  PLAY LIVE" },
        { -1, 0, false, true, "NEXT:  PLAY LIVE" },
        { 0, 0, false, true, "NEXT:  PLAY LIVE" },
        { 1, 1, true, true, "NEXT:  DRAG THE MAP" },
        { 3, 3, true, true, "NEXT:  YOUR INSTRUMENT" },
        { 4, 4, true, true, "NEXT:  HELP" },
        { 5, 5, true, false, "NEXT" },
        { 6, 5, true, false, "NEXT" },
        { INT_MAX, 5, true, false, "NEXT" },
    };

    // One overlay runs through all the cases, so each also tests the change from the page before
    // it: going from 0 to 1 must light tab 1 and put tab 0 back to its unlit colours.
    for (const auto& c : cases)
    {
        overlay.showPage (c.index);
        EXPECT_EQ (overlay.getCurrentPage(), c.shown) << c.index;
        EXPECT_EQ (findById<juce::Viewport> (overlay, "helpPage").getViewedComponent(), &overlay.getPage (c.shown)) << c.index;
        EXPECT_EQ (findById<juce::TextButton> (overlay, "helpBack").isEnabled(), c.backEnabled) << c.index;
        EXPECT_EQ (findById<juce::TextButton> (overlay, "helpNext").isEnabled(), c.nextEnabled) << c.index;
        EXPECT_EQ (findById<juce::TextButton> (overlay, "helpNext").getButtonText(), c.nextCaption) << c.index;

        for (int i = 0; i < 6; ++i)
        {
            const auto& tabButton = tab (overlay, (size_t) i);
            const auto lit = i == c.shown;
            // An unlit tab has a fully transparent fill, not the background colour. The lit tab
            // fills with the accent and swaps its caption to the background colour.
            EXPECT_EQ (tabButton.findColour (juce::TextButton::buttonColourId), lit ? Palette::accent : juce::Colour (0x00000000u)) << c.index << " tab " << i;
            EXPECT_EQ (tabButton.findColour (juce::TextButton::textColourOffId), lit ? Palette::background : Palette::textPrimary) << c.index << " tab " << i;
        }
    }
}

TEST_F (HelpOverlayAtDesignSize, NextAndBackWalkThePagesAndStopAtTheEnds)
{
    for (int expected = 1; expected <= 5; ++expected)
    {
        // Calling onClick directly runs the action at once and passes by the button's enabled
        // state. A simulated click through triggerClick would need the message loop to deliver it.
        findById<juce::TextButton> (overlay, "helpNext").onClick();
        EXPECT_EQ (overlay.getCurrentPage(), expected);
    }

    findById<juce::TextButton> (overlay, "helpNext").onClick(); // disabled on the last page; its action clamps anyway
    EXPECT_EQ (overlay.getCurrentPage(), 5);

    for (int expected = 4; expected >= 0; --expected)
    {
        findById<juce::TextButton> (overlay, "helpBack").onClick();
        EXPECT_EQ (overlay.getCurrentPage(), expected);
    }

    // The back button is disabled on page 0 as well, so this checks that its action stops at the
    // first page by itself.
    findById<juce::TextButton> (overlay, "helpBack").onClick();
    EXPECT_EQ (overlay.getCurrentPage(), 0);

    findById<juce::TextButton> (overlay, "helpTab3").onClick();
    EXPECT_EQ (overlay.getCurrentPage(), 3);
    EXPECT_EQ (findById<juce::Viewport> (overlay, "helpPage").getViewedComponent(), &overlay.getPage (3));
    EXPECT_EQ (closes, 0) << "navigation never closes";
}

TEST_F (HelpOverlayAtDesignSize, EveryPageChangeAndTheShownTabScrollBackToTheTop)
{
    overlay.showPage (1);
    ASSERT_GT (shownPage().getHeight(), findById<juce::Viewport> (overlay, "helpPage").getHeight()) << "needs a page that scrolls";

    findById<juce::Viewport> (overlay, "helpPage").setViewPosition (0, 150);
    // Guards the check that follows: if the page were too short, the viewport would have limited
    // the position, and a later reading of 0 would prove nothing.
    ASSERT_EQ (findById<juce::Viewport> (overlay, "helpPage").getViewPositionY(), 150);
    // Page 1 is already shown, so this covers a click on the lit tab. The page number stays the
    // same, yet the view must still return to the top.
    findById<juce::TextButton> (overlay, "helpTab1").onClick();
    EXPECT_EQ (overlay.getCurrentPage(), 1);
    EXPECT_EQ (findById<juce::Viewport> (overlay, "helpPage").getViewPositionY(), 0);

    findById<juce::Viewport> (overlay, "helpPage").setViewPosition (0, 200);
    findById<juce::TextButton> (overlay, "helpNext").onClick();
    EXPECT_EQ (findById<juce::Viewport> (overlay, "helpPage").getViewPositionY(), 0);

    // The layout keeps the scroll position when only the size changes.
    overlay.showPage (1);
    findById<juce::Viewport> (overlay, "helpPage").setViewPosition (0, 120);
    ASSERT_EQ (findById<juce::Viewport> (overlay, "helpPage").getViewPositionY(), 120);
    // The viewport gets 10 px shorter, so the scrollable range does not shrink and 120 stays
    // reachable. Any jump would come from the layout resetting the position.
    overlay.setSize (940, 870);
    EXPECT_EQ (findById<juce::Viewport> (overlay, "helpPage").getViewPositionY(), 120);
}

TEST_F (HelpOverlayAtDesignSize, NoHorizontalScrolling)
{
    overlay.showPage (1);
    EXPECT_FALSE (findById<juce::Viewport> (overlay, "helpPage").getHorizontalScrollBar().isVisible());
    EXPECT_TRUE (findById<juce::Viewport> (overlay, "helpPage").getVerticalScrollBar().isVisible());
    EXPECT_EQ (findById<juce::Viewport> (overlay, "helpPage").getScrollBarThickness(), 10);
    EXPECT_EQ (findById<juce::Viewport> (overlay, "helpPage").getVerticalScrollBar().getWidth(), 10);

    // Shown for the first time, the page is 10 px wider than what is visible; the wheel still
    // never scrolls sideways, only down.
    ASSERT_GT (shownPage().getWidth(), findById<juce::Viewport> (overlay, "helpPage").getMaximumVisibleWidth());
    // The first two fields are the horizontal and vertical wheel movement. A negative vertical
    // value moves the view down the page.
    juce::MouseWheelDetails sideways { -0.5f, 0.0f, false, false, false };
    findById<juce::Viewport> (overlay, "helpPage").useMouseWheelMoveIfNeeded (mouseAt (findById<juce::Viewport> (overlay, "helpPage"), { 100.0f, 100.0f }), sideways);
    // Only the position is checked, not whether the viewport reported the sideways wheel as used.
    EXPECT_EQ (findById<juce::Viewport> (overlay, "helpPage").getViewPositionX(), 0);

    juce::MouseWheelDetails down { 0.0f, -0.5f, false, false, false };
    // The result is true because the viewport really moved. It also shows that the sideways case
    // stood still for its direction, not because wheel events fail to arrive.
    EXPECT_TRUE (findById<juce::Viewport> (overlay, "helpPage").useMouseWheelMoveIfNeeded (mouseAt (findById<juce::Viewport> (overlay, "helpPage"), { 100.0f, 100.0f }), down));
    EXPECT_GT (findById<juce::Viewport> (overlay, "helpPage").getViewPositionY(), 0);
}

TEST_F (HelpOverlayAtDesignSize, EscapeClosesOnlyWithoutModifiers)
{
    // The closes column is the number of callbacks for that one key press. Keys that are not
    // handled must return false, so that JUCE can offer them to other components.
    const struct
    {
        juce::KeyPress key;
        bool handled;
        int closes;
    } cases[] = {
        { juce::KeyPress (juce::KeyPress::escapeKey), true, 1 },
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), false, 0 },
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0), false, 0 },
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, 0), false, 0 },
        { juce::KeyPress (juce::KeyPress::returnKey), false, 0 },
        { juce::KeyPress (juce::KeyPress::rightKey), false, 0 },
        { juce::KeyPress ('q'), false, 0 },
    };

    for (const auto& c : cases)
    {
        // The fixture's counter lives across the whole table, so it is reset to make each expected
        // count stand for one key.
        closes = 0;
        EXPECT_EQ (overlay.keyPressed (c.key), c.handled) << c.key.getTextDescription();
        EXPECT_EQ (closes, c.closes) << c.key.getTextDescription();
        EXPECT_EQ (overlay.getCurrentPage(), 0) << "keys never turn pages";
    }
}

TEST_F (HelpOverlayAtDesignSize, CloseButtonCallsOnClose)
{
    findById<juce::TextButton> (overlay, "helpClose").onClick();
    EXPECT_EQ (closes, 1);
}

TEST (HelpOverlay, WithoutOnCloseCloseDoesNothingAndEscapeIsStillConsumed)
{
    // The null pointer becomes an empty std::function. Calling that would throw
    // std::bad_function_call, so both ways of closing must test it first, and Escape must report
    // itself as handled even with nothing to call.
    HelpOverlay overlay (nullptr);
    overlay.setSize (940, 880);
    findById<juce::TextButton> (overlay, "helpClose").onClick();
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST_F (HelpOverlayAtDesignSize, PagesHoldTheirItemsInReadingOrder)
{
    // H heading, P paragraph, B bullet, S step, C callout, I illustration.
    const char* expected[] = {
        "HPIHPHBBBHIC",
        "HPIHSSSCSCHBBBBB",
        "HPIHSSSSC",
        "HPSSSSSSSC",
        "HPISSSCC",
        "HPPPPP",
    };

    // The position of a letter is the item index, which other tests rely on: on page 1 the first S
    // is item 4 and the first C is item 7. Adding an item near the top of that page moves both.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (kindsOf (overlay.getPage (i)), expected[i]) << "page " << i;

    const auto& help = overlay.getPage (5).getItems();
    EXPECT_EQ (help.front().text, "Quick answers");
    // Items keep their text with the markup still in it, so the double asterisks are part of the
    // comparison.
    EXPECT_TRUE (help.back().text.startsWith ("**Can I use any instrument or sound?**"));

    // Steps are numbered 1, 2, 3 ... on every page.
    for (int p = 0; p < overlay.getNumPages(); ++p)
    {
        // Counting restarts with each page. Callouts between steps do not interrupt it, since
        // other kinds are skipped without touching the number.
        auto number = 0;
        for (const auto& item : overlay.getPage (p).getItems())
        {
            if (item.kind == HelpOverlay::Page::step)
            {
                EXPECT_EQ (item.number, ++number);
            }
        }
    }

    // Every illustration has its painter and its fixed height.
    const int heights[] = { 166, 112, 140, 168, 148 };
    // Runs on across the pages and is not reset. The five heights therefore follow reading order:
    // two illustrations on page 0, then one each on pages 1, 2 and 4.
    size_t illustration = 0;
    for (int p = 0; p < overlay.getNumPages(); ++p)
        for (const auto& item : overlay.getPage (p).getItems())
        {
            if (item.kind != HelpOverlay::Page::illustration)
                continue;

            // Must come before the height lookup, or a sixth illustration would read past the end
            // of the array.
            ASSERT_LT (illustration, 5u);
            EXPECT_EQ (item.height, heights[illustration++]);
            EXPECT_TRUE (item.painter != nullptr);
        }
    EXPECT_EQ (illustration, 5u);
}

TEST (HelpOverlayPage, LayoutStacksItemsWithTheirGaps)
{
    // The items are chosen for the gaps between them: a first and a later heading, a callout with
    // and without a title, and an illustration with a null painter.
    HelpOverlay::Page page;
    page.addHeading ("First");
    page.addParagraph ("One short line.");
    page.addHeading ("Second");
    page.addIllustration (50, nullptr);
    page.addCallout ("TITLE", "A short callout.");
    page.addCallout ("", "A short callout.");
    page.addBullet ("A bullet.");
    page.addStep (1, "A step", "Its text.");

    // The position is set before the layout so that the bounds check at the end can show that
    // layoutForWidth changes the size only.
    page.setTopLeftPosition (7, 9);
    page.layoutForWidth (600);
    const auto& items = page.getItems();

    // The side margins are 26 px each, so a width of 600 leaves 548. The heading ends at 20 + 24 =
    // 44, and the paragraph below it starts at 48.
    EXPECT_EQ (items[0].bounds, juce::Rectangle<int> (26, 20, 548, 24)) << "a first heading starts at 20";
    EXPECT_EQ (items[1].bounds.getY(), 48) << "4 below a heading";
    EXPECT_EQ (items[2].bounds.getY(), items[1].bounds.getBottom() + 24) << "12 + 12 above a later heading";
    EXPECT_EQ (items[3].bounds, juce::Rectangle<int> (26, items[2].bounds.getBottom() + 4, 548, 50));
    EXPECT_EQ (items[4].bounds.getY(), items[3].bounds.getBottom() + 12);
    // Both callouts have the same text and width, so their difference in height is exactly the 20
    // px that a title adds.
    EXPECT_EQ (items[4].bounds.getHeight() - items[5].bounds.getHeight(), 20) << "no title line";

    // The font height, line spacing and width must match what the page passes for its paragraphs,
    // or the measured heights would differ.
    const auto lineHeight = measureHelpText (makeHelpText ("One short line.", 13.0f, Palette::helpBodyText, 3.5f), 548.0f);
    EXPECT_GT (lineHeight, 10);
    EXPECT_EQ (items[1].bounds.getHeight(), lineHeight);
    // The text of a step is measured 42 px narrower than the item, 548 - 42 = 506, and the item is
    // 30 px taller than that text.
    EXPECT_EQ (items[7].bounds.getHeight(), measureHelpText (makeHelpText ("Its text.", 13.0f, Palette::helpBodyText, 3.5f), 506.0f) + 30);

    for (const auto& item : items)
    {
        EXPECT_EQ (item.bounds.getX(), 26);
        EXPECT_EQ (item.bounds.getWidth(), 548);
    }

    // The page ends at the bottom of the last item plus the usual 12 px gap and 28 px of bottom
    // margin.
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (7, 9, 600, items.back().bounds.getBottom() + 12 + 28)) << "keeps its position";

    // An illustration without a painter leaves its space empty.
    juce::Image image (juce::Image::ARGB, 600, page.getHeight(), true);
    juce::Graphics g (image);
    // Painting the page directly uses its own coordinates, so the item bounds index the image
    // without the (7, 9) offset. The image starts transparent, so an alpha of 0 means that neither
    // the item nor a page background was drawn there.
    page.paint (g);
    for (int y = items[3].bounds.getY(); y < items[3].bounds.getBottom(); y += 5)
        for (int x = 0; x < 600; x += 5)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

TEST (HelpOverlayPage, LongTextWrapsIntoATallerItem)
{
    HelpOverlay::Page page;
    const juce::String sentence ("Every note snaps to the chord that plays at that moment. ");
    page.addParagraph (sentence);
    page.addParagraph (juce::String::repeatedString (sentence, 8));
    page.layoutForWidth (400);

    // The joined sentences break at other places than a single one does, so the taller item need
    // not be exactly eight times as high.
    EXPECT_GT (page.getItems()[1].bounds.getHeight(), 4 * page.getItems()[0].bounds.getHeight());
}

TEST (HelpOverlay, NarrowViewportStillLaysThePageOut200Wide)
{
    HelpOverlay overlay (nullptr);
    // The viewport is 44 px narrower than the overlay, so it gets 150 - 44 = 106 px, well under
    // the page's minimum of 200.
    overlay.setSize (150, 600);
    EXPECT_LT (findById<juce::Viewport> (overlay, "helpPage").getWidth(), 200);
    EXPECT_EQ (overlay.getPage (0).getWidth(), 200);

    overlay.showPage (4); // the port diagram's boxes overlap at this width; drawing still completes
    EXPECT_EQ (overlay.getPage (4).getWidth(), 200);
    render (overlay);
}

namespace
{
// One stretch of text in a single style. It is used both for what makeHelpText produced and for
// what a case expects.
struct MarkupRun
{
    std::string text;
    const char* style; // "regular", "bold" or "label"
};

// Reads the attributes of the text back as runs, with the style recognised by typeface. On the way
// it also checks that each run has the colour that belongs to its style and a 13 px font, so a
// failure here shows up in the calling test.
std::vector<MarkupRun> runsOf (const juce::AttributedString& text)
{
    std::vector<MarkupRun> runs;
    for (int i = 0; i < text.getNumAttributes(); ++i)
    {
        const auto& attribute = text.getAttribute (i);
        // Typefaces are compared by pointer, which works only if getTypefaceForStyle hands out the
        // same object for a style each time. An unknown face becomes "?", which no case expects.
        const auto face = attribute.font.getTypefacePtr();
        const char* style = face == getTypefaceForStyle ("ExtraBold") ? "label" : face == getTypefaceForStyle ("Bold")  ? "bold"
                                                                              : face == getTypefaceForStyle ("Regular") ? "regular"
                                                                                                                        : "?";
        const juce::Colour expectedColour = std::string (style) == "label" ? Palette::accentLight : std::string (style) == "bold" ? Palette::textPrimary
                                                                                                                                  : Palette::helpBodyText;
        EXPECT_EQ (attribute.colour, expectedColour) << style;
        EXPECT_FLOAT_EQ (attribute.font.getHeight(), 13.0f);
        runs.push_back ({ text.getText().substring (attribute.range.getStart(), attribute.range.getEnd()).toStdString(), style });
    }
    return runs;
}
} // namespace

TEST (HelpText, MarkupRuns)
{
    // Besides the two markers, the cases fix some finer rules. Spaces and opening brackets before
    // a marked word take the style of that word, as in " (1 BAR". A label that is not closed runs
    // to the end of the text. Bold inside a label ends in regular text, not in the label again.
    // Empty markers give no run, and single marks stay as plain text.
    const struct
    {
        const char* markup;
        std::vector<MarkupRun> runs;
    } cases[] = {
        { "[[LOOP LENGTH]] ([[1 BAR]] to [[8 BARS]]) sets how many bars pass before the progression repeats.",
          { { "LOOP LENGTH", "label" }, { " (1 BAR", "label" }, { " to", "regular" }, { " 8 BARS", "label" }, { ") sets how many bars pass before the progression repeats.", "regular" } } },
        { "**Snap** - moving a note.", { { "Snap", "bold" }, { " - moving a note.", "regular" } } },
        { "Press [[a **b** c]] d", { { "Press", "regular" }, { " a", "label" }, { " b", "bold" }, { " c", "regular" }, { " d", "regular" } } },
        { "Then [[everything after", { { "Then", "regular" }, { " everything after", "label" } } },
        { "plain text only", { { "plain text only", "regular" } } },
        { "caf\xc3\xa9 [[X]]", { { "caf\xc3\xa9", "regular" }, { " X", "label" } } },
        { "", {} },
        { "[[]]**", {} },
        { "a ((  [[B]]", { { "a", "regular" }, { " ((  B", "label" } } },
        { "* [ ] single marks stay", { { "* [ ] single marks stay", "regular" } } },
    };

    for (const auto& c : cases)
    {
        // The accented case holds UTF-8 bytes, so the conversion is explicit; the plain
        // juce::String constructor expects ASCII.
        const auto text = makeHelpText (juce::String::fromUTF8 (c.markup), 13.0f, Palette::helpBodyText, 3.5f);
        const auto runs = runsOf (text);

        // Adjacent runs of one style merge, so compare the joined text per style change.
        std::vector<MarkupRun> expected;
        // In the first case "LOOP LENGTH" and " (1 BAR" are both labels and join into one, so the
        // five listed runs become four. In the third case " c" and " d" join in the same way.
        for (const auto& run : c.runs)
            if (! expected.empty() && std::string (expected.back().style) == run.style)
                expected.back().text += run.text;
            else
                expected.push_back (run);

        // Stops before the loop below could index past the end of the shorter list.
        ASSERT_EQ (runs.size(), expected.size()) << c.markup;
        for (size_t i = 0; i < runs.size(); ++i)
        {
            EXPECT_EQ (juce::String::fromUTF8 (runs[i].text.c_str()), juce::String::fromUTF8 (expected[i].text.c_str())) << c.markup << " run " << i;
            EXPECT_STREQ (runs[i].style, expected[i].style) << c.markup << " run " << i;
        }

        // The paragraph settings are checked for the empty texts too, so they must be set even
        // when no run is added.
        EXPECT_FLOAT_EQ (text.getLineSpacing(), 3.5f);
        EXPECT_EQ (text.getWordWrap(), juce::AttributedString::byWord);
        EXPECT_EQ (text.getJustification(), juce::Justification (juce::Justification::left));
    }
}

TEST (HelpText, MeasureRoundsUpAndGrowsAsTheWidthShrinks)
{
    const auto text = makeHelpText ("Drag the chord map into your DAW and use it as a guide. Nothing is snapped this way.", 13.0f, Palette::helpBodyText, 3.5f);

    juce::TextLayout layout;
    // The last argument is a height limit, set so large that no line is cut off. The result is the
    // same layout that the measured height is compared with.
    layout.createLayout (text, 600.0f, 10000000.0f);
    EXPECT_EQ (measureHelpText (text, 600.0f), (int) std::ceil (layout.getHeight()));
    EXPECT_GT (measureHelpText (text, 120.0f), measureHelpText (text, 600.0f));
    // Empty text takes no height at all, not the height of one blank line.
    EXPECT_EQ (measureHelpText (makeHelpText ("", 13.0f, Palette::helpBodyText, 3.5f), 300.0f), 0);
}

TEST (HelpDiagrams, NearestChordRowPrefersTheLowerRowOnATie)
{
    const std::vector<std::vector<int>> snapped { { 3, 5 }, { 4, 6 }, { 2, 7 } };

    // Ties the row tables that the diagram draws from to the rule itself: each played row must
    // land on the row listed for its column.
    for (size_t c = 0; c < 3; ++c)
        for (size_t j = 0; j < 2; ++j)
            EXPECT_EQ (nearestChordRow (HelpDiagramRows::snapChord[c], HelpDiagramRows::snapPlayed[c][j]), snapped[c][j]) << c << ", " << j;

    // Row 3 is two away from both 1 and 5, so the lower one wins. Row 4 is three away from 1 but
    // one away from 5, so it goes up.
    EXPECT_EQ (nearestChordRow ({ 1, 5 }, 3), 1);
    EXPECT_EQ (nearestChordRow ({ 1, 5 }, 4), 5);
    // Rows beyond either end of the chord go to its last or first row; they do not wrap round.
    EXPECT_EQ (nearestChordRow ({ 0, 2, 5, 7 }, 20), 7);
    EXPECT_EQ (nearestChordRow ({ 0, 2, 5, 7 }, -3), 0);

    // Every melody note of the drag-the-map diagram sits on its column's guide chord.
    for (size_t c = 0; c < 3; ++c)
        for (const auto row : HelpDiagramRows::melody[c])
            EXPECT_EQ (nearestChordRow (HelpDiagramRows::guideChord[c], row), row);
}

TEST (HelpDiagrams, SnapDiagramMovesEachNoteToTheNearestLitBand)
{
    // 848 wide: panels 360 wide, the right one at 488; rows 12.8 high above a bottom at 158.
    const auto image = paintInto (848, 166, [] (juce::Graphics& g) { drawSnapDiagram (g, { 0.0f, 0.0f, 848.0f, 166.0f }); });
    // Rows count upwards from the bottom edge at 158, and half a row, 6.4, leads to the middle.
    // Row 2 gives 158 - 25.6 - 6.4 = 126.
    const auto rowCentre = [] (int row) { return (int) (158.0f - (float) row * 12.8f - 6.4f); };
    // A panel has 8 px of padding on each side, so its three columns share 344 px. The factor 0.29
    // lies inside the first note of a column; for column 2 of the right panel this gives x = 758.
    // The second note is probed at 0.73 further down.
    const auto noteX = [] (float panelX, int column) { return (int) (panelX + 8.0f + (float) column * (344.0f / 3.0f) + 0.29f * (344.0f / 3.0f)); };

    // Column 2 plays rows 3 and 8; row 3 is a tie between bands 2 and 5 and goes down to 2.
    EXPECT_GT (brightness (image.getPixelAt (noteX (0.0f, 2), rowCentre (3))), 600) << "raw note on row 3";
    // Reads the same column at three heights in the right panel. The note must be on its new row,
    // and both the row it left and the next band above must be dark.
    expectColourNear (image.getPixelAt (noteX (488.0f, 2), rowCentre (2)), Palette::accentLight, 3, "snapped note on row 2");
    EXPECT_LT (brightness (image.getPixelAt (noteX (488.0f, 2), rowCentre (3))), 300) << "nothing left on row 3";
    EXPECT_LT (brightness (image.getPixelAt (noteX (488.0f, 2), rowCentre (5))), 300) << "not moved up to 5";

    // Column 1 plays row 6, which is already a chord row.
    expectColourNear (image.getPixelAt ((int) (488.0f + 8.0f + 344.0f / 3.0f + 0.73f * 344.0f / 3.0f), rowCentre (6)), Palette::accentLight, 3, "row 6 stays");
}

TEST (HelpDiagrams, ArrowNeedsAtLeastOnePixelOfLength)
{
    // Draws on a transparent image, so alpha alone tells whether the arrow touched a pixel.
    const auto drawArrow = [] (juce::Point<float> from, juce::Point<float> to) {
        juce::Image image (juce::Image::ARGB, 60, 60, true);
        juce::Graphics g (image);
        drawDiagramArrow (g, from, to, orange, 2.0f);
        return image;
    };

    // The two points are about 0.71 px apart, just under the limit, so not a single pixel may be
    // drawn.
    const auto empty = drawArrow ({ 30.0f, 30.0f }, { 30.5f, 30.5f });
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ (empty.getPixelAt (x, y).getAlpha(), 0);

    // A rightward arrow: the shaft on its line and the 11-pixel-wide head just before the tip.
    const auto arrow = drawArrow ({ 5.0f, 30.0f }, { 55.0f, 30.0f });
    // The shaft is 2 px thick around y = 30, so (20, 30) is covered while (20, 34) is clear. At
    // (46, 33) only the wider head reaches that far from the line, and x = 57 is past the tip at
    // 55.
    EXPECT_GT (arrow.getPixelAt (20, 30).getAlpha(), 200);
    EXPECT_EQ (arrow.getPixelAt (20, 34).getAlpha(), 0);
    EXPECT_GT (arrow.getPixelAt (46, 33).getAlpha(), 200);
    EXPECT_EQ (arrow.getPixelAt (57, 30).getAlpha(), 0);
}

TEST (HelpDiagrams, EveryDiagramDrawsAtThePageWidthAndAtTheNarrowest)
{
    // The heights are the same as those of the illustrations in the pages. The widths are item
    // widths: 886 - 52 = 834 for a page beside a scroll bar, and 200 - 52 = 148 for the narrowest
    // page.
    const struct
    {
        const char* name;
        void (*draw) (juce::Graphics&, juce::Rectangle<float>);
        int height;
    } diagrams[] = {
        { "snap", drawSnapDiagram, 166 },
        { "two ways", drawTwoWaysDiagram, 112 },
        { "signal flow", drawSignalFlowDiagram, 140 },
        { "drag the map", drawDragMapDiagram, 168 },
        { "port routing", drawPortRoutingDiagram, 148 },
    };

    for (const auto& diagram : diagrams)
        for (const auto width : { 834, 148 })
        {
            // Leaves a border of 20 px at the sides and 10 px above and below, so that drawing
            // outside the given area can land on visible pixels.
            const auto image = paintInto (width + 40, diagram.height + 20, [&] (juce::Graphics& g) { diagram.draw (g, { 20.0f, 10.0f, (float) width, (float) diagram.height }); });

            // Something is drawn inside the area and nothing above it.
            auto lit = 0;
            // Looks at every second pixel in both directions, so the count is about a quarter of
            // the pixels drawn.
            for (int y = 10; y < 10 + diagram.height; y += 2)
                for (int x = 20; x < 20 + width; x += 2)
                    lit += image.getPixelAt (x, y) != Palette::background ? 1 : 0;
            EXPECT_GT (lit, 50) << diagram.name << " at " << width;

            // Checks a single row in the top border, over the full image width. It must still be
            // exactly the background colour.
            for (int x = 0; x < width + 40; ++x)
                ASSERT_EQ (image.getPixelAt (x, 2), Palette::background) << diagram.name << " at " << width << ", x " << x;
        }
}

TEST_F (HelpOverlayAtDesignSize, RenderedOverlayShowsTheCurrentTabPanelAndPage)
{
    overlay.showPage (1);
    // Sampling below works in overlay coordinates. The lit tab starts at (171, 54), so its probe
    // at (178, 58) is 7 px in and 4 px down, clear of the caption.
    const auto image = render (overlay);

    // Lit tab corner (clear of its caption) in the accent colour; the others are see-through.
    expectColourNear (image.getPixelAt (178, 58), Palette::accent, 12, "lit tab");
    EXPECT_LT (brightness (image.getPixelAt (30, 58)), 300) << "unlit tab";

    // The page indicator sits centred above the bottom row.
    auto indicatorInk = 0;
    // The search area is centred on x = 470, half of the width of 940, and lies between the back
    // button, which ends at 130, and the next button, which starts at 690.
    for (int y = 840; y < 864; ++y)
        for (int x = 410; x < 530; ++x)
            indicatorInk += brightness (image.getPixelAt (x, y)) > 450 ? 1 : 0;
    EXPECT_GT (indicatorInk, 20);

    // The first step's badge and the REMEMBER callout's orange bar, at their page positions.
    const auto pageOrigin = findById<juce::Viewport> (overlay, "helpPage").getPosition();
    const auto& items = shownPage().getItems();
    const auto& firstStep = items[4];
    ASSERT_EQ (firstStep.kind, HelpOverlay::Page::step);
    const auto badgeEdge = pageOrigin + firstStep.bounds.getPosition() + juce::Point<int> (3, 14);
    expectColourNear (image.getPixelAt (badgeEdge.x, badgeEdge.y), Palette::accent, 12, "step badge");

    const auto& remember = items[7];
    ASSERT_EQ (remember.title, "REMEMBER");
    // Without scrolling, an item below the viewport's height would be clipped, and the pixel read
    // for the bar would belong to something else.
    ASSERT_LT (remember.bounds.getBottom(), findById<juce::Viewport> (overlay, "helpPage").getHeight()) << "callout must be on screen";
    const auto bar = pageOrigin + remember.bounds.getPosition() + juce::Point<int> (2, remember.bounds.getHeight() / 2);
    expectColourNear (image.getPixelAt (bar.x, bar.y), orange, 6, "callout bar");
}

TEST_F (HelpOverlayAtDesignSize, EveryPageRendersWithItsItemsInsideThePage)
{
    // MISTREL_HELP_RENDER_DIR writes each page as a picture, for looking at the manual.
    const auto dumpFolder = juce::SystemStats::getEnvironmentVariable ("MISTREL_HELP_RENDER_DIR", {});

    // Each page is shown once, so it gets the full 896 px width of a first layout, even where a
    // scroll bar then covers its right edge.
    for (int index = 0; index < 6; ++index)
    {
        overlay.showPage (index);
        auto& page = shownPage();
        const auto image = render (overlay);
        ASSERT_EQ (image.getWidth(), 940);

        for (const auto& item : page.getItems())
        {
            EXPECT_GE (item.bounds.getX(), 0) << index;
            EXPECT_LE (item.bounds.getRight(), page.getWidth()) << index;
            // The bottom margin of 28 px must remain free below each item, not just below the last
            // one.
            EXPECT_LE (item.bounds.getBottom() + 28, page.getHeight()) << index;
            EXPECT_GT (item.bounds.getHeight(), 0) << index;
        }

        // The title runs across the top.
        auto titleInk = 0;
        // Scans one pixel row at y = 29 and stops at x = 400, well before the close button at 836,
        // so its caption cannot add to the count.
        for (int x = 22; x < 400; ++x)
            titleInk += brightness (image.getPixelAt (x, 29)) > 450 ? 1 : 0;
        EXPECT_GT (titleInk, 20) << index;

        if (dumpFolder.isNotEmpty())
        {
            const juce::File folder (dumpFolder);
            const auto write = [&] (const juce::Image& picture, const juce::String& name) {
                // A JUCE file stream opened on an existing file continues at its end. Without the
                // delete, a second run would add the new picture after the old bytes.
                folder.getChildFile (name).deleteFile();
                juce::FileOutputStream stream (folder.getChildFile (name));
                juce::PNGImageFormat().writeImageToStream (picture, stream);
            };

            write (image, "help-page-" + juce::String (index) + ".png");

            // The overlay image shows only the part of the page inside the viewport, so the page
            // is also painted at its full height.
            juce::Image whole (juce::Image::ARGB, page.getWidth(), page.getHeight(), true);
            {
                // The inner scope ends the Graphics object before the image is written, so that
                // pending drawing is finished by then.
                juce::Graphics g (whole);
                // The page does not fill its own background, so without this the picture would be
                // transparent behind the text.
                g.fillAll (juce::Colour (0xff06142du));
                page.paint (g);
            }
            write (whole, "help-page-" + juce::String (index) + "-whole.png");
        }
    }
}
