#pragma once

#include <JuceHeader.h>

#include "theory/SnapMode.h"

#include <array>
#include <map>
#include <optional>
#include <vector>

// The plug-in state block that the host keeps in its project: JUCE's binary XML wrapper (magic "VC2!",
// a 32-bit length, the text, a terminating zero) around a single-line document whose root is
// "TonvaleMistrelState". Both directions are plain functions of this record, so the format can be
// tested and fuzzed without a processor.

constexpr int savedCustomChordSlots = 8;

struct SavedCustomChords
{
    int count = 0;                                                                   // 0..8
    std::array<std::vector<int>, savedCustomChordSlots> notes {};                    // pitch classes 0..11, no repeats, stored order
    std::array<int, savedCustomChordSlots> roots { -1, -1, -1, -1, -1, -1, -1, -1 }; // -1..11
    int rotationOffset = 0;                                                          // 0..count-1
    bool timingDragged = false;
    std::vector<double> durationsBeats;  // empty, or count lengths in beats
    std::vector<int> rememberedKeyScale; // pitch classes 0..11, no repeats
    int rememberedKeyTonic = -1;         // -1..11; -1 whenever the scale is empty
};

struct SavedPluginState
{
    juce::String patternId;
    int keyOffset = 0; // 0..11
    int loopBars = 4;  // 1, 2, 4 or 8
    bool internalSound = true;
    bool bypassed = false;
    bool spreadVoicing = true;
    SnapMode snapMode = SnapMode::chords; // stored as 0..2
    bool useCustomProgression = false;
    int patternRotation = 0; // the steps taken, as saved; the restore bounds it
    SavedCustomChords customChords;
    std::map<juce::String, std::vector<int>> chordTimingOverrides; // every length above 0, each total within int
};

// Custom chord lengths the restore keeps: finite, no shorter than the six-decimal text can show and no
// longer than a million beats, so that what is saved reads back as the same text.
constexpr double minSavedChordBeats = 0.000001;
constexpr double maxSavedChordBeats = 1000000.0;

// The longest XML text a restore reads. The plug-in writes under a kilobyte, and under 100 kilobytes
// with the timing of every catalogue pattern dragged; a host's chunk far beyond that is no state of
// this plug-in, and reading it would hold the host's thread for seconds.
constexpr size_t maxStateXmlBytes = 1024 * 1024;

// Replaces the contents of destData with the block for the state.
void writePluginStateBlock (const SavedPluginState& state, juce::MemoryBlock& destData);

// The state a block holds, or nothing when the block is too short, has another magic, a length field of
// 0 or less, text longer than maxStateXmlBytes, or text that is not XML. Missing values take their defaults, and so do values outside the
// ranges above; the snap mode and the chord count are clamped into theirs.
std::optional<SavedPluginState> readPluginStateBlock (const void* data, int sizeInBytes);
