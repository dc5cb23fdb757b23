#pragma once

#include <JuceHeader.h>

// The help pages' text markup. "**" toggles bold, "[[" starts and "]]" ends the label style that
// names an on-screen control; markers are not shown and there is no escape for them. Spaces and
// opening parentheses just before a marker take the style the marker starts, so "([[1 BAR]]"
// draws its parenthesis as part of the label.
//
// Regular runs are Montserrat Regular in the given colour, bold runs Bold in the primary text
// colour, labels ExtraBold in the light accent; all at the given size, left-justified, wrapped
// by word.
juce::AttributedString makeHelpText (const juce::String& text, float size, juce::Colour colour, float lineSpacing);

// The height of the laid-out text at the given width, rounded up to a whole pixel.
int measureHelpText (const juce::AttributedString& text, float width);
