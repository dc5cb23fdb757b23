#pragma once

#include <JuceHeader.h>

#include <memory>

// The window's tooltips, kept only while the mouse is over the window. A tooltip window watches the
// mouse for as long as it exists, on a timer of its own and through the desktop's mouse polling,
// each a question to the display server several times a second: a window that the mouse has left
// keeps none, so that it costs the host nothing while it sits idle. The tooltip window, while there
// is one, is the tip area's child with the component id "tooltips".
// Message thread only.
class HoverTooltips final : private juce::MouseListener
{
public:
    // Watches the mouse over window and its children; the tips show inside tipArea (so that they
    // take its scale), above everything in it. Both must outlive this object.
    HoverTooltips (juce::Component& window, juce::Component& tipArea);
    ~HoverTooltips() override;

private:
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    juce::Component& window;
    juce::Component& tipArea;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE (HoverTooltips)
};
