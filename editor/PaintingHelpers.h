#pragma once

#include <JuceHeader.h>

// Shared painting of the editor's surfaces. Message thread only.

// A rounded translucent card behind a group of controls.
void drawPanelCard (juce::Graphics& g, juce::Rectangle<int> bounds);

// "TONVALE MISTREL" in Montserrat Black at the given font height, centred in bounds; the first
// word glows.
void drawLogo (juce::Graphics& g, juce::Rectangle<int> bounds, float size);

// The dark-blue background: a vertical gradient with a lighter middle band, under a grid of fine
// (24 px) and coarse (96 px) lines that fades out towards the bottom. The grid starts at the
// graphics origin, so callers pass bounds that start there.
void drawGridBackground (juce::Graphics& g, juce::Rectangle<int> bounds);
