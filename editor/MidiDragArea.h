#pragma once

#include <JuceHeader.h>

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

    // Hands files to the system's drag and drop and calls whenTaken once the host has them; false
    // when the system refuses the drag, in which case whenTaken never comes. The system's own
    // unless another is given.
    using FileDragStarter = std::function<bool (const juce::StringArray& files, std::function<void()> whenTaken)>;
    void setFileDragStarter (FileDragStarter starter);

private:
    bool takeExists() const;

    const std::function<juce::File()> getFileToDrag;
    const std::function<bool()> hasRecording;
    FileDragStarter startFileDrag = [] (const juce::StringArray& files, std::function<void()> whenTaken) {
        return juce::DragAndDropContainer::performExternalDragDropOfFiles (files, false, nullptr, std::move (whenTaken));
    };
    bool dragging = false;
    bool shownTake = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDragArea)
};
