/*
 * Builds a one-track MIDI file from notes timed in beats. The origin is settled first because each
 * event's tick is measured from it.
 */
#include "theory/TakeMidiFile.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int ticksPerQuarterNote = 960;
constexpr double beatsPerBar = 4.0;
} // namespace

juce::MidiFile makeTakeMidiFile (const std::vector<TimedNote>& notes, double takeStartBeat)
{
    double origin = takeStartBeat;

    if (! notes.empty())
    {
        const double firstNote = std::min_element (notes.begin(), notes.end(), [] (const TimedNote& a, const TimedNote& b) {
                                     return a.startBeat < b.startBeat;
                                 })->startBeat;
        origin = origin < 0.0 ? firstNote : std::min (origin, firstNote);
    }

    // Counted from a bar line, the melody lands on the host's grid wherever the file is dropped on one.
    origin = std::floor (origin / beatsPerBar) * beatsPerBar;

    juce::MidiMessageSequence track;

    for (const auto& note : notes)
    {
        const int noteNumber = note.noteNumber & 0x7f;
        // At least 1, because a note-on with velocity 0 means a note-off.
        const auto velocity = (juce::uint8) std::clamp (note.velocity, 1, 127);
        track.addEvent (juce::MidiMessage (0x90, noteNumber, velocity), (note.startBeat - origin) * ticksPerQuarterNote);
        track.addEvent (juce::MidiMessage (0x80, noteNumber, 0), (note.endBeat - origin) * ticksPerQuarterNote);
    }

    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarterNote);
    midi.addTrack (track);
    return midi;
}
