#pragma once

#include "editor/EditorSlice.h"
#include "editor/MidiDragArea.h"

class TonvaleMistrelMidiFxProcessor;

// What plays and records with the host's transport: PREVIEW MAP, which strums the chord map,
// RECORD MELODY, which records the snapped notes played, and the area the recorded take is
// dragged out of as a MIDI file.
class PreviewAndRecordControls final : public EditorSlice
{
public:
    explicit PreviewAndRecordControls (TonvaleMistrelMidiFxProcessor& processorToShow);
    ~PreviewAndRecordControls() override;

    // PREVIEW MAP fills its area; RECORD MELODY takes the left of the other, the take area the rest.
    void layOut (juce::Rectangle<int> previewArea, juce::Rectangle<int> recordAndTakeArea);

    void refresh() override;

    // The take as a MIDI file in the temporary folder, or no file when nothing was recorded.
    juce::File writeTakeMidiFile();

    // From the start of a drag of the take out of the window until the host has taken it.
    bool isDraggingTakeOut() const;

private:
    TonvaleMistrelMidiFxProcessor& audioProcessor;

    juce::TextButton previewButton { "PREVIEW MAP" };
    bool previewLit = false;
    juce::TextButton recordButton { "RECORD MELODY" };
    bool recordLit = false;
    MidiDragArea takeDragArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewAndRecordControls)
};
