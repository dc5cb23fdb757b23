#pragma once

#include <JuceHeader.h>

#include <memory>

// The desktop as a user meets it: the system's mouse pointer, moved and clicked through the window
// system as a hand moves it (SendInput on Windows, the X server's XTEST extension on Linux), and the
// pixels the screen shows. A window gets the same events from it as from a real mouse, and finds
// the same pointer position and buttons when it asks the system for them, which events a test hands
// to a window's peer never change. Positions and areas are in JUCE's logical screen coordinates.
class RealDesktop
{
public:
    RealDesktop();
    ~RealDesktop();

    // False where there is no display with the means to move the pointer and read the screen.
    bool isAvailable() const;

    void moveMouseTo (juce::Point<int> position);
    void pressLeftButton();
    void releaseLeftButton();

    // What the screen shows over an area, one image pixel a physical pixel; an invalid image when it
    // cannot be read.
    juce::Image capture (juce::Rectangle<int> area) const;

private:
    struct Native;
    std::unique_ptr<Native> native;

    JUCE_DECLARE_NON_COPYABLE (RealDesktop)
};
