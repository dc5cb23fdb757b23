#pragma once

#include <JuceHeader.h>

// A left-button mouse event at a position inside a component, as the component itself receives it.
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, position, now, 1, false);
}

// The component painted over a background colour (transparent unless given).
inline juce::Image render (juce::Component& component, juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (background);
    component.paintEntireComponent (g, true);
    return image;
}

// The child drawn over every other one, apart from those kept always on top (the tooltip window).
inline juce::Component* topmostChild (const juce::Component& parent, int fromTop = 0)
{
    for (int i = parent.getNumChildComponents(); --i >= 0;)
        if (auto* child = parent.getChildComponent (i); ! child->isAlwaysOnTop() && fromTop-- == 0)
            return child;

    return nullptr;
}
