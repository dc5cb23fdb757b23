#pragma once

#include <JuceHeader.h>

// The named colours every view of the editor draws with (ARGB, alpha in the top byte).
namespace Palette
{
inline const juce::Colour background { 0xff05173a };
inline const juce::Colour backgroundGlow { 0xff0a3568 };
inline const juce::Colour gridLine { 0x17ffffff };
inline const juce::Colour outline { 0x47ffffff };
inline const juce::Colour textPrimary { 0xfff4f8ff };
inline const juce::Colour textSecondary { 0xffadc6ea };
inline const juce::Colour accent { 0xff4ab3fd };
inline const juce::Colour accentLight { 0xff8ed4ff };
inline const juce::Colour helpBodyText { 0xe0f4f8ff };

// Orange of the lit PREVIEW MAP and LISTENING buttons and of a favourite star.
inline const juce::Colour activeOrange { 0xfff97316 };
} // namespace Palette
