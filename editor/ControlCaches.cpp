/*
 * Stores a differing state in the cache before pushing it to the control; equal states do nothing,
 * so a cache must start out matching its control.
 */
#include "editor/ControlCaches.h"

#include "editor/ButtonLooks.h"
#include "editor/KeyboardFocusHandover.h"

void setEnabledThroughCache (juce::Component& control, bool& shownEnabled, bool enabled)
{
    if (shownEnabled != enabled)
    {
        shownEnabled = enabled;
        setEnabledKeepingKeyboardFocus (control, enabled);
    }
}

void setToggleLookThroughCache (juce::TextButton& button, bool& shownLit, bool lit)
{
    if (shownLit != lit)
    {
        shownLit = lit;
        setToggleLook (button, lit);
    }
}
