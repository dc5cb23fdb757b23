#pragma once

#include <JuceHeader.h>

#include <memory>

// One recording of the piano decoded into memory. It is made whole before any sound can play it and
// is never changed afterwards, so the sounds of every plug-in instance can read it at once.
struct DecodedPianoSample
{
    juce::AudioBuffer<float> data; // length samples and four of headroom, at most two channels
    double sampleRate = 0.0;
    int length = 0; // 0: the recording had no usable rate or length, and its notes stay silent
};

// Decodes what a sampler sound plays of a recording: at most maxLengthSeconds of it (and four
// samples past that, read as silence beyond the recording's end), at most two channels, as float.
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
