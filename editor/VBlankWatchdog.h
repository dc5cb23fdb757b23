#pragma once

#include <JuceHeader.h>

// On Windows JUCE hands a window's repaints to the system only when the display reports a vertical
// blank, which a thread of its own waits for through DXGI. Where no blank ever comes (under Wine 8,
// whose DXGI cannot wait for one, or on a display that DXGI does not list), the window shows none of
// its changes until something covers and uncovers it. The window's refresh timer ticks this
// watchdog: after a tick with no blank since the one before, it hands the repaints that the
// plug-in's windows (the editor, an open list) have waiting to the system itself. Where the blanks
// come it does nothing. Message thread only.
class VBlankWatchdog
{
public:
    explicit VBlankWatchdog (juce::Component& windowToWatch);

    void tick();

private:
    juce::Component& window;
    bool blankSeen = false;
    juce::VBlankAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VBlankWatchdog)
};
