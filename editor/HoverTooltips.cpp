#include "editor/HoverTooltips.h"

HoverTooltips::HoverTooltips (juce::Component& windowToWatch, juce::Component& areaForTips)
    : window (windowToWatch),
      tipArea (areaForTips)
{
    window.addMouseListener (this, true);
}

HoverTooltips::~HoverTooltips()
{
    window.removeMouseListener (this);
}

void HoverTooltips::mouseEnter (const juce::MouseEvent&)
{
    if (tooltipWindow != nullptr)
        return;

    tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr);
    tooltipWindow->setComponentID ("tooltips");
    tipArea.addChildComponent (*tooltipWindow);
}

void HoverTooltips::mouseExit (const juce::MouseEvent& event)
{
    // By the time a component hears that the mouse left it, the mouse source already names the
    // component it went to: from one control to another the window keeps its tips.
    const auto* now = event.source.getComponentUnderMouse();

    if (now != nullptr && (now == &window || window.isParentOf (now)))
        return;

    tooltipWindow.reset();
}
