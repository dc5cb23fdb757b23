#pragma once

#include "theory/ProgressionPattern.h"

#include <JuceHeader.h>

// How the pattern browser names and orders the modes, and how it maps the mode box's ids (1 "All
// Modes", 2..9 the modes, 10 the user's favourites, 11 the built-in favourites) to filter keys.

// The mode key or filter id of a mode box id; unknown ids, 0 included, give the user's favourites.
juce::String comboIdToModeKey (int id);

// The mode box id (2..9) of a mode key; anything else gives 2, natural minor.
int modeKeyToComboId (const juce::String& modeKey);

// The position of a mode in the browser's list, 0..7; anything else comes after them all as 8.
int getModeRank (const juce::String& modeKey);

// "Natural Minor" and so on; empty for anything that is not one of the eight mode keys.
juce::String getModeDisplayName (const juce::String& modeKey);

// The text of a pattern in the pattern list, e.g. "Natural Minor · 167A · Emotional / Uplifting".
juce::String makePatternItemText (const ProgressionPattern& pattern);
