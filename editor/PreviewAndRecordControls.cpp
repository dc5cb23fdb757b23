/*
 * Ties two buttons and a drag area to the processor's preview and take recorder. A click changes
 * the processor's state, and the buttons' look follows when refresh next compares that state with
 * previewLit and recordLit. The drag area is given two callbacks, one that writes the take to a
 * temporary file and one that tells whether there are notes to take.
 */
#include "editor/PreviewAndRecordControls.h"

#include "editor/ButtonLooks.h"
#include "editor/Palette.h"
#include "editor/TemporaryMidiFile.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "theory/TakeMidiFile.h"

namespace
{
const juce::Colour recordingRed { 0xffdc2626 };
} // namespace

PreviewAndRecordControls::PreviewAndRecordControls (TonvaleMistrelMidiFxProcessor& processorToShow)
    : audioProcessor (processorToShow),
      takeDragArea ([this] { return writeTakeMidiFile(); }, [this] { return audioProcessor.getTakeRecorder().hasNotes(); })
{
    previewButton.setComponentID ("previewMap");
    // Both buttons start unlit to match previewLit and recordLit, so refresh restyles one only
    // once its state differs.
    setActionLook (previewButton, false, Palette::activeOrange, Palette::background);
    previewButton.setTooltip ("Preview this progression - press play on your DAW to hear it");
    previewButton.onClick = [this] {
        if (audioProcessor.getPreview().isOn())
            audioProcessor.getPreview().stop();
        else
            audioProcessor.startPreview();
    };
    addAndMakeVisible (previewButton);

    recordButton.setComponentID ("recordMelody");
    setActionLook (recordButton, false, recordingRed, juce::Colours::white);
    recordButton.setTooltip ("Record the chord-snapped notes you play");
    // A new recording drops the previous take; stopping keeps what was recorded.
    recordButton.onClick = [this] {
        auto& take = audioProcessor.getTakeRecorder();
        take.setRecording (! take.isRecording());
    };
    addAndMakeVisible (recordButton);

    takeDragArea.setComponentID ("takeDragArea");
    takeDragArea.setTooltip ("Drag your recording onto a track");
    takeDragArea.setTitle ("Your recording");
    addAndMakeVisible (takeDragArea);
}

PreviewAndRecordControls::~PreviewAndRecordControls() = default;

void PreviewAndRecordControls::layOut (juce::Rectangle<int> previewArea, juce::Rectangle<int> recordAndTakeArea)
{
    previewButton.setBounds (previewArea);

    // The record button gets at most 190 pixels, the gap at most 16, and the take area what
    // remains. A width of 300 splits into 190, 16 and 94; a width of 200 into 190, 10 and 0, so
    // the take area's width stops at zero instead of going negative.
    const int recordWidth = juce::jmin (recordAndTakeArea.getWidth(), 190);
    recordButton.setBounds (recordAndTakeArea.withWidth (recordWidth));
    const int takeGap = juce::jmin (recordAndTakeArea.getWidth() - recordWidth, 16);
    takeDragArea.setBounds (recordButton.getRight() + takeGap, recordAndTakeArea.getY(),
                            recordAndTakeArea.getWidth() - recordWidth - takeGap, recordAndTakeArea.getHeight());
}

void PreviewAndRecordControls::refresh()
{
    // A screen reader's toggle sets the button's state before its click acts; a click that changed
    // nothing (the preview of a map without chords) leaves the state to be put back here.
    if (const bool previewing = audioProcessor.getPreview().isOn(); previewing != previewLit || previewButton.getToggleState() != previewing)
    {
        previewLit = previewing;
        setActionLook (previewButton, previewing, Palette::activeOrange, Palette::background);
    }

    // The caption changes together with the look, so both are touched only when recording has
    // started or stopped, not on each refresh.
    if (const bool recording = audioProcessor.getTakeRecorder().isRecording(); recording != recordLit)
    {
        recordLit = recording;
        setActionLook (recordButton, recording, recordingRed, juce::Colours::white);
        recordButton.setButtonText (recording ? "STOP RECORDING" : "RECORD MELODY");
    }

    // Stands outside both conditions, since the take can gain notes while neither flag changes.
    takeDragArea.refresh();
}

juce::File PreviewAndRecordControls::writeTakeMidiFile()
{
    // Fetched once, so that the test for an empty take and the file written work from the same
    // result; the recorder's start position is passed along with the notes.
    const auto notes = audioProcessor.getTakeRecorder().getNotes();

    if (notes.empty())
        return {};

    return writeTemporaryMidiFile (makeTakeMidiFile (notes, audioProcessor.getTakeRecorder().getStartPpq()), "Tonvale Mistrel Take.mid");
}

bool PreviewAndRecordControls::isDraggingTakeOut() const
{
    return takeDragArea.isDragging();
}
