// The arrow-pair stepper: its zones, presses, hover highlight and drawing.
#include "editor/Palette.h"
#include "editor/StepperControl.h"

#include <gtest/gtest.h>

#include "tests/ComponentTestHelpers.h"

#include <vector>

namespace
{
// Sums the three colour channels into one number from 0 to 765, leaving alpha out. The divider
// test compares two such sums, so only their difference matters.
int brightness (juce::Colour colour)
{
    return colour.getRed() + colour.getGreen() + colour.getBlue();
}

// The editor's four steppers, at their layout sizes.
struct Shape
{
    const char* name;
    // 0 lays the arrows side by side with -1 on the left; 1 stacks them with +1 on top.
    int vertical;
    bool showValue;
    int width, height;
    // The expected length of one arrow zone along the stepper's axis. With a number it is 28 % of
    // the width (104 x 0.28 = 29.12) or 30 % of the height (84 x 0.3 = 25.2); without one, the two
    // zones share the length in halves.
    float buttonLength;
};

const Shape rotateShape { "rotate", 0, true, 104, 26, 29.12f };
const Shape shiftShape { "shift", 1, true, 30, 84, 25.2f };
const Shape keyShape { "key", 1, false, 20, 30, 15.0f };
const Shape wideShape { "horizontal without number", 0, false, 60, 20, 30.0f };

// Builds a new stepper for each call, so no hover or value carries over between cases. The size is
// set here because the zones are derived from it. Without a step argument the control gets an
// empty callback.
std::unique_ptr<StepperControl> make (const Shape& shape, std::function<void (int)> step = nullptr)
{
    auto stepper = std::make_unique<StepperControl> (shape.vertical, shape.showValue, std::move (step));
    stepper->setSize (shape.width, shape.height);
    return stepper;
}
} // namespace

TEST (StepperControl, ButtonLengthDependsOnOrientationAndNumber)
{
    for (const auto& shape : { rotateShape, shiftShape, keyShape, wideShape })
        EXPECT_NEAR (make (shape)->getButtonLength(), shape.buttonLength, 1.0e-4) << shape.name;
}

// Each zone includes its start and excludes its end. For the rotate shape, -1 covers x from 0 up
// to 29.12, the number's strip runs up to 74.88, and +1 goes on up to 104. Zone 0 stands for both
// the strip and everything outside the bounds.
TEST (StepperControl, ZonesAreHalfOpenWithADeadStripAroundTheNumber)
{
    const struct
    {
        const Shape& shape;
        float x, y;
        int zone;
    } cases[] = {
        { rotateShape, 0.0f, 0.0f, -1 },
        { rotateShape, 29.1f, 25.9f, -1 },
        { rotateShape, 29.2f, 13.0f, 0 }, // the number's strip
        { rotateShape, 74.8f, 13.0f, 0 },
        { rotateShape, 74.9f, 13.0f, 1 },
        { rotateShape, 103.9f, 0.0f, 1 },
        { rotateShape, 104.0f, 13.0f, 0 }, // right edge is outside
        { rotateShape, 50.0f, -0.1f, 0 },
        { shiftShape, 15.0f, 0.0f, 1 }, // +1 is the top arrow
        { shiftShape, 15.0f, 25.1f, 1 },
        { shiftShape, 15.0f, 25.3f, 0 },
        { shiftShape, 15.0f, 58.7f, 0 },
        { shiftShape, 15.0f, 58.9f, -1 },
        { shiftShape, 29.9f, 83.9f, -1 },
        { shiftShape, 15.0f, 84.0f, 0 },
        { keyShape, 10.0f, 14.9f, 1 }, // no number: the zones meet at 15
        { keyShape, 10.0f, 15.0f, -1 },
        { keyShape, 0.0f, 29.9f, -1 },
        { wideShape, 29.9f, 10.0f, -1 },
        { wideShape, 30.0f, 10.0f, 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (make (c.shape)->getZoneAt ({ c.x, c.y }), c.zone) << c.shape.name << " at " << c.x << ", " << c.y;
}

TEST (StepperControl, EachPressOnAnArrowStepsOnce)
{
    std::vector<int> steps;
    // The callback writes to steps by reference, so steps is declared first and outlives the
    // stepper.
    auto stepper = make (rotateShape, [&steps] (int step) { steps.push_back (step); });

    stepper->mouseDown (mouseAt (*stepper, { 5.0f, 13.0f }));
    stepper->mouseDown (mouseAt (*stepper, { 100.0f, 13.0f }));
    stepper->mouseDown (mouseAt (*stepper, { 52.0f, 13.0f })); // on the number: nothing
    stepper->mouseUp (mouseAt (*stepper, { 5.0f, 13.0f }));    // releases do nothing
    stepper->mouseDrag (mouseAt (*stepper, { 100.0f, 13.0f }));

    // Comparing the whole list checks the order and also that the press on the number, the release
    // and the drag added nothing.
    EXPECT_EQ (steps, (std::vector<int> { -1, 1 }));
}

TEST (StepperControl, WithoutACallbackPressesAreIgnoredButArrowsStillHighlight)
{
    auto stepper = make (keyShape);
    // Calling an empty std::function throws, so this press in the +1 zone passes only if the
    // control checks its callback first.
    stepper->mouseDown (mouseAt (*stepper, { 10.0f, 5.0f }));

    stepper->mouseMove (mouseAt (*stepper, { 10.0f, 5.0f }));
    EXPECT_EQ (stepper->getHoveredZone(), 1);
    stepper->mouseMove (mouseAt (*stepper, { 10.0f, 25.0f }));
    EXPECT_EQ (stepper->getHoveredZone(), -1);
    // y 35 lies below the 30 px high control, and leaving it clears the highlight.
    stepper->mouseExit (mouseAt (*stepper, { 10.0f, 35.0f }));
    EXPECT_EQ (stepper->getHoveredZone(), 0);
}

TEST (StepperControl, HoveredArrowIsDrawnInAccentLight)
{
    auto stepper = make (shiftShape);
    // The +1 arrow's triangle: zone (0, 0, 30, 25.2), box from (9, 8.06), 12 x 9.07; its middle.
    const int arrowX = 15;
    // Row 14 is inside the box, which spans y 8.06 to 17.13, and clear of its blended edges.
    const int arrowY = 14;

    const auto plain = render (*stepper, juce::Colours::black).getPixelAt (arrowX, arrowY);
    EXPECT_NEAR (plain.getRed(), Palette::textPrimary.getRed(), 3);

    // y 3 is in the +1 zone but above the triangle, so hovering anywhere in the zone has to light
    // the arrow.
    stepper->mouseMove (mouseAt (*stepper, { 15.0f, 3.0f }));
    const auto lit = render (*stepper, juce::Colours::black).getPixelAt (arrowX, arrowY);
    EXPECT_NEAR (lit.getRed(), Palette::accentLight.getRed(), 3);
    EXPECT_NEAR (lit.getGreen(), Palette::accentLight.getGreen(), 3);

    // The other arrow stays plain.
    const auto other = render (*stepper, juce::Colours::black).getPixelAt (15, 70);
    EXPECT_NEAR (other.getRed(), Palette::textPrimary.getRed(), 3);
}

TEST (StepperControl, DividersSitAtTheInnerEdgeOfEachArrowZone)
{
    // A divider's pixel is the one holding the zone's edge: 29.12 falls in column 29, 74.88 in
    // column 74, 25.2 in row 25 and 58.8 in row 58. The reference lies 4 px away across the line.
    const struct
    {
        const Shape& shape;
        int x, y;       // on a divider
        int refX, refY; // body beside it
        bool divider;
    } cases[] = {
        { rotateShape, 29, 13, 25, 13, true },
        { rotateShape, 74, 13, 78, 13, true },
        { rotateShape, 29, 3, 25, 3, false },   // dividers start at y 4.5
        { rotateShape, 29, 22, 25, 22, false }, // and are 17 px long
        { shiftShape, 15, 58, 15, 54, true },
        { shiftShape, 15, 25, 15, 29, true },
        { shiftShape, 3, 58, 3, 54, false },
    };

    for (const auto& c : cases)
    {
        auto stepper = make (c.shape);
        const auto image = render (*stepper, juce::Colours::black);
        const int difference = brightness (image.getPixelAt (c.x, c.y)) - brightness (image.getPixelAt (c.refX, c.refY));

        if (c.divider)
        {
            // The difference keeps its sign here, so a divider has to be brighter than the body,
            // not merely different.
            EXPECT_GE (difference, 20) << c.shape.name << " " << c.x << ", " << c.y;
        }
        else
        {
            EXPECT_LE (std::abs (difference), 2) << c.shape.name << " " << c.x << ", " << c.y;
        }
    }
}

TEST (StepperControl, LowHorizontalStepperHasNoDividers)
{
    StepperControl stepper (0, true, nullptr);
    // With the 4.5 px margins that the 26 px high stepper leaves above and below its dividers, a
    // height of 9 has 9 - 2 x 4.5 = 0 px left for a line.
    stepper.setSize (60, 9); // zones 16.8 wide: a divider would be at x 16
    const auto image = render (stepper, juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (16, 4).getARGB(), image.getPixelAt (14, 4).getARGB());
}

TEST (StepperControl, NumberIsDrawnCentredBetweenTheArrows)
{
    auto stepper = make (rotateShape);
    // Rendering before and after the value changes cancels out the body, arrows and dividers, so
    // the pixels that differ come from the number alone.
    const auto empty = render (*stepper, juce::Colours::black);

    stepper->setValue (-12);
    const auto withNumber = render (*stepper, juce::Colours::black);

    int changedLeft = 0, changedRight = 0, changedOutside = 0;

    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 104; ++x)
            if (empty.getPixelAt (x, y) != withNumber.getPixelAt (x, y))
            {
                // The strip runs from 29.12 to 74.88, so columns 29 and 74, which straddle its
                // edges, still count as inside. The middle is 104 / 2 = 52.
                if (x < 29 || x >= 75)
                    ++changedOutside;
                else if (x < 52)
                    ++changedLeft;
                else
                    ++changedRight;
            }

    // "-12" is drawn, not "0": text on both sides of the middle, none over the arrows.
    EXPECT_GT (changedLeft, 5);
    EXPECT_GT (changedRight, 5);
    EXPECT_EQ (changedOutside, 0);
}
