#pragma once

#include <JuceHeader.h>

// Enables or disables a control. A control disabled while it has the keyboard focus first hands
// the focus on to the next control of its keyboard focus container in reading order, or to the
// container itself when none follows; JUCE alone would hand it to the control's parent, which
// takes no focus, and the focus would be lost until the next click. This is what keeps the
// keyboard going when a button disables itself by its own action (CLEAR, the last - CHORD, the
// help's NEXT on its last page). Message thread only.
void setEnabledKeepingKeyboardFocus (juce::Component& control, bool enabled);

// Gives the keyboard focus back to a control that lent it to something now gone (a popover it
// opened): to the control itself, or, when it can no longer take it (the popover's action disabled
// it), on to the control that follows it in reading order as above.
void returnKeyboardFocus (juce::Component& control);
