#pragma once

#include <JuceHeader.h>

#include <functional>

// The manual, laid over the whole window while it is open. CLOSE and Escape close it through
// onClose. The pages themselves are still to come; this shows the frame and the close button.
class HelpOverlay : public juce::Component
{
public:
    HelpOverlay();
    ~HelpOverlay() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    // Shows one page; out-of-range indices are clamped.
    void showPage (int index);

    std::function<void()> onClose;
    int currentPage = 0;

    static constexpr int numPages = 6;

private:
    juce::TextButton closeButton { "CLOSE" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpOverlay)
};
