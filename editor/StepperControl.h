#pragma once

#include <JuceHeader.h>

#include <functional>

// Two arrow buttons in one rounded body, side by side or stacked, with an optional number between
// them. A press on an arrow steps by -1 or +1 through the owner's step action; the owner decides
// what a step means and writes the number shown. Message thread only.
class StepperControl : public juce::Component,
                       public juce::SettableTooltipClient
{
public:
    // vertical non-zero: the +1 arrow on top pointing up, the -1 arrow at the bottom pointing down;
    // zero: the -1 arrow on the left pointing left, the +1 arrow on the right pointing right.
    // step is called with -1 or +1 for each press on an arrow.
    StepperControl (int vertical, bool showValue, std::function<void (int)> step);
    ~StepperControl() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    // Length of one arrow zone along the control's long axis.
    float getButtonLength() const;

    // -1, +1, or 0 for a point (in the control's coordinates) on neither arrow.
    int getZoneAt (juce::Point<float> position) const;

    // Fills one arrow triangle; direction 0 points left, 1 right, 2 up, 3 down.
    static void drawArrow (juce::Graphics& g, juce::Rectangle<float> zone, int direction, bool highlighted);

    // The number shown between the arrows; the owner writes it, and the control repaints when it
    // changed.
    void setValue (int newValue);
    int getValue() const noexcept { return value; }

    // The arrow the mouse is over and drawn highlighted: -1, +1, or 0 for none.
    int getHoveredZone() const noexcept { return hoveredZone; }

private:
    juce::Rectangle<float> getZoneBounds (int zone) const;

    const std::function<void (int)> onStep;
    const int vertical;
    const bool showValue;
    int value = 0;
    int hoveredZone = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepperControl)
};
