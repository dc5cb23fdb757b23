#pragma once

#include <JuceHeader.h>

class TonvaleMistrelMidiFxProcessor;

// The chord map: a two-octave piano roll, B4 at the top down to C3, one column per chord of the
// progression. This draws the frame and the keys; the columns and editing are still to come.
class PianoRollDisplay : public juce::Component
{
public:
    explicit PianoRollDisplay (TonvaleMistrelMidiFxProcessor* processorToShow);
    ~PianoRollDisplay() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    TonvaleMistrelMidiFxProcessor* processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRollDisplay)
};
