#pragma once

#include "theory/TimedNote.h"

#include <JuceHeader.h>

#include <vector>

// A recorded take as a MIDI file of 960 ticks per quarter note with one track on channel 1, its
// beats counted from the take's start, or from its earliest note when the start is unknown
// (negative). No tempo or metre events: a host plays it at the project's own tempo.
juce::MidiFile makeTakeMidiFile (const std::vector<TimedNote>& notes, double takeStartBeat);
