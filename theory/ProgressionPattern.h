#pragma once

#include <JuceHeader.h>

#include <vector>

// One catalogue entry: a chord progression written in C, four bars long at 96 ticks per beat.
struct ProgressionPattern
{
    juce::String id;              // unique; favourites, timing overrides and saved state refer to a pattern by it
    juce::String mode;            // mode key, see Modes.h
    juce::String filenameDegrees; // the degrees as digits, e.g. "1265"
    juce::String variantLetter;   // "A".."D", or empty
    juce::String primaryDescriptor;
    juce::String secondaryDescriptor;
    juce::String qualityFolder; // "triad", "extended", "five_notes" or empty
    int chordCount = 0;
    std::vector<int> degrees;                     // scale degree 1..7 of each chord's root
    std::vector<std::vector<int>> chordIntervals; // semitones above each chord's root
    std::vector<int> chordDurationsTicks;         // ticks of the four-bar form
};

// Browser filter values that are not mode keys.
extern const juce::String favoritesFilterId;      // the user's favourites
extern const juce::String allModesFilterId;       // every pattern
extern const juce::String makerFavoritesFilterId; // the built-in favourites list
