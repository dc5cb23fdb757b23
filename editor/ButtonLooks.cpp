#include "editor/ButtonLooks.h"

#include "editor/Palette.h"

namespace
{
const juce::Colour unlitFill = juce::Colours::transparentBlack;
} // namespace

void setButtonLook (juce::TextButton& button, juce::Colour fill, juce::Colour text)
{
    button.setColour (juce::TextButton::buttonColourId, fill);
    button.setColour (juce::TextButton::textColourOffId, text);
}

void setToggleLook (juce::TextButton& button, bool lit)
{
    if (lit)
        setButtonLook (button, Palette::accent, Palette::background);
    else
        setButtonLook (button, unlitFill, Palette::textSecondary);
}

void setGroupLook (juce::TextButton& button, bool lit)
{
    if (lit)
        setButtonLook (button, Palette::accent, Palette::background);
    else
        setButtonLook (button, unlitFill, Palette::textPrimary);
}

void setActionLook (juce::TextButton& button, bool lit, juce::Colour litFill, juce::Colour litText)
{
    if (lit)
        setButtonLook (button, litFill, litText);
    else
        setButtonLook (button, unlitFill, Palette::textPrimary);
}
