#pragma once

#include <JuceHeader.h>

#include <functional>

// The question that the delete button of the saved chord sets asks in a call-out box before a set's
// file goes. The call-out box owns it and deletes it when it closes.
class DeleteChordsConfirmPopover final : public juce::Component
{
public:
    // DELETE calls confirm before the box closes.
    DeleteChordsConfirmPopover (const juce::String& setName, std::function<void()> confirm);
    ~DeleteChordsConfirmPopover() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    // Gives DELETE the keyboard focus, once the box shows.
    void focusConfirmButton();

private:
    // Puts the question in the label, with the set's name shortened as far as the label's size
    // asks, so that a long name never pushes the end of the question out of sight.
    void showQuestion();

    const juce::String setName;
    const std::function<void()> onConfirm;
    juce::Label messageLabel;
    juce::TextButton confirmButton { "DELETE" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeleteChordsConfirmPopover)
};
