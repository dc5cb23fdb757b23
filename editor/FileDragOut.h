#pragma once

#include <JuceHeader.h>

#include <functional>

// Starts a drag of files out of the window and calls finished once the host has taken them (or
// the drag was given up); false when no drag could start, in which case finished never comes.
using FileDragOut = std::function<bool (const juce::StringArray& files, std::function<void()> finished)>;

// The system's own file drag, which the views use unless a test gives them another: that drag
// cannot run without a user at the mouse. Message thread only.
bool startSystemFileDragOut (const juce::StringArray& files, std::function<void()> finished);
