#pragma once

#include "editor/CaptionedComboBox.h"
#include "editor/EditorSlice.h"
#include "editor/TonvaleLookAndFeel.h"

#include <functional>
#include <memory>

class TonvaleMistrelMidiFxProcessor;

// "Saved custom chords": the box that lists the user's saved chord sets and loads the one chosen,
// SAVE with its popover asking for a name, and the cross that deletes the chosen set after a
// popover asks to confirm. The files themselves are the processor's business.
class SavedChordSetsPanel final : public EditorSlice
{
public:
    // loadFailed is called with a sentence that says why a chosen set could not be loaded.
    SavedChordSetsPanel (TonvaleMistrelMidiFxProcessor& processorToShow, std::function<void (const juce::String&)> loadFailed);
    ~SavedChordSetsPanel() override;

    // SAVE at the right of the area, the cross beside it, the box in the rest.
    void layOut (juce::Rectangle<int> area);

    // SAVE is available while there is a filled custom chord to save.
    void refresh() override;

    // Lists the saved sets again, with none chosen.
    void refreshSavedChordSets();
    void loadChosenChordSet();
    // The popovers open over the content (the slice's parent), at the window's scale.
    void showSaveChordsPopover();
    void showDeleteChordsConfirm();

private:
    // A call-out box pointing at the button that opened it, which has the focus again once it closes.
    void launchPopover (std::unique_ptr<juce::Component> popover, juce::Component& opener);

    TonvaleMistrelMidiFxProcessor& audioProcessor;
    const std::function<void (const juce::String&)> onLoadFailed;

    CaptionedComboBox savedChordsBox { "Saved custom chords" };
    juce::TextButton saveButton { "SAVE" };
    bool saveEnabled = true;
    juce::TextButton deleteSetButton { TonvaleLookAndFeel::crossCaption };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavedChordSetsPanel)
};
