/*
 * Cuts strips off a rectangle the caller keeps, so each cut shrinks what the next one gets: with
 * 15 pixels left, a 20-pixel control gets 15 and its gap nothing.
 */
#include "editor/LayoutHelpers.h"

juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int width)
{
    return area.removeFromLeft (juce::jmin (width, area.getWidth()));
}

juce::Rectangle<int> takeRight (juce::Rectangle<int>& area, int width)
{
    return area.removeFromRight (juce::jmin (width, area.getWidth()));
}

juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height)
{
    return area.removeFromTop (juce::jmin (height, area.getHeight()));
}

void placeAtRight (juce::Rectangle<int>& area, juce::Component& control, int width, int gap)
{
    control.setBounds (takeRight (area, width));
    takeRight (area, gap);
}
