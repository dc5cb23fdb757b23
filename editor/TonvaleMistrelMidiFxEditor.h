#pragma once

#include <JuceHeader.h>

#include "editor/CustomChordControls.h"
#include "editor/HeaderBar.h"
#include "editor/HelpOverlay.h"
#include "editor/HoverTooltips.h"
#include "editor/KeyboardFocusRing.h"
#include "editor/MidiDropOverlay.h"
#include "editor/PatternBrowser.h"
#include "editor/PianoRollDisplay.h"
#include "editor/PreviewAndRecordControls.h"
#include "editor/RotateAndShiftSteppers.h"
#include "editor/SavedChordSetsPanel.h"
#include "editor/SnapControls.h"
#include "editor/SpaceKeyPressesButtons.h"
#include "editor/TonvaleLookAndFeel.h"
#include "editor/VBlankWatchdog.h"
#include "platform/DisplaySettings.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TonvaleMistrelMidiFxProcessor;

// The plug-in window. Everything lives in a fixed 940 x 880 design (the content shell) that is
// drawn scaled by the window width, so the layout never sees another size; the window keeps the
// design's aspect ratio. The controls belong to the window's slices (EditorSlice), which the
// editor places around the chord map; the editor paints the background, the cards and the
// captions behind them, opens the help overlay and takes MIDI files dropped on the window. It
// polls the processor on one refresh timer instead of listening to it, asking each slice and the
// chord map to refresh.
// Message thread only.
class TonvaleMistrelMidiFxEditor final : public juce::AudioProcessorEditor,
                                         public juce::FileDragAndDropTarget,
                                         public juce::Timer
{
public:
    // The display settings size the window; they must outlive the editor.
    explicit TonvaleMistrelMidiFxEditor (TonvaleMistrelMidiFxProcessor& processorToEdit,
                                         const DisplaySettings& display = DisplaySettings::system());
    ~TonvaleMistrelMidiFxEditor() override;

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void timerCallback() override;

    //==============================================================================
    // The fixed-size design area; the editor scales it to the window. It keeps the keyboard focus
    // among its own controls, in reading order, and holds the focus itself while none of them has
    // it (the window just got the focus, or a click landed between controls), so that the first
    // Tab starts at the top row.
    class ContentShell : public juce::Component
    {
    public:
        // paintContent draws what lies behind the controls; layOutContent places them.
        ContentShell (std::function<void (juce::Graphics&)> paintContent, std::function<void()> layOutContent);

        void paint (juce::Graphics& g) override;
        void resized() override;
        std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    private:
        const std::function<void (juce::Graphics&)> onPaint;
        const std::function<void()> onResized;
    };

    // A section caption and where it is drawn, in content coordinates.
    struct SectionCaption
    {
        juce::String text;
        juce::Rectangle<int> area;
    };

    //==============================================================================
    void layoutContent();
    void paintContent (juce::Graphics& g);
    // What the content shows behind the chord map, in the map's coordinates.
    void paintBehindChordMap (juce::Graphics& g);
    static int equalGap (int total, const std::vector<int>& widths);

    int getPreferredWidth() const;
    void applyInitialSize();

    // One step of the start-up size correction; the timer runs it until resizeDone.
    void stepSizeCorrection();

    // Asks every slice to show the processor's state.
    void refreshFromProcessor();
    // The help covers the window and keeps the keyboard focus until it closes; the focus then goes
    // back where it was.
    void showHelp();
    void closeHelp();
    bool isDraggingFileOut() const;

    // Where the layout put what the content draws itself, in content coordinates: the logo's area,
    // the two panel cards and the section captions in layout order.
    juce::Rectangle<int> getHeaderArea() const noexcept { return headerArea; }
    juce::Rectangle<int> getBrowserCardArea() const noexcept { return browserCardArea; }
    juce::Rectangle<int> getSnapCardArea() const noexcept { return snapCardArea; }
    std::vector<SectionCaption> getCaptions() const { return captions; }

    // The start-up size correction: the width it holds the window at, the timer steps taken, whether
    // it has ended, and whether the window settled before it ended.
    int getTargetWidth() const noexcept { return targetWidth; }
    int getSizeCorrectionTicks() const noexcept { return resizeTicks; }
    bool isSizeCorrectionDone() const noexcept { return resizeDone; }
    bool isSizeSettled() const noexcept { return resizeSettled; }

private:
    // Every slice, in the order they refresh.
    std::array<EditorSlice*, 7> slices() noexcept;

    TonvaleMistrelMidiFxProcessor& audioProcessor;
    TonvaleLookAndFeel lookAndFeel;
    ContentShell contentShell;
    juce::Rectangle<int> headerArea;

    HelpOverlay helpOverlay;
    HeaderBar headerBar;
    PatternBrowser patternBrowser;
    SnapControls snapControls;
    PreviewAndRecordControls previewAndRecord;
    PianoRollDisplay pianoRoll;
    SavedChordSetsPanel savedChordSets;
    CustomChordControls customChords;
    MidiDropOverlay dropOverlay;
    RotateAndShiftSteppers rotateAndShift;

    int resizeTicks = 0;
    bool resizeDone = false;
    bool resizeSettled = false;
    int targetWidth = 0;

    juce::Rectangle<int> snapCardArea;
    juce::Rectangle<int> browserCardArea;
    std::vector<SectionCaption> captions;

    const DisplaySettings& displaySettings;
    KeyboardFocusRing focusRing { contentShell };
    SpaceKeyPressesButtons spaceKeyPresses { contentShell };
    juce::Component::SafePointer<juce::Component> focusBeforeHelp;
    bool skippedSizeStep = false;
    VBlankWatchdog vBlankWatchdog { *this };
    // Declared last, so that it is made after every control it shows tips for, and goes first.
    HoverTooltips tooltips { *this, contentShell };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonvaleMistrelMidiFxEditor)
};
