#include "editor/SpaceKeyPressesButtons.h"

SpaceKeyPressesButtons::SpaceKeyPressesButtons (juce::Component& areaToServe)
    : area (areaToServe)
{
    area.addKeyListener (this);
}

SpaceKeyPressesButtons::~SpaceKeyPressesButtons()
{
    area.removeKeyListener (this);
}

bool SpaceKeyPressesButtons::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key != juce::KeyPress (juce::KeyPress::spaceKey))
        return false;

    // The listener hears the key as the area's own; the button is the one with the focus.
    auto* button = dynamic_cast<juce::Button*> (juce::Component::getCurrentlyFocusedComponent());

    if (button == nullptr || ! area.isParentOf (button) || ! button->isEnabled())
        return false;

    button->triggerClick();
    return true;
}
