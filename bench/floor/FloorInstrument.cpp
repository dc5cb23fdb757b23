// An instrument that does nothing: silence out, MIDI ignored, an empty editor. The host benchmark
// measures it beside the plug-in as the floor that any JUCE instrument costs.
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Holds no child components and starts no timer, so it paints only when something outside it asks
// for a repaint.
class FloorEditor final : public juce::AudioProcessorEditor
{
public:
    explicit FloorEditor (juce::AudioProcessor& owner)
        : juce::AudioProcessorEditor (owner)
    {
        // The benchmark sizes it like the plug-in's window.
        setResizable (true, true);
        setResizeLimits (200, 200, 4000, 4000);
        // JUCE needs an editor to have a size by the end of its constructor. Set after the limits,
        // 940 by 880 falls inside their 200 to 4000 range and stands.
        setSize (940, 880);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

class FloorInstrument final : public juce::AudioProcessor
{
public:
    // Declares a stereo output and no input bus, so there is no incoming audio to pass on.
    FloorInstrument()
        : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override { return "Mistrel Floor Instrument"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    // The buffer can arrive holding old samples, so silence has to be written. The using line
    // below keeps the base class's double-precision overload from being hidden.
    void processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer&) override { audio.clear(); }
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    // The caller takes ownership of the editor.
    juce::AudioProcessorEditor* createEditor() override { return new FloorEditor (*this); }
    bool hasEditor() const override { return true; }
    // Reports one program because some hosts cope badly with none.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloorInstrument)
};
} // namespace

// JUCE's plug-in wrapper calls this for each instance and owns the result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FloorInstrument();
}
