#pragma once

#include "theory/ChordTimeline.h"
#include "theory/SnapMode.h"

#include <JuceHeader.h>

#include <vector>

// The chord map as a MIDI file that the user drops onto a host track as a guide: every note that a
// played note may snap to, held for the length of its chord, from A0's root upward to 119. The loop
// repeats until the file covers at least 16 beats. One track on channel 1 at 960 ticks per quarter
// note, velocity 100, no tempo or metre events. The snap mode with the scale and key picks each
// chord's notes as the snapping does. A timeline without segments or without a positive, finite loop
// length gives a file with no tracks.
juce::MidiFile makeChordMapGuideMidiFile (const ChordTimeline& timeline,
                                          SnapMode snapMode,
                                          const std::vector<int>& scalePitchClasses,
                                          int keyPitchClass);
