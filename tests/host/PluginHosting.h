#pragma once

// What a host does to reach a built VST3 bundle through JUCE's VST3 hosting: scan it, create
// instances, and show an editor in a window of its own. Shared by the end-to-end test and the host
// benchmark.
#include <JuceHeader.h>

#include "tests/WindowManagerAtoms.h"

#include <memory>

namespace PluginHosting
{
#if JUCE_WINDOWS
// The module a Windows host of this program's architecture loads from a bundle: one bundle holds a
// module for each architecture, each in the folder that the VST3 layout names after it.
juce::File windowsModuleFile (const juce::File& bundle);
#endif

// The plug-in described in the bundle (the first class it offers), or null when none loads. Like a
// host's scan, this loads the module and creates and destroys an instance.
std::unique_ptr<juce::PluginDescription> describe (const juce::String& bundlePath);

// A new instance with every bus enabled, or null with the reason in error.
std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::PluginDescription& description,
                                                           double sampleRate,
                                                           int blockSize,
                                                           juce::String& error);

// A window of the host's own needs the window manager's atoms (tests/WindowManagerAtoms.h).
using ::internWindowManagerAtoms;

// Runs the message loop for a while, as a host's idle time does: it sleeps until a message comes.
void runMessageLoop (int milliseconds);

// Stands in for the host's plug-in window: a desktop window that the editor fills.
class EditorWindow
{
public:
    EditorWindow();
    ~EditorWindow();

    // Asks the instance for its editor and shows it; null when it has none.
    juce::AudioProcessorEditor* open (juce::AudioPluginInstance& instance);

    // Resizes the editor as a host does when the user drags the window's corner.
    void resizeEditor (int width, int height);

    juce::AudioProcessorEditor* getEditor() const { return editor.get(); }

    // Deletes the editor; the window stays for the next one.
    void close();

private:
    juce::Component window;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE (EditorWindow)
};
} // namespace PluginHosting
