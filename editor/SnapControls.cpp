/*
 * Turns clicks on the snap buttons into settings of the processor's snapper and draws those
 * settings back onto the buttons. A snap-mode click redraws its group at once, while a SPREAD
 * VOICING click only changes the snapper and shows at the next refresh(). The snapper holds the
 * truth; the members here remember what was last shown.
 */
#include "editor/SnapControls.h"

#include "editor/ButtonLooks.h"
#include "editor/ControlCaches.h"
#include "editor/KeyboardFocusHandover.h"
#include "editor/LayoutHelpers.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"

namespace
{
// Snap buttons on screen are CHORDS, ROOT, KEY; the processor's modes are 0 CHORDS, 1 KEY, 2 ROOT.
constexpr SnapMode snapModeForButton[] = { SnapMode::chords, SnapMode::root, SnapMode::key };

const char* const keySnapTooltip = "Snap to the whole scale/key, not just the chord";
const char* const noKeySnapTooltip = "No key to snap to yet - build a chord from scratch here and there's no key behind it. "
                                     "Fork a pattern into Build Your Own first (or import/Learn from something in a key) to bring KEY back";
} // namespace

SnapControls::SnapControls (TonvaleMistrelMidiFxProcessor& processorToShow)
    : audioProcessor (processorToShow)
{
    // The flag and the look start out equal, because refresh() hands the flag on as the record of
    // what the button shows.
    spreadLit = true;
    spreadVoicingButton.setComponentID ("spreadVoicing");
    setToggleLook (spreadVoicingButton, true);
    spreadVoicingButton.setTooltip ("Spreads notes played together across different chord tones instead of doubling up, "
                                    "so you hear more of the chord");
    spreadVoicingButton.onClick = [this] {
        auto& snapper = audioProcessor.getSnapper();
        snapper.setSpreadVoicing (! snapper.isSpreadVoicing());
    };
    addAndMakeVisible (spreadVoicingButton);

    const char* const snapCaptions[] = { "CHORDS", "ROOT", "KEY" };
    const char* const snapIds[] = { "snapChords", "snapRoot", "snapKey" };
    const char* const snapTooltips[] = { "Snap to the current chord's own notes",
                                         "Snap to just the chord's root note - good for bass",
                                         keySnapTooltip };

    // The three caption arrays and snapModeForButton share one index, so they must be reordered
    // together. Index 1 is ROOT in all of them, and updateSnapButtons() counts on KEY being index
    // 2.
    for (size_t i = 0; i < snapModeButtons.size(); ++i)
    {
        auto& button = snapModeButtons[i];
        button.setButtonText (snapCaptions[i]);
        button.setComponentID (snapIds[i]);
        button.setTooltip (snapTooltips[i]);
        button.onClick = [this, i] {
            audioProcessor.getSnapper().setSnapMode (snapModeForButton[i]);
            updateSnapButtons();
        };
        addAndMakeVisible (button);
    }

    updateSnapButtons();
}

SnapControls::~SnapControls() = default;

void SnapControls::layOut (juce::Rectangle<int> snapButtonsArea, juce::Rectangle<int> spreadArea)
{
    layoutButtonRow (snapButtonsArea, snapModeButtons);
    // Half the spare width goes on each side: an area at x 10, 200 wide, puts the button at 10 +
    // 35 = 45.
    spreadVoicingButton.setBounds (spreadArea.getX() + (spreadArea.getWidth() - 130) / 2,
                                   spreadArea.getY() + (spreadArea.getHeight() - 30) / 2, 130, 30);
}

void SnapControls::refresh()
{
    setToggleLookThroughCache (spreadVoicingButton, spreadLit, audioProcessor.getSnapper().isSpreadVoicing());
    updateSnapButtons();
}

void SnapControls::updateSnapButtons()
{
    shownSnapMode = audioProcessor.getSnapper().getSnapMode();

    for (size_t i = 0; i < snapModeButtons.size(); ++i)
        setGroupLook (snapModeButtons[i], shownSnapMode == snapModeForButton[i]);

    const bool available = ! audioProcessor.getModel().getScaleSnapshot().scalePitchClasses.empty();

    // Acts only when availability changes. keySnapAvailable starts true, matching the enabled
    // button and the tooltip set in the constructor, so the first call alters KEY only if the
    // scale is empty.
    if (available != keySnapAvailable)
    {
        keySnapAvailable = available;
        auto& keyButton = snapModeButtons[2];
        setEnabledKeepingKeyboardFocus (keyButton, available);
        keyButton.setTooltip (available ? keySnapTooltip : noKeySnapTooltip);
    }
}
