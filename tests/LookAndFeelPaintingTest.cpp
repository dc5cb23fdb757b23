// The shared surfaces: grid background, panel card and logo, checked on rendered pixels.
#include "editor/PaintingHelpers.h"
#include "editor/Palette.h"

#include <gtest/gtest.h>

namespace
{
juce::Image paintInto (int width, int height, const std::function<void (juce::Graphics&)>& painter)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    painter (g);
    return image;
}

void expectColourNear (juce::Colour actual, juce::Colour expected, int tolerance, const std::string& what)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << what;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << what;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << what;
}

int brightness (juce::Colour colour)
{
    return colour.getRed() + colour.getGreen() + colour.getBlue();
}

class LookAndFeelGridBackground : public ::testing::Test
{
protected:
    // The editor's content size: the fade height is 792.
    const juce::Image image = paintInto (940, 880, [] (juce::Graphics& g) { drawGridBackground (g, { 0, 0, 940, 880 }); });
};
} // namespace

TEST_F (LookAndFeelGridBackground, GradientHasALighterMiddleBand)
{
    // x = 12 lies between grid lines; the rows avoid the horizontal lines.
    expectColourNear (image.getPixelAt (12, 2), Palette::background.interpolatedWith (Palette::backgroundGlow, 2.0f / 158.4f), 2, "top");
    expectColourNear (image.getPixelAt (12, 170), Palette::backgroundGlow, 2, "upper band edge");
    expectColourNear (image.getPixelAt (12, 450), Palette::backgroundGlow, 2, "middle");
    expectColourNear (image.getPixelAt (12, 710), Palette::backgroundGlow, 2, "lower band edge");
    expectColourNear (image.getPixelAt (12, 879), Palette::background, 2, "bottom");
}

TEST_F (LookAndFeelGridBackground, LinesAreFullStrengthAtTheTopAndFadeOutBy90PercentOfTheHeight)
{
    // How much a line pixel stands out from the mean of the pixels two steps either side of it,
    // which cancels the slope of the background gradient.
    const auto strength = [this] (int x, int y, bool horizontal) {
        const auto before = horizontal ? image.getPixelAt (x, y - 2) : image.getPixelAt (x - 2, y);
        const auto after = horizontal ? image.getPixelAt (x, y + 2) : image.getPixelAt (x + 2, y);
        return brightness (image.getPixelAt (x, y)) - (brightness (before) + brightness (after)) / 2;
    };

    EXPECT_GE (strength (24, 100, false), 6) << "fine vertical near the top";
    EXPECT_GT (strength (96, 100, false), strength (24, 100, false)) << "coarse vertical is stronger";
    EXPECT_LE (std::abs (strength (24, 800, false)), 2) << "vertical lines end at the fade height, 792";

    // Fine horizontal lines: full strength down to 55 % of the fade (435.6), then fading.
    EXPECT_NEAR (strength (12, 24, true), strength (12, 432, true), 4) << "no fade above 435.6";
    EXPECT_GE (strength (12, 432, true), 6);
    EXPECT_GT (strength (12, 432, true), strength (12, 624, true));
    EXPECT_GT (strength (12, 624, true), strength (12, 744, true));
    EXPECT_LE (std::abs (strength (12, 816, true)), 2) << "no line at or below the fade height";
    EXPECT_GT (strength (12, 384, true), strength (12, 360, true)) << "coarse horizontal line";
}

TEST (LookAndFeelPanelCard, FillsARoundedCardInsetByOnePixel)
{
    const auto image = paintInto (200, 100, [] (juce::Graphics& g) { drawPanelCard (g, { 0, 0, 200, 100 }); });

    expectColourNear (image.getPixelAt (100, 50), juce::Colours::black.overlaidWith (juce::Colour (0x8006142d)), 1, "fill");
    EXPECT_EQ (brightness (image.getPixelAt (0, 0)), 0) << "corner outside the rounding";
    // The outline is centred on the inset edge, so the outermost row gets only half of it.
    EXPECT_GT (brightness (image.getPixelAt (100, 1)), brightness (image.getPixelAt (100, 50))) << "outline";
    EXPECT_LT (brightness (image.getPixelAt (100, 0)), brightness (image.getPixelAt (100, 1))) << "the inset row";
}

TEST (LookAndFeelLogo, FirstWordGlowsInTextColourAndSecondWordIsAccent)
{
    // Size 50 in the editor's header: the baseline is 17.5 px below the centre, rounded to 58.
    const auto image = paintInto (912, 80, [] (juce::Graphics& g) { drawLogo (g, { 0, 0, 912, 80 }, 50.0f); });

    int lowestTextRow = -1;
    int highestTextRow = image.getHeight();
    int firstTextColumn = -1;
    int lastAccentColumn = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);

            if (brightness (pixel) > 3 * 235)
            {
                lowestTextRow = juce::jmax (lowestTextRow, y);
                highestTextRow = juce::jmin (highestTextRow, y);
                firstTextColumn = firstTextColumn < 0 ? x : juce::jmin (firstTextColumn, x);
            }

            if (std::abs (pixel.getRed() - Palette::accent.getRed()) < 6 && std::abs (pixel.getBlue() - Palette::accent.getBlue()) < 6
                && std::abs (pixel.getGreen() - Palette::accent.getGreen()) < 6)
                lastAccentColumn = juce::jmax (lastAccentColumn, x);
        }

    EXPECT_NEAR (lowestTextRow, 57, 1) << "the first word sits on the baseline";
    ASSERT_GT (firstTextColumn, 0);
    EXPECT_GT (lastAccentColumn, 456) << "the accent word lies right of the centre";

    // The logo is centred: as much space on the left as on the right.
    EXPECT_NEAR (firstTextColumn, 912 - 1 - lastAccentColumn, 6);

    // A blue glow just above the first word; none above the second.
    const auto aboveFirst = image.getPixelAt (firstTextColumn + 20, highestTextRow - 4);
    const auto aboveSecond = image.getPixelAt (lastAccentColumn - 20, highestTextRow - 4);
    EXPECT_GT (aboveFirst.getBlue(), 30);
    EXPECT_GT (aboveFirst.getBlue(), aboveFirst.getRed() + 20);
    EXPECT_LT (brightness (aboveSecond), 12);
}
