#include "editor/TonvaleMistrelMidiFxEditor.h"

#include "editor/ButtonLooks.h"
#include "editor/EditorSizing.h"
#include "editor/Fonts.h"
#include "editor/PaintingHelpers.h"
#include "editor/PatternBrowserModes.h"
#include "editor/Palette.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"

// The product's web page, opened by the update notice.
#ifndef MISTREL_PRODUCT_PAGE_URL
#error "MISTREL_PRODUCT_PAGE_URL is the product's web page; the build defines it"
#endif

namespace
{
constexpr int refreshIntervalMs = 66;
constexpr juce::uint32 statusTimeoutMs = 12000;

// Ticks during which a host's resizes while the window opens are overruled (about 3 s), and after
// which a host that keeps fighting the size is left alone.
constexpr int settleTicks = 45;
constexpr int giveUpTicks = 180;
constexpr int sizeTolerance = 3;

// Snap buttons on screen are CHORDS, ROOT, KEY; the processor's modes are 0 CHORDS, 1 KEY, 2 ROOT.
constexpr SnapMode snapModeForButton[] = { SnapMode::chords, SnapMode::root, SnapMode::key };
constexpr int barsForLoopButton[] = { 1, 2, 4, 8 };

const juce::Colour errorText { 0xfff87171 };
const juce::Colour activeOrange = Palette::activeOrange; // PREVIEW MAP and LISTENING
const juce::Colour recordingRed { 0xffdc2626 };

const char* const keySnapTooltip = "Snap to the whole scale/key, not just the chord";
const char* const noKeySnapTooltip = "No key to snap to yet - build a chord from scratch here and there's no key behind it. "
                                     "Fork a pattern into Build Your Own first (or import/Learn from something in a key) to bring KEY back";

void setEnabledThroughCache (juce::Component& control, bool& cache, bool enabled)
{
    if (cache != enabled)
    {
        cache = enabled;
        control.setEnabled (enabled);
    }
}

// Cuts a width off the left of an area (at most what is left of it).
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int width)
{
    return area.removeFromLeft (juce::jmin (width, area.getWidth()));
}

juce::Rectangle<int> takeRight (juce::Rectangle<int>& area, int width)
{
    return area.removeFromRight (juce::jmin (width, area.getWidth()));
}

juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height)
{
    return area.removeFromTop (juce::jmin (height, area.getHeight()));
}

// Buttons side by side with 4-pixel gaps; the last takes what is left.
template <size_t count>
void layoutButtonRow (juce::Rectangle<int> area, std::array<juce::TextButton, count>& buttons)
{
    const int each = (area.getWidth() - 4 * ((int) count - 1)) / (int) count;

    for (size_t i = 0; i + 1 < count; ++i)
    {
        buttons[i].setBounds (takeLeft (area, each));
        takeLeft (area, 4);
    }

    buttons[count - 1].setBounds (area);
}
} // namespace

//==============================================================================
void TonvaleMistrelMidiFxEditor::ContentShell::paint (juce::Graphics& g)
{
    if (onPaint != nullptr)
        onPaint (g);
}

void TonvaleMistrelMidiFxEditor::ContentShell::resized()
{
    if (onResized != nullptr)
        onResized();
}

//==============================================================================
TonvaleMistrelMidiFxEditor::TonvaleMistrelMidiFxEditor (TonvaleMistrelMidiFxProcessor& processorToEdit, const DisplaySettings& display)
    : juce::AudioProcessorEditor (processorToEdit),
      audioProcessor (processorToEdit),
      pianoRoll (&processorToEdit),
      displaySettings (display)
{
    setLookAndFeel (&lookAndFeel);

    helpButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    helpButton.setTooltip ("How Tonvale Mistrel works - a quick guide, using your own instrument");
    helpButton.onClick = [this] {
        helpOverlay.showPage (0);
        helpOverlay.setVisible (true);
        helpOverlay.toFront (true);
        helpOverlay.grabKeyboardFocus();
    };
    helpOverlay.onClose = [this] { helpOverlay.setVisible (false); };
    contentShell.addChildComponent (helpOverlay);
    contentShell.addAndMakeVisible (helpButton);

    updateLink.setURL (juce::URL (MISTREL_PRODUCT_PAGE_URL));
    updateLink.setTooltip (MISTREL_PRODUCT_PAGE_URL);
    updateLink.setFont (makeFont ("SemiBold", 11.0f), false, juce::Justification::centredLeft);
    updateLink.setColour (juce::HyperlinkButton::textColourId, Palette::accentLight);
    contentShell.addChildComponent (updateLink);

    versionLabel.setText (juce::String ("v") + MISTREL_VERSION_STRING, juce::dontSendNotification);
    versionLabel.setFont (makeFont ("Regular", 11.0f));
    versionLabel.setColour (juce::Label::textColourId, Palette::textSecondary);
    versionLabel.setJustificationType (juce::Justification::centredRight);
    contentShell.addAndMakeVisible (versionLabel);

    setToggleLook (pianoButton, true);
    pianoButton.setTooltip ("Built-in piano sound on/off");
    pianoButton.onClick = [this] { audioProcessor.getPiano().setSoundOn (! audioProcessor.getPiano().isSoundOn()); };
    contentShell.addAndMakeVisible (pianoButton);

    setToggleLook (mapButton, true);
    mapButton.setTooltip ("Chord snapping on/off");
    mapButton.onClick = [this] {
        auto& snapper = audioProcessor.getSnapper();
        snapper.setBypassed (! snapper.isBypassed());
    };
    contentShell.addAndMakeVisible (mapButton);

    spreadLit = true;
    setToggleLook (spreadVoicingButton, true);
    spreadVoicingButton.setTooltip ("Spreads notes played together across different chord tones instead of doubling up, "
                                    "so you hear more of the chord");
    spreadVoicingButton.onClick = [this] {
        auto& snapper = audioProcessor.getSnapper();
        snapper.setSpreadVoicing (! snapper.isSpreadVoicing());
    };
    contentShell.addAndMakeVisible (spreadVoicingButton);

    const char* const snapCaptions[] = { "CHORDS", "ROOT", "KEY" };
    const char* const snapTooltips[] = { "Snap to the current chord's own notes",
                                         "Snap to just the chord's root note - good for bass",
                                         keySnapTooltip };

    for (size_t i = 0; i < snapModeButtons.size(); ++i)
    {
        auto& button = snapModeButtons[i];
        button.setButtonText (snapCaptions[i]);
        button.setTooltip (snapTooltips[i]);
        button.onClick = [this, i] {
            audioProcessor.getSnapper().setSnapMode (snapModeForButton[i]);
            updateSnapButtons();
        };
        contentShell.addAndMakeVisible (button);
    }

    modeBox.addItem ("All Modes", 1);

    for (int id = 2; id <= 9; ++id)
        modeBox.addItem (getModeDisplayName (comboIdToModeKey (id)), id);

    // The maker's list sits above the user's own, although its id is higher.
    modeBox.addSeparator();
    modeBox.addItem ("Vorn's Favorites", 11);
    modeBox.addItem ("Favorites", 10);
    modeBox.setTooltip ("Mode for the progression - All Modes to search every scale by chord count, quality or mood, "
                        "Vorn's Favorites for a hand-picked head start, or your own Favorites");
    modeBox.onChange = [this] {
        fillDescriptorBox (comboIdToModeKey (modeBox.getSelectedId()));
        rebuildMatchingPatterns();
    };
    contentShell.addAndMakeVisible (modeBox);

    for (size_t i = 0; i < chordCountButtons.size(); ++i)
    {
        auto& button = chordCountButtons[i];
        button.setButtonText (juce::String ((int) i + 1));
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button.setTooltip ("Show " + juce::String ((int) i + 1) + "-chord patterns");
        button.onClick = [this, i] {
            chordCountOn[i] = ! chordCountOn[i];
            setGroupLook (chordCountButtons[i], chordCountOn[i]);
            rebuildMatchingPatterns();
        };
        contentShell.addAndMakeVisible (button);
    }

    const char* const qualityCaptions[] = { "TRIADS", "4 NOTES", "5 NOTES" };

    for (size_t i = 0; i < qualityButtons.size(); ++i)
    {
        auto& button = qualityButtons[i];
        button.setButtonText (qualityCaptions[i]);
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button.setTooltip ("Filter by chord complexity");
        button.onClick = [this, i] {
            qualityOn[i] = ! qualityOn[i];
            setGroupLook (qualityButtons[i], qualityOn[i]);
            rebuildMatchingPatterns();
        };
        contentShell.addAndMakeVisible (button);
    }

    // Every mood word of the whole catalogue, until a mode narrows it.
    fillDescriptorBox (favoritesFilterId);
    descriptorBox.onChange = [this] { rebuildMatchingPatterns(); };
    contentShell.addAndMakeVisible (descriptorBox);
    patternBox.setTooltip ("Choose a chord progression");
    patternBox.onChange = [this] { applySelectedPattern(); };
    contentShell.addAndMakeVisible (patternBox);
    patternStepper.setTooltip ("Step through matching patterns");
    patternStepper.onStep = [this] (int step) { stepPatternSelection (step); };
    contentShell.addAndMakeVisible (patternStepper);
    favoriteStar.setTooltip ("Favorite this pattern");
    favoriteStar.onClick = [this] { toggleSelectedFavorite(); };
    contentShell.addAndMakeVisible (favoriteStar);

    previewButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    previewButton.setTooltip ("Preview this progression - press play on your DAW to hear it");
    previewButton.onClick = [this] {
        if (audioProcessor.getPreview().isOn())
            audioProcessor.getPreview().stop();
        else
            audioProcessor.startPreview();
    };
    contentShell.addAndMakeVisible (previewButton);
    recordButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    recordButton.setTooltip ("Record the chord-snapped notes you play");
    // A new recording drops the previous take; stopping keeps what was recorded.
    recordButton.onClick = [this] {
        auto& take = audioProcessor.getTakeRecorder();
        take.setRecording (! take.isRecording());
    };
    contentShell.addAndMakeVisible (recordButton);
    takeDragArea.setTooltip ("Drag your recording onto a track");
    takeDragArea.getFileToDrag = [this] { return writeTakeMidiFile(); };
    takeDragArea.hasRecording = [this] { return audioProcessor.getTakeRecorder().hasNotes(); };
    contentShell.addAndMakeVisible (takeDragArea);

    for (int i = 0; i < 12; ++i)
        keyBox.addItem (juce::MidiMessage::getMidiNoteName (i, true, false, 0), i + 1);

    keyBox.setTooltip ("Key (root note) of the progression");
    keyBox.onChange = [this] { applyKeyAndLoop(); };
    contentShell.addAndMakeVisible (keyBox);

    keyStepper.setTooltip ("Step the key up or down a semitone");
    keyStepper.onStep = [this] (int step) {
        const int id = keyBox.getSelectedId();

        if (id == 0)
            return;

        // The box's own change callback applies the key, as a choice in the box does.
        keyBox.setSelectedId ((((id - 1 + step) % 12) + 12) % 12 + 1, juce::sendNotification);
    };
    contentShell.addAndMakeVisible (keyStepper);

    const char* const loopCaptions[] = { "1 BAR", "2 BARS", "4 BARS", "8 BARS" };

    for (size_t i = 0; i < loopButtons.size(); ++i)
    {
        auto& button = loopButtons[i];
        button.setButtonText (loopCaptions[i]);
        button.setTooltip ("How many bars the pattern loops over");
        button.onClick = [this, i] {
            loopBars = barsForLoopButton[i];

            if (audioProcessor.getModel().isCustomMode())
            {
                audioProcessor.getModel().setLoopBars (loopBars);
                showOwnSelectionChange();
            }
            else
            {
                applyKeyAndLoop();
            }
        };
        contentShell.addAndMakeVisible (button);
    }

    rotateStepper.setTooltip ("Rotate which chord starts the progression");
    // The left arrow makes the second chord the first, the right arrow the last chord.
    rotateStepper.onStep = [this] (int step) { audioProcessor.getModel().rotateProgression (step <= 0 ? 1 : -1); };
    contentShell.addAndMakeVisible (rotateStepper);

    shiftStepper.setTooltip ("Shift snapped notes up or down the chord");
    shiftStepper.onStep = [this] (int step) { audioProcessor.getSnapper().addToShift (step); };
    contentShell.addAndMakeVisible (shiftStepper);

    // The map paints the content's background behind its own rounded corners, so that its
    // frequent repaints never repaint the window behind it.
    pianoRoll.setBackdrop ([this] (juce::Graphics& g) { paintBehindChordMap (g); });
    contentShell.addAndMakeVisible (pianoRoll);

    savedChordsBox.setTextWhenNoChoicesAvailable ("No saved custom chords yet");
    savedChordsBox.setTooltip ("Load one of your own saved custom chord sets");
    savedChordsBox.onChange = [this] { loadChosenChordSet(); };
    contentShell.addAndMakeVisible (savedChordsBox);
    refreshSavedChordSets();

    saveButton.setTooltip ("Save the current custom chords under a name, to reload later");
    saveButton.onClick = [this] { showSaveChordsPopover(); };
    contentShell.addAndMakeVisible (saveButton);
    deleteSetButton.setEnabled (false);
    deleteSetButton.setTooltip ("Delete the selected saved custom chord set");
    deleteSetButton.onClick = [this] { showDeleteChordsConfirm(); };
    contentShell.addAndMakeVisible (deleteSetButton);

    addChordButton.setTooltip ("Add an empty chord, up to 8 - then click notes into it");
    addChordButton.onClick = [this] { audioProcessor.getModel().addCustomChord(); };
    contentShell.addAndMakeVisible (addChordButton);
    removeChordButton.setTooltip ("Remove the last chord");
    removeChordButton.onClick = [this] { audioProcessor.getModel().removeLastCustomChord(); };
    contentShell.addAndMakeVisible (removeChordButton);
    clearButton.setTooltip ("Clear all your custom chords");
    clearButton.onClick = [this] { audioProcessor.getModel().clearCustomChords(); };
    contentShell.addAndMakeVisible (clearButton);

    learnButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    learnButton.setTooltip ("Listen for your chords: press LEARN, then either play them on your MIDI keyboard, or let a MIDI clip "
                            "already on this channel play in your DAW. Stops on its own when the loop restarts, or press LEARN again "
                            "to stop sooner - either way, Tonvale Mistrel builds your chord map from what it heard.");
    learnButton.onClick = [this] {
        if (audioProcessor.getLearnCapture().isCapturing())
        {
            audioProcessor.getLearnCapture().setLearning (false);
            return;
        }

        audioProcessor.getLearnCapture().setLearning (true);
        showStatus ("Listening - play your chords, or let a MIDI clip on this channel play in your DAW...", false);
    };
    contentShell.addAndMakeVisible (learnButton);
    importButton.setTooltip ("Import a MIDI file: Tonvale Mistrel finds its chords and turns them into your chord map. "
                             "You can also just drag a .mid file onto this window.");
    importButton.onClick = [this] { launchImportChooser(); };
    contentShell.addAndMakeVisible (importButton);

    statusLabel.setFont (makeFont ("SemiBold", 11.5f));
    statusLabel.setJustificationType (juce::Justification::centredRight);
    statusLabel.setMinimumHorizontalScale (0.7f);
    contentShell.addAndMakeVisible (statusLabel);
    contentShell.addChildComponent (dropOverlay);
    // Tooltips inside the content shell take the window's scale; they stay on top of everything.
    contentShell.addChildComponent (tooltipWindow);

    addAndMakeVisible (contentShell);
    contentShell.onPaint = [this] (juce::Graphics& g) { paintContent (g); };
    contentShell.onResized = [this] { layoutContent(); };

    setResizable (true, true);
    applyInitialSize();
    syncBrowserWithProcessor();
    updateLoopButtons();
    updateSnapButtons();
    startTimer (refreshIntervalMs);
    refreshFromProcessor();
}

TonvaleMistrelMidiFxEditor::~TonvaleMistrelMidiFxEditor()
{
    stopTimer();

    // A save or delete popover left open when the host closes the window would stay modal without
    // a window and swallow the user's next click.
    for (auto* child : contentShell.getChildren())
        if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
            box->exitModalState (0);

    setLookAndFeel (nullptr);
}

//==============================================================================
void TonvaleMistrelMidiFxEditor::visibilityChanged()
{
    // Each opening holds the window at its remembered width again while the host settles.
    if (isVisible())
    {
        resizeTicks = 0;
        resizeDone = false;
    }
}

void TonvaleMistrelMidiFxEditor::paint (juce::Graphics& g)
{
    // The scaled content is opaque and covers the window but for a strip where the host gives it
    // another aspect (and the pixels its edges only partly cover); filling under it too would redraw the
    // whole window behind every small repaint of a control.
    const auto content = juce::Rectangle<float> ((float) EditorSizing::contentWidth, (float) EditorSizing::contentHeight)
                             .transformedBy (contentShell.getTransform());
    g.excludeClipRegion (juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (content.getX()), (int) std::ceil (content.getY()),
                                                                   (int) std::floor (content.getRight()), (int) std::floor (content.getBottom())));

    if (! g.isClipEmpty())
        g.fillAll (Palette::background);
}

void TonvaleMistrelMidiFxEditor::resized()
{
    // Only widths chosen after the start-up phase has settled are remembered.
    if (resizeDone && resizeSettled)
    {
        targetWidth = getWidth();
        audioProcessor.setLastEditorWidth (getWidth());
    }

    // A zero-width window (a host tearing down) would make the transform singular.
    if (getWidth() > 0)
    {
        const auto scale = (float) getWidth() / (float) EditorSizing::contentWidth;
        contentShell.setTransform (juce::AffineTransform::scale (scale, scale));
    }

    contentShell.setBounds (0, 0, EditorSizing::contentWidth, EditorSizing::contentHeight);
}

//==============================================================================
int TonvaleMistrelMidiFxEditor::equalGap (int total, const std::vector<int>& widths)
{
    if (widths.size() < 2)
        return 16;

    int sum = 0;

    for (const int width : widths)
        sum += width;

    return (total - sum) / ((int) widths.size() - 1);
}

void TonvaleMistrelMidiFxEditor::layoutContent()
{
    constexpr int W = EditorSizing::contentWidth;
    constexpr int H = EditorSizing::contentHeight;

    captions.clear();
    int gap = 16;

    // Cuts a captioned section off the left of a row and returns the area for its controls.
    const auto takeSection = [this, &gap] (juce::Rectangle<int>& row, int width, const juce::String& caption) {
        auto section = takeLeft (row, width);
        takeLeft (row, gap);
        captions.push_back ({ caption, takeTop (section, 13) });
        takeTop (section, 3);
        return section;
    };

    helpOverlay.setBounds (0, 0, W, H);
    dropOverlay.setBounds (0, 0, W, H);

    const int innerWidth = juce::jmax (W - 28, 0);
    const int innerHeight = juce::jmax (H - 28, 0);
    auto content = juce::Rectangle<int> (14, 14, innerWidth, innerHeight);

    headerArea = takeTop (content, 80);
    updateLink.setBounds (14, headerArea.getBottom() + 1, 320, 14);
    versionLabel.setBounds (14 + innerWidth - 320, headerArea.getBottom() + 1, 320, 14);
    helpButton.setBounds (14 + innerWidth - 26, 18, 22, 22);
    pianoButton.setBounds (helpButton.getX() - 72, 19, 64, 20);
    mapButton.setBounds (14, 19, 64, 20);

    takeTop (content, 16);
    browserCardArea = takeTop (content, 136);

    // Browser row 1: mode, key, chord count, chord quality, mood.
    const std::vector<int> row1Widths { 160, 96, 164, 218, 160 };
    auto row = juce::Rectangle<int> (32, browserCardArea.getY() + 16, juce::jmax (W - 64, 0), 46);
    const auto row1 = row;
    gap = equalGap (row.getWidth(), row1Widths);

    modeBox.setBounds (takeSection (row, row1Widths[0], "Mode"));

    auto keyArea = takeSection (row, row1Widths[1], "Key");
    keyStepper.setBounds (takeRight (keyArea, 20));
    takeRight (keyArea, 4);
    keyBox.setBounds (keyArea);

    layoutButtonRow (takeSection (row, row1Widths[2], "Chord count"), chordCountButtons);
    layoutButtonRow (takeSection (row, row1Widths[3], "Chord quality"), qualityButtons);
    descriptorBox.setBounds (takeSection (row, row1Widths[4], "Descriptor"));

    // Browser row 2: loop length, the pattern list, preview.
    const std::vector<int> row2Widths { 222, 460, 118 };
    row = juce::Rectangle<int> (row1.getX(), row1.getBottom() + 12, row1.getWidth(), 46);
    gap = equalGap (row.getWidth(), row2Widths);

    layoutButtonRow (takeSection (row, row2Widths[0], "Loop length"), loopButtons);

    auto patternArea = takeSection (row, row2Widths[1], "Matching patterns");
    favoriteStar.setBounds (takeRight (patternArea, 22));
    takeRight (patternArea, 4);
    patternStepper.setBounds (takeRight (patternArea, 20));
    takeRight (patternArea, 4);
    patternBox.setBounds (patternArea);

    previewButton.setBounds (takeSection (row, row2Widths[2], {}));

    // Snap card: snap modes, spread voicing, recording.
    takeTop (content, 16);
    snapCardArea = takeTop (content, 78);
    row = juce::Rectangle<int> (32, snapCardArea.getY() + 16, 876, 46);
    gap = 16;
    layoutButtonRow (takeSection (row, 220, "Snap:"), snapModeButtons);

    const int x0 = row.getX();
    const int w = row.getWidth();
    const int recordAndTake = juce::jmin (w, 396);
    const int recordWidth = juce::jmin (recordAndTake, 190);
    recordButton.setBounds (x0 + w - recordAndTake, row.getY(), recordWidth, row.getHeight());
    const int takeGap = juce::jmin (recordAndTake - recordWidth, 16);
    takeDragArea.setBounds (recordButton.getRight() + takeGap, row.getY(), recordAndTake - recordWidth - takeGap, row.getHeight());
    spreadVoicingButton.setBounds (x0 + (w - recordAndTake - 130) / 2, row.getY() + (row.getHeight() - 30) / 2, 130, 30);

    // The chord map with its caption strip and the status line.
    takeTop (content, 16);
    const auto strip = takeTop (content, 18);
    captions.push_back ({ "Chord map preview", strip });
    statusLabel.setBounds (strip.getX() + 190, strip.getY(), juce::jmax (strip.getWidth() - 190, 0), 18);

    pianoRoll.setBounds (takeTop (content, 430));

    // Bottom row: learning, import, custom chord editing and the saved sets.
    takeTop (content, 16);
    row = content;
    gap = 4;
    learnButton.setBounds (takeSection (row, 84, {}));
    gap = 16;
    importButton.setBounds (takeSection (row, 120, {}));
    addChordButton.setBounds (takeSection (row, 110, {}));
    removeChordButton.setBounds (takeSection (row, 110, {}));
    clearButton.setBounds (takeSection (row, 100, {}));

    auto savedArea = takeSection (row, 320, "Saved custom chords");
    saveButton.setBounds (takeRight (savedArea, 90));
    takeRight (savedArea, 16);
    deleteSetButton.setBounds (takeRight (savedArea, 36));
    takeRight (savedArea, 4);
    savedChordsBox.setBounds (savedArea);

    // The rotation and shift steppers float over the chord map.
    rotateStepper.setSize (104, 26);
    rotateStepper.setCentrePosition (14 + innerWidth / 2, pianoRoll.getBottom() - 23);
    shiftStepper.setSize (30, 84);
    shiftStepper.setCentrePosition (14 + innerWidth - 25, pianoRoll.getBounds().getCentreY());
    rotateStepper.toFront (false);
    shiftStepper.toFront (false);
}

void TonvaleMistrelMidiFxEditor::paintContent (juce::Graphics& g)
{
    drawGridBackground (g, { 0, 0, EditorSizing::contentWidth, EditorSizing::contentHeight });

    // The logo's glow is blurred afresh each time it is drawn, which is far too slow for the small
    // repaints the refresh timer makes elsewhere in the window.
    if (g.clipRegionIntersects (headerArea.expanded (120)))
        drawLogo (g, headerArea, 50.0f);

    for (const auto& card : { browserCardArea, snapCardArea })
        if (g.clipRegionIntersects (card))
            drawPanelCard (g, card);

    g.setColour (Palette::textPrimary);
    g.setFont (makeFont ("ExtraBold", 11.0f));

    for (const auto& caption : captions)
        if (caption.text.isNotEmpty() && g.clipRegionIntersects (caption.area))
            g.drawText (caption.text.toUpperCase(), caption.area.toFloat(), juce::Justification::centredLeft, true);
}

void TonvaleMistrelMidiFxEditor::paintBehindChordMap (juce::Graphics& g)
{
    // Only the background lies behind the map; the cards and captions are clear of it.
    g.setOrigin (-pianoRoll.getPosition());
    drawGridBackground (g, { 0, 0, EditorSizing::contentWidth, EditorSizing::contentHeight });
}

//==============================================================================
int TonvaleMistrelMidiFxEditor::getPreferredWidth() const
{
    return EditorSizing::computePreferredWidth (displaySettings);
}

void TonvaleMistrelMidiFxEditor::applyInitialSize()
{
    // Read before the limits are set: setting them already constrains the (still empty) bounds.
    const int currentWidth = getWidth();

    const int preferred = getPreferredWidth();
    const auto limits = EditorSizing::computeLimits (preferred);
    setResizeLimits (limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);

    if (auto* sizeConstrainer = getConstrainer())
        sizeConstrainer->setFixedAspectRatio (EditorSizing::aspectRatio);

    const int width = EditorSizing::chooseStartWidth (currentWidth, audioProcessor.getLastEditorWidth(), preferred, limits);
    targetWidth = width;
    setBounds (getX(), getY(), width, EditorSizing::heightForWidth (width));
    resized();
}

void TonvaleMistrelMidiFxEditor::stepSizeCorrection()
{
    ++resizeTicks;
    bool corrected = false;

    if (targetWidth > 0 && std::abs (getWidth() - targetWidth) >= sizeTolerance)
    {
        setBounds (getX(), getY(), targetWidth, EditorSizing::heightForWidth (targetWidth));
        corrected = true;
    }

    if (resizeTicks >= settleTicks && ! corrected)
    {
        resizeDone = true;
        resizeSettled = true;
    }
    else if (resizeTicks >= giveUpTicks)
    {
        resizeDone = true;
        resizeSettled = false;
    }
}

//==============================================================================
void TonvaleMistrelMidiFxEditor::timerCallback()
{
    // Unsigned arithmetic keeps the timeout right when the millisecond counter wraps.
    if (statusStamp != 0 && juce::Time::getMillisecondCounter() - statusStamp > statusTimeoutMs)
    {
        statusStamp = 0;
        statusLabel.setText ({}, juce::dontSendNotification);
    }

    const auto learned = audioProcessor.takeLearnResult();

    if (learned.message.isNotEmpty())
    {
        if (learned.ok)
        {
            loopBars = audioProcessor.getModel().getSelection().loopBars;
            updateLoopButtons();
        }

        showStatus (learned.message, ! learned.ok);
    }

    const bool capturing = audioProcessor.getLearnCapture().isCapturing();

    if (capturing != learnLit)
    {
        learnLit = capturing;
        setActionLook (learnButton, capturing, activeOrange, Palette::background);
        learnButton.setButtonText (capturing ? "LISTENING" : "LEARN");
    }

    if (! resizeDone)
        stepSizeCorrection();

    refreshFromProcessor();
}

void TonvaleMistrelMidiFxEditor::refreshFromProcessor()
{
    auto& p = audioProcessor;

    const int rotation = p.getModel().isCustomMode() ? p.getModel().getCustomRotationOffset() : p.getModel().getPatternRotation();

    if (rotation != rotateStepper.value)
    {
        rotateStepper.value = rotation;
        rotateStepper.repaint();
    }

    const int shift = p.getSnapper().getShift();

    if (shift != shiftStepper.value)
    {
        shiftStepper.value = shift;
        shiftStepper.repaint();
    }

    followProcessorSelection();
    updateFavoriteStar();

    if (const bool previewing = p.getPreview().isOn(); previewing != previewLit)
    {
        previewLit = previewing;
        setActionLook (previewButton, previewing, activeOrange, Palette::background);
    }

    if (const bool recording = p.getTakeRecorder().isRecording(); recording != recordLit)
    {
        recordLit = recording;
        setActionLook (recordButton, recording, recordingRed, juce::Colours::white);
        recordButton.setButtonText (recording ? "STOP RECORDING" : "RECORD MELODY");
    }

    takeDragArea.refresh();

    const auto refreshToggle = [] (juce::TextButton& button, bool& cache, bool lit) {
        if (cache != lit)
        {
            cache = lit;
            setToggleLook (button, lit);
        }
    };

    refreshToggle (pianoButton, pianoLit, p.getPiano().isSoundOn());
    refreshToggle (mapButton, mapLit, ! p.getSnapper().isBypassed());
    refreshToggle (spreadVoicingButton, spreadLit, p.getSnapper().isSpreadVoicing());

    if (p.getUpdateChecker().isUpdateAvailable() != updateShown)
    {
        updateShown = p.getUpdateChecker().isUpdateAvailable();

        if (updateShown)
            updateLink.setButtonText ("Version " + p.getUpdateChecker().getLatestVersion() + " is available - click to get it");

        updateLink.setVisible (updateShown);
    }

    const int filledChords = p.getModel().countNonEmptyCustomChords();
    setEnabledThroughCache (saveButton, saveEnabled, filledChords > 0);

    const int chordCount = p.getModel().getCustomChordCount();
    const bool customMode = p.getModel().isCustomMode();
    const auto selected = p.getModel().getSelectedPattern();
    const bool validPattern = ! customMode && selected.isValid();
    const int shownChords = customMode ? chordCount : selected.chordCount;
    const bool editable = customMode || validPattern;

    setEnabledThroughCache (addChordButton, addChordEnabled, editable && shownChords < 8);
    setEnabledThroughCache (removeChordButton, removeChordEnabled, editable && shownChords >= 1);
    setEnabledThroughCache (clearButton, clearEnabled, chordCount > 0 || filledChords > 0 || validPattern);

    updateSnapButtons();
}

void TonvaleMistrelMidiFxEditor::showStatus (const juce::String& text, bool isError)
{
    statusLabel.setColour (juce::Label::textColourId, isError ? errorText : Palette::accentLight);
    statusLabel.setText (text, juce::dontSendNotification);
    const auto now = juce::Time::getMillisecondCounter();
    statusStamp = now != 0 ? now : 1;
}

void TonvaleMistrelMidiFxEditor::updateSnapButtons()
{
    shownSnapMode = audioProcessor.getSnapper().getSnapMode();

    for (size_t i = 0; i < snapModeButtons.size(); ++i)
        setGroupLook (snapModeButtons[i], shownSnapMode == snapModeForButton[i]);

    const bool available = ! audioProcessor.getModel().getScaleSnapshot().scalePitchClasses.empty();

    if (available != keySnapAvailable)
    {
        keySnapAvailable = available;
        auto& keyButton = snapModeButtons[2];
        keyButton.setEnabled (available);
        keyButton.setTooltip (available ? keySnapTooltip : noKeySnapTooltip);
    }
}

void TonvaleMistrelMidiFxEditor::updateLoopButtons()
{
    for (size_t i = 0; i < loopButtons.size(); ++i)
        setGroupLook (loopButtons[i], loopBars == barsForLoopButton[i]);
}
