#include "platform/DisplaySettings.h"
#include "tests/ScopedUserRegistry.h"

#include <gtest/gtest.h>

#if JUCE_WINDOWS
// The text scale is the user's "LogPixels" setting, a number in the registry; a user who never
// changed it has none, which means 96 dots per inch.
TEST (SystemDisplaySettings, LogPixelsIsTheUsersTextScaleOr96)
{
    const ScopedUserRegistry registry;
    const auto& settings = DisplaySettings::system();
    EXPECT_EQ (settings.getLogPixels(), "96");

    for (const DWORD dpi : { 120u, 144u, 192u })
    {
        ASSERT_TRUE (registry.setNumber ("Control Panel\\Desktop", "LogPixels", dpi));
        EXPECT_EQ (settings.getLogPixels(), juce::String ((int) dpi));
    }
}
#else
TEST (SystemDisplaySettings, LogPixelsIs96OffWindows)
{
    EXPECT_EQ (DisplaySettings::system().getLogPixels(), "96");
}
#endif
