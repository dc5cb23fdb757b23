#pragma once

#include <JuceHeader.h>

#include <array>
#include <functional>

// One recorded note of the built-in piano.
struct PianoSampleInfo
{
    const char* resourceStem; // the embedded resource is named stem + "_flac"
    int rootNote;             // the MIDI note the recording plays at its own pitch
};

// The 30 recordings in ascending root order, three semitones apart from A0 (21) to C8 (108).
extern const std::array<PianoSampleInfo, 30> pianoSamples;

// The row of pianoSamples that plays a MIDI note: the one whose root is nearest.
int pianoSampleIndexForNote (int note);

// Finds an embedded resource by name; a name it does not know gives null and a size of 0.
using PianoResourceLookup = std::function<const char*(const char* name, int& numBytes)>;

// Decodes every recording that the lookup finds and that reads as FLAC into one sampler sound and
// adds it to the synthesiser. A missing or undecodable recording leaves its notes silent.
void addPianoSounds (juce::Synthesiser& synth, const PianoResourceLookup& lookup);

// The same with the recordings compiled into the module.
void addBuiltInPianoSounds (juce::Synthesiser& synth);
