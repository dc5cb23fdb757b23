#pragma once

#include <JuceHeader.h>

#include "editor/FileDragOut.h"

#include <functional>

// The box beside RECORD MELODY that the recorded take is dragged out of, as a MIDI file, onto a
// track of the host.
class MidiDragArea : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    // writeTakeFile writes the take file, or returns an empty File; hasTake tells whether there is
    // a take to drag.
    MidiDragArea (std::function<juce::File()> writeTakeFile, std::function<bool()> hasTake);
    ~MidiDragArea() override;

    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    // Repaints when a take has appeared or gone since the last call; the owner calls it on every
    // refresh.
    void refresh();

    // What the box says: how to drag the take out, or that there is none yet.
    juce::String getCaption() const;

    // From the start of a drag-out until the host has taken the file.
    bool isDragging() const noexcept { return dragging; }

    // What starts the drag-out of the take: the system's file drag unless another is given.
    void setFileDragOut (FileDragOut starter);

private:
    bool takeExists() const;

    const std::function<juce::File()> getFileToDrag;
    const std::function<bool()> hasRecording;
    FileDragOut startFileDrag = startSystemFileDragOut;
    bool dragging = false;
    bool shownTake = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDragArea)
};
