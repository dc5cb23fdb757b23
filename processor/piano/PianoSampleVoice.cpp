#include "processor/piano/PianoSampleVoice.h"

#include "processor/piano/PianoSampleSound.h"

#include <cmath>

bool PianoSampleVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<const PianoSampleSound*> (sound) != nullptr;
}

void PianoSampleVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* s, int)
{
    const auto* sound = dynamic_cast<const PianoSampleSound*> (s);

    // A recording that could not be decoded leaves its notes silent.
    if (sound == nullptr || ! sound->hasSampleData())
    {
        clearCurrentNote();
        return;
    }

    const auto sourceRate = sound->getSample().sampleRate;
    pitchRatio = std::pow (2.0, (midiNoteNumber - sound->getRootNote()) / 12.0) * sourceRate / getSampleRate();
    sourceSamplePosition = 0.0;
    leftGain = velocity;
    rightGain = velocity;

    // The envelope runs at the recording's rate while it advances once per output sample, as
    // JUCE's own sampler voice does: the piano's attack and release are tuned to that.
    envelope.setSampleRate (sourceRate);
    envelope.setParameters (sound->getEnvelope());
    envelope.noteOn();
}

void PianoSampleVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
    {
        envelope.noteOff();
    }
    else
    {
        clearCurrentNote();
        envelope.reset();
    }
}

void PianoSampleVoice::pitchWheelMoved (int) {}
void PianoSampleVoice::controllerMoved (int, int) {}

void PianoSampleVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    const auto* sound = static_cast<const PianoSampleSound*> (getCurrentlyPlayingSound().get());

    if (sound == nullptr)
        return;

    const auto& sample = sound->getSample();
    const auto* const inL = sample.getChannel (0);
    const auto* const inR = sample.numChannels > 1 ? sample.getChannel (1) : nullptr;

    float* outL = outputBuffer.getWritePointer (0, startSample);
    float* outR = outputBuffer.getNumChannels() > 1 ? outputBuffer.getWritePointer (1, startSample) : nullptr;

    while (--numSamples >= 0)
    {
        const auto pos = (int) sourceSamplePosition;
        const auto alpha = (float) (sourceSamplePosition - pos);
        const auto invAlpha = 1.0f - alpha;

        // Interpolated between the 16-bit values, then brought to full scale 1.0: scaling by a power
        // of two rounds nothing, so this is exactly the sum of the floats a float decode holds.
        float l = ((float) inL[pos] * invAlpha + (float) inL[pos + 1] * alpha) * DecodedPianoSample::step;
        float r = inR != nullptr ? ((float) inR[pos] * invAlpha + (float) inR[pos + 1] * alpha) * DecodedPianoSample::step : l;

        const auto envelopeValue = envelope.getNextSample();
        l *= leftGain * envelopeValue;
        r *= rightGain * envelopeValue;

        if (outR != nullptr)
        {
            *outL++ += l;
            *outR++ += r;
        }
        else
        {
            *outL++ += (l + r) * 0.5f;
        }

        sourceSamplePosition += pitchRatio;

        // The four samples of headroom past the end keep pos + 1 inside the data.
        if (sourceSamplePosition > sample.length)
        {
            stopNote (0.0f, false);
            break;
        }
    }
}
