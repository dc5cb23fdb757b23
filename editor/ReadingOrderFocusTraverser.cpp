#include "editor/ReadingOrderFocusTraverser.h"

#include <algorithm>

namespace
{
// Every shown, enabled component under parent that takes keyboard focus, without looking inside
// keyboard focus containers.
void collectFocusable (juce::Component& parent, std::vector<juce::Component*>& found)
{
    for (auto* child : parent.getChildren())
    {
        if (! child->isVisible() || ! child->isEnabled())
            continue;

        if (child->getWantsKeyboardFocus())
            found.push_back (child);

        if (! child->isKeyboardFocusContainer())
            collectFocusable (*child, found);
    }
}

bool centreLiesWithin (juce::Rectangle<int> area, juce::Rectangle<int> band)
{
    const auto centre = area.toFloat().getCentreY();
    return centre >= (float) band.getY() && centre < (float) band.getBottom();
}

bool shareARow (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    return centreLiesWithin (a, b) && centreLiesWithin (b, a);
}

// The controls, all under parentComponent, in reading order.
std::vector<juce::Component*> inReadingOrder (juce::Component* parentComponent, const std::vector<juce::Component*>& controls)
{
    struct Placed
    {
        juce::Component* control;
        juce::Rectangle<int> area; // in the parent's coordinates
    };

    std::vector<Placed> placed;

    for (auto* control : controls)
        placed.push_back ({ control, parentComponent->getLocalArea (control, control->getLocalBounds()) });

    std::stable_sort (placed.begin(), placed.end(), [] (const Placed& a, const Placed& b) { return a.area.getY() < b.area.getY(); });

    // Each row starts at its topmost control; a control joins the first row it shares with it.
    struct Row
    {
        juce::Rectangle<int> first;
        std::vector<Placed> members;
    };

    std::vector<Row> rows;

    for (const auto& p : placed)
    {
        const auto row = std::find_if (rows.begin(), rows.end(), [&p] (const Row& r) { return shareARow (r.first, p.area); });

        if (row == rows.end())
            rows.push_back ({ p.area, { p } });
        else
            row->members.push_back (p);
    }

    std::vector<juce::Component*> ordered;

    for (auto& row : rows)
    {
        std::stable_sort (row.members.begin(), row.members.end(), [] (const Placed& a, const Placed& b) { return a.area.getX() < b.area.getX(); });

        for (const auto& member : row.members)
            ordered.push_back (member.control);
    }

    return ordered;
}
} // namespace

std::vector<juce::Component*> ReadingOrderFocusTraverser::getAllComponents (juce::Component* parentComponent)
{
    if (parentComponent == nullptr)
        return {};

    std::vector<juce::Component*> controls;
    collectFocusable (*parentComponent, controls);
    return inReadingOrder (parentComponent, controls);
}

juce::Component* ReadingOrderFocusTraverser::getDefaultComponent (juce::Component* parentComponent)
{
    const auto all = getAllComponents (parentComponent);
    return all.empty() ? nullptr : all.front();
}

juce::Component* ReadingOrderFocusTraverser::getNextComponent (juce::Component* current)
{
    return step (current, true);
}

juce::Component* ReadingOrderFocusTraverser::getPreviousComponent (juce::Component* current)
{
    return step (current, false);
}

juce::Component* ReadingOrderFocusTraverser::step (juce::Component* current, bool forwards)
{
    if (current == nullptr)
        return nullptr;

    auto* container = current->isKeyboardFocusContainer() ? current : current->findKeyboardFocusContainer();

    if (container == nullptr)
        return nullptr;

    std::vector<juce::Component*> controls;
    collectFocusable (*container, controls);

    // A control that takes no focus now (disabled while a popover it opened was open) keeps its
    // place in the order, so that a step goes on from where it stands.
    if (current != container && std::find (controls.begin(), controls.end(), current) == controls.end())
        controls.push_back (current);

    const auto order = inReadingOrder (container, controls);
    const auto here = std::find (order.begin(), order.end(), current);

    // Tab from outside the order (a container holding the focus itself) enters it at its near end.
    if (here == order.end())
        return order.empty() ? nullptr : (forwards ? order.front() : order.back());

    if (forwards)
        return std::next (here) != order.end() ? *std::next (here) : nullptr;

    return here != order.begin() ? *std::prev (here) : nullptr;
}
