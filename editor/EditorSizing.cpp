/*
 * Derives the editor window's sizes from the primary display. The preferred width comes first, the
 * limits follow from it, and the start width is then clamped to those limits. Heights always come
 * from a width through the aspect ratio.
 */
#include "editor/EditorSizing.h"

namespace EditorSizing
{
int heightForWidth (int width)
{
    return juce::roundToInt ((double) width / aspectRatio);
}

int computePreferredWidth (const DisplaySettings& display)
{
    double width = 1600.0;
    double height = 1000.0;
    double scale = 1.0;

    if (const auto primary = display.getPrimaryDisplay())
    {
        width = (double) primary->userArea.getWidth();
        height = (double) primary->userArea.getHeight();
        scale = primary->scale;
    }

    // On the assumed 1600 x 1000 display this is min (983, 1520) = 983.
    int preferred = juce::jmin (juce::roundToInt (height * 0.92 * aspectRatio), juce::roundToInt (width * 0.95));

    // Windows' text scale enlarges the window beyond the display scale JUCE already applies; a
    // clearly larger text scale (more than 5 %) makes the window correspondingly smaller.
    const int logPixels = display.getLogPixels().getIntValue();
    // Only text scaling beyond the display's own scale counts: 120 / 96 at scale 1 gives 1.25, so
    // 983 becomes 786, while 144 / 96 at scale 1.5 gives 1 and changes nothing.
    const double factor = (logPixels > 0 ? logPixels / 96.0 : 1.0) / (scale > 0.0 ? scale : 1.0);

    if (factor > 1.05)
        preferred = juce::roundToInt (preferred / factor);

    return juce::jmin (preferred, maxPreferredWidth);
}

Limits computeLimits (int preferredWidth)
{
    Limits limits;
    // The floor wins for small displays: a preferred width of 600 gives 360, not 300.
    limits.minWidth = juce::jmax (minimumWidthFloor, juce::roundToInt (preferredWidth * 0.5));
    limits.minHeight = heightForWidth (limits.minWidth);
    limits.maxWidth = juce::jmax (limits.minWidth, juce::roundToInt (preferredWidth * 1.6));
    limits.maxHeight = juce::jmax (limits.minHeight, heightForWidth (limits.maxWidth));
    return limits;
}

int chooseStartWidth (int currentWidth, int rememberedWidth, int preferredWidth, const Limits& limits)
{
    int width = juce::roundToInt (preferredWidth * 0.9);

    if (currentWidth > 0)
        width = currentWidth;
    else if (rememberedWidth > 0)
        width = rememberedWidth;

    // A zero or negative width above means unknown and falls through to the next choice.
    return width < limits.minWidth ? limits.minWidth : juce::jmin (width, limits.maxWidth);
}
} // namespace EditorSizing
