/*
 * Plays short preview notes: note numbers wait in a FIFO until the next block starts them at its
 * first sample, and each one ends after a fixed time. Active notes fill the front of a fixed
 * array, each with its remaining samples. All note-ons and note-offs go through the shared
 * SoundingNotes under the audition source.
 */
#include "processor/realtime/NoteAudition.h"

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

    // Written as a negation so that a NaN rate also gives 1.
    if (! (samples >= 1.0))
        return 1;

    return samples < (double) INT_MAX ? (int) samples : INT_MAX;
}

constexpr auto source = SoundingNotes::Source::audition;
} // namespace

NoteAudition::NoteAudition (SoundingNotes& soundingOutputNotes)
    : soundingNotes (soundingOutputNotes)
{
}

void NoteAudition::queue (int noteNumber)
{
    if (noteNumber < 0 || noteNumber > 127)
        return;

    // A full FIFO yields an empty scope, so the note is dropped.
    const auto scope = fifo.write (1);
    scope.forEach ([this, noteNumber] (int index) { queued[(size_t) index] = noteNumber; });
}

void NoteAudition::startVoice (int note, int lengthSamples, juce::MidiBuffer& output) noexcept
{
    // Searched before the capacity check, so a sounding pitch restarts even when all voices are
    // taken.
    for (int i = voiceCount - 1; i >= 0; --i)
    {
        auto& voice = voices[(size_t) i];

        if (voice.noteNumber == note)
        {
            soundingNotes.noteOff (source, 1, note, 0, output);
            soundingNotes.noteOn (source, juce::MidiMessage::noteOn (1, note, auditionVelocity), 0, output);
            voice.samplesLeft = lengthSamples;
            return;
        }
    }

    if (voiceCount >= (int) voices.size())
        return;

    soundingNotes.noteOn (source, juce::MidiMessage::noteOn (1, note, auditionVelocity), 0, output);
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

        // Strictly less, as an offset equal to numSamples lies past the buffer. With 30870 samples
        // and blocks of 512, 150 remain after 60 blocks, so the note-off falls at sample 150 of
        // the 61st.
        if (voice.samplesLeft < numSamples)
        {
            soundingNotes.noteOff (source, 1, voice.noteNumber, juce::jmax (0, voice.samplesLeft), output);
            // The last voice fills the gap; counting down means it was already handled in this
            // block.
            voice = voices[(size_t) --voiceCount];
        }
        else
        {
            voice.samplesLeft -= numSamples;
        }
    }
}

void NoteAudition::endSoundingNotesAtNextBlock() noexcept
{
    for (int i = 0; i < voiceCount; ++i)
        soundingNotes.noteOffAtNextBlock (source, 1, voices[(size_t) i].noteNumber);

    // Keeps play from ending these notes again; queued notes stay and still start.
    voiceCount = 0;
}

void NoteAudition::forgetEverything() noexcept
{
    endSoundingNotesAtNextBlock();
    fifo.reset();
}
