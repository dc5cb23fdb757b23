#pragma once

#include <JuceHeader.h>

// How the editor's text buttons show whether they are lit: a fill and a text colour each, and the
// button's toggle state, which is what a screen reader reads as checked. Every button that can
// light gets its look from one of these from the start, so that it reads as a toggle even unlit.

// Lit toggles in the header and SPREAD VOICING dim their text when off.
void setToggleLook (juce::TextButton& button, bool lit);

// Buttons of a choice group and the browser's filter toggles keep full-strength text when off.
void setGroupLook (juce::TextButton& button, bool lit);

// PREVIEW MAP, RECORD and LEARN light in their own colours while active.
void setActionLook (juce::TextButton& button, bool lit, juce::Colour litFill, juce::Colour litText);
