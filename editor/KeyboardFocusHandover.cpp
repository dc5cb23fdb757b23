/*
 * Passes the keyboard focus from a control that is about to lose it, or cannot take it back, to
 * its successor or their container.
 */
#include "editor/KeyboardFocusHandover.h"

namespace
{
void handKeyboardFocusOn (juce::Component& control)
{
    auto* container = control.findKeyboardFocusContainer();

    if (container == nullptr)
        return;

    juce::Component* next = nullptr;

    if (auto traverser = container->createKeyboardFocusTraverser())
        next = traverser->getNextComponent (&control);

    if (next != nullptr && next != &control)
        next->grabKeyboardFocus();
    else
        container->grabKeyboardFocus();
}
} // namespace

void setEnabledKeepingKeyboardFocus (juce::Component& control, bool enabled)
{
    // This has to come before setEnabled, since JUCE moves the focus itself when a focused control
    // is disabled. Passing true also counts focus held by a child.
    if (! enabled && control.isEnabled() && control.hasKeyboardFocus (true))
        handKeyboardFocusOn (control);

    control.setEnabled (enabled);
}

void returnKeyboardFocus (juce::Component& control)
{
    if (control.isShowing() && control.isEnabled() && control.getWantsKeyboardFocus())
        control.grabKeyboardFocus();
    else
        handKeyboardFocusOn (control);
}
