/*
 * Paints a nearly opaque veil, a dashed frame inset by 14 pixels and two centred texts, all worked
 * out from the current size. Sizes are held at zero or above, so a tiny window gives no negative
 * rectangles.
 */
#include "editor/MidiDropOverlay.h"

#include "editor/Fonts.h"
#include "editor/Palette.h"

MidiDropOverlay::MidiDropOverlay()
{
    setInterceptsMouseClicks (false, false);
}

void MidiDropOverlay::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background.withAlpha ((juce::uint8) 224));

    const int w = juce::jmax (getWidth() - 28, 0);
    const int h = juce::jmax (getHeight() - 28, 0);

    juce::Path frame;
    frame.addRoundedRectangle (14.0f, 14.0f, (float) w, (float) h, 16.0f);
    juce::Path dashed;
    const float dashes[] = { 12.0f, 8.0f };
    juce::PathStrokeType (2.5f).createDashedStroke (dashed, frame, dashes, 2);
    g.setColour (Palette::accentLight);
    g.fillPath (dashed);

    g.setColour (Palette::textPrimary);
    g.setFont (makeFont ("ExtraBold", 30.0f));
    // The two texts meet just below the middle: with h = 400 this box ends at y = 220 and the next
    // one starts at 226.
    g.drawText ("DROP YOUR MIDI HERE", juce::Rectangle<int> (14, 14, w, juce::roundToInt (h / 2.0 + 6.0)),
                juce::Justification::centredBottom, true);

    g.setColour (Palette::textSecondary);
    g.setFont (makeFont ("Medium", 15.0f));
    g.drawText ("Tonvale Mistrel finds the chords in it and builds your chord map",
                juce::Rectangle<int> (14, juce::roundToInt (h / 2.0 + 26.0), w, juce::roundToInt (juce::jmax (h / 2.0 - 12.0, 0.0))),
                juce::Justification::centredTop, true);
}
