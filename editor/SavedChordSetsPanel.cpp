#include "editor/SavedChordSetsPanel.h"

#include "editor/ControlCaches.h"
#include "editor/DeleteChordsConfirmPopover.h"
#include "editor/KeyboardFocusHandover.h"
#include "editor/LayoutHelpers.h"
#include "editor/SaveChordsPopover.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"

namespace
{
using PanelPointer = juce::Component::SafePointer<SavedChordSetsPanel>;

const char* const loadSetPrompt = "Load a saved custom chord set...";
} // namespace

SavedChordSetsPanel::SavedChordSetsPanel (TonvaleMistrelMidiFxProcessor& processorToShow,
                                          std::function<void (const juce::String&)> loadFailed)
    : audioProcessor (processorToShow),
      onLoadFailed (std::move (loadFailed))
{
    savedChordsBox.setTextWhenNoChoicesAvailable ("No saved custom chords yet");
    savedChordsBox.setTooltip ("Load one of your own saved custom chord sets");
    savedChordsBox.onChange = [this] { loadChosenChordSet(); };
    savedChordsBox.setComponentID ("savedChordsBox");
    addAndMakeVisible (savedChordsBox);
    refreshSavedChordSets();

    saveButton.setComponentID ("saveChords");
    saveButton.setTooltip ("Save the current custom chords under a name, to reload later");
    saveButton.onClick = [this] { showSaveChordsPopover(); };
    addAndMakeVisible (saveButton);
    deleteSetButton.setComponentID ("deleteChordSet");
    deleteSetButton.setEnabled (false);
    deleteSetButton.setTooltip ("Delete the selected saved custom chord set");
    // A screen reader would read the glyph.
    deleteSetButton.setTitle ("Delete saved set");
    deleteSetButton.onClick = [this] { showDeleteChordsConfirm(); };
    addAndMakeVisible (deleteSetButton);
}

SavedChordSetsPanel::~SavedChordSetsPanel() = default;

void SavedChordSetsPanel::layOut (juce::Rectangle<int> area)
{
    placeAtRight (area, saveButton, 90, 16);
    placeAtRight (area, deleteSetButton, 36, 4);
    savedChordsBox.setBounds (area);
}

void SavedChordSetsPanel::refresh()
{
    setEnabledThroughCache (saveButton, saveEnabled, audioProcessor.getModel().countNonEmptyCustomChords() > 0);
}

void SavedChordSetsPanel::refreshSavedChordSets()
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

void SavedChordSetsPanel::loadChosenChordSet()
{
    const auto name = savedChordsBox.getText();

    // A set whose file has gone or broke loads nothing, and the status line says why.
    if (name.isNotEmpty())
    {
        const auto loaded = audioProcessor.loadCustomChordSet (name);

        if (loaded.failed() && onLoadFailed != nullptr)
            onLoadFailed (loaded.getErrorMessage());
    }

    setEnabledKeepingKeyboardFocus (deleteSetButton, name.isNotEmpty());
}

void SavedChordSetsPanel::showSaveChordsPopover()
{
    // The call-out box can outlive the window when the host closes it with the box open.
    auto popover = std::make_unique<SaveChordsPopover> (savedChordsBox.getText(), [panel = PanelPointer (this)] (const juce::String& name) {
        if (panel == nullptr)
            return;

        panel->audioProcessor.saveCustomChordSet (name);
        panel->refreshSavedChordSets();
    });
    auto& opened = *popover;

    launchPopover (std::move (popover), saveButton);

    opened.focusNameField();
}

void SavedChordSetsPanel::showDeleteChordsConfirm()
{
    const auto name = savedChordsBox.getText();

    if (name.isEmpty())
        return;

    auto popover = std::make_unique<DeleteChordsConfirmPopover> (name, [panel = PanelPointer (this), name] {
        if (panel == nullptr)
            return;

        UserLibrary::deleteCustomChordSet (name);
        panel->refreshSavedChordSets();
        setEnabledKeepingKeyboardFocus (panel->deleteSetButton, false);
    });
    auto& opened = *popover;

    launchPopover (std::move (popover), deleteSetButton);

    opened.focusConfirmButton();
}

void SavedChordSetsPanel::launchPopover (std::unique_ptr<juce::Component> popover, juce::Component& opener)
{
    // Inside the content the box takes the window's scale, like everything around it, and lies
    // over every slice.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (popover), opener.getBounds() + getPosition(), getParentComponent());

    // However the box closes, the focus goes back to the button that opened it, as it does when the
    // help closes; JUCE leaves it with the content, where the next Tab starts again at the top. A
    // box that closed because the user went to another window leaves the focus there.
    juce::ModalComponentManager::getInstance()->attachCallback (&box, juce::ModalCallbackFunction::create ([opener = juce::Component::SafePointer<juce::Component> (&opener)] (int) {
        if (opener == nullptr)
            return;

        if (auto* peer = opener->getPeer(); peer != nullptr && peer->isFocused())
            returnKeyboardFocus (*opener);
    }));
}
