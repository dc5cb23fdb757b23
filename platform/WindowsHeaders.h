#pragma once

// The Windows API, without windows.h's min and max macros (they would replace std::min and
// std::max) and without its 16-bit pointer qualifiers near and far (common words for other things).
#include <JuceHeader.h>

#if JUCE_WINDOWS
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shlobj.h>
#undef near
#undef far
#endif
