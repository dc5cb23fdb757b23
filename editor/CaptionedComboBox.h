#pragma once

#include <JuceHeader.h>

#include <memory>

// A combo box that a screen reader announces by the caption the window shows over it, with the
// chosen item as its value. JUCE's own combo box gives the chosen item as its title too, so a
// reader met "C" or "All" and never "Key" or "Descriptor". Message thread only.
class CaptionedComboBox final : public juce::ComboBox
{
public:
    explicit CaptionedComboBox (const juce::String& caption);
    ~CaptionedComboBox() override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CaptionedComboBox)
};
