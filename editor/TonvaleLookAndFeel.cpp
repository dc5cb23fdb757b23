/*
 * Replaces the stock JUCE drawing of buttons, combo boxes, labels and tooltips with the palette's
 * colours and the editor's fonts. The constructor sets default colours by id; the drawing methods
 * then take most colours from the control or from this object, so a colour set on a single control
 * still wins, while button outlines come straight from the palette. Buttons and combo boxes share
 * one inset shape and corner size. Tooltips are measured and drawn through one layout helper,
 * which keeps the box and its text in step.
 */
#include "editor/TonvaleLookAndFeel.h"

#include "editor/Fonts.h"
#include "editor/Palette.h"

namespace
{
constexpr float controlCornerSize = 4.0f;

juce::Rectangle<float> halfPixelInset (int width, int height)
{
    // A 100 x 30 control gives 99 x 29 at 0.5, 0.5, so a 1 px stroke centred on the edge covers
    // exactly the outermost pixels and is not clipped. The clamp keeps an empty control from
    // giving a negative size.
    return { 0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0) };
}

// Tooltip text as JUCE lays it out: centred, 13 px bold, lines balanced within 400 px.
juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.append (text, makeFont ("Bold", 13.0f), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (string, 400.0f);
    return layout;
}

// The text-button caption area of LookAndFeel_V4, so a drawn glyph sits where text would.
juce::Rectangle<int> captionArea (juce::TextButton& button, float fontHeight)
{
    // For a 60 x 30 button and a 13 px font: yIndent is 4, cornerSize 15 and both side indents 2 +
    // 7 = 9, which leaves 42 x 22. A side joined to a neighbouring button divides by 4 and gets
    // the smaller indent, here 5.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const int cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const int leftIndent = juce::jmin ((int) fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin ((int) fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));

    return { leftIndent, yIndent, button.getWidth() - leftIndent - rightIndent, button.getHeight() - yIndent * 2 };
}
} // namespace

// Doubles as a marker: drawButtonText() draws the cross only for a caption equal to this whole
// string. Building it from the code point keeps it independent of the source file's encoding.
const juce::String TonvaleLookAndFeel::crossCaption = juce::String::charToString ((juce::juce_wchar) 0x2715);

TonvaleLookAndFeel::TonvaleLookAndFeel()
{
    // Serves text that asks this look-and-feel for the default sans-serif font; the font methods
    // below choose their own style through makeFont.
    setDefaultSansSerifTypeface (getTypefaceForStyle ("Bold"));

    setColour (juce::ResizableWindow::backgroundColourId, Palette::background);
    // Hex colours are ARGB. Alpha 0xeb is about 92 % opaque and the 0x14 of the combo box about 8
    // %, so what lies behind shows through both.
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xeb163056));
    setColour (juce::TextButton::buttonOnColourId, Palette::accent);
    setColour (juce::TextButton::textColourOnId, Palette::background);
    setColour (juce::TextButton::textColourOffId, Palette::textPrimary);
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x14ffffff));
    setColour (juce::ComboBox::outlineColourId, Palette::outline);
    setColour (juce::ComboBox::textColourId, Palette::textPrimary);
    setColour (juce::ComboBox::arrowColourId, Palette::accent);
    setColour (juce::Label::textColourId, Palette::textPrimary);
    setColour (juce::PopupMenu::backgroundColourId, Palette::background);
    setColour (juce::PopupMenu::textColourId, Palette::textPrimary);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::accent);
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::background);
}

void TonvaleLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto fill = backgroundColour;

    // Down is tested first because a pressed button is usually under the mouse too, and the press
    // must be the state that shows.
    if (shouldDrawButtonAsDown)
        fill = fill.darker (0.15f);
    else if (shouldDrawButtonAsHighlighted)
        fill = fill.brighter (0.12f);

    const auto shape = halfPixelInset (button.getWidth(), button.getHeight());
    g.setColour (fill);
    g.fillRoundedRectangle (shape, controlCornerSize);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (shape, controlCornerSize, 1.0f);
}

// The height is ignored. A 24 px wide button gets 10.08 px text, and from 31 px wide the 13 px
// limit applies.
juce::Font TonvaleLookAndFeel::getTextButtonFont (juce::TextButton& button, int)
{
    // Scaled by the width so that captions of the narrow icon buttons still fit.
    return makeFont ("SemiBold", juce::jmin (0.42f * (float) button.getWidth(), 13.0f));
}

void TonvaleLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (button.getButtonText() != crossCaption)
    {
        juce::LookAndFeel_V4::drawButtonText (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    // Montserrat has no "✕", and a fallback font is not guaranteed on every system: draw the two
    // strokes at the size and in the colour the glyph would have.
    const auto fontHeight = getTextButtonFont (button, button.getHeight()).getHeight();
    const auto area = captionArea (button, fontHeight).toFloat();
    // Half the side of the square the cross spans. A 24 x 24 button has a 10.08 px font and an 8 x
    // 16 caption area, so the side is 6.25 and the arm about 3.1; the area's limits keep the arms'
    // ends within it.
    const auto arm = juce::jmin (fontHeight * 0.62f, area.getWidth(), area.getHeight()) * 0.5f;

    if (arm <= 0.0f)
        return;

    const auto centre = area.getCentre();
    juce::Path cross;
    cross.startNewSubPath (centre.translated (-arm, -arm));
    cross.lineTo (centre.translated (arm, arm));
    cross.startNewSubPath (centre.translated (arm, -arm));
    cross.lineTo (centre.translated (-arm, arm));

    // Toggled and disabled buttons follow the rule JUCE uses for caption text, so the cross
    // changes along with the captions of other buttons.
    const auto colourId = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    g.setColour (button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    // The line thickens with the font, 1.56 px at 13 px, but never drops below 1.2, so that it
    // stays visible on narrow buttons.
    g.strokePath (cross, juce::PathStrokeType (juce::jmax (1.2f, fontHeight * 0.12f), juce::PathStrokeType::mitered,
                                               juce::PathStrokeType::rounded));
}

juce::Font TonvaleLookAndFeel::getPopupMenuFont()
{
    return makeFont ("Regular", 13.0f);
}

void TonvaleLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto shape = halfPixelInset (width, height);
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (shape, controlCornerSize);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (shape, controlCornerSize, 1.0f);

    // The chevron hangs off the right edge, 16 px wide and centred 12 px from it. The button
    // rectangle and the pressed state that JUCE passes are ignored, so the box looks the same
    // while pressed.
    const auto middle = (float) height / 2.0f;
    juce::Path chevron;
    chevron.startNewSubPath ((float) width - 20.0f, middle - 2.5f);
    chevron.lineTo ((float) width - 12.0f, middle + 2.5f);
    chevron.lineTo ((float) width - 4.0f, middle - 2.5f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.strokePath (chevron, juce::PathStrokeType (1.5f));
}

juce::Font TonvaleLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return makeFont ("Regular", 13.0f);
}

juce::Font TonvaleLookAndFeel::getLabelFont (juce::Label& label)
{
    // A label whose owner chose a font keeps it.
    if (label.getFont() != juce::Font())
        return label.getFont();

    // Grows with the label between 11 and 13 px: a height of 20 gives 11, 22 gives 12.1, and 24
    // would give 13.2 and is held at 13.
    return makeFont ("Regular", juce::jlimit (11.0f, 13.0f, 0.55f * (float) label.getHeight()));
}

juce::Rectangle<int> TonvaleLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                           juce::Rectangle<int> parentArea)
{
    // Only the size matters here, so the colour is arbitrary.
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    const auto w = (int) (layout.getWidth() + 14.0f);
    const auto h = (int) (layout.getHeight() + 6.0f);

    // The tip opens towards the middle of the parent area. In an 800 px wide area starting at 0, a
    // 100 px tip for x = 600 starts at 488, left of the mouse, and for x = 200 at 224.
    // constrainedWithin then moves it back inside if it still sticks out.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6,
                                 w, h)
        .constrainedWithin (parentArea);
}

void TonvaleLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> bounds ((float) width, (float) height);
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 5.0f, 1.0f);

    // The centred layout splits the padding added in getTooltipBounds() evenly, about 7 px at each
    // side and 3 above and below. Changing the font or wrap width in the helper alters both places
    // together.
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId)).draw (g, bounds);
}
