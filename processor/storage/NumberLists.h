#pragma once

#include <JuceHeader.h>

#include <vector>

// Numbers and comma lists as the saved state and the chord set files store them in XML attributes:
// decimal values joined with "," and no spaces. Readers are lenient in the way of the C library's
// atoi, but never overflow: every text gives a defined value.

// Leading white space, an optional sign, then decimal digits up to the first other character; 0 when
// there are none. Values beyond the int range saturate at its ends.
int readIntLikeAtoi (const juce::String& text);

// A number as juce::String::getDoubleValue reads it, except that an exponent too long for that reader
// (whose exponent arithmetic would overflow) is cut to four digits, which still means 0 or infinity.
double readDoubleValue (const juce::String& text);

// Split at every ","; tokens that are empty once trimmed are skipped, the others read with the readers
// above. Values keep their order and repeats.
std::vector<int> readIntList (const juce::String& text);
std::vector<double> readDoubleList (const juce::String& text);

// Bool attributes as juce::var reads them from text: a non-zero number, or "true" or "yes" in any case.
bool readBoolText (const juce::String& text);

// Decimal values joined with ",", no spaces.
juce::String writeIntList (const std::vector<int>& values);
