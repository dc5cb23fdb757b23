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

// Runs the message thread's queue until done() holds or the wait runs out, as a window system's
// events, background work and repaints come in their own time; the default wait is far beyond any
// that a test expects.
template <typename Predicate>
bool runMessagesUntil (Predicate done, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }

    return true;
}
