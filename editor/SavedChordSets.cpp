// The saved custom chord sets of the editor: the list of sets, loading a chosen one, and the save
// and delete popovers. The files themselves are the processor's business. Message thread only.
#include "editor/DeleteChordsConfirmPopover.h"
#include "editor/SaveChordsPopover.h"
#include "editor/TonvaleMistrelMidiFxEditor.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"

namespace
{
using EditorPointer = juce::Component::SafePointer<TonvaleMistrelMidiFxEditor>;

const char* const loadSetPrompt = "Load a saved custom chord set...";
} // namespace

void TonvaleMistrelMidiFxEditor::refreshSavedChordSets()
{
    // No selection survives a refill, and a refill loads nothing.
    savedChordsBox.clear (juce::dontSendNotification);

    const auto names = UserLibrary::getCustomChordSetNames();

    for (int i = 0; i < names.size(); ++i)
        if (names[i].isNotEmpty())
            savedChordsBox.addItem (names[i], i + 1);

    // A closed box shows only its nothing-selected text (the no-choices text appears in the list it
    // opens), so with no sets that text says so.
    savedChordsBox.setTextWhenNothingSelected (savedChordsBox.getNumItems() > 0 ? juce::String (loadSetPrompt)
                                                                                : savedChordsBox.getTextWhenNoChoicesAvailable());
}

void TonvaleMistrelMidiFxEditor::loadChosenChordSet()
{
    const auto name = savedChordsBox.getText();

    // A set whose file has gone or broke loads nothing, and says nothing.
    if (name.isNotEmpty())
        audioProcessor.loadCustomChordSet (name);

    deleteSetButton.setEnabled (name.isNotEmpty());
}

void TonvaleMistrelMidiFxEditor::showSaveChordsPopover()
{
    auto popover = std::make_unique<SaveChordsPopover> (savedChordsBox.getText());
    auto& nameField = popover->nameField;

    // The call-out box can outlive the window when the host closes it with the box open.
    popover->onSave = [editor = EditorPointer (this)] (const juce::String& name) {
        if (editor == nullptr)
            return;

        editor->audioProcessor.saveCustomChordSet (name);
        editor->refreshSavedChordSets();
    };

    // Inside the content shell the box takes the window's scale, like everything around it.
    juce::CallOutBox::launchAsynchronously (std::move (popover), saveButton.getBounds(), &contentShell);

    // Typing replaces the proposed name.
    nameField.grabKeyboardFocus();
    nameField.selectAll();
}

void TonvaleMistrelMidiFxEditor::showDeleteChordsConfirm()
{
    const auto name = savedChordsBox.getText();

    if (name.isEmpty())
        return;

    auto popover = std::make_unique<DeleteChordsConfirmPopover> (name);

    popover->onConfirm = [editor = EditorPointer (this), name] {
        if (editor == nullptr)
            return;

        UserLibrary::deleteCustomChordSet (name);
        editor->refreshSavedChordSets();
        editor->deleteSetButton.setEnabled (false);
    };

    juce::CallOutBox::launchAsynchronously (std::move (popover), deleteSetButton.getBounds(), &contentShell);
}
