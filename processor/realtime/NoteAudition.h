#pragma once

#include "processor/realtime/SoundingNotes.h"

#include <JuceHeader.h>

#include <array>

// A note clicked into the chord map sounds for 0.7 seconds. Notes pass from the message thread to the
// audio thread through a single-producer, single-consumer queue without a lock. The audition holds its
// notes in the shared output: a note a key or the preview sounds too is struck again and lasts as long
// as the longest of them.
class NoteAudition
{
public:
    explicit NoteAudition (SoundingNotes& soundingOutputNotes);

    // Message thread, the queue's only producer. The queue holds at most 15 unread notes; a request
    // beyond that, or outside 0..127, is dropped.
    void queue (int noteNumber);

    // Audio thread: starts the queued notes (at most 16 at once) and ends the expired ones.
    void play (int numSamples, double sampleRate, juce::MidiBuffer& output) noexcept;

    // The host's reset or release, between blocks: lets every sounding note go; those no key or
    // preview holds end at the next block's start. Notes still queued start then.
    void endSoundingNotesAtNextBlock() noexcept;

    // The host's prepare: the same, and the queue is emptied.
    void forgetEverything() noexcept;

    // Audio thread (or a test between blocks): how many auditioned notes sound.
    int getNumSounding() const noexcept { return voiceCount; }

private:
    struct Voice
    {
        int noteNumber = 0;
        int samplesLeft = 0;
    };

    void startVoice (int note, int lengthSamples, juce::MidiBuffer& output) noexcept;

    SoundingNotes& soundingNotes;
    juce::AbstractFifo fifo { 16 };
    std::array<int, 16> queued {};

    // Audio thread: the first voiceCount entries sound.
    std::array<Voice, 16> voices {};
    int voiceCount = 0;

    JUCE_DECLARE_NON_COPYABLE (NoteAudition)
};
