#include "editor/ButtonLooks.h"

#include "editor/Palette.h"

namespace
{
const juce::Colour unlitFill = juce::Colours::transparentBlack;

void setButtonLook (juce::TextButton& button, bool lit, juce::Colour fill, juce::Colour text)
{
    // The state is set without a click: the button shows what the processor holds. JUCE paints a
    // button that is on with its "on" colours, so both pairs carry the look.
    button.setToggleable (true);
    button.setToggleState (lit, juce::dontSendNotification);

    for (const auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId })
        button.setColour (id, fill);

    for (const auto id : { juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        button.setColour (id, text);
}
} // namespace

void setToggleLook (juce::TextButton& button, bool lit)
{
    if (lit)
        setButtonLook (button, true, Palette::accent, Palette::background);
    else
        setButtonLook (button, false, unlitFill, Palette::textSecondary);
}

void setGroupLook (juce::TextButton& button, bool lit)
{
    if (lit)
        setButtonLook (button, true, Palette::accent, Palette::background);
    else
        setButtonLook (button, false, unlitFill, Palette::textPrimary);
}

void setActionLook (juce::TextButton& button, bool lit, juce::Colour litFill, juce::Colour litText)
{
    if (lit)
        setButtonLook (button, true, litFill, litText);
    else
        setButtonLook (button, false, unlitFill, Palette::textPrimary);
}
