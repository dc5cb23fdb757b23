#pragma once

#include <JuceHeader.h>

// The veil over the whole window while a MIDI file is dragged over it. It never takes clicks.
class MidiDropOverlay : public juce::Component
{
public:
    MidiDropOverlay();

    void paint (juce::Graphics& g) override;
};
