#pragma once

#include <JuceHeader.h>

#include <optional>

// A state block as juce::AudioProcessor::copyXmlToBinary lays it out ("VC2!", the length, the text,
// a zero), with the real length unless told otherwise.
inline juce::MemoryBlock makeStateBlock (const juce::String& text, std::optional<int> lengthField = std::nullopt, bool terminate = true)
{
    const auto size = text.getNumBytesAsUTF8();
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt (lengthField.value_or ((int) size));
    out.write (text.toRawUTF8(), size);

    if (terminate)
        out.writeByte (0);

    return out.getMemoryBlock();
}

// The same around raw bytes, which need not be UTF-8 and may hold zeros.
inline juce::MemoryBlock makeStateBlockOfBytes (const void* text, size_t size)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) size);
    out.write (text, size);
    out.writeByte (0);
    return out.getMemoryBlock();
}
