#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <memory>

// The tests run no message loop of their own; these deliver what components and background work
// post to the message thread, waiting on what they wait for rather than for a fixed time.

// One step of JUCE's message loop: the function the framework's own loop calls.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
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

// Dispatches what was posted before the call and what those messages post in their turn (a text
// field posts its Return or Escape, whose handler posts the closing of its box), then the window
// system's events that are waiting. JUCE keeps messages in a queue of its own and wakes the
// system's queue only when its own was empty; the wake-up that another thread (a timer's) posts may
// still be on its way when the system's queue looks empty, with a component's message queued
// behind it. A marker posted now runs after everything posted before it; a second one, posted when
// the first has run, after everything those messages posted.
inline void runPendingMessages()
{
    for (int round = 0; round < 2; ++round)
    {
        const auto markerRan = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([markerRan] { *markerRan = true; });
        runMessagesUntil ([&markerRan] { return markerRan->load(); });
    }

    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}
