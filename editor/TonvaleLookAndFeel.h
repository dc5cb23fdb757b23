#pragma once

#include <JuceHeader.h>

// The editor's look: Montserrat text, the palette's colours, rounded buttons and combo boxes.
// The editor installs one on itself, so every stock JUCE control inside it takes this look.
class TonvaleLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TonvaleLookAndFeel();

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;

    juce::Font getLabelFont (juce::Label& label) override;

    // Tooltips are the one text JUCE sets in its default font, which follows only the
    // application-wide look-and-feel; these set them in Montserrat Bold like the rest.
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

    // Captions that Montserrat has no glyph for and that are therefore drawn as shapes.
    static const juce::String crossCaption; // "✕", U+2715 MULTIPLICATION X
};
