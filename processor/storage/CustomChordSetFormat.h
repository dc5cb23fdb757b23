#pragma once

#include <JuceHeader.h>

#include <array>
#include <optional>
#include <vector>

// The ".tmchords" file of a saved custom chord set: XML with the root "TonvaleMistrelCustomChords"
// ("name", "chordCount") and one "Slot" ("notes") per chord. Only the pitch classes are kept: no roots,
// lengths, key or rotation.

constexpr int chordSetSlots = 8;

// Chord set files are a few hundred bytes; anything far beyond that is not one.
constexpr juce::int64 maxChordSetFileBytes = 1024 * 1024;

// The file's bytes: UTF-8 with an XML declaration, "\r\n" line ends, wrapped at 60 columns. Slots from
// count on are not written.
juce::MemoryBlock writeCustomChordSetFile (const juce::String& name,
                                           const std::array<std::vector<int>, chordSetSlots>& notes,
                                           int count);

// The chords of a file's text (at most 8, each ascending without repeats, pitch classes outside 0..11
// dropped), or nothing when the text is not XML. Any root tag and any child tags are accepted.
// "chordCount" sets the number of chords (below 0: none), filling up with chords without notes;
// without it, chords without notes are left out.
std::optional<std::vector<std::vector<int>>> readCustomChordSetText (const juce::String& text);
