#include "editor/VBlankWatchdog.h"

#include <utility>

VBlankWatchdog::VBlankWatchdog (juce::Component& windowToWatch)
    : window (windowToWatch),
      attachment (&windowToWatch, [this] { blankSeen = true; })
{
}

void VBlankWatchdog::tick()
{
    if (std::exchange (blankSeen, false) || window.getPeer() == nullptr)
        return;

    // A repaint can run messages that close a window (the list, once picked from), so the windows
    // are gathered first and each is looked at again before it paints.
    juce::Array<juce::Component::SafePointer<juce::Component>> windows;

    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        windows.add (&juce::ComponentPeer::getPeer (i)->getComponent());

    for (auto& shown : windows)
        if (shown != nullptr)
            if (auto* peer = shown->getPeer())
                peer->performAnyPendingRepaintsNow();
}
