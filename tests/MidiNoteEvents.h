#pragma once

#include <JuceHeader.h>

#include <vector>

// The note-ons and note-offs of a one-track MIDI file, as tests compare them.
struct MidiNoteEvent
{
    bool on;
    int note;
    int velocity;
    double tick;
};

// Empty unless the file has exactly one track.
inline std::vector<MidiNoteEvent> noteEventsOf (const juce::MidiFile& midi)
{
    std::vector<MidiNoteEvent> events;

    if (midi.getNumTracks() != 1)
        return events;

    for (const auto* holder : *midi.getTrack (0))
    {
        const auto& m = holder->message;

        if (m.isNoteOnOrOff())
            events.push_back ({ m.isNoteOn(), m.getNoteNumber(), m.getVelocity(), m.getTimeStamp() });
    }

    return events;
}
