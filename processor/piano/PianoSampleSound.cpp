#include "processor/piano/PianoSampleSound.h"

DecodedPianoSample decodePianoSample (juce::AudioFormatReader& reader, double maxLengthSeconds)
{
    DecodedPianoSample sample;
    sample.sampleRate = reader.sampleRate;

    if (reader.sampleRate <= 0.0 || reader.lengthInSamples <= 0)
        return sample;

    sample.length = juce::jmin ((int) reader.lengthInSamples, (int) (maxLengthSeconds * reader.sampleRate));
    sample.data.setSize (juce::jmin (2, (int) reader.numChannels), sample.length + 4);
    reader.read (&sample.data, 0, sample.length + 4, 0, true, true);
    return sample;
}

PianoSampleSound::PianoSampleSound (const juce::String& soundName,
                                    std::shared_ptr<const DecodedPianoSample> sampleToPlay,
                                    const juce::BigInteger& notes,
                                    int midiNoteForNormalPitch,
                                    double attackSeconds,
                                    double releaseSeconds)
    : name (soundName),
      sample (std::move (sampleToPlay)),
      midiNotes (notes),
      rootNote (midiNoteForNormalPitch)
{
    jassert (sample != nullptr);

    // A recording without data keeps the envelope's defaults, as it never sounds.
    if (hasSampleData())
    {
        envelope.attack = (float) attackSeconds;
        envelope.release = (float) releaseSeconds;
    }
}

bool PianoSampleSound::appliesToNote (int midiNoteNumber)
{
    return midiNotes[midiNoteNumber];
}

bool PianoSampleSound::appliesToChannel (int)
{
    return true;
}
