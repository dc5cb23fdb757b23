#pragma once

#include <JuceHeader.h>

// Writes a MIDI file that the user drags out of the window onto a host track: a Standard MIDI File
// (type 1) of the given name directly in the system's temporary folder, replacing an earlier one.
// Returns the file, or an empty juce::File when it cannot be written whole (the earlier file, if
// any, is then left as it was).
juce::File writeTemporaryMidiFile (const juce::MidiFile& midi, const juce::String& fileName);
