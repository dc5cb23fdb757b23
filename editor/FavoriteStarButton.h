#pragma once

#include <JuceHeader.h>

#include <functional>

// A ten-point star: filled orange when the selected pattern is a favourite, outlined otherwise
// (brighter while the mouse is over it), and at half strength while disabled. A click calls the
// owner's click action; the owner decides what it means and sets the state. Message thread only.
class FavoriteStarButton : public juce::Component,
                           public juce::SettableTooltipClient
{
public:
    explicit FavoriteStarButton (std::function<void()> click);
    ~FavoriteStarButton() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void enablementChanged() override;

    // The star's outline; its size follows the width alone, so a tall box leaves room above and
    // below and a wide one clips the outer points.
    juce::Path getStarPath() const;

    // Written by the owner; the star repaints when it changed.
    void setFavorite (bool shouldBeFavorite);
    bool isFavorite() const noexcept { return favorite; }

private:
    const std::function<void()> onClick;
    bool favorite = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FavoriteStarButton)
};
