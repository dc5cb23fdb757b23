/*
 * Corrects a platform typeface so that a font height means the font's design extent. createFor
 * checks the metrics and hands the loaded system face to the constructor, which derives one scale
 * factor from them. Widths, glyph positions, outlines and the points factor are all multiplied by
 * that factor, so layout and drawing stay in step.
 */
#include "editor/PortableMetricsTypeface.h"

juce::Typeface::Ptr PortableMetricsTypeface::createFor (const void* fontData, size_t fontDataSize,
                                                        const juce::String& familyName, const juce::String& styleName)
{
    const auto metrics = readFontVerticalMetrics (fontData, fontDataSize);

    // Both heights must be positive: the constructor divides by the design height, and a system
    // height of zero would give a scale that collapses the glyphs.
    if (! metrics || designExtent (*metrics).height() <= 0 || systemTypefaceExtent (*metrics).height() <= 0)
        return nullptr;

    auto systemFace = juce::Typeface::createSystemTypefaceFor (fontData, fontDataSize);

    if (systemFace == nullptr)
        return nullptr;

    return new PortableMetricsTypeface (familyName, styleName, std::move (systemFace), *metrics);
}

PortableMetricsTypeface::PortableMetricsTypeface (const juce::String& familyName, const juce::String& styleName,
                                                  juce::Typeface::Ptr face, const FontVerticalMetrics& metrics)
    : juce::Typeface (familyName, styleName),
      systemFace (std::move (face))
{
    const auto design = designExtent (metrics);
    // With a system height of 1500 and a design height of 1250 the scale is 1.2; a design ascent
    // of 1000 then gives 0.8.
    scale = (float) systemTypefaceExtent (metrics).height() / (float) design.height();
    ascent = (float) design.ascent / (float) design.height();
    descent = (float) design.descent / (float) design.height();
}

float PortableMetricsTypeface::getHeightToPointsFactor() const
{
    return systemFace->getHeightToPointsFactor() * scale;
}

float PortableMetricsTypeface::getStringWidth (const juce::String& text)
{
    return systemFace->getStringWidth (text) * scale;
}

void PortableMetricsTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    // The arrays may already hold the caller's entries, so scaling starts at the old end and
    // leaves earlier offsets alone.
    const int first = xOffsets.size();
    systemFace->getGlyphPositions (text, glyphs, xOffsets);

    for (int i = first; i < xOffsets.size(); ++i)
        xOffsets.getReference (i) *= scale;
}

bool PortableMetricsTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    if (! systemFace->getOutlineForGlyph (glyphNumber, path))
        return false;

    path.applyTransform (juce::AffineTransform::scale (scale));
    return true;
}

juce::EdgeTable* PortableMetricsTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float)
{
    juce::Path path;

    // The outline comes back already scaled, so only transform is still to be applied; a glyph
    // without contours, such as a space, yields no table.
    if (! getOutlineForGlyph (glyphNumber, path) || path.isEmpty())
        return nullptr;

    return new juce::EdgeTable (path.getBoundsTransformed (transform).getSmallestIntegerContainer().expanded (1, 0),
                                path, transform);
}
