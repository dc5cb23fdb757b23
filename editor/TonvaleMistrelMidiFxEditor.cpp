#include "editor/TonvaleMistrelMidiFxEditor.h"

#include "editor/EditorSizing.h"
#include "editor/Fonts.h"
#include "editor/LayoutHelpers.h"
#include "editor/PaintingHelpers.h"
#include "editor/Palette.h"
#include "editor/ReadingOrderFocusTraverser.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"

#include <algorithm>

namespace
{
// The window's one refresh timer: quick while the chord map has something moving, slower when idle.
constexpr int movingRefreshIntervalMs = 33;
constexpr int idleRefreshIntervalMs = 66;

// Ticks during which a host's resizes while the window opens are overruled (about 3 s), and after
// which a host that keeps fighting the size is left alone.
constexpr int settleTicks = 45;
constexpr int giveUpTicks = 180;
constexpr int sizeTolerance = 3;

bool isMidiFile (const juce::String& path)
{
    return juce::File::createFileWithoutCheckingPath (path).hasFileExtension ("mid;midi");
}
} // namespace

//==============================================================================
TonvaleMistrelMidiFxEditor::ContentShell::ContentShell (std::function<void (juce::Graphics&)> paintContent, std::function<void()> layOutContent)
    : onPaint (std::move (paintContent)),
      onResized (std::move (layOutContent))
{
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    setWantsKeyboardFocus (true);
}

std::unique_ptr<juce::ComponentTraverser> TonvaleMistrelMidiFxEditor::ContentShell::createKeyboardFocusTraverser()
{
    return std::make_unique<ReadingOrderFocusTraverser>();
}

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
      contentShell ([this] (juce::Graphics& g) { paintContent (g); }, [this] { layoutContent(); }),
      helpOverlay ([this] { closeHelp(); }),
      headerBar (processorToEdit, [this] { showHelp(); }),
      patternBrowser (processorToEdit),
      snapControls (processorToEdit),
      previewAndRecord (processorToEdit),
      pianoRoll (&processorToEdit),
      savedChordSets (processorToEdit, [this] (const juce::String& why) { customChords.showStatus (why, true); }),
      // A learned or imported progression brings its own loop length, which the browser shows at once.
      customChords (processorToEdit, [this] { patternBrowser.refresh(); }),
      rotateAndShift (processorToEdit),
      displaySettings (display)
{
    setLookAndFeel (&lookAndFeel);

    contentShell.addChildComponent (helpOverlay);

    // The map paints the content's background behind its own rounded corners, so that its
    // frequent repaints never repaint the window behind it.
    pianoRoll.setBackdrop ([this] (juce::Graphics& g) { paintBehindChordMap (g); });

    // The slices join the content in reading order (Tab crosses them row by row, ContentShell). The
    // rotate and shift steppers float over the chord map, on top.
    for (auto* part : std::initializer_list<juce::Component*> { &headerBar, &patternBrowser, &previewAndRecord, &snapControls,
                                                                &pianoRoll, &customChords, &savedChordSets })
        contentShell.addAndMakeVisible (part);

    contentShell.addChildComponent (dropOverlay);
    contentShell.addAndMakeVisible (rotateAndShift);

    contentShell.setComponentID ("content");
    pianoRoll.setComponentID ("chordMap");
    pianoRoll.setTitle ("Chord map preview");
    dropOverlay.setComponentID ("dropOverlay");
    headerBar.setComponentID ("headerBar");
    patternBrowser.setComponentID ("patternBrowser");
    snapControls.setComponentID ("snapControls");
    previewAndRecord.setComponentID ("previewAndRecord");
    customChords.setComponentID ("customChords");
    savedChordSets.setComponentID ("savedChordSets");
    rotateAndShift.setComponentID ("rotateAndShift");
    addAndMakeVisible (contentShell);

    setResizable (true, true);
    applyInitialSize();
    audioProcessor.handHousekeepingToEditor();
    startTimer (idleRefreshIntervalMs);
    refreshFromProcessor();
}

TonvaleMistrelMidiFxEditor::~TonvaleMistrelMidiFxEditor()
{
    stopTimer();
    audioProcessor.takeHousekeepingBack();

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

    for (auto* overlay : std::initializer_list<juce::Component*> { &helpOverlay, &dropOverlay })
        overlay->setBounds (0, 0, W, H);

    // Every slice spans the design too (EditorSlice.h says why) and places its controls in the
    // areas given to it.
    for (auto* slice : slices())
        slice->setBounds (0, 0, W, H);

    const int innerWidth = juce::jmax (W - 28, 0);
    const int innerHeight = juce::jmax (H - 28, 0);
    auto content = juce::Rectangle<int> (14, 14, innerWidth, innerHeight);

    headerArea = takeTop (content, 80);
    headerBar.layOut (headerArea);

    takeTop (content, 16);
    browserCardArea = takeTop (content, 136);

    // Browser row 1: mode, key, chord count, chord quality, mood.
    PatternBrowser::Areas browser;
    const std::vector<int> row1Widths { 160, 96, 164, 218, 160 };
    auto row = juce::Rectangle<int> (32, browserCardArea.getY() + 16, juce::jmax (W - 64, 0), 46);
    const auto row1 = row;
    gap = equalGap (row.getWidth(), row1Widths);

    browser.mode = takeSection (row, row1Widths[0], "Mode");
    browser.key = takeSection (row, row1Widths[1], "Key");
    browser.chordCount = takeSection (row, row1Widths[2], "Chord count");
    browser.quality = takeSection (row, row1Widths[3], "Chord quality");
    browser.mood = takeSection (row, row1Widths[4], "Descriptor");

    // Browser row 2: loop length, the pattern list, preview.
    const std::vector<int> row2Widths { 222, 460, 118 };
    row = juce::Rectangle<int> (row1.getX(), row1.getBottom() + 12, row1.getWidth(), 46);
    gap = equalGap (row.getWidth(), row2Widths);

    browser.loopLength = takeSection (row, row2Widths[0], "Loop length");
    browser.patterns = takeSection (row, row2Widths[1], "Matching patterns");
    patternBrowser.layOut (browser);
    const auto previewArea = takeSection (row, row2Widths[2], {});

    // Snap card: snap modes, spread voicing, then recording at the right.
    takeTop (content, 16);
    snapCardArea = takeTop (content, 78);
    row = juce::Rectangle<int> (32, snapCardArea.getY() + 16, 876, 46);
    gap = 16;
    const auto snapButtonsArea = takeSection (row, 220, "Snap:");
    previewAndRecord.layOut (previewArea, takeRight (row, 396));
    snapControls.layOut (snapButtonsArea, row);

    // The chord map with its caption strip and the status line.
    takeTop (content, 16);
    const auto strip = takeTop (content, 18);
    captions.push_back ({ "Chord map preview", strip });
    CustomChordControls::Areas custom;
    custom.status = { strip.getX() + 190, strip.getY(), juce::jmax (strip.getWidth() - 190, 0), 18 };

    pianoRoll.setBounds (takeTop (content, 430));
    rotateAndShift.layOut (pianoRoll.getBounds());

    // Bottom row: learning, import, custom chord editing and the saved sets.
    takeTop (content, 16);
    row = content;
    gap = 4;
    custom.learn = takeSection (row, 84, {});
    gap = 16;
    custom.import = takeSection (row, 120, {});
    custom.addChord = takeSection (row, 110, {});
    custom.removeChord = takeSection (row, 110, {});
    custom.clear = takeSection (row, 100, {});
    customChords.layOut (custom);
    savedChordSets.layOut (takeSection (row, 320, "Saved custom chords"));
}

void TonvaleMistrelMidiFxEditor::paintContent (juce::Graphics& g)
{
    drawGridBackground (g, { 0, 0, EditorSizing::contentWidth, EditorSizing::contentHeight });

    // The logo's large text and glow image are drawn only by repaints that reach them (the glow
    // spreads well beyond the header), not by the small repaints of controls elsewhere.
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
    // One timer for the processor's chores, the slices and the chord map, rather than three at
    // unrelated rates, so that an idle window wakes the host as little as it can. It ticks at 33 ms
    // while the map animates and at 66 ms otherwise; the slices follow either rate.
    audioProcessor.runHousekeeping();
    customChords.tick();

    // The size correction counts its ticks at the idle rate: every other one while the map moves.
    skippedSizeStep = getTimerInterval() == movingRefreshIntervalMs && ! skippedSizeStep;

    if (! resizeDone && ! skippedSizeStep)
        stepSizeCorrection();

    refreshFromProcessor();

    const int interval = pianoRoll.tick() ? movingRefreshIntervalMs : idleRefreshIntervalMs;

    if (interval != getTimerInterval())
        startTimer (interval);

    // What this tick changed reaches the screen even where the display reports no vertical blank.
    vBlankWatchdog.tick();
}

void TonvaleMistrelMidiFxEditor::refreshFromProcessor()
{
    for (auto* slice : slices())
        slice->refresh();
}

std::array<EditorSlice*, 7> TonvaleMistrelMidiFxEditor::slices() noexcept
{
    return { &rotateAndShift, &patternBrowser, &previewAndRecord, &headerBar, &snapControls, &savedChordSets, &customChords };
}

void TonvaleMistrelMidiFxEditor::showHelp()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    focusBeforeHelp = contentShell.isParentOf (focused) ? focused : nullptr;

    helpOverlay.showPage (0);
    helpOverlay.setVisible (true);
    helpOverlay.toFront (true);
    helpOverlay.grabKeyboardFocus();
}

void TonvaleMistrelMidiFxEditor::closeHelp()
{
    // Hiding the overlay hands the focus to the content first.
    helpOverlay.setVisible (false);

    if (focusBeforeHelp != nullptr && focusBeforeHelp->isShowing())
        focusBeforeHelp->grabKeyboardFocus();
}

//==============================================================================
bool TonvaleMistrelMidiFxEditor::isDraggingFileOut() const
{
    return pianoRoll.isDraggingFileOut() || previewAndRecord.isDraggingTakeOut();
}

bool TonvaleMistrelMidiFxEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // A file being dragged out of this window is never taken back in as an import.
    if (isDraggingFileOut())
        return false;

    return std::any_of (files.begin(), files.end(), isMidiFile);
}

void TonvaleMistrelMidiFxEditor::fileDragEnter (const juce::StringArray&, int, int)
{
    dropOverlay.setVisible (true);
    dropOverlay.toFront (false);
}

void TonvaleMistrelMidiFxEditor::fileDragExit (const juce::StringArray&)
{
    dropOverlay.setVisible (false);
}

void TonvaleMistrelMidiFxEditor::filesDropped (const juce::StringArray& files, int, int)
{
    dropOverlay.setVisible (false);

    if (isDraggingFileOut())
        return;

    const auto first = std::find_if (files.begin(), files.end(), isMidiFile);

    if (first != files.end())
        customChords.importMidiFile (juce::File (*first));
}
