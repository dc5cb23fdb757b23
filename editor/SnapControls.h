#pragma once

#include "editor/EditorSlice.h"
#include "theory/SnapMode.h"

#include <array>

class TonvaleMistrelMidiFxProcessor;

// How played notes snap: the CHORDS, ROOT and KEY choice and SPREAD VOICING, in the lower card.
// KEY is disabled, with a tooltip that says why, while the chord map has no key behind it.
class SnapControls final : public EditorSlice
{
public:
    explicit SnapControls (TonvaleMistrelMidiFxProcessor& processorToShow);
    ~SnapControls() override;

    // The snap buttons fill their section; SPREAD VOICING is centred in the area given to it.
    void layOut (juce::Rectangle<int> snapButtonsArea, juce::Rectangle<int> spreadArea);

    void refresh() override;

    // Lights the button of the processor's snap mode and makes KEY available exactly when there is
    // a scale to snap to.
    void updateSnapButtons();

private:
    TonvaleMistrelMidiFxProcessor& audioProcessor;

    std::array<juce::TextButton, 3> snapModeButtons;
    SnapMode shownSnapMode = SnapMode::chords;
    bool keySnapAvailable = true;
    juce::TextButton spreadVoicingButton { "SPREAD VOICING" };
    bool spreadLit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapControls)
};
