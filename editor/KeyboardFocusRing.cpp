#include "editor/KeyboardFocusRing.h"

#include "editor/Palette.h"

namespace
{
// The ring runs just outside the control's edge, within the 4-pixel gaps between neighbours, and
// follows the controls' rounded corners outwards.
constexpr int ringSpread = 3;
constexpr float ringThickness = 2.0f;
constexpr float ringCorner = 6.0f;

// A lit button is filled in the ring's own accent: a dark line from the ring's inner edge to just
// inside the control's edge keeps the two apart, at the smallest window scale too, where the gap
// alone closes up and the ring reads as a thicker border.
constexpr float separatorThickness = 3.0f;
constexpr float separatorCorner = 4.0f;
} // namespace

KeyboardFocusRing::InputWatcher::InputWatcher (KeyboardFocusRing& ringToTell)
    : ring (ringToTell)
{
}

bool KeyboardFocusRing::InputWatcher::keyPressed (const juce::KeyPress&, juce::Component*)
{
    ring.setKeyboardInUse (true);
    return false;
}

bool KeyboardFocusRing::InputWatcher::keyStateChanged (bool isKeyDown, juce::Component*)
{
    // Every key down passes here on its way up from the focused control, before Tab moves the
    // focus (which no control takes as its own key).
    if (isKeyDown)
        ring.setKeyboardInUse (true);

    return false;
}

void KeyboardFocusRing::InputWatcher::mouseDown (const juce::MouseEvent&)
{
    ring.setKeyboardInUse (false);
}

//==============================================================================
KeyboardFocusRing::KeyboardFocusRing (juce::Component& areaToWatch)
    : area (areaToWatch)
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
    area.addChildComponent (this);

    area.addKeyListener (&watcher);
    area.addMouseListener (&watcher, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

KeyboardFocusRing::~KeyboardFocusRing()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    area.removeMouseListener (&watcher);
    area.removeKeyListener (&watcher);
}

void KeyboardFocusRing::paint (juce::Graphics& g)
{
    // The control may have gone (a popover closing) before the focus change that hides the ring.
    if (ringed == nullptr)
        return;

    const auto bounds = getLocalBounds().toFloat();

    g.setColour (Palette::background);
    g.drawRoundedRectangle (bounds.reduced (ringThickness + separatorThickness * 0.5f), separatorCorner, separatorThickness);

    g.setColour (Palette::accent);
    g.drawRoundedRectangle (bounds.reduced (ringThickness * 0.5f), ringCorner, ringThickness);
}

std::unique_ptr<juce::AccessibilityHandler> KeyboardFocusRing::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

juce::Component* KeyboardFocusRing::getRingedControl() const noexcept
{
    return isVisible() ? ringed.getComponent() : nullptr;
}

void KeyboardFocusRing::globalFocusChanged (juce::Component*)
{
    update();
}

void KeyboardFocusRing::setKeyboardInUse (bool inUse)
{
    if (keyboardInUse != inUse)
    {
        keyboardInUse = inUse;
        update();
    }
}

void KeyboardFocusRing::update()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    const bool rings = keyboardInUse && focused != nullptr && area.isParentOf (focused) && focused->isShowing()
                       && ! focused->isKeyboardFocusContainer() && dynamic_cast<juce::TextEditor*> (focused) == nullptr;

    if (! rings)
    {
        ringed = nullptr;
        setVisible (false);
        return;
    }

    ringed = focused;
    setBounds (area.getLocalArea (focused, focused->getLocalBounds()).expanded (ringSpread));
    setVisible (true);
    repaint();
}
