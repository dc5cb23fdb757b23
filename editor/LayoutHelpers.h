#pragma once

#include <JuceHeader.h>

#include <array>

// Cuts that place the controls of the fixed design. Each cut takes at most what is left of the
// area, so a smaller area shrinks the last parts first.

juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int width);
juce::Rectangle<int> takeRight (juce::Rectangle<int>& area, int width);
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height);

// Places a control at the right of an area and cuts it off, with the gap to its left.
void placeAtRight (juce::Rectangle<int>& area, juce::Component& control, int width, int gap);

// Buttons side by side with 4-pixel gaps; the last takes what is left.
template <size_t count>
void layoutButtonRow (juce::Rectangle<int> area, std::array<juce::TextButton, count>& buttons)
{
    const int each = (area.getWidth() - 4 * ((int) count - 1)) / (int) count;

    for (size_t i = 0; i + 1 < count; ++i)
    {
        buttons[i].setBounds (takeLeft (area, each));
        takeLeft (area, 4);
    }

    buttons[count - 1].setBounds (area);
}
