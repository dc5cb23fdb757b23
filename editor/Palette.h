#pragma once

#include <JuceHeader.h>

// The named colours every view of the editor draws with (ARGB, alpha in the top byte).
//
// Each file has its own copy of them (not one inline variable for the whole module), made before
// anything that file defines after including this: a colour worked out from them when the module
// loads, in a constant of a file, is right whatever compiler builds it. clang for MinGW, which
// builds the ARM64 Windows module, keeps a shared copy's constructor from the first file linked
// that uses it and runs it after the constructors of files linked later: a constant of theirs
// would read a colour that is still zero.
namespace Palette
{
const juce::Colour background { 0xff05173a };
const juce::Colour backgroundGlow { 0xff0a3568 };
const juce::Colour gridLine { 0x17ffffff };
const juce::Colour outline { 0x47ffffff };
const juce::Colour textPrimary { 0xfff4f8ff };
const juce::Colour textSecondary { 0xffadc6ea };
const juce::Colour accent { 0xff4ab3fd };
const juce::Colour accentLight { 0xff8ed4ff };
const juce::Colour helpBodyText { 0xe0f4f8ff };

// Orange of the lit PREVIEW MAP and LISTENING buttons and of a favourite star.
const juce::Colour activeOrange { 0xfff97316 };
} // namespace Palette
