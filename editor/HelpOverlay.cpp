#include "editor/HelpOverlay.h"

#include "editor/Fonts.h"
#include "editor/PaintingHelpers.h"
#include "editor/Palette.h"

HelpOverlay::HelpOverlay()
{
    setWantsKeyboardFocus (true);
    closeButton.onClick = [this] {
        if (onClose != nullptr)
            onClose();
    };
    addAndMakeVisible (closeButton);
    showPage (0);
}

HelpOverlay::~HelpOverlay() = default;

void HelpOverlay::paint (juce::Graphics& g)
{
    drawGridBackground (g, getLocalBounds());
    g.setColour (Palette::textPrimary);
    g.setFont (makeFont ("ExtraBold", 22.0f));
    g.drawText ("HOW TONVALE MISTREL WORKS", getLocalBounds().reduced (24).removeFromTop (40), juce::Justification::centredLeft, true);
}

bool HelpOverlay::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (onClose != nullptr)
            onClose();

        return true;
    }

    return false;
}

void HelpOverlay::resized()
{
    closeButton.setBounds (getWidth() - 24 - 90, 28, 90, 30);
}

void HelpOverlay::showPage (int index)
{
    currentPage = juce::jlimit (0, numPages - 1, index);
    repaint();
}
