#pragma once

#include <JuceHeader.h>

#include <cstdint>
#include <memory>

// One recording of the piano decoded into memory as the 16-bit integers its FLAC holds, which take
// half the room of float and lose nothing: the voice turns them into float as it plays them. It is
// made whole before any sound can play it and is never changed afterwards, so the sounds of every
// plug-in instance can read it at once.
struct DecodedPianoSample
{
    // Samples stored past the recording's length, read as silence, so that interpolating between a
    // sample and the next never reads outside the data.
    static constexpr int headroom = 4;

    std::unique_ptr<std::int16_t[]> samples; // channel after channel, each length + headroom long
    int numChannels = 0;                     // at most two
    double sampleRate = 0.0;
    int length = 0; // 0: the recording had no usable rate or length, and its notes stay silent

    int getNumStoredSamples() const noexcept { return length + headroom; }
    const std::int16_t* getChannel (int channel) const noexcept { return samples.get() + (size_t) channel * (size_t) getNumStoredSamples(); }

    // Full scale is 1.0: a value times the step is exactly the float that a float decode of the
    // same recording holds.
    static constexpr float step = 1.0f / 32768.0f;
    static float toFloat (std::int16_t value) noexcept { return (float) value * step; }
};

// Decodes what a sampler sound plays of a recording: at most maxLengthSeconds of it (and the
// headroom past that, read as silence beyond the recording's end), at most two channels. A source
// deeper than 16 bits keeps its top 16 (the build stores every recording at 16); one in floating
// point, which FLAC never is, is left without data.
DecodedPianoSample decodePianoSample (juce::AudioFormatReader& reader, double maxLengthSeconds);

// A sampler sound that plays a decoded recording it shares with other sounds instead of owning a
// copy: the recording's key range, root note and envelope, read by PianoSampleVoice.
class PianoSampleSound final : public juce::SynthesiserSound
{
public:
    PianoSampleSound (const juce::String& soundName,
                      std::shared_ptr<const DecodedPianoSample> sampleToPlay,
                      const juce::BigInteger& notes,
                      int midiNoteForNormalPitch,
                      double attackSeconds,
                      double releaseSeconds);

    const juce::String& getName() const noexcept { return name; }
    const DecodedPianoSample& getSample() const noexcept { return *sample; }
    bool hasSampleData() const noexcept { return sample->length > 0; }
    int getRootNote() const noexcept { return rootNote; }
    const juce::ADSR::Parameters& getEnvelope() const noexcept { return envelope; }

    bool appliesToNote (int midiNoteNumber) override;
    bool appliesToChannel (int midiChannel) override;

private:
    juce::String name;
    std::shared_ptr<const DecodedPianoSample> sample;
    juce::BigInteger midiNotes;
    int rootNote = 0;
    juce::ADSR::Parameters envelope;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoSampleSound)
};
