/*
 * Draws the surfaces the editor's views share, straight into the caller's graphics context. The
 * background goes down as a gradient first, then fine and coarse lines are laid over it, with
 * vertical and horizontal lines following the same fade. The logo keeps its blurred glow in a
 * static image between calls, for one size at a time, so drawing two sizes in turn would blur
 * again on each call.
 */
#include "editor/PaintingHelpers.h"

#include "editor/Fonts.h"
#include "editor/Palette.h"

namespace
{
// How strong the grid is at the top, as a share of each line colour's own alpha.
constexpr float gridStrength = 0.55f;

// Scales the colour's own alpha, so faint lines stay fainter than strong ones: 23 at a factor of
// 0.55 gives 13, and 71 gives 39. The cap keeps the cast from wrapping above 255.
juce::uint8 scaledAlpha (juce::Colour colour, float factor)
{
    return (juce::uint8) juce::jmin (juce::roundToInt ((float) colour.getAlpha() * factor), 255);
}

// Full strength down to 55 % of the fade height, then a linear fade to nothing at its end.
juce::ColourGradient makeFadeGradient (juce::Colour colour, float fade)
{
    const auto top = colour.withAlpha (scaledAlpha (colour, gridStrength));
    juce::ColourGradient gradient (top, 0.0f, 0.0f, colour.withAlpha ((juce::uint8) 0), 0.0f, fade, false);
    gradient.addColour (0.55, top);
    return gradient;
}

// One gradient serves all the lines, because it changes only with y.
void drawVerticalLines (juce::Graphics& g, juce::Colour colour, int spacing, float thickness, int width, float fade)
{
    g.setGradientFill (makeFadeGradient (colour, fade));

    // Small repaints see only a few lines; the others are not even handed to the renderer.
    for (int x = 0; x < width; x += spacing)
        if (const juce::Rectangle<float> line ((float) x, 0.0f, thickness, fade); g.clipRegionIntersects (line.getSmallestIntegerContainer()))
            g.fillRect (line);
}

void drawHorizontalLines (juce::Graphics& g, juce::Colour colour, int spacing, float thickness, int width, float fade)
{
    // Matches the 0.55 stop in makeFadeGradient. That stop is a literal, so changing gridStrength
    // alone would make the two line directions fade from different heights.
    const float fullUntil = gridStrength * fade;

    // A fade height of zero never enters the loop, which also keeps the division below away from
    // zero.
    for (int y = 0; (float) y < fade; y += spacing)
    {
        const juce::Rectangle<float> line (0.0f, (float) y, (float) width, thickness);

        if (! g.clipRegionIntersects (line.getSmallestIntegerContainer()))
            continue;

        // With fade = 540 the full part ends at 297, so the line at y = 408 gets 1 - 111 / 243,
        // about 0.54 of the grid strength.
        const float m = (float) y <= fullUntil ? 1.0f : 1.0f - ((float) y - fullUntil) / (fade - fullUntil);
        g.setColour (colour.withAlpha (scaledAlpha (colour, m * gridStrength)));
        g.fillRect (line);
    }
}
} // namespace

void drawPanelCard (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    // The inset leaves room for the outer half of the outline, which would otherwise be clipped at
    // the bounds.
    const auto shape = bounds.toFloat().reduced (1.0f);
    g.setColour (juce::Colour (0x8006142d));
    g.fillRoundedRectangle (shape, 10.0f);
    g.setColour (Palette::gridLine);
    g.drawRoundedRectangle (shape, 10.0f, 1.0f);
}

void drawLogo (juce::Graphics& g, juce::Rectangle<int> bounds, float size)
{
    static const juce::String firstWord ("TONVALE");
    static const juce::String secondWord (" MISTREL");

    const auto font = makeFont ("Black", size);
    const float w1 = font.getStringWidthFloat (firstWord);
    const float w2 = font.getStringWidthFloat (secondWord);

    // Both words are centred as one run, so their widths are added before halving.
    const int x = juce::roundToInt ((float) bounds.getCentreX() - (w1 + w2) * 0.5f);
    const int baseline = juce::roundToInt ((float) bounds.getCentreY() + size * 0.35f);

    // The blur radii grow with the logo: 4, 14 and 30 at size 22, twice that at size 44.
    const int r1 = juce::roundToInt (size / 22.0f * 4.0f);
    const int r2 = juce::roundToInt (size / 22.0f * 14.0f);
    const int r3 = juce::roundToInt (size / 22.0f * 30.0f);
    // Room on each side of the word for the widest blur plus 24 pixels. The image size below adds
    // the same amount twice, as 2 * r3 + 48, so the two must change together.
    const int pad = r3 + 24;
    const int imageBaseline = juce::roundToInt (size * 0.78f) + pad;

    // The glow is the first word blurred three times, drawn from an image of the word alone. Blurring
    // is slow, so the glow is made once per logo size (paints happen on the message thread only).
    static float glowSize = 0.0f;
    static juce::Image glow;

    if (glowSize != size || ! glow.isValid())
    {
        juce::Image word (juce::Image::ARGB,
                          juce::jmax (juce::roundToInt (w1) + 2 * r3 + 48, 1),
                          juce::jmax (juce::roundToInt (size * 1.3f) + 2 * r3 + 48, 1),
                          true);
        {
            // This context lives in its own block, so it is finished with the image before the
            // blurs read it.
            juce::Graphics wordGraphics (word);
            wordGraphics.setColour (Palette::textPrimary);
            wordGraphics.setFont (font);
            wordGraphics.drawSingleLineText (firstWord, pad, imageBaseline, juce::Justification::left);
        }

        glow = juce::Image (juce::Image::ARGB, word.getWidth(), word.getHeight(), true);
        juce::Graphics glowGraphics (glow);
        juce::DropShadow (Palette::accentLight.withAlpha ((juce::uint8) 140), r1, {}).drawForImage (glowGraphics, word);
        juce::DropShadow (Palette::accent.withAlpha ((juce::uint8) 115), r2, {}).drawForImage (glowGraphics, word);
        juce::DropShadow (Palette::accent.withAlpha ((juce::uint8) 64), r3, {}).drawForImage (glowGraphics, word);
        glowSize = size;
    }

    g.setOpacity (1.0f); // images are drawn at the current colour's opacity
    // Puts the image's point (pad, imageBaseline) on (x, baseline), so the glow lies exactly
    // behind the sharp word drawn next.
    g.drawImageAt (glow, x - pad, baseline - imageBaseline);

    g.setFont (font);
    g.setColour (Palette::textPrimary);
    g.drawSingleLineText (firstWord, x, baseline, juce::Justification::left);
    g.setColour (Palette::accent);
    g.drawSingleLineText (secondWord, x + juce::roundToInt (w1), baseline, juce::Justification::left);
}

void drawGridBackground (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    const int w = bounds.getWidth();
    const int h = bounds.getHeight();
    const float fade = 0.9f * (float) h;

    juce::ColourGradient background (Palette::background, 0.0f, (float) bounds.getY(),
                                     Palette::background, 0.0f, (float) (bounds.getY() + h), false);
    // Two stops of the same colour keep the lighter band even between 18 % and 82 % of the height.
    background.addColour (0.18, Palette::backgroundGlow);
    background.addColour (0.82, Palette::backgroundGlow);
    g.setGradientFill (background);
    g.fillRect (bounds);

    drawVerticalLines (g, Palette::gridLine, 24, 1.0f, w, fade);
    drawVerticalLines (g, Palette::outline, 96, 1.5f, w, fade);
    drawHorizontalLines (g, Palette::gridLine, 24, 1.0f, w, fade);
    drawHorizontalLines (g, Palette::outline, 96, 1.5f, w, fade);
}
