// Tab order in reading order, on plain components: which controls share a row, how controls of
// several parents interleave, and how a keyboard focus container inside is one stop.
#include "editor/ReadingOrderFocusTraverser.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// A container of two full-size layers (as the window's slices are), each holding controls.
struct Window
{
    // Bounds are relative to the control's layer. The layer number must be 0 or 1, since it
    // indexes the two layers without a check.
    struct Control
    {
        const char* name;
        juce::Rectangle<int> bounds;
        int layer;
    };

    // Builds container, layers and controls, everything visible and enabled. Controls are added in
    // the order given, so a shuffled list shows that the tab order does not simply follow the
    // order of creation.
    explicit Window (const std::vector<Control>& controls)
    {
        container.setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
        container.setSize (400, 300);

        // Both layers cover the container from its origin, so bounds given in different layers can
        // be compared directly.
        for (auto& layer : layers)
        {
            layer.setBounds (container.getLocalBounds());
            container.addAndMakeVisible (layer);
        }

        for (const auto& c : controls)
        {
            // Each component has its own heap allocation, so references to it, and its parent's
            // pointer, stay valid while the vector grows.
            auto& control = *made.emplace_back (std::make_unique<juce::Component> (c.name));
            control.setWantsKeyboardFocus (true);
            control.setBounds (c.bounds);
            layers[(size_t) c.layer].addAndMakeVisible (control);
        }
    }

    // The first match wins. An unknown name gives the container itself rather than an error, so a
    // misspelt name shows only in what the test then compares.
    juce::Component& named (const juce::String& name)
    {
        for (auto& control : made)
            if (control->getName() == name)
                return *control;

        return container;
    }

    // Names are joined by single spaces, so a control's name should hold none or the expected
    // string becomes ambiguous.
    juce::String order()
    {
        juce::StringArray names;

        for (auto* control : ReadingOrderFocusTraverser().getAllComponents (&container))
            names.add (control->getName());

        return names.joinIntoString (" ");
    }

    juce::Component container;
    juce::Component layers[2];
    // Declared last and so destroyed first: JUCE parents do not own their children, and each
    // control leaves its layer while the layer still exists.
    std::vector<std::unique_ptr<juce::Component>> made;
};
} // namespace

TEST (ReadingOrderFocusTraverser, TakesControlsRowByRowAcrossTheirParents)
{
    // In the second case the middles are at 20, 20 and 24, one row although the tops are 10, 0 and
    // 14. In the third, upper spans 0 to 20 and lower 11 to 31: they overlap, but lower's middle,
    // 21, is past upper's bottom, so it comes second despite lying further left.
    const struct
    {
        const char* what;
        std::vector<Window::Control> controls;
        const char* order;
    } cases[] = {
        { "a row's controls come left to right whatever their tops and parents",
          { { "right", { 200, 0, 50, 20 }, 0 }, { "left", { 0, 2, 50, 20 }, 1 }, { "middle", { 100, 1, 50, 20 }, 0 } },
          "left middle right" },
        { "a taller control beside a row joins it",
          { { "a", { 0, 10, 50, 20 }, 0 }, { "tall", { 60, 0, 50, 40 }, 1 }, { "c", { 120, 14, 50, 20 }, 0 } },
          "a tall c" },
        { "a control whose middle lies below the other's is on the next row, however far left",
          { { "upper", { 200, 0, 50, 20 }, 0 }, { "lower", { 0, 11, 50, 20 }, 1 } },
          "upper lower" },
        { "rows come top to bottom, each left to right",
          { { "b2", { 100, 50, 50, 20 }, 1 }, { "a2", { 100, 0, 50, 20 }, 0 }, { "b1", { 0, 52, 50, 20 }, 0 }, { "a1", { 0, 0, 50, 20 }, 1 } },
          "a1 a2 b1 b2" },
    };

    for (const auto& c : cases)
    {
        Window window (c.controls);
        EXPECT_EQ (window.order(), c.order) << c.what;
    }
}

TEST (ReadingOrderFocusTraverser, SkipsWhatCannotTakeTheFocusAndStepsOverContainers)
{
    Window window ({ { "first", { 0, 0, 50, 20 }, 0 },
                     { "hidden", { 60, 0, 50, 20 }, 0 },
                     { "disabled", { 120, 0, 50, 20 }, 1 },
                     { "overlay", { 0, 40, 300, 100 }, 1 },
                     { "last", { 0, 200, 50, 20 }, 0 } });

    // This has to follow the construction, which makes every control visible.
    window.named ("hidden").setVisible (false);
    window.named ("disabled").setEnabled (false);

    // A focus container that holds the focus itself, with two controls of its own in it.
    auto& overlay = window.named ("overlay");
    overlay.setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    // Declared after the window, so they are destroyed first and detach from the overlay while it
    // exists. They are not in the window's list, so named() cannot find them.
    juce::Component inner1 ("inner1"), inner2 ("inner2");

    for (auto* inner : { &inner1, &inner2 })
    {
        inner->setWantsKeyboardFocus (true);
        overlay.addAndMakeVisible (inner);
    }

    // Relative to the overlay, whose top is 40: in the container they start at 50 and 90, above
    // the last control at 200, yet order() must list neither.
    inner1.setBounds (10, 10, 50, 20);
    inner2.setBounds (10, 50, 50, 20);

    EXPECT_EQ (window.order(), "first overlay last");

    ReadingOrderFocusTraverser traverser;
    EXPECT_EQ (traverser.getDefaultComponent (&window.container), &window.named ("first"));
    EXPECT_EQ (traverser.getNextComponent (&window.named ("first")), &overlay);
    EXPECT_EQ (traverser.getNextComponent (&overlay), &inner1) << "Tab enters a container holding the focus";
    EXPECT_EQ (traverser.getPreviousComponent (&overlay), &inner2) << "Shift+Tab enters it at its end";
    EXPECT_EQ (traverser.getNextComponent (&inner1), &inner2);
    EXPECT_EQ (traverser.getNextComponent (&inner2), nullptr) << "the end of the container: JUCE wraps round inside it";
    EXPECT_EQ (traverser.getPreviousComponent (&window.named ("first")), nullptr);

    // A control disabled or hidden since it had the focus still has its place to step on from.
    EXPECT_EQ (traverser.getNextComponent (&window.named ("disabled")), &overlay);
    // The hidden control starts at 60 in the first one's row, so stepping back from its place
    // reaches the first.
    EXPECT_EQ (traverser.getPreviousComponent (&window.named ("hidden")), &window.named ("first"));
}
