#pragma once

#include <JuceHeader.h>

#include "editor/FontVerticalMetrics.h"

// A typeface over the platform's own face for a font file whose heights mean the same em on every
// platform: a font height is the font's design extent (ascent plus descent, see designExtent), not
// whichever extent the platform's text engine reports. Without it, a font whose Windows extent is
// taller than its design extent draws every text smaller on Windows than on Linux at the same height.
// Widths, glyph positions and outlines are the platform face's, scaled; outlines are drawn unhinted,
// as on Linux, so a text looks the same on both. Message thread only, like the fonts it serves.
class PortableMetricsTypeface final : public juce::Typeface
{
public:
    // Registers the font data with the platform's font system and wraps the face it gives. Nothing
    // when the platform cannot load it or its tables cannot be read.
    static juce::Typeface::Ptr createFor (const void* fontData, size_t fontDataSize,
                                          const juce::String& familyName, const juce::String& styleName);

    PortableMetricsTypeface (const juce::String& familyName, const juce::String& styleName,
                             juce::Typeface::Ptr systemFace, const FontVerticalMetrics& metrics);

    float getAscent() const override { return ascent; }
    float getDescent() const override { return descent; }
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight) override;

private:
    juce::Typeface::Ptr systemFace;
    float scale; // this face's units of height per unit of the system face's height
    float ascent, descent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PortableMetricsTypeface)
};
