#pragma once

#include <JuceHeader.h>

#include <memory>

// One slice of the plug-in window: the controls that belong together, their callbacks and the
// caches of what they last showed. A slice spans the whole fixed design and lets clicks through to
// its controls, which therefore sit at their design coordinates like everything else in the
// content: a slice placed at an offset would add that offset before the window's scale and round
// some scaled edges differently. The editor places the slices and asks each to refresh on its
// timer; slices reach the processor through its queries and commands, and each other only through
// the editor. Message thread only.
class EditorSlice : public juce::Component
{
public:
    EditorSlice();
    ~EditorSlice() override;

    // Shows the processor's state on the controls, touching a control only when what it shows has
    // changed, so that an idle window repaints nothing.
    virtual void refresh() = 0;

    // A slice is no element of its own to a screen reader, which meets its controls directly.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorSlice)
};
