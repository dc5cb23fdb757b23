#include "editor/DeleteChordsConfirmPopover.h"

#include "editor/Fonts.h"
#include "editor/Palette.h"

namespace
{
const juce::Colour deleteRed { 0xffe04040 };
} // namespace

DeleteChordsConfirmPopover::DeleteChordsConfirmPopover (const juce::String& setName)
{
    setSize (260, 92);

    messageLabel.setText ("Delete \"" + setName + "\"? This can't be undone.", juce::dontSendNotification);
    messageLabel.setFont (makeFont ("SemiBold", 13.0f));
    messageLabel.setColour (juce::Label::textColourId, Palette::textPrimary);
    messageLabel.setMinimumHorizontalScale (0.7f);
    messageLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (messageLabel);

    confirmButton.setColour (juce::TextButton::buttonColourId, deleteRed);
    confirmButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    confirmButton.onClick = [this] {
        if (onConfirm != nullptr)
            onConfirm();

        if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
    };
    addAndMakeVisible (confirmButton);
}

DeleteChordsConfirmPopover::~DeleteChordsConfirmPopover() = default;

void DeleteChordsConfirmPopover::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);

    g.setColour (Palette::outline);
    g.drawRect (getLocalBounds(), 1);
}

void DeleteChordsConfirmPopover::resized()
{
    auto area = getLocalBounds().reduced (12);

    auto buttonRow = area.removeFromBottom (juce::jmin (32, area.getHeight()));
    confirmButton.setBounds (buttonRow.removeFromRight (juce::jmin (100, buttonRow.getWidth())));

    area.removeFromBottom (juce::jmin (8, area.getHeight()));
    messageLabel.setBounds (area);
}
