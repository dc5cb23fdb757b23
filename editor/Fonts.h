#pragma once

#include <JuceHeader.h>

// Every text of the editor is set in the embedded Montserrat family, asked for by style name
// ("Regular", "Medium", "SemiBold", "Bold", "ExtraBold", "Black").

// The embedded family in the named style at the given height (logical pixels).
juce::Font makeFont (const juce::String& styleName, float height);

// The typeface of a style, registered from the embedded font data on first use and then served
// from a cache that lives as long as the module. A style the family lacks gets the Regular face.
// Message thread only.
juce::Typeface::Ptr getTypefaceForStyle (const juce::String& styleName);
