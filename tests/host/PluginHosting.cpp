#include "tests/host/PluginHosting.h"

#include "tests/MessageLoop.h"

namespace PluginHosting
{
#if JUCE_WINDOWS
juce::File windowsModuleFile (const juce::File& bundle)
{
   #if defined(_M_ARM64) || defined(__aarch64__)
    const char* architecture = "arm64-win";
   #else
    const char* architecture = "x86_64-win";
   #endif

    return bundle.getChildFile ("Contents").getChildFile (architecture).getChildFile (bundle.getFileName());
}
#endif

std::unique_ptr<juce::PluginDescription> describe (const juce::String& bundlePath)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;

#if JUCE_WINDOWS
    // JUCE's Windows hosting opens the module file inside a bundle, as the bundle's folder names it.
    format.findAllTypesForFile (found, windowsModuleFile (juce::File (bundlePath)).getFullPathName());
#else
    format.findAllTypesForFile (found, bundlePath);
#endif

    if (found.isEmpty())
        return nullptr;

    return std::make_unique<juce::PluginDescription> (*found[0]);
}

std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::PluginDescription& description,
                                                           double sampleRate,
                                                           int blockSize,
                                                           juce::String& error)
{
    juce::VST3PluginFormat format;
    auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);

    if (instance != nullptr)
        instance->enableAllBuses();

    return instance;
}

void runMessageLoop (int milliseconds)
{
    // JUCE's own timed loop polls its queue and sleeps a millisecond whenever it is empty, waking
    // the process a thousand times a second, which is all an idle host would measure. This one
    // waits in the system until the next message, as a host's loop does; a timer's message ends it.
    struct Deadline final : juce::Timer
    {
        void timerCallback() override
        {
            passed = true;
            stopTimer();
        }

        bool passed = false;
    } deadline;

    deadline.startTimer (juce::jmax (1, milliseconds));

    while (! deadline.passed)
        juce::dispatchNextMessageOnSystemQueue (false);
}

//==============================================================================
EditorWindow::EditorWindow()
{
    window.setOpaque (true);
    window.setSize (100, 100);
    window.addToDesktop (0);
    window.setVisible (true);
}

EditorWindow::~EditorWindow()
{
    close();
    window.removeFromDesktop();
}

juce::AudioProcessorEditor* EditorWindow::open (juce::AudioPluginInstance& instance)
{
    close();
    editor.reset (instance.createEditorIfNeeded());

    if (editor != nullptr)
    {
        window.setSize (editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
    }

    return editor.get();
}

void EditorWindow::resizeEditor (int width, int height)
{
    if (editor == nullptr)
        return;

    window.setSize (width, height);
    editor->setSize (width, height);
}

void EditorWindow::close()
{
    if (editor == nullptr)
        return;

    // JUCE's X11 embedding answers a resize of the plug-in's window with an asynchronous call on
    // itself; let those run before the editor goes, or they would reach a deleted object.
    runMessageLoop (300);
    window.removeChildComponent (editor.get());
    editor.reset();
}
} // namespace PluginHosting
