#pragma once

#include "platform/DisplaySettings.h"

// The editor draws a fixed 940 x 880 design scaled to the window width; these are the window
// sizes that go with it.
namespace EditorSizing
{
constexpr int contentWidth = 940;
constexpr int contentHeight = 880;
constexpr double aspectRatio = 1.0681818181818181; // 940 / 880

// Widest window ever suggested, and the smallest minimum width.
constexpr int maxPreferredWidth = 1900;
constexpr int minimumWidthFloor = 360;

struct Limits
{
    int minWidth = 0;
    int minHeight = 0;
    int maxWidth = 0;
    int maxHeight = 0;
};

// The window height that keeps the aspect ratio at this width.
int heightForWidth (int width);

// The width that suits the primary display: 92 % of its height or 95 % of its width, whichever is
// smaller, reduced when Windows scales text beyond what the display's own scale explains, and
// never above maxPreferredWidth. Without a display 1600 x 1000 at scale 1 is assumed.
int computePreferredWidth (const DisplaySettings& display);

// Half to 1.6 times the preferred width, at the design's aspect ratio.
Limits computeLimits (int preferredWidth);

// The width a new window opens at: its current width, else the width the processor remembers,
// else 90 % of the preferred width; clamped to the limits.
int chooseStartWidth (int currentWidth, int rememberedWidth, int preferredWidth, const Limits& limits);
} // namespace EditorSizing
