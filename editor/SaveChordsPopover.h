#pragma once

#include <JuceHeader.h>

#include <functional>

// The small panel that the SAVE button of the saved chord sets opens in a call-out box: a name
// field and a SAVE button. The call-out box owns it and deletes it when it closes.
class SaveChordsPopover final : public juce::Component
{
public:
    // A non-empty initialName is proposed in the field; save is called with the name chosen.
    SaveChordsPopover (const juce::String& initialName, std::function<void (const juce::String&)> save);
    ~SaveChordsPopover() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Saves under the trimmed name and closes the call-out box; a blank name keeps it open.
    void commit();

    // Gives the name field the keyboard focus with its text selected, so that typing replaces the
    // proposed name.
    void focusNameField();

private:
    const std::function<void (const juce::String&)> onSave;
    juce::TextEditor nameField;
    juce::TextButton confirmButton { "SAVE" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveChordsPopover)
};
