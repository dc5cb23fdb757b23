/*
 * Connects the chord editing buttons, LEARN, MIDI import and a status line to the processor.
 * Clicks act on the model or the learn capture directly, while the controls catch up by polling:
 * tick() collects learn results and notices and restyles LEARN, and refresh() works out which edit
 * buttons are enabled. Learned and imported progressions end alike, with the callback on success
 * and then a message through showStatus(), which starts the timeout that tick() checks.
 */
#include "editor/CustomChordControls.h"

#include "editor/ButtonLooks.h"
#include "editor/ControlCaches.h"
#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "platform/UserFolders.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "theory/MidiFileNotes.h"

namespace
{
constexpr juce::uint32 statusTimeoutMs = 12000;

const juce::Colour errorText { 0xfff87171 };

// Two messages on one status line; a message without a full stop of its own gets one.
juce::String joinSentences (const juce::String& first, const juce::String& second)
{
    // With nothing before it the second message stands alone; otherwise "A" and "B." become "A.
    // B.", and "A." gains only a space.
    if (first.isEmpty())
        return second;

    return first + (first.endsWithChar ('.') ? " " : ". ") + second;
}
} // namespace

CustomChordControls::CustomChordControls (TonvaleMistrelMidiFxProcessor& processorToShow, std::function<void()> progressionReplaced)
    : audioProcessor (processorToShow),
      onProgressionReplaced (std::move (progressionReplaced))
{
    addChordButton.setComponentID ("addChord");
    addChordButton.setTooltip ("Add an empty chord, up to 8 - then click notes into it");
    addChordButton.onClick = [this] { audioProcessor.getModel().addCustomChord(); };
    addAndMakeVisible (addChordButton);
    removeChordButton.setComponentID ("removeChord");
    removeChordButton.setTooltip ("Remove the last chord");
    removeChordButton.onClick = [this] { audioProcessor.getModel().removeLastCustomChord(); };
    addAndMakeVisible (removeChordButton);
    clearButton.setComponentID ("clearChords");
    clearButton.setTooltip ("Clear all your custom chords");
    clearButton.onClick = [this] { audioProcessor.getModel().clearCustomChords(); };
    addAndMakeVisible (clearButton);

    learnButton.setComponentID ("learn");
    // Sets the unlit look before the first tick, because tick() restyles the button only when the
    // capturing state changes.
    setActionLook (learnButton, false, Palette::activeOrange, Palette::background);
    learnButton.setTooltip ("Listen for your chords: press LEARN, then either play them on your MIDI keyboard, or let a MIDI clip "
                            "already on this channel play in your DAW. Stops on its own when the loop restarts, or press LEARN again "
                            "to stop sooner - either way, Tonvale Mistrel builds your chord map from what it heard.");
    learnButton.onClick = [this] {
        // The capture itself is asked, not the button's look, which lags until the next tick.
        // Stopping shows no message here; tick() picks up the result through takeLearnResult().
        if (audioProcessor.getLearnCapture().isCapturing())
        {
            audioProcessor.getLearnCapture().setLearning (false);
            return;
        }

        audioProcessor.getLearnCapture().setLearning (true);
        showStatus ("Listening - play your chords, or let a MIDI clip on this channel play in your DAW...", false);
    };
    addAndMakeVisible (learnButton);
    importButton.setComponentID ("importMidi");
    importButton.setTooltip ("Import a MIDI file: Tonvale Mistrel finds its chords and turns them into your chord map. "
                             "You can also just drag a .mid file onto this window.");
    importButton.onClick = [this] { launchImportChooser(); };
    addAndMakeVisible (importButton);

    statusLabel.setComponentID ("status");
    statusLabel.setFont (makeFont ("SemiBold", 11.5f));
    statusLabel.setJustificationType (juce::Justification::centredRight);
    // Long messages are squeezed to as little as 70% of their width before the label cuts them
    // short.
    statusLabel.setMinimumHorizontalScale (0.7f);
    addAndMakeVisible (statusLabel);
}

CustomChordControls::~CustomChordControls() = default;

void CustomChordControls::setClock (std::function<juce::uint32()> millisecondCounter)
{
    // Must be callable, since showStatus() calls it without a check. Stamps and timeout checks
    // both use it, so replacing it while a status is showing would compare two different time
    // bases.
    clock = std::move (millisecondCounter);
}

void CustomChordControls::setAnnouncer (Announcer announcer)
{
    // May be empty: showStatus() then updates the label without announcing.
    announce = std::move (announcer);
}

void CustomChordControls::layOut (const Areas& areas)
{
    learnButton.setBounds (areas.learn);
    importButton.setBounds (areas.import);
    addChordButton.setBounds (areas.addChord);
    removeChordButton.setBounds (areas.removeChord);
    clearButton.setBounds (areas.clear);
    statusLabel.setBounds (areas.status);
}

void CustomChordControls::tick()
{
    // Unsigned arithmetic keeps the timeout right when the millisecond counter wraps.
    if (statusStamp != 0 && clock() - statusStamp > statusTimeoutMs)
    {
        // A stamp of 4294967000 and a clock of 12000 differ by 12296 across the wrap, so the line
        // is cleared. Zero then means that no timeout is running.
        statusStamp = 0;
        statusLabel.setText ({}, juce::dontSendNotification);
    }

    // Fetched on each tick, whether or not a learn pass has ended; an empty message means there is
    // nothing to show.
    const auto learned = audioProcessor.takeLearnResult();

    if (learned.ok && onProgressionReplaced != nullptr)
        onProgressionReplaced();

    auto line = learned.message;
    // A result that is not ok counts as an error only if it carries text, so an idle tick raises
    // none.
    bool isError = line.isNotEmpty() && ! learned.ok;

    // A recording too long to keep every note says so, rather than leaving notes out unseen. A learn
    // pass that ran into the limit ends in the same tick: its result comes first on the same line.
    for (const auto& notice : { audioProcessor.getLearnCapture().takeLimitNotice(), audioProcessor.getTakeRecorder().takeLimitNotice() })
    {
        if (notice.isNotEmpty())
        {
            line = joinSentences (line, notice);
            // A limit notice marks the whole line as an error, even when it follows a successful
            // learn result.
            isError = true;
        }
    }

    // Everything gathered goes out in one call, because a second would overwrite the first on the
    // label. An empty line leaves the current status and its timeout alone.
    if (line.isNotEmpty())
        showStatus (line, isError);

    // Polled instead of set in the click handler, because a capture can also stop on its own when
    // the loop restarts.
    const bool capturing = audioProcessor.getLearnCapture().isCapturing();

    if (capturing != learnLit)
    {
        learnLit = capturing;
        setActionLook (learnButton, capturing, Palette::activeOrange, Palette::background);
        learnButton.setButtonText (capturing ? "LISTENING" : "LEARN");
    }
}

void CustomChordControls::refresh()
{
    const auto& model = audioProcessor.getModel();
    const int filledChords = model.countNonEmptyCustomChords();
    const int chordCount = model.getCustomChordCount();
    const bool customMode = model.isCustomMode();
    const auto selected = model.getSelectedPattern();
    // The selected pattern counts only outside custom mode; in custom mode the custom chords
    // decide alone.
    const bool validPattern = ! customMode && selected.isValid();
    const int shownChords = customMode ? chordCount : selected.chordCount;
    const bool editable = customMode || validPattern;

    // Custom mode with no chords allows adding but not removing, and with 8 chords the reverse. A
    // valid pattern of 4 chords outside custom mode allows both.
    setEnabledThroughCache (addChordButton, addChordEnabled, editable && shownChords < 8);
    setEnabledThroughCache (removeChordButton, removeChordEnabled, editable && shownChords >= 1);
    // Custom chords keep CLEAR enabled even outside custom mode with no valid pattern selected.
    setEnabledThroughCache (clearButton, clearEnabled, chordCount > 0 || filledChords > 0 || validPattern);
}

void CustomChordControls::showStatus (const juce::String& text, bool isError)
{
    statusLabel.setColour (juce::Label::textColourId, isError ? errorText : Palette::accentLight);
    statusLabel.setText (text, juce::dontSendNotification);
    const auto now = clock();
    // Zero is reserved for no running timeout, so a clock reading of 0 is stored as 1, which
    // shifts the timeout by a millisecond.
    statusStamp = now != 0 ? now : 1;

    // An empty text blanks the label without an announcement; errors are announced at high
    // priority.
    if (text.isNotEmpty() && announce != nullptr)
        announce (text, isError ? juce::AccessibilityHandler::AnnouncementPriority::high
                                : juce::AccessibilityHandler::AnnouncementPriority::medium);
}

void CustomChordControls::launchImportChooser()
{
    // Held in a member because the chooser must outlive this function: launchAsync() returns at
    // once, and destroying the chooser would end the dialog.
    importChooser = std::make_unique<juce::FileChooser> ("Choose a MIDI file to import", getUserDocumentsFolder(), "*.mid;*.midi");

    // The editor can be closed while the dialog is open. The safe pointer turns null when this
    // component is deleted, so the callback then does nothing.
    juce::Component::SafePointer<CustomChordControls> safeThis (this);
    importChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [safeThis] (const juce::FileChooser& chooser) {
                                    const auto chosen = chooser.getResult();

                                    // A cancelled dialog gives no file.
                                    if (safeThis != nullptr && chosen.existsAsFile())
                                        safeThis->importMidiFile (chosen);
                                });
}

void CustomChordControls::importMidiFile (const juce::File& file)
{
    // Detection and applying both run before this returns, and success and failure alike pass
    // through showResult().
    showResult (audioProcessor.getModel().applyDetectedChords (detectChordsInMidiFile (file), file.getFileName()));
}

void CustomChordControls::showResult (const ChordImportResult& result)
{
    // A failed import leaves the callback uncalled, and its message appears in the error colour.
    if (result.ok && onProgressionReplaced != nullptr)
        onProgressionReplaced();

    showStatus (result.message, ! result.ok);
}
