#pragma once

#include <JuceHeader.h>

#include <gtest/gtest.h>

// What a TrueType file's own tables say about its text, read straight from the bytes: the oracle
// that the fonts the editor draws with are measured against. Simple glyphs from the basic
// multilingual plane only (cmap format 4, glyf outlines), which is all the tests ask about.
class TrueTypeTables
{
public:
    TrueTypeTables (const void* data, int size)
        : bytes (static_cast<const juce::uint8*> (data)),
          size ((size_t) size)
    {
        head = table ("head");
        hhea = table ("hhea");
        os2 = table ("OS/2");
        hmtx = table ("hmtx");
        loca = table ("loca");
        glyf = table ("glyf");
        cmap = findUnicodeMap();
    }

    int unitsPerEm() const { return u16 (head + 18); }
    int typoAscender() const { return s16 (os2 + 68); }
    int typoDescender() const { return s16 (os2 + 70); } // negative below the baseline
    bool usesTypoMetrics() const { return (u16 (os2 + 62) & 0x80) != 0; }
    int hheaAscender() const { return s16 (hhea + 4); }
    int hheaDescender() const { return s16 (hhea + 6); }

    // The glyph of a character, 0 (the missing glyph) when the font has none.
    int glyphFor (juce::juce_wchar c) const
    {
        const size_t segments = u16 (cmap + 6) / 2;
        const size_t ends = cmap + 14, starts = ends + 2 * segments + 2;
        const size_t deltas = starts + 2 * segments, rangeOffsets = deltas + 2 * segments;

        for (size_t i = 0; i < segments; ++i)
        {
            if ((int) c > u16 (ends + 2 * i))
                continue;

            if ((int) c < u16 (starts + 2 * i))
                return 0;

            const int rangeOffset = u16 (rangeOffsets + 2 * i);

            if (rangeOffset == 0)
                return ((int) c + s16 (deltas + 2 * i)) & 0xffff;

            const int glyph = u16 (rangeOffsets + 2 * i + (size_t) rangeOffset + 2 * (size_t) ((int) c - u16 (starts + 2 * i)));
            return glyph == 0 ? 0 : (glyph + s16 (deltas + 2 * i)) & 0xffff;
        }

        return 0;
    }

    int advanceWidth (int glyph) const
    {
        const int longMetrics = u16 (hhea + 34);
        return u16 (hmtx + 4 * (size_t) juce::jmin (glyph, longMetrics - 1));
    }

    // The sum of the characters' advance widths, in font units (the font has no kerning table).
    int advanceOf (const juce::String& text) const
    {
        int units = 0;

        for (auto c : text)
            units += advanceWidth (glyphFor (c));

        return units;
    }

    // The glyph's outline box in font units: x min, y min, x max, y max (y up).
    std::array<int, 4> glyphBox (int glyph) const
    {
        const bool longOffsets = s16 (head + 50) != 0;
        const size_t start = longOffsets ? u32 (loca + 4 * (size_t) glyph) : 2u * u16 (loca + 2 * (size_t) glyph);
        const size_t at = glyf + start;
        return { s16 (at + 2), s16 (at + 4), s16 (at + 6), s16 (at + 8) };
    }

private:
    const juce::uint8* bytes;
    size_t size;
    size_t head = 0, hhea = 0, os2 = 0, hmtx = 0, loca = 0, glyf = 0, cmap = 0;

    int u16 (size_t at) const
    {
        if (at + 2 > size)
        {
            ADD_FAILURE() << "read past the end of the font at " << at;
            return 0;
        }

        return (bytes[at] << 8) | bytes[at + 1];
    }

    int s16 (size_t at) const { return (juce::int16) u16 (at); }
    size_t u32 (size_t at) const { return ((size_t) u16 (at) << 16) | (size_t) u16 (at + 2); }

    size_t table (const char* tag) const
    {
        for (size_t i = 0, tables = (size_t) u16 (4); i < tables; ++i)
            if (at (12 + 16 * i, tag))
                return u32 (12 + 16 * i + 8);

        ADD_FAILURE() << "the font has no " << tag << " table";
        return 0;
    }

    bool at (size_t offset, const char* tag) const
    {
        return offset + 4 <= size && std::memcmp (bytes + offset, tag, 4) == 0;
    }

    // The Windows Unicode BMP subtable (platform 3, encoding 1), which is format 4.
    size_t findUnicodeMap() const
    {
        const size_t base = table ("cmap");

        for (size_t i = 0, maps = (size_t) u16 (base + 2); i < maps; ++i)
        {
            const size_t record = base + 4 + 8 * i;

            if (u16 (record) == 3 && u16 (record + 2) == 1 && u16 (base + u32 (record + 4)) == 4)
                return base + u32 (record + 4);
        }

        ADD_FAILURE() << "the font has no format 4 Unicode map";
        return 0;
    }
};
