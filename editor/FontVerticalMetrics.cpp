/*
 * Reads a font's three vertical extents from its raw bytes and chooses between them. Each table is
 * located and length-checked first, and only then are its fields read at fixed offsets. The two
 * choosers work on the resulting struct alone and fall through to the next extent when one is all
 * zero.
 */
#include "editor/FontVerticalMetrics.h"

#include <JuceHeader.h>

#include <cstdint>
#include <cstring>

namespace
{
// A bounds-checked big-endian reader over the file image.
class FontBytes
{
public:
    FontBytes (const void* data, std::size_t size)
        : bytes (static_cast<const std::uint8_t*> (data)),
          size (data == nullptr ? 0 : size)
    {
    }

    bool has (std::size_t offset, std::size_t length) const
    {
        // Subtracting instead of adding offset and length keeps huge values from wrapping round:
        // with size 100, offset 90 and length 20, 20 <= 10 fails.
        return offset <= size && length <= size - offset;
    }

    // The readers do no checking of their own; callers must have passed the range through has() or
    // findTable().
    std::uint16_t u16 (std::size_t offset) const
    {
        return (std::uint16_t) ((bytes[offset] << 8) | bytes[offset + 1]);
    }

    std::int16_t s16 (std::size_t offset) const { return (std::int16_t) u16 (offset); }

    std::uint32_t u32 (std::size_t offset) const
    {
        // Widened before the shift, since a high half of 0x8000 or more would overflow a signed
        // int.
        return ((std::uint32_t) u16 (offset) << 16) | u16 (offset + 2);
    }

    // The offset of a table that lies whole inside the file and holds at least `minimumLength` bytes.
    std::optional<std::size_t> findTable (const char* tag, std::size_t minimumLength) const
    {
        constexpr std::size_t directoryHeader = 12, recordSize = 16;

        if (! has (0, directoryHeader))
            return std::nullopt;

        const std::size_t tables = u16 (4);

        for (std::size_t i = 0; i < tables; ++i)
        {
            // Records follow the 12-byte header, 16 bytes each, so the third starts at byte 44.
            const auto record = directoryHeader + i * recordSize;

            if (! has (record, recordSize))
                return std::nullopt;

            if (std::memcmp (bytes + record, tag, 4) != 0)
                continue;

            const std::size_t offset = u32 (record + 8), length = u32 (record + 12);

            if (length < minimumLength || ! has (offset, length))
                return std::nullopt;

            return offset;
        }

        return std::nullopt;
    }

private:
    const std::uint8_t* bytes;
    std::size_t size;
};

bool isFilledIn (FontVerticalMetrics::Extent extent)
{
    return extent.ascent != 0 || extent.descent != 0;
}
} // namespace

std::optional<FontVerticalMetrics> readFontVerticalMetrics (const void* data, std::size_t size)
{
    const FontBytes font (data, size);

    // Version 0 of OS/2 already holds every field read here (78 bytes).
    const auto head = font.findTable ("head", 54);
    const auto hhea = font.findTable ("hhea", 36);
    const auto os2 = font.findTable ("OS/2", 78);

    if (! head || ! hhea || ! os2)
        return std::nullopt;

    FontVerticalMetrics metrics;
    metrics.unitsPerEm = font.u16 (*head + 18);
    // The file stores depths below the baseline as negative numbers, so -250 becomes a descent of
    // 250; the Windows pair below is unsigned and needs no sign change.
    metrics.hhea = { font.s16 (*hhea + 4), -font.s16 (*hhea + 6) };
    metrics.typo = { font.s16 (*os2 + 68), -font.s16 (*os2 + 70) };
    metrics.win = { font.u16 (*os2 + 74), font.u16 (*os2 + 76) };
    metrics.useTypoMetrics = (font.u16 (*os2 + 62) & (1u << 7)) != 0;

    // The specification allows 16 to 16384 units per em.
    if (metrics.unitsPerEm < 16 || metrics.unitsPerEm > 16384)
        return std::nullopt;

    return metrics;
}

FontVerticalMetrics::Extent designExtent (const FontVerticalMetrics& metrics)
{
    // The flag alone is not enough: an empty typo extent would give a line height of zero.
    if (metrics.useTypoMetrics && isFilledIn (metrics.typo))
        return metrics.typo;

    if (isFilledIn (metrics.hhea))
        return metrics.hhea;

    return isFilledIn (metrics.typo) ? metrics.typo : metrics.win;
}

FontVerticalMetrics::Extent systemTypefaceExtent (const FontVerticalMetrics& metrics)
{
#if JUCE_WINDOWS
    return metrics.win;
#else
    if (isFilledIn (metrics.hhea))
        return metrics.hhea;

    return isFilledIn (metrics.typo) ? metrics.typo : metrics.win;
#endif
}
