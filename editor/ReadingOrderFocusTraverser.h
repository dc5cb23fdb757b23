#pragma once

#include <JuceHeader.h>

#include <vector>

// Tab order in reading order: the controls that take keyboard focus inside a keyboard focus
// container, row by row from the top and left to right within a row, wherever they sit in the
// component tree (the window's slices each hold controls of several rows). Two controls share a
// row when each one's vertical centre lies within the other's height, so a taller control beside a
// row (RECORD MELODY beside the snap buttons) joins it. A keyboard focus container inside is one
// stop of its own and is not looked into; Tab from a container that holds the focus itself enters
// it at its first control (Shift+Tab at its last). A step from a control that takes no focus now
// goes on from its place. Message thread only.
class ReadingOrderFocusTraverser final : public juce::ComponentTraverser
{
public:
    juce::Component* getDefaultComponent (juce::Component* parentComponent) override;
    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
    std::vector<juce::Component*> getAllComponents (juce::Component* parentComponent) override;

private:
    juce::Component* step (juce::Component* current, bool forwards);
};
