#pragma once

#include <JuceHeader.h>

#include <functional>

// The box beside RECORD MELODY that the recorded take is dragged out of, as a MIDI file, onto a
// track of the host.
class MidiDragArea : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    MidiDragArea();
    ~MidiDragArea() override;

    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    // Repaints when a take has appeared or gone since the last call; the owner calls it on every
    // refresh.
    void refresh();

    std::function<juce::File()> getFileToDrag; // writes the take file, or returns an empty File
    std::function<bool()> hasRecording;
    bool dragging = false; // from the start of a drag-out until the host has taken the file

private:
    bool shownTake = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDragArea)
};
