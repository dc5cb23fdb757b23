#pragma once

#include <JuceHeader.h>

#include "editor/StepperControl.h"

#include <functional>
#include <iostream>
#include <stdexcept>

// A left-button mouse event at a position inside a component, as the component itself receives it.
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, position, now, 1, false);
}

// Presses and releases one arrow of a stepper (-1 or +1) in the middle of that arrow, as the user
// clicks it. The arrows lie along the stepper's long side: -1 on the left or at the bottom.
inline void clickStepper (StepperControl& stepper, int arrow)
{
    const auto bounds = stepper.getLocalBounds().toFloat();
    const auto inset = stepper.getButtonLength() * 0.5f;
    const bool vertical = bounds.getHeight() > bounds.getWidth();
    const auto point = vertical ? juce::Point<float> (bounds.getCentreX(), arrow > 0 ? inset : bounds.getBottom() - inset)
                                : juce::Point<float> (arrow > 0 ? bounds.getRight() - inset : inset, bounds.getCentreY());

    if (stepper.getZoneAt (point) != arrow)
        throw std::runtime_error ("no arrow " + std::to_string (arrow) + " on the stepper " + stepper.getComponentID().toStdString());

    stepper.mouseDown (mouseAt (stepper, point));
    stepper.mouseUp (mouseAt (stepper, point));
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

// The first component under root, depth first, that matches.
inline juce::Component* findDescendant (juce::Component& root, const std::function<bool (juce::Component&)>& matches)
{
    for (auto* child : root.getChildren())
    {
        if (matches (*child))
            return child;

        if (auto* found = findDescendant (*child, matches))
            return found;
    }

    return nullptr;
}

// What names a control for the user: a button's caption, else its component id.
inline juce::String nameOf (const juce::Component* control)
{
    if (control == nullptr)
        return "(nothing)";

    if (auto* button = dynamic_cast<const juce::Button*> (control))
        return button->getButtonText();

    return control->getComponentID();
}

// The first control under root with this caption or component id.
inline juce::Component* findControl (juce::Component& root, const juce::String& name)
{
    return findDescendant (root, [&name] (juce::Component& c) { return nameOf (&c) == name || c.getComponentID() == name; });
}

// The control under root with this component id, as the type it is. A missing control or one of
// another type throws, which fails the test that asked for it.
template <typename ComponentType = juce::Component>
ComponentType& findById (juce::Component& root, const juce::String& id)
{
    auto* found = dynamic_cast<ComponentType*> (findDescendant (root, [&id] (juce::Component& c) { return c.getComponentID() == id; }));

    if (found == nullptr)
        throw std::runtime_error ("no control with the id " + id.toStdString());

    return *found;
}

// The button under root that shows this caption to the user; throws when there is none.
template <typename ButtonType = juce::TextButton>
ButtonType& findButton (juce::Component& root, const juce::String& caption)
{
    auto* found = dynamic_cast<ButtonType*> (findDescendant (root, [&caption] (juce::Component& c) {
        auto* button = dynamic_cast<juce::Button*> (&c);
        return button != nullptr && button->getButtonText() == caption;
    }));

    if (found == nullptr)
        throw std::runtime_error ("no button captioned " + caption.toStdString());

    return *found;
}

// The loop buttons, by caption, in the order they stand: 1, 2, 4 and 8 bars.
inline juce::TextButton& loopButton (juce::Component& root, size_t i)
{
    const char* const captions[] = { "1 BAR", "2 BARS", "4 BARS", "8 BARS" };
    return findButton (root, captions[i]);
}

// Where the pictures for a person to look at go: $MISTREL_EDITOR_SNAPSHOT_DIR, or a folder in the
// temporary directory.
inline juce::File snapshotFolder()
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("MISTREL_EDITOR_SNAPSHOT_DIR", {});

    if (fromEnvironment.isNotEmpty())
        return juce::File (fromEnvironment);

    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("MistrelEditorSnapshots");
}

// Writes a picture there as PNG and says where; false when it could not.
inline bool writeSnapshot (const juce::Image& image, const juce::String& fileName)
{
    const auto folder = snapshotFolder();
    const auto file = folder.getChildFile (fileName);

    if (! folder.createDirectory() || (file.exists() && ! file.deleteFile()))
        return false;

    juce::FileOutputStream stream (file);

    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
        return false;

    std::cout << "[ snapshot ] " << file.getFullPathName() << std::endl;
    return true;
}
