#pragma once

#include <JuceHeader.h>

#include <array>
#include <vector>

// The eight modes of the catalogue, each as seven scale steps in semitones above the tonic.

using ModeSteps = std::array<int, 7>;

constexpr int numModes = 8;

// Mode keys as the catalogue spells them, in the order the editor lists them.
constexpr std::array<const char*, numModes> modeKeys { "natural_minor", "harmonic_minor", "phrygian", "major",
                                                       "dorian", "lydian", "mixolydian", "locrian" };

// Brings any int into 0..11 without overflowing on the way.
int toPitchClass (int value) noexcept;

// The steps of the mode; any text that is not one of the other seven keys (exact case) gives natural minor.
// Returns a reference to a static table, so it never allocates.
const ModeSteps& getModeIntervals (const juce::String& modeKey) noexcept;

// The step of one scale degree; degrees outside 1..7 are clamped to the nearest end of the scale.
int getModeStep (const juce::String& modeKey, int degree) noexcept;

// Pitch class of the chord root on a degree of the mode in a key, i.e. where interval 0 of that chord sounds.
int getChordRootPitchClass (const juce::String& modeKey, int degree, int keyOffset) noexcept;

// The seven pitch classes of the mode in a key, tonic first, in degree order (not sorted).
std::vector<int> buildModeScale (const juce::String& modeKey, int keyOffset);

// The sounding pitch classes of a chord given as intervals above a scale degree, ascending and without repeats.
std::vector<int> getChordPitchClasses (const juce::String& modeKey, int degree, const std::vector<int>& intervals, int keyOffset);
