// The editor's text measures and draws at the size the font itself was designed for, on every
// platform: a font height is the font's design extent (ascent plus descent), and an em is
// height x units-per-em / that extent. The oracle is the font file's own tables.
#include "editor/FontVerticalMetrics.h"
#include "editor/Fonts.h"
#include "tests/TrueTypeTables.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
// Each name is used twice: as the middle part of the resource name and as the style passed to
// makeFont().
const char* const embeddedStyles[] = { "Regular", "Medium", "SemiBold", "Bold", "ExtraBold", "Black" };

// Pairs an embedded font file with a reader of its tables, so a test can work out expected sizes
// from the file rather than from the code under test. The data belongs to BinaryData and is not
// freed here.
struct EmbeddedFont
{
    explicit EmbeddedFont (const juce::String& style)
        : data (BinaryData::getNamedResource (("Montserrat_" + style + "_ttf").toRawUTF8(), size)),
          tables (data, size)
    {
    }

    // Pixels per font unit at a JUCE font height.
    float unitScale (float height) const
    {
        // The descender is negative in the file, so subtracting it adds the part below the
        // baseline. With an ascender of 800 and a descender of -200, a height of 20 gives 20 /
        // 1000 = 0.02 pixels per unit.
        return height / (float) (tables.typoAscender() - tables.typoDescender());
    }

    // Must stay declared before data and tables. Members are initialised in this order: size
    // becomes 0, the lookup for data then fills it in, and tables reads both. Declared after data,
    // the 0 would wipe out the length.
    int size = 0;
    const char* data;
    TrueTypeTables tables;
};

// The ink of an image drawn white on transparent: the smallest box holding every touched pixel.
juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    // Stays empty if no pixel is touched. Any alpha above 0 counts, so faint antialiased edges
    // widen the box; the comparisons with glyph outlines allow 1.5 pixels.
    juce::Rectangle<int> ink;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() > 0)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

    return ink;
}
} // namespace

TEST (FontMetrics, TheEmbeddedFontDesignsItsLinesOnItsTypoExtent)
{
    // The premise of the sizes below: every style asks layouts for its typo extent, which here is
    // also its hhea extent, so Linux's FreeType already measures it; Windows' GDI does not.
    for (const auto* style : embeddedStyles)
    {
        const EmbeddedFont font (style);
        ASSERT_NE (font.data, nullptr) << style;
        EXPECT_TRUE (font.tables.usesTypoMetrics()) << style;
        EXPECT_EQ (font.tables.typoAscender(), font.tables.hheaAscender()) << style;
        EXPECT_EQ (font.tables.typoDescender(), font.tables.hheaDescender()) << style;

        const auto metrics = readFontVerticalMetrics (font.data, (size_t) font.size);
        ASSERT_TRUE (metrics.has_value()) << style;
        EXPECT_EQ (metrics->unitsPerEm, font.tables.unitsPerEm()) << style;
        EXPECT_EQ (designExtent (*metrics).ascent, font.tables.typoAscender()) << style;
        // The file stores the descender as a negative number while designExtent() gives a positive
        // descent, hence the sign change.
        EXPECT_EQ (designExtent (*metrics).descent, -font.tables.typoDescender()) << style;
    }
}

TEST (FontMetrics, EachStyleMeasuresTheFontsOwnEmAtEveryHeight)
{
    // The fractional height shows up rounding to whole pixels: 9 instead of 9.24 is 2.6 % too
    // small, more than the 1 % allowed below.
    const float heights[] = { 9.24f, 11.0f, 13.0f, 22.0f, 60.0f };
    const char* const texts[] = { "TONVALE", " MISTREL", "LOOP LENGTH", "SAVED CUSTOM CHORDS", "Cm7 F7 Bbmaj7 (add9)" };

    for (const auto* style : embeddedStyles)
    {
        const EmbeddedFont font (style);

        for (const float height : heights)
        {
            const auto made = makeFont (style, height);
            const auto scale = font.unitScale (height);
            const auto where = juce::String (style) + " at " + juce::String (height);

            EXPECT_NEAR (made.getAscent(), (float) font.tables.typoAscender() * scale, 0.01f * made.getAscent()) << where;
            EXPECT_NEAR (made.getDescent(), (float) -font.tables.typoDescender() * scale, 0.01f * made.getDescent()) << where;

            for (const auto* text : texts)
            {
                // The advances are summed in font units and scaled once, so no rounding per glyph
                // enters the expected width.
                const float expected = (float) font.tables.advanceOf (text) * scale;
                EXPECT_NEAR (made.getStringWidthFloat (text), expected, 0.01f * expected) << where << ", \"" << text << "\"";

                juce::Array<int> glyphs;
                juce::Array<float> offsets;
                made.getGlyphPositions (text, glyphs, offsets);
                ASSERT_FALSE (offsets.isEmpty()) << where;
                // The last offset is the position after the final glyph, so it must equal the full
                // width. This checks the layout as well as the plain width query.
                EXPECT_NEAR (offsets.getLast(), expected, 0.01f * expected) << where << ", \"" << text << "\" laid out";
            }
        }
    }
}

TEST (FontMetrics, TextIsDrawnAtTheFontsOwnSize)
{
    // The ink of drawn text lies where the glyph outlines of the file put it: the first glyph's
    // left edge, the last glyph's right edge after the advances before it, the tallest glyph's top.
    const struct
    {
        const char* style;
        float height;
        const char* text;
    } cases[] = {
        { "Black", 60.0f, "TONVALE MISTREL" },
        { "ExtraBold", 11.0f, "LOOP LENGTH" },
        { "SemiBold", 13.0f, "PREVIEW MAP" },
        { "Bold", 22.0f, "HELP" },
    };

    for (const auto& c : cases)
    {
        const EmbeddedFont font (c.style);
        const auto scale = font.unitScale (c.height);
        const juce::String text (c.text);
        const auto where = juce::String (c.style) + " at " + juce::String (c.height);

        const float x = 10.0f, baseline = 20.0f + c.height;
        // Leaves room around the text: at height 60 the baseline is at 80 in an image 160 high.
        // The image starts out transparent, which inkBounds() relies on.
        juce::Image image (juce::Image::ARGB, 1000, (int) (c.height * 2.0f) + 40, true);
        {
            // The Graphics object lives only in this scope, so drawing is finished before the
            // pixels are read.
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.setFont (makeFont (c.style, c.height));
            g.drawSingleLineText (text, (int) x, (int) baseline);
        }

        // Of each glyph box, entry 0 is the left edge, 2 the right edge and 3 the top, in font
        // units from the glyph's origin and the baseline.
        const auto first = font.tables.glyphBox (font.tables.glyphFor (text[0]));
        const auto last = font.tables.glyphBox (font.tables.glyphFor (text.getLastCharacter()));
        // The last glyph starts after the advances of all characters before it, so its right edge
        // lies at this sum plus its own box's right edge.
        const int beforeLast = font.tables.advanceOf (text.dropLastCharacters (1));
        int top = 0;

        for (auto character : text)
            top = juce::jmax (top, font.tables.glyphBox (font.tables.glyphFor (character))[3]);

        const auto ink = inkBounds (image);
        EXPECT_NEAR ((float) ink.getX(), x + (float) first[0] * scale, 1.5f) << where << ", left";
        EXPECT_NEAR ((float) ink.getRight(), x + (float) (beforeLast + last[2]) * scale, 1.5f) << where << ", right";
        // Font units count upwards from the baseline and image rows count downwards, so the top is
        // subtracted.
        EXPECT_NEAR ((float) ink.getY(), baseline - (float) top * scale, 1.5f) << where << ", top";
    }
}

TEST (FontVerticalMetrics, DamagedFontDataGivesNothing)
{
    int size = 0;
    const auto* regular = BinaryData::getNamedResource ("Montserrat_Regular_ttf", size);
    ASSERT_NE (regular, nullptr);
    const juce::MemoryBlock font (regular, (size_t) size);

    // Where a table's record in the table directory lies, and where it says the table lies.
    const auto* bytes = static_cast<const juce::uint8*> (font.getData());
    // A TrueType file holds its table count in bytes 4 and 5, high byte first, and 16-byte records
    // from byte 12. A record has the tag at 0, the table's offset at 8 and its length at 12. The
    // third record, for example, starts at 12 + 16 * 2 = 44.
    const auto recordOf = [bytes] (const char* tag) {
        for (size_t i = 0; i < (size_t) ((bytes[4] << 8) | bytes[5]); ++i)
            if (std::memcmp (bytes + 12 + 16 * i, tag, 4) == 0)
                return 12 + 16 * i;

        ADD_FAILURE() << "no " << tag << " table";
        return size_t { 0 };
    };
    const auto offsetOf = [&] (const char* tag) { return (size_t) juce::ByteOrder::bigEndianInt (bytes + recordOf (tag) + 8); };
    const size_t os2Record = recordOf ("OS/2");

    // Patches a copy and leaves font whole, so each case has exactly one kind of damage. The size
    // stays the same; only the bytes from at onwards are replaced.
    const auto withBytes = [&] (size_t at, std::initializer_list<juce::uint8> patch) {
        juce::MemoryBlock damaged (font);
        damaged.copyFrom (std::data (patch), (int) at, patch.size());
        return damaged;
    };

    // The 20 bytes of the short directory end inside its first record, which runs from 12 to 28.
    // Writing X over the first byte of the tag makes it XS/2, so the search finds no OS/2 table
    // although its data is still there.
    const struct
    {
        const char* what;
        juce::MemoryBlock data;
    } cases[] = {
        { "nothing", {} },
        { "a table directory cut short", { regular, 20 } },
        { "the OS/2 table cut short", { regular, offsetOf ("OS/2") + 70 } },
        { "an OS/2 table that claims to end past the file", withBytes (os2Record + 12, { 0x7f, 0xff, 0xff, 0xff }) },
        { "an OS/2 table that starts past the file", withBytes (os2Record + 8, { 0x7f, 0xff, 0xff, 0xff }) },
        { "an OS/2 table too short for its fields", withBytes (os2Record + 12, { 0, 0, 0, 40 }) },
        { "no OS/2 table", withBytes (os2Record, { 'X' }) },
        { "zero units per em", withBytes (offsetOf ("head") + 18, { 0, 0 }) },
    };

    // Shows that the whole font is accepted, so the refusals below come from the damage and not
    // from the font itself.
    EXPECT_TRUE (readFontVerticalMetrics (font.getData(), font.getSize()).has_value()) << "the undamaged font";
    EXPECT_FALSE (readFontVerticalMetrics (nullptr, 100).has_value()) << "no data";

    for (const auto& c : cases)
        EXPECT_FALSE (readFontVerticalMetrics (c.data.getData(), c.data.getSize()).has_value()) << c.what;
}

TEST (FontVerticalMetrics, TheDesignExtentIsTheOneTheFontAsksFor)
{
    using Extent = FontVerticalMetrics::Extent;

    // The rows give the order of choice: typo if the font asks for it and it is not empty, then
    // hhea, then typo even unasked, then win. The three extents differ in every row where they are
    // filled in, so the result shows which one was taken.
    const struct
    {
        const char* what;
        Extent hhea, typo, win;
        bool useTypo;
        Extent expected;
    } cases[] = {
        { "typo, when the font asks for it", { 900, 300 }, { 800, 200 }, { 1100, 450 }, true, { 800, 200 } },
        { "hhea, when it does not", { 900, 300 }, { 800, 200 }, { 1100, 450 }, false, { 900, 300 } },
        { "hhea, when it asks for an empty typo extent", { 900, 300 }, { 0, 0 }, { 1100, 450 }, true, { 900, 300 } },
        { "typo, without hhea figures", { 0, 0 }, { 800, 200 }, { 1100, 450 }, false, { 800, 200 } },
        { "the Windows extent, without either", { 0, 0 }, { 0, 0 }, { 1100, 450 }, false, { 1100, 450 } },
    };

    for (const auto& c : cases)
    {
        FontVerticalMetrics metrics;
        metrics.unitsPerEm = 1000;
        metrics.hhea = c.hhea;
        metrics.typo = c.typo;
        metrics.win = c.win;
        metrics.useTypoMetrics = c.useTypo;

        const auto extent = designExtent (metrics);
        EXPECT_EQ (extent.ascent, c.expected.ascent) << c.what;
        EXPECT_EQ (extent.descent, c.expected.descent) << c.what;
    }
}
