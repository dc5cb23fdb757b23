// MIDI files in and out of the editor: the IMPORT MIDI chooser, MIDI files dropped on the window,
// and the recorded take written as a file for dragging onto a host track. Message thread only.
#include "editor/TemporaryMidiFile.h"
#include "editor/TonvaleMistrelMidiFxEditor.h"
#include "platform/UserFolders.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "theory/MidiFileNotes.h"
#include "theory/TakeMidiFile.h"

#include <algorithm>

namespace
{
bool isMidiFile (const juce::String& path)
{
    return juce::File::createFileWithoutCheckingPath (path).hasFileExtension ("mid;midi");
}
} // namespace

void TonvaleMistrelMidiFxEditor::launchImportChooser()
{
    importChooser = std::make_unique<juce::FileChooser> ("Choose a MIDI file to import", getUserDocumentsFolder(), "*.mid;*.midi");

    juce::Component::SafePointer<TonvaleMistrelMidiFxEditor> safeThis (this);
    importChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [safeThis] (const juce::FileChooser& chooser) {
                                    const auto chosen = chooser.getResult();

                                    // A cancelled dialog gives no file.
                                    if (safeThis != nullptr && chosen.existsAsFile())
                                        safeThis->importMidiFile (chosen);
                                });
}

void TonvaleMistrelMidiFxEditor::importMidiFile (const juce::File& file)
{
    const auto result = audioProcessor.getModel().applyDetectedChords (detectChordsInMidiFile (file), file.getFileName());

    if (result.ok)
    {
        loopBars = audioProcessor.getModel().getSelection().loopBars;
        updateLoopButtons();
    }

    showStatus (result.message, ! result.ok);
}

juce::File TonvaleMistrelMidiFxEditor::writeTakeMidiFile()
{
    const auto notes = audioProcessor.getTakeRecorder().getNotes();

    if (notes.empty())
        return {};

    return writeTemporaryMidiFile (makeTakeMidiFile (notes, audioProcessor.getTakeRecorder().getStartPpq()), "Tonvale Mistrel Take.mid");
}

bool TonvaleMistrelMidiFxEditor::isDraggingFileOut() const
{
    return pianoRoll.externalDragActive || takeDragArea.dragging;
}

//==============================================================================
bool TonvaleMistrelMidiFxEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // A file being dragged out of this window is never taken back in as an import.
    if (isDraggingFileOut())
        return false;

    return std::any_of (files.begin(), files.end(), isMidiFile);
}

void TonvaleMistrelMidiFxEditor::fileDragEnter (const juce::StringArray&, int, int)
{
    dropOverlay.setVisible (true);
    dropOverlay.toFront (false);
}

void TonvaleMistrelMidiFxEditor::fileDragExit (const juce::StringArray&)
{
    dropOverlay.setVisible (false);
}

void TonvaleMistrelMidiFxEditor::filesDropped (const juce::StringArray& files, int, int)
{
    dropOverlay.setVisible (false);

    if (isDraggingFileOut())
        return;

    const auto first = std::find_if (files.begin(), files.end(), isMidiFile);

    if (first != files.end())
        importMidiFile (juce::File (*first));
}
