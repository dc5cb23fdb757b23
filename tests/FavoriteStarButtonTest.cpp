// The favourite star: its shape, its filled and outlined looks, and its click.
#include "editor/FavoriteStarButton.h"
#include "editor/Palette.h"

#include <gtest/gtest.h>

#include "tests/ComponentTestHelpers.h"

namespace
{
class FavoriteStar : public ::testing::Test
{
protected:
    void SetUp() override { star.setSize (22, 30); }

    int clicks = 0;
    FavoriteStarButton star { [this] { ++clicks; } };
};
} // namespace

TEST_F (FavoriteStar, StarIsSizedByTheWidthAndCentredInTheBox)
{
    // R = 9, r = 3.78, centre (11, 15): the top point is at (11, 6).
    const auto bounds = star.getStarPath().getBounds();
    EXPECT_NEAR (bounds.getY(), 6.0f, 1.0e-3);
    EXPECT_NEAR (bounds.getCentreX(), 11.0f, 1.0e-3);
    EXPECT_NEAR (bounds.getWidth(), 2.0f * 9.0f * std::cos (juce::MathConstants<float>::pi / 10.0f), 1.0e-3);
    EXPECT_NEAR (bounds.getBottom(), 15.0f + 9.0f * std::cos (juce::MathConstants<float>::pi / 5.0f), 1.0e-3);

    // The inner points lie at 0.42 R: the midpoint between two outer points is not inside.
    EXPECT_FALSE (star.getStarPath().contains (11.0f + 4.5f, 8.0f));
    EXPECT_TRUE (star.getStarPath().contains (11.0f, 15.0f));
}

TEST_F (FavoriteStar, FavouriteIsFilledOrangeOtherwiseOutlined)
{
    star.setFavorite (true);
    const auto filled = render (star);
    EXPECT_EQ (filled.getPixelAt (11, 15).getARGB(), Palette::activeOrange.getARGB());
    EXPECT_EQ (Palette::activeOrange.getARGB(), 0xfff97316u);

    star.setFavorite (false);
    const auto outlined = render (star);
    EXPECT_EQ (outlined.getPixelAt (11, 15).getAlpha(), 0) << "hollow inside";

    // Not hovered: the outline is in the secondary text colour.
    const auto edge = outlined.getPixelAt (11, 7);
    ASSERT_GT (edge.getAlpha(), 100);
    EXPECT_NEAR (edge.getRed(), Palette::textSecondary.getRed(), 4);
    EXPECT_NEAR (edge.getBlue(), Palette::textSecondary.getBlue(), 4);
}

TEST_F (FavoriteStar, EveryReleaseReportsAClick)
{
    FavoriteStarButton withoutAction { nullptr };
    withoutAction.setSize (22, 30);
    withoutAction.mouseUp (mouseAt (withoutAction, { 11.0f, 15.0f })); // no action: ignored

    star.mouseUp (mouseAt (star, { 11.0f, 15.0f }));
    star.mouseUp (mouseAt (star, { 80.0f, -20.0f })); // released after leaving the star
    star.mouseDown (mouseAt (star, { 11.0f, 15.0f }));

    EXPECT_EQ (clicks, 2);
    EXPECT_FALSE (star.isFavorite()) << "the owner decides the state";
}

// A disabled star (custom mode, no pattern to favour) is dimmed like the other disabled controls,
// whose captions drop to half strength; the hover brightening is for a star that can be clicked.
TEST_F (FavoriteStar, DisabledStarIsDrawnAtHalfStrength)
{
    const struct
    {
        bool favourite;
        juce::Point<int> probe; // inside the fill, or on the outline's top stroke
    } looks[] = {
        { true, { 11, 15 } },
        { false, { 11, 7 } },
    };

    for (const auto& look : looks)
    {
        star.setFavorite (look.favourite);

        star.setEnabled (true);
        const auto enabled = render (star).getPixelAt (look.probe.x, look.probe.y);
        star.setEnabled (false);
        const auto disabled = render (star).getPixelAt (look.probe.x, look.probe.y);

        ASSERT_GT (enabled.getAlpha(), 100) << look.favourite;
        EXPECT_NEAR (disabled.getAlpha(), enabled.getAlpha() / 2, 2) << look.favourite;
        EXPECT_NEAR (disabled.getRed(), enabled.getRed(), 2) << look.favourite;
        EXPECT_NEAR (disabled.getBlue(), enabled.getBlue(), 2) << look.favourite;
    }
}
