#pragma once

#include <JuceHeader.h>

#include <optional>

// Whole-file reads and writes for the user's own files (favourites, chord sets), where a failure must
// never leave a half-written or emptied file behind.

// Writes the bytes to a new file beside the target and moves it over the target only once every byte
// is on disk. On any failure the target keeps its old contents and the partial file is removed.
bool replaceFileContents (const juce::File& target, const void* data, size_t numBytes);

// Every byte of the file, or nothing when it cannot be opened, cannot be read to its end, or is
// larger than maxBytes.
std::optional<juce::MemoryBlock> readWholeFile (const juce::File& file, juce::int64 maxBytes);
