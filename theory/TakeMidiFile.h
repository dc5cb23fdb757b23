#pragma once

#include "theory/TimedNote.h"

#include <JuceHeader.h>

#include <vector>

// A recorded take as a MIDI file of 960 ticks per quarter note with one track on channel 1, its
// beats counted from the bar line (a multiple of 4 beats) at or before the earlier of the take's
// start and its earliest note; a negative start is unknown and only the notes count. No tempo or
// metre events: a host plays it at the project's own tempo.
juce::MidiFile makeTakeMidiFile (const std::vector<TimedNote>& notes, double takeStartBeat);
