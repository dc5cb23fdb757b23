// The editor's fonts, colours and the look-and-feel's choices for JUCE's stock controls.
#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "editor/TonvaleLookAndFeel.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Ordered from light to heavy. The width test walks the list in this order and expects each style
// to be wider than the one before, so a new style belongs at its place by weight.
const char* const embeddedStyles[] = { "Regular", "Medium", "SemiBold", "Bold", "ExtraBold", "Black" };

// Renders a component through the look-and-feel onto an opaque backdrop.
juce::Image render (juce::Component& component, juce::Colour backdrop = juce::Colours::black)
{
    // The image takes the component's size, so a control must be given its bounds before it is
    // rendered.
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    // Translucent fills blend with this colour, which lets a test work out the expected pixel with
    // overlaidWith.
    g.fillAll (backdrop);
    component.paintEntireComponent (g, true);
    return image;
}

// Compares the three colour channels one by one and ignores alpha, which suits pixels rendered
// onto an opaque backdrop.
void expectColourNear (juce::Colour actual, juce::Colour expected, int tolerance, const std::string& what)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << what;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << what;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << what;
}

// Each style is a face of its own, named after the family and the style on every platform.
void expectMontserratFace (const juce::Typeface& face, const juce::String& style)
{
    EXPECT_EQ (face.getName(), "Montserrat") << style;
    EXPECT_EQ (face.getStyle(), style) << style;
}

class LookAndFeelStockControls : public ::testing::Test
{
protected:
    // Built anew for each test and destroyed after the test body has returned, so it outlives the
    // controls that a body declares and attaches to it.
    TonvaleLookAndFeel lookAndFeel;
};
} // namespace

TEST (LookAndFeelFonts, EachStyleIsItsOwnMontserratFaceAndIsResolvedOnce)
{
    // The pointers serve only as identities for counting and are not dereferenced.
    std::set<juce::Typeface*> faces;

    for (const auto* style : embeddedStyles)
    {
        const auto face = getTypefaceForStyle (style);
        ASSERT_NE (face, nullptr) << style;
        expectMontserratFace (*face, style);
        // A second lookup must return the same object. The other tests rely on this when they
        // compare typeface pointers to tell which style was chosen.
        EXPECT_EQ (getTypefaceForStyle (style).get(), face.get()) << style;
        faces.insert (face.get());
    }

    // Two styles resolving to one face would collapse into a single entry, so the set would hold
    // fewer faces than the list has styles.
    EXPECT_EQ (faces.size(), std::size (embeddedStyles));
}

// The height belongs to the font and not to the typeface, so fonts of 11 and 30 px can share one
// face.
TEST (LookAndFeelFonts, MakeFontSetsTheHeightAndSharesTheStyleTypeface)
{
    const auto first = makeFont ("Bold", 11.0f);
    const auto second = makeFont ("Bold", 30.0f);

    EXPECT_FLOAT_EQ (first.getHeight(), 11.0f);
    EXPECT_FLOAT_EQ (second.getHeight(), 30.0f);
    EXPECT_EQ (first.getTypefacePtr().get(), second.getTypefacePtr().get());
    EXPECT_EQ (first.getTypefacePtr().get(), getTypefaceForStyle ("Bold").get());
    expectMontserratFace (*first.getTypefacePtr(), "Bold");
}

TEST (LookAndFeelFonts, HeavierStylesSetWiderText)
{
    // Distinct files with the same metrics would pass the identity checks above; real weights
    // differ in stroke width, so the same word gets wider from Regular to Black.
    float previous = 0.0f;

    for (const auto* style : embeddedStyles)
    {
        // The height is the same for each style, so only the face itself can change the width.
        const float width = makeFont (style, 40.0f).getStringWidthFloat ("TONVALE MISTREL");
        EXPECT_GT (width, previous) << style;
        previous = width;
    }
}

// An unknown name still yields a usable typeface rather than null, so a misspelt style shows up as
// Regular text and not as a crash.
TEST (LookAndFeelFonts, StylesThatAreNotEmbeddedFallBackToRegular)
{
    EXPECT_EQ (getTypefaceForStyle ("Thin").get(), getTypefaceForStyle ("Regular").get());
    EXPECT_EQ (getTypefaceForStyle ("bold").get(), getTypefaceForStyle ("Regular").get()); // names are case-sensitive
    EXPECT_EQ (getTypefaceForStyle ("").get(), getTypefaceForStyle ("Regular").get());
}

TEST (LookAndFeelFonts, TheFontLicenceIsEmbedded)
{
    int size = 0;
    const auto* licence = BinaryData::getNamedResource ("Montserrat_OFL_txt", size);
    // Stops the test when the resource is missing, since the next line reads size bytes from this
    // pointer.
    ASSERT_NE (licence, nullptr);
    EXPECT_TRUE (juce::String::fromUTF8 (licence, size).contains ("SIL Open Font License"));
}

TEST (LookAndFeelPalette, HoldTheirArgbValues)
{
    const struct
    {
        const char* name;
        juce::Colour colour;
        juce::uint32 argb;
    } cases[] = {
        { "background", Palette::background, 0xff05173a },
        { "backgroundGlow", Palette::backgroundGlow, 0xff0a3568 },
        { "gridLine", Palette::gridLine, 0x17ffffff },
        { "outline", Palette::outline, 0x47ffffff },
        { "textPrimary", Palette::textPrimary, 0xfff4f8ff },
        { "textSecondary", Palette::textSecondary, 0xffadc6ea },
        { "accent", Palette::accent, 0xff4ab3fd },
        { "accentLight", Palette::accentLight, 0xff8ed4ff },
        { "helpBodyText", Palette::helpBodyText, 0xe0f4f8ff },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.colour.getARGB(), c.argb) << c.name;

    // Ties the two constants together: 224 is 0xe0, so the help text is the primary text colour
    // with only its alpha lowered. Changing one of them means changing the other.
    EXPECT_EQ (Palette::helpBodyText.getARGB(), Palette::textPrimary.withAlpha ((juce::uint8) 224).getARGB());
}

TEST_F (LookAndFeelStockControls, SetsTheColourIdsOfTheStockControls)
{
    // Several entries repeat palette colours as literals. Active states swap the roles: a button
    // that is on and a highlighted menu row both put the dark background colour, 0xff05173a, as
    // text on the accent, 0xff4ab3fd.
    const struct
    {
        const char* name;
        int id;
        juce::uint32 argb;
    } cases[] = {
        { "window background", juce::ResizableWindow::backgroundColourId, 0xff05173a },
        { "button", juce::TextButton::buttonColourId, 0xeb163056 },
        { "button on", juce::TextButton::buttonOnColourId, 0xff4ab3fd },
        { "button text on", juce::TextButton::textColourOnId, 0xff05173a },
        { "button text off", juce::TextButton::textColourOffId, 0xfff4f8ff },
        { "combo background", juce::ComboBox::backgroundColourId, 0x14ffffff },
        { "combo outline", juce::ComboBox::outlineColourId, 0x47ffffff },
        { "combo text", juce::ComboBox::textColourId, 0xfff4f8ff },
        { "combo arrow", juce::ComboBox::arrowColourId, 0xff4ab3fd },
        { "label text", juce::Label::textColourId, 0xfff4f8ff },
        { "menu background", juce::PopupMenu::backgroundColourId, 0xff05173a },
        { "menu text", juce::PopupMenu::textColourId, 0xfff4f8ff },
        { "menu highlight", juce::PopupMenu::highlightedBackgroundColourId, 0xff4ab3fd },
        { "menu highlighted text", juce::PopupMenu::highlightedTextColourId, 0xff05173a },
    };

    for (const auto& c : cases)
        EXPECT_EQ (lookAndFeel.findColour (c.id).getARGB(), c.argb) << c.name;
}

TEST_F (LookAndFeelStockControls, DefaultSansSerifTextIsMontserratBold)
{
    // A font made from a height alone carries JUCE's default sans-serif name, so this asks what
    // text gets when nobody chose a typeface for it.
    const auto face = lookAndFeel.getTypefaceForFont (juce::Font (14.0f));
    EXPECT_EQ (face.get(), getTypefaceForStyle ("Bold").get());
}

TEST_F (LookAndFeelStockControls, TooltipsAreSizedForMontserratBold)
{
    const juce::String tip ("Chord snapping on/off");
    // The area is far larger than the tip and the pointer is near its top left corner, so the tip
    // need not be moved to fit and keeps its plain offset of 24 px right and 6 px down.
    const auto bounds = lookAndFeel.getTooltipBounds (tip, { 100, 100 }, { 0, 0, 2000, 2000 });

    // The 14 px on top of the text width are the margin. Measuring with another face than the one
    // drawn would cut the text off or leave a gap, hence the tight tolerance.
    EXPECT_NEAR (bounds.getWidth(), makeFont ("Bold", 13.0f).getStringWidthFloat (tip) + 14.0f, 2.0f);
    EXPECT_EQ (bounds.getPosition(), juce::Point<int> (124, 106)) << "below and right of the pointer";
}

// The fonts are computed while the table below is being built, so the sizes and fonts of the
// controls have to be set before it.
TEST_F (LookAndFeelStockControls, PicksFontsByControlSize)
{
    struct Case
    {
        const char* what;
        juce::Font font;
        const char* style;
        float height;
    };

    juce::TextButton narrowButton, wideButton, veryWideButton;
    narrowButton.setSize (22, 22);
    wideButton.setSize (64, 20);
    // Much wider than high, to tell the two measures apart: text scaled by the 10 px height would
    // be tiny, while the width takes it to the upper limit of 13.
    veryWideButton.setSize (400, 10);

    juce::Label tallLabel, shortLabel, middleLabel, ownedFontLabel;
    tallLabel.setBounds (0, 0, 100, 30);
    // A default-constructed font stands for a label without a choice of its own, whose text is
    // then sized from the label's height. A label given a real typeface keeps both its face and
    // its height.
    tallLabel.setFont (juce::Font());
    shortLabel.setBounds (0, 0, 100, 16);
    shortLabel.setFont (juce::Font());
    middleLabel.setBounds (0, 0, 100, 22);
    middleLabel.setFont (juce::Font());
    ownedFontLabel.setBounds (0, 0, 100, 30);
    ownedFontLabel.setFont (makeFont ("Black", 20.0f));

    juce::ComboBox box;

    const Case cases[] = {
        // Button text scales with the width, not the height.
        { "22 px button", lookAndFeel.getTextButtonFont (narrowButton, 22), "SemiBold", 9.24f },
        { "64 px button", lookAndFeel.getTextButtonFont (wideButton, 20), "SemiBold", 13.0f },
        { "wide, low button", lookAndFeel.getTextButtonFont (veryWideButton, 10), "SemiBold", 13.0f },
        { "30 px label", lookAndFeel.getLabelFont (tallLabel), "Regular", 13.0f },  // 16.5 clamped
        { "16 px label", lookAndFeel.getLabelFont (shortLabel), "Regular", 11.0f }, // 8.8 raised
        { "22 px label", lookAndFeel.getLabelFont (middleLabel), "Regular", 12.1f },
        { "label with its own font", lookAndFeel.getLabelFont (ownedFontLabel), "Black", 20.0f },
        { "combo box", lookAndFeel.getComboBoxFont (box), "Regular", 13.0f },
        { "popup menu", lookAndFeel.getPopupMenuFont(), "Regular", 13.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.font.getTypefacePtr().get(), getTypefaceForStyle (c.style).get()) << c.what;
        // The heights are products of floats, so they are compared with a small tolerance, whereas
        // the typeface above must be the identical object.
        EXPECT_NEAR (c.font.getHeight(), c.height, 1.0e-4) << c.what;
    }
}

TEST_F (LookAndFeelStockControls, ButtonFillDarkensWhenDownAndLightensWhenHighlighted)
{
    // An opaque grey with equal channels of 128, so checking red alone is enough to see the change
    // in brightness.
    const auto base = juce::Colour (0xff808080);
    const struct
    {
        const char* what;
        bool highlighted;
        bool down;
        int channel;
    } cases[] = {
        { "normal", false, false, 128 },
        { "highlighted", true, false, 141 }, // 255 - (255 - 128) / 1.12, truncated
        { "down", false, true, 111 },        // 128 / 1.15, truncated
        { "highlighted and down", true, true, 111 },
    };

    juce::TextButton button;
    button.setSize (40, 20);

    for (const auto& c : cases)
    {
        // Cleared to transparent and, unlike in render, given no backdrop, because the alpha
        // checks below have to tell painted pixels from untouched ones.
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, button, base, c.highlighted, c.down);

        const auto centre = image.getPixelAt (20, 10);
        EXPECT_EQ (centre.getRed(), c.channel) << c.what;
        EXPECT_EQ (centre.getAlpha(), 255) << c.what;

        // The rounded outline in Palette::outline; the square corner outside it stays empty.
        EXPECT_NE (image.getPixelAt (20, 0).getARGB(), centre.getARGB()) << c.what;
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << c.what;
    }
}

TEST_F (LookAndFeelStockControls, ComboBoxIsARoundedBoxWithAnAccentChevron)
{
    juce::ComboBox box;
    box.setSize (160, 30);
    box.setLookAndFeel (&lookAndFeel);
    // The box holds no items and no text, so the pixels checked below show only its background and
    // the chevron.
    const auto image = render (box);
    box.setLookAndFeel (nullptr);

    // The fill is white at alpha 20 over the backdrop.
    expectColourNear (image.getPixelAt (60, 15), juce::Colours::black.overlaidWith (juce::Colour (0x14ffffff)), 1, "fill");

    // The chevron's middle point sits at (width - 12, height / 2 + 2.5).
    const auto chevron = image.getPixelAt (160 - 12, 17);
    // The pure accent has blue 253 and red 74. The limits are lower to leave room for
    // antialiasing, while the gap between blue and red still rules out the white fill, which
    // raises all channels equally.
    EXPECT_GT (chevron.getBlue(), 150);
    EXPECT_GT (chevron.getBlue(), chevron.getRed() + 60);
}

TEST_F (LookAndFeelStockControls, DrawsTheCrossCaptionThatTheFontLacks)
{
    // Montserrat has no "✕"; with only the font the button would show an empty face.
    juce::TextButton cross (TonvaleLookAndFeel::crossCaption);
    cross.setSize (36, 30);
    cross.setLookAndFeel (&lookAndFeel);
    // With a transparent button colour the black backdrop shows through the face, so brightness
    // near the centre comes from the strokes alone.
    cross.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);

    const auto enabled = render (cross);
    // The same button is rendered twice with only its enabled state changed, so a difference
    // between the two images comes from that state.
    cross.setEnabled (false);
    const auto disabled = render (cross);
    cross.setLookAndFeel (nullptr);

    // Both strokes pass through the centre; in text colour, half as strong when disabled.
    const auto centre = enabled.getPixelAt (18, 15);
    expectColourNear (centre, Palette::textPrimary, 40, "enabled centre");
    // Half strength over black would give about 0.5 of the enabled brightness; the limit of 0.75
    // leaves a margin for antialiasing but fails if disabling changes nothing.
    EXPECT_LT (disabled.getPixelAt (18, 15).getBrightness(), centre.getBrightness() * 0.75f);

    // The diagonals reach towards the corners but stay inside the button.
    EXPECT_GT (enabled.getPixelAt (15, 12).getBrightness(), 0.4f);
    // This point and the one above lie 3 px from the centre in opposite directions on the diagonal
    // that falls to the right. The point below is 3 px straight up, so a filled blob in place of a
    // cross would fail there.
    EXPECT_GT (enabled.getPixelAt (21, 18).getBrightness(), 0.4f);
    EXPECT_LT (enabled.getPixelAt (18, 12).getBrightness(), 0.4f); // between the arms
}
