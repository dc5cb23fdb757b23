#pragma once

#include <cstddef>
#include <optional>

// A TrueType font names its vertical extent three times: in the hhea table, as the OS/2 table's
// typographic ascender and descender, and as the OS/2 table's Windows clipping extent
// (usWinAscent/usWinDescent). Many fonts give the three different values, and each platform's
// text engine picks a different one, so the same font height draws a different em on each.
struct FontVerticalMetrics
{
    // Font units above and below the baseline, both positive for a normal font.
    struct Extent
    {
        int ascent = 0;
        int descent = 0;

        int height() const { return ascent + descent; }
    };

    int unitsPerEm = 0;
    Extent hhea, typo, win;
    bool useTypoMetrics = false; // OS/2 fsSelection bit 7: the font asks layouts for its typo extent
};

// Reads the head, hhea and OS/2 tables of a TrueType or OpenType file image. Nothing when the data
// is not such a font or a table is missing or cut short.
std::optional<FontVerticalMetrics> readFontVerticalMetrics (const void* data, std::size_t size);

// The extent a font designs its lines around, as the OpenType layout engines take it: the typo
// extent when the font asks for it, else hhea, falling back on whichever set is filled in.
FontVerticalMetrics::Extent designExtent (const FontVerticalMetrics& metrics);

// The extent that JUCE 7's typeface for an in-memory font normalises its height to on this
// platform: GDI reports the Windows extent, FreeType the hhea one (or its own fallbacks).
FontVerticalMetrics::Extent systemTypefaceExtent (const FontVerticalMetrics& metrics);
