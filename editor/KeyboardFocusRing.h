#pragma once

#include <JuceHeader.h>

#include <memory>

// The window's focus outline: a ring in the accent colour around whichever control inside an area
// has the keyboard focus, while the keyboard is in use. Clicks still give a control the focus as
// they do in any JUCE window, but a mouse press in the area hides the ring until the next key, so
// it marks focus that the keyboard moved (Tab, Shift+Tab, and what follows a key, such as the
// focus coming back when the help closes) rather than the control the mouse just pressed. A
// keyboard focus container holding the focus itself (the content, the help overlay) gets no ring,
// and neither does a text field, which lights its own outline in the accent while focused.
// The ring lies in the area as an always-on-top child that takes no clicks. Message thread only.
class KeyboardFocusRing final : public juce::Component,
                                private juce::FocusChangeListener
{
public:
    explicit KeyboardFocusRing (juce::Component& areaToWatch);
    ~KeyboardFocusRing() override;

    void paint (juce::Graphics& g) override;

    // The ring is drawn, not read: a screen reader follows the focus itself.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // The control the ring is drawn around, or nullptr while it is hidden.
    juce::Component* getRingedControl() const noexcept;

private:
    // Hears the area's key and mouse input before or beside its controls.
    class InputWatcher final : public juce::KeyListener,
                               public juce::MouseListener
    {
    public:
        explicit InputWatcher (KeyboardFocusRing& ringToTell);

        bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
        bool keyStateChanged (bool isKeyDown, juce::Component* origin) override;
        void mouseDown (const juce::MouseEvent& event) override;

    private:
        KeyboardFocusRing& ring;
    };

    void globalFocusChanged (juce::Component* focusedComponent) override;
    void setKeyboardInUse (bool inUse);
    void update();

    juce::Component& area;
    InputWatcher watcher { *this };
    bool keyboardInUse = false;
    juce::Component::SafePointer<juce::Component> ringed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardFocusRing)
};
