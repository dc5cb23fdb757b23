#pragma once

#include "editor/EditorSlice.h"

#include <functional>

class TonvaleMistrelMidiFxProcessor;

// The top strip of the window around the logo: the MAP (snapping) and PIANO (built-in sound)
// switches, the help button, the version and the notice of a newer version.
class HeaderBar final : public EditorSlice
{
public:
    // The help button calls openHelp, for the editor to open the manual.
    HeaderBar (TonvaleMistrelMidiFxProcessor& processorToShow, std::function<void()> openHelp);
    ~HeaderBar() override;

    // Places the controls in and just below the logo's area.
    void layOut (juce::Rectangle<int> headerArea);

    void refresh() override;

private:
    TonvaleMistrelMidiFxProcessor& audioProcessor;
    const std::function<void()> onHelpRequested;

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
