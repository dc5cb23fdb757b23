/*
 * Reads the screen facts behind DisplaySettings from the running system, through JUCE's desktop
 * and, on Windows, the registry.
 */
#include "platform/DisplaySettings.h"

namespace
{
class SystemDisplaySettings final : public DisplaySettings
{
public:
    std::optional<PrimaryDisplay> getPrimaryDisplay() const override
    {
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            return PrimaryDisplay { display->userArea, display->scale };

        return std::nullopt;
    }

    juce::String getLogPixels() const override
    {
#if JUCE_WINDOWS
        // A DWORD value arrives as its decimal text.
        return juce::WindowsRegistry::getValue ("HKEY_CURRENT_USER\\Control Panel\\Desktop\\LogPixels", "96");
#else
        return "96";
#endif
    }
};
} // namespace

const DisplaySettings& DisplaySettings::system()
{
    // Built on the first call and kept until the module unloads, so an editor may hold the
    // reference.
    static const SystemDisplaySettings settings;
    return settings;
}
