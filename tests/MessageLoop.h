#pragma once

#include <JuceHeader.h>

// The tests run no message loop of their own; these deliver what components and background work
// post to the message thread, without a timed loop.

// One step of JUCE's message loop: the function the framework's own loop calls.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// Dispatches whatever is queued right now.
inline void runPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// A combo box posts its change notification to the message loop: deliver it now. (The cast
// reaches the box's private base; a C-style cast may.)
inline void deliverChange (juce::ComboBox& box)
{
    ((juce::AsyncUpdater&) box).handleUpdateNowIfNeeded();
}
