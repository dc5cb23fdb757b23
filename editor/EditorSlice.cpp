/*
 * Makes the slice itself transparent to mouse and screen reader, but not its child controls.
 */
#include "editor/EditorSlice.h"

EditorSlice::EditorSlice()
{
    setInterceptsMouseClicks (false, true);
}

EditorSlice::~EditorSlice() = default;

std::unique_ptr<juce::AccessibilityHandler> EditorSlice::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}
