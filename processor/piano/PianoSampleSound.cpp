#include "processor/piano/PianoSampleSound.h"

DecodedPianoSample decodePianoSample (juce::AudioFormatReader& reader, double maxLengthSeconds)
{
    DecodedPianoSample sample;
    sample.sampleRate = reader.sampleRate;

    if (reader.sampleRate <= 0.0 || reader.lengthInSamples <= 0 || reader.usesFloatingPointData)
        return sample;

    const int length = juce::jmin ((int) reader.lengthInSamples, (int) (maxLengthSeconds * reader.sampleRate));
    const int numChannels = juce::jmin (2, (int) reader.numChannels);
    const int numStored = length + DecodedPianoSample::headroom;
    sample.samples.reset (new std::int16_t[(size_t) numChannels * (size_t) numStored]);
    sample.numChannels = numChannels;
    sample.length = length;

    // The reader gives every sample as a 32-bit integer with the source's bits at the top. It
    // reads a piece at a time into a buffer that stays in the cache, and each piece goes straight
    // into its place in the 16-bit samples: nothing the size of the recording is made twice.
    constexpr int pieceLength = 4096;
    int piece[2][pieceLength];

    for (int start = 0; start < numStored; start += pieceLength)
    {
        const int count = juce::jmin (pieceLength, numStored - start);
        int* const pieceChannels[2] = { piece[0], piece[1] };

        // A recording that stops reading midway stays silent rather than play what it left unread.
        if (! reader.read (pieceChannels, numChannels, start, count, false))
        {
            sample.samples.reset();
            sample.numChannels = 0;
            sample.length = 0;
            return sample;
        }

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* destination = sample.samples.get() + (size_t) channel * (size_t) numStored + (size_t) start;

            for (int i = 0; i < count; ++i)
                destination[i] = (std::int16_t) (piece[channel][i] >> 16);
        }
    }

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
