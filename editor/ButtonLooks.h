#pragma once

#include <JuceHeader.h>

// How the editor's text buttons show whether they are lit: a fill and a text colour each.
void setButtonLook (juce::TextButton& button, juce::Colour fill, juce::Colour text);

// Lit toggles in the header and SPREAD VOICING dim their text when off.
void setToggleLook (juce::TextButton& button, bool lit);

// Buttons of a choice group and the browser's filter toggles keep full-strength text when off.
void setGroupLook (juce::TextButton& button, bool lit);

// PREVIEW MAP, RECORD and LEARN light in their own colours while active.
void setActionLook (juce::TextButton& button, bool lit, juce::Colour litFill, juce::Colour litText);
