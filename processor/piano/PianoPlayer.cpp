#include "processor/piano/PianoPlayer.h"

#include "processor/piano/BuiltInPiano.h"
#include "processor/piano/PianoSampleVoice.h"

#include <cmath>

namespace
{
constexpr int numPianoVoices = 16;
} // namespace

PianoPlayer::PianoPlayer()
{
    for (int i = 0; i < numPianoVoices; ++i)
        synth.addVoice (new PianoSampleVoice());

    addBuiltInPianoSounds (synth);
}

PianoPlayer::~PianoPlayer()
{
    synth.clearVoices();
    synth.clearSounds();
}

void PianoPlayer::prepare (double sampleRate)
{
    synth.setCurrentPlaybackSampleRate (sampleRate);
}

void PianoPlayer::render (juce::AudioBuffer<float>& audio, const juce::MidiBuffer& midi) noexcept
{
    audio.clear();

    if (! soundOn.load())
    {
        // The piano hears no MIDI while it is off, so it would miss the releases of the notes it
        // was playing: silence them now, so that only notes started after it is back on sound.
        synth.allNotesOff (0, false);
        return;
    }

    if (audio.getNumSamples() < 1)
        return;

    synth.renderNextBlock (audio, midi, 0, audio.getNumSamples());

    // No voice wrote to the cleared buffer: it stays silent, as tanh (0) is 0, without a tanh for
    // every sample of every idle block.
    if (audio.hasBeenCleared())
        return;

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        auto* samples = audio.getWritePointer (channel);

        for (int i = 0; i < audio.getNumSamples(); ++i)
            samples[i] = std::tanh (samples[i]);
    }
}
