#pragma once

// What a Windows module asks of the system and offers to it, read from its file: the DLLs its
// import tables name (the ones Windows' loader must find before the module runs at all, and the
// delay-loaded ones) and the names it exports. Reads 64-bit modules (PE32+) only; every offset is
// checked against the file, so a damaged file gives no answer rather than a wrong one.
#include <JuceHeader.h>

#include <cstdint>
#include <optional>

struct PortableExecutableLinks
{
    uint32_t machine = 0; // the processor the code is for: 0x8664 x86-64, 0xaa64 ARM64
    juce::StringArray importedLibraries; // as the tables spell them, e.g. "KERNEL32.dll"
    juce::StringArray delayLoadedLibraries;
    juce::StringArray exportedNames;
};

std::optional<PortableExecutableLinks> readPortableExecutableLinks (const juce::MemoryBlock& file);
