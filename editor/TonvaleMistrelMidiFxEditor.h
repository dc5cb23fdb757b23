#pragma once

#include <JuceHeader.h>

class TonvaleMistrelMidiFxProcessor;

// The plug-in's editor window.
class TonvaleMistrelMidiFxEditor final : public juce::AudioProcessorEditor
{
public:
    explicit TonvaleMistrelMidiFxEditor (TonvaleMistrelMidiFxProcessor& processorToEdit);
    ~TonvaleMistrelMidiFxEditor() override;

    void paint (juce::Graphics& g) override;

private:
    TonvaleMistrelMidiFxProcessor& mistrelProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonvaleMistrelMidiFxEditor)
};
