#pragma once

#include <JuceHeader.h>

// Plays a PianoSampleSound: the recording transposed by resampling it with linear interpolation,
// shaped by the sound's envelope, until the recording ends. It only reads the shared recording.
class PianoSampleVoice final : public juce::SynthesiserVoice
{
public:
    PianoSampleVoice() = default;

    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newValue) override;
    void controllerMoved (int controllerNumber, int newValue) override;
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

private:
    double pitchRatio = 0.0;
    double sourceSamplePosition = 0.0;
    float leftGain = 0.0f;
    float rightGain = 0.0f;
    juce::ADSR envelope;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoSampleVoice)
};
