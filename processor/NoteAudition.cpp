/*
 * Turns queued note numbers into short notes in a MIDI buffer. queue puts a number into a FIFO;
 * play drains it once per block, starts voices at sample 0 and counts them down to their
 * note-offs. Voices carry over between blocks, so a note ends only if play keeps being called.
 */
#include "processor/NoteAudition.h"

#include <climits>
#include <cmath>

namespace
{
constexpr juce::uint8 auditionVelocity = 96;

// Seven tenths of the rate, computed so that whole rates give whole samples: 44100 * 0.7 in floating
// point lies just below 30870. The bounds keep the conversion to int defined.
int lengthInSamples (double sampleRate) noexcept
{
    const double samples = std::floor (sampleRate * 7.0 / 10.0);

    // The negated test also catches a NaN rate.
    if (! (samples >= 1.0))
        return 1;

    return samples < (double) INT_MAX ? (int) samples : INT_MAX;
}

juce::MidiMessage noteOffMessage (int note)
{
    return juce::MidiMessage::noteOff (1, note, (juce::uint8) 0);
}
} // namespace

void NoteAudition::queue (int noteNumber)
{
    if (noteNumber < 0 || noteNumber > 127)
        return;

    const auto scope = fifo.write (1);
    scope.forEach ([this, noteNumber] (int index) { queued[(size_t) index] = noteNumber; });
}

void NoteAudition::startVoice (int note, int lengthSamples, juce::MidiBuffer& output) noexcept
{
    for (int i = voiceCount - 1; i >= 0; --i)
    {
        auto& voice = voices[(size_t) i];

        if (voice.noteNumber == note)
        {
            // Note-off precedes note-on, and the running voice is reused, so one note number never
            // holds two voices.
            output.addEvent (noteOffMessage (note), 0);
            output.addEvent (juce::MidiMessage::noteOn (1, note, auditionVelocity), 0);
            voice.samplesLeft = lengthSamples;
            return;
        }
    }

    // With no free voice the note is dropped before its note-on, as nothing would later end it.
    if (voiceCount >= (int) voices.size())
        return;

    output.addEvent (juce::MidiMessage::noteOn (1, note, auditionVelocity), 0);
    voices[(size_t) voiceCount++] = { note, lengthSamples };
}

void NoteAudition::play (int numSamples, double sampleRate, juce::MidiBuffer& output) noexcept
{
    const int lengthSamples = lengthInSamples (sampleRate);

    {
        const auto scope = fifo.read (fifo.getNumReady());
        scope.forEach ([this, lengthSamples, &output] (int index) { startVoice (queued[(size_t) index], lengthSamples, output); });
    }

    for (int i = voiceCount - 1; i >= 0; --i)
    {
        auto& voice = voices[(size_t) i];

        // At 44100 Hz and 512-sample blocks, 30870 samples leave 150 after 60 blocks, so the
        // note-off lands at sample 150 of the next.
        if (voice.samplesLeft < numSamples)
        {
            output.addEvent (noteOffMessage (voice.noteNumber), juce::jmax (0, voice.samplesLeft));
            // The last voice fills the gap; walking downwards means it was already handled.
            voice = voices[(size_t) --voiceCount];
        }
        else
        {
            voice.samplesLeft -= numSamples;
        }
    }
}
