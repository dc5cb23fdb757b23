#pragma once

#include <JuceHeader.h>

#include "theory/ChordDetection.h"
#include "theory/TimedNote.h"

#include <vector>

// Reading the notes of a Standard MIDI File (ticks-per-quarter-note timing) and finding its chords.
// Every failure comes back as a result with ok false and a message for the status line; nothing throws.

// The notes of a file in beats, split so that a drum track cannot drown the harmony.
struct MidiFileNotes
{
    std::vector<TimedNote> mainNotes; // every channel except 10
    std::vector<TimedNote> drumNotes; // channel 10
};

// Larger inputs are refused before parsing: a MIDI file of chords is far smaller, and parsing a huge
// one would take seconds and hundreds of megabytes.
constexpr size_t maxMidiFileBytes = 8 * 1024 * 1024;

// Opens, parses and analyses the file.
ChordDetectionResult detectChordsInMidiFile (const juce::File& file);

// Parses and analyses MIDI file bytes from a stream; fileName only names the source in messages.
ChordDetectionResult detectChordsInMidiStream (juce::InputStream& stream, const juce::String& fileName);

// Analyses a file that is already parsed.
ChordDetectionResult detectChordsInMidiData (const juce::MidiFile& midi);

// The notes of every track in beats, in track order and, within a track, in note-on order. A note-on
// that is never released lasts one beat. Gives no notes when the file does not use ticks per quarter note.
MidiFileNotes readMidiFileNotes (const juce::MidiFile& midi);
