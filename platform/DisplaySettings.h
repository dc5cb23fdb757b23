#pragma once

#include <JuceHeader.h>

#include <optional>

// What the editor needs to know about the screen to size its window. The system implementation
// asks JUCE's displays and, on Windows, the text-scale setting; tests supply their own values.
class DisplaySettings
{
public:
    struct PrimaryDisplay
    {
        juce::Rectangle<int> userArea; // logical pixels, without task bars and docks
        double scale = 1.0;
    };

    virtual ~DisplaySettings() = default;

    // The primary display, or nothing when none is known (a headless session).
    virtual std::optional<PrimaryDisplay> getPrimaryDisplay() const = 0;

    // The Windows text scale in dots per inch, as the registry holds it ("LogPixels" under
    // HKEY_CURRENT_USER\Control Panel\Desktop): "96" when absent and on other systems.
    virtual juce::String getLogPixels() const = 0;

    // The settings of the machine the plug-in runs on. Message thread only.
    static const DisplaySettings& system();
};

// Settings with fixed values: for tests, and for sizing a window as if on another screen.
class FixedDisplaySettings final : public DisplaySettings
{
public:
    FixedDisplaySettings() = default;

    FixedDisplaySettings (std::optional<PrimaryDisplay> display, juce::String logPixelsText)
        : primary (display),
          logPixels (std::move (logPixelsText))
    {
    }

    std::optional<PrimaryDisplay> getPrimaryDisplay() const override { return primary; }
    juce::String getLogPixels() const override { return logPixels; }

private:
    std::optional<PrimaryDisplay> primary;
    juce::String logPixels { "96" };
};
