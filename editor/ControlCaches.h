#pragma once

#include <JuceHeader.h>

// A control is touched only when the state it shows changes: each cache holds the state last
// pushed to its control, and these push a new one through it.

// A control disabled while it has the keyboard focus hands the focus on (KeyboardFocusHandover.h).
void setEnabledThroughCache (juce::Component& control, bool& shownEnabled, bool enabled);

// The toggle look of setToggleLook (ButtonLooks.h).
void setToggleLookThroughCache (juce::TextButton& button, bool& shownLit, bool lit);
