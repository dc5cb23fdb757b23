#pragma once

#include <JuceHeader.h>

#include "processor/piano/PianoRecordings.h"
#include "processor/piano/PianoSampleTable.h"

#include <memory>

// Adds one sound per decoded recording to the synthesiser, each playing the notes nearest its root.
// The sounds share the recordings instead of copying them; a missing row leaves its notes silent.
void addPianoSounds (juce::Synthesiser& synth, const std::shared_ptr<const PianoRecordings>& recordings);

// The same with recordings that the lookup finds, decoded for this synthesiser alone.
void addPianoSounds (juce::Synthesiser& synth, const PianoResourceLookup& lookup);

// The same with the recordings compiled into the module, shared by every plug-in instance.
void addBuiltInPianoSounds (juce::Synthesiser& synth);
