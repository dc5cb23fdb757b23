/*
 * Builds, places and updates the controls around the logo. A click on a switch changes just the
 * processor's piano or snapper and leaves the button's look alone; refresh() then reads the state
 * back and lights the buttons to match, so a change made elsewhere shows up too. pianoLit, mapLit
 * and updateShown remember what is on screen, so refresh() can run repeatedly and touches the
 * update link only when its state has changed.
 */
#include "editor/HeaderBar.h"

#include "editor/ButtonLooks.h"
#include "editor/ControlCaches.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"

// The product's web page, opened by the update notice.
#ifndef MISTREL_PRODUCT_PAGE_URL
#error "MISTREL_PRODUCT_PAGE_URL is the product's web page; the build defines it"
#endif

HeaderBar::HeaderBar (TonvaleMistrelMidiFxProcessor& processorToShow, std::function<void()> openHelp)
    : audioProcessor (processorToShow),
      onHelpRequested (std::move (openHelp))
{
    helpButton.setComponentID ("help");
    helpButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    helpButton.setTooltip ("How Tonvale Mistrel works - a quick guide, using your own instrument");
    // A screen reader would read the glyph.
    helpButton.setTitle ("Help");
    helpButton.onClick = [this] {
        if (onHelpRequested != nullptr)
            onHelpRequested();
    };
    addAndMakeVisible (helpButton);

    updateLink.setComponentID ("updateLink");
    updateLink.setURL (juce::URL (MISTREL_PRODUCT_PAGE_URL));
    updateLink.setTooltip (MISTREL_PRODUCT_PAGE_URL);
    updateLink.setFont (makeFont ("SemiBold", 11.0f), false, juce::Justification::centredLeft);
    updateLink.setColour (juce::HyperlinkButton::textColourId, Palette::accentLight);
    // Added hidden, in step with updateShown = false; refresh() makes it visible once the checker
    // reports a newer version.
    addChildComponent (updateLink);

    versionLabel.setComponentID ("version");
    versionLabel.setText (juce::String ("v") + MISTREL_VERSION_STRING, juce::dontSendNotification);
    versionLabel.setFont (makeFont ("Regular", 11.0f));
    versionLabel.setColour (juce::Label::textColourId, Palette::textSecondary);
    versionLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (versionLabel);

    pianoButton.setComponentID ("piano");
    // Starts lit because pianoLit starts true: the cached flag has to describe the look the button
    // really has.
    setToggleLook (pianoButton, true);
    pianoButton.setTooltip ("Built-in piano sound on/off");
    pianoButton.onClick = [this] { audioProcessor.getPiano().setSoundOn (! audioProcessor.getPiano().isSoundOn()); };
    addAndMakeVisible (pianoButton);

    mapButton.setComponentID ("map");
    setToggleLook (mapButton, true);
    mapButton.setTooltip ("Chord snapping on/off");
    mapButton.onClick = [this] {
        auto& snapper = audioProcessor.getSnapper();
        snapper.setBypassed (! snapper.isBypassed());
    };
    addAndMakeVisible (mapButton);
}

HeaderBar::~HeaderBar() = default;

void HeaderBar::layOut (juce::Rectangle<int> headerArea)
{
    updateLink.setBounds (headerArea.getX(), headerArea.getBottom() + 1, 320, 14);
    versionLabel.setBounds (headerArea.getRight() - 320, headerArea.getBottom() + 1, 320, 14);
    helpButton.setBounds (headerArea.getRight() - 26, headerArea.getY() + 4, 22, 22);
    // Placed from the help button, whose bounds must be set first. With a right edge of 900, help
    // starts at 874 and PIANO spans 802 to 866, which leaves 8 pixels between them.
    pianoButton.setBounds (helpButton.getX() - 72, headerArea.getY() + 5, 64, 20);
    mapButton.setBounds (headerArea.getX(), headerArea.getY() + 5, 64, 20);
}

void HeaderBar::refresh()
{
    auto& p = audioProcessor;
    setToggleLookThroughCache (pianoButton, pianoLit, p.getPiano().isSoundOn());
    // The snapper holds the opposite sense, so MAP is lit while it is not bypassed.
    setToggleLookThroughCache (mapButton, mapLit, ! p.getSnapper().isBypassed());

    if (p.getUpdateChecker().isUpdateAvailable() != updateShown)
    {
        updateShown = p.getUpdateChecker().isUpdateAvailable();

        // Built only on the change to available, so the link names the version known at that
        // moment.
        if (updateShown)
            updateLink.setButtonText ("Version " + p.getUpdateChecker().getLatestVersion() + " is available - click to get it");

        updateLink.setVisible (updateShown);
    }
}
