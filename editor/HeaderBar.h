#pragma once

#include "editor/EditorSlice.h"

#include <functional>

class TonvaleMistrelMidiFxProcessor;

// The top strip of the window around the logo: the MAP (snapping) and PIANO (built-in sound)
// switches, the help button, the version and the notice of a newer version.
class HeaderBar final : public EditorSlice
{
public:
    explicit HeaderBar (TonvaleMistrelMidiFxProcessor& processorToShow);
    ~HeaderBar() override;

    // Places the controls in and just below the logo's area.
    void layOut (juce::Rectangle<int> headerArea);

    void refresh() override;

    // The help button asks the editor to open the manual.
    std::function<void()> onHelpRequested;

private:
    TonvaleMistrelMidiFxProcessor& audioProcessor;

    juce::TextButton helpButton { "i" };
    juce::TextButton pianoButton { "PIANO" };
    bool pianoLit = true;
    juce::TextButton mapButton { "MAP" };
    bool mapLit = true;
    juce::HyperlinkButton updateLink;
    bool updateShown = false;
    juce::Label versionLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
