/*
 * Draws the star from its current state and passes clicks on without changing that state. Hovering
 * is not stored: entering and leaving only ask for a repaint, and painting then queries the mouse.
 * The favourite flag changes only when the owner sets it.
 */
#include "editor/FavoriteStarButton.h"

#include "editor/Palette.h"

FavoriteStarButton::FavoriteStarButton (std::function<void()> click)
    : onClick (std::move (click))
{
}

FavoriteStarButton::~FavoriteStarButton() = default;

void FavoriteStarButton::setFavorite (bool shouldBeFavorite)
{
    // Repeated calls with the same value cost no repaint, so the owner may call this from a timer.
    if (shouldBeFavorite != favorite)
    {
        favorite = shouldBeFavorite;
        repaint();
    }
}

void FavoriteStarButton::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void FavoriteStarButton::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void FavoriteStarButton::mouseUp (const juce::MouseEvent&)
{
    // JUCE sends the release to the component that took the press, so a release outside the star
    // counts too; the owner guards what a click means.
    if (onClick != nullptr)
        onClick();
}

juce::Path FavoriteStarButton::getStarPath() const
{
    // The 4 pixels leave a margin of 2 on each side for the outline's mitred tips; the clamp keeps
    // the radius from going negative in a tiny box.
    const auto outer = (float) juce::jmax (getWidth() - 4, 0) * 0.5f;
    const auto inner = outer * 0.42f;
    const auto cx = outer + 2.0f;
    const auto cy = (float) juce::jmax (getHeight() - 4, 0) * 0.5f + 2.0f;

    juce::Path star;

    // Ten corners 36 degrees apart alternate between the outer and inner radius. Starting at minus
    // 90 degrees puts the first tip on top: in a 24 x 24 box it lies at (12, 2).
    for (int i = 0; i < 10; ++i)
    {
        const auto angle = (float) i * juce::MathConstants<float>::pi / 5.0f - juce::MathConstants<float>::halfPi;
        const auto radius = i % 2 == 0 ? outer : inner;
        const juce::Point<float> point (cx + std::cos (angle) * radius, cy + std::sin (angle) * radius);

        if (i == 0)
            star.startNewSubPath (point);
        else
            star.lineTo (point);
    }

    star.closeSubPath();
    return star;
}

void FavoriteStarButton::paint (juce::Graphics& g)
{
    const auto star = getStarPath();

    // Disabled, the star is dimmed as the captions of the other disabled controls are.
    const auto strength = isEnabled() ? 1.0f : 0.5f;

    if (favorite)
    {
        g.setColour (Palette::activeOrange.withMultipliedAlpha (strength));
        g.fillPath (star);
        return;
    }

    const bool hovered = isEnabled() && isMouseOver (false);
    g.setColour ((hovered ? Palette::textPrimary : Palette::textSecondary).withMultipliedAlpha (strength));
    g.strokePath (star, juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void FavoriteStarButton::enablementChanged()
{
    repaint();
}
