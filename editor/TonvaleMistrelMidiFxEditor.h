#pragma once

#include <JuceHeader.h>

#include "editor/FavoriteStarButton.h"
#include "editor/HelpOverlay.h"
#include "editor/MidiDragArea.h"
#include "editor/MidiDropOverlay.h"
#include "editor/PianoRollDisplay.h"
#include "editor/StepperControl.h"
#include "editor/TonvaleLookAndFeel.h"
#include "platform/DisplaySettings.h"
#include "processor/ProgressionSelection.h"
#include "theory/SnapMode.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TonvaleMistrelMidiFxProcessor;
struct ProgressionPattern;

// The plug-in window. Every control lives in a fixed 940 x 880 design (the content shell) that is
// drawn scaled by the window width, so the layout never sees another size; the window keeps the
// design's aspect ratio. The editor polls the processor on a 66 ms timer instead of listening to
// it, and each control's last shown state is cached so that a control is touched only on a change.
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
    // The fixed-size design area; the editor scales it to the window.
    class ContentShell : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;
        void resized() override;

        std::function<void (juce::Graphics&)> onPaint;
        std::function<void()> onResized;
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

    void refreshFromProcessor();
    void showStatus (const juce::String& text, bool isError);
    void updateSnapButtons();
    void updateLoopButtons();

    // The pattern browser: filters, the list of matching patterns and the favourite star.
    void fillDescriptorBox (const juce::String& filterKey);
    void fillMatchingPatterns (const juce::String& filterKey);
    bool passesFilters (const ProgressionPattern& pattern) const;
    bool patternListLess (int a, int b) const;
    void rebuildMatchingPatterns();
    void applySelectedPattern();
    // Key and loop changes act on the pattern the processor plays, the one the chord map shows,
    // also while the list is empty or shows another.
    void applyKeyAndLoop();
    // After the editor changed the processor's selection itself: the key and loop controls show
    // what the processor took, and the refresh does not take it for a change made elsewhere.
    void showOwnSelectionChange();
    void stepPatternSelection (int step);
    void toggleSelectedFavorite();
    void updateFavoriteStar();
    void syncBrowserWithProcessor();
    // The browser takes over a selection that changed outside it (a host's state restore, a loaded
    // chord set, a learned or imported progression); called by every refresh.
    void followProcessorSelection();
    // Selects a pattern in the list as filtered now or, when the filters hide it, in its own mode
    // with the filters that hide it switched off.
    void showPatternInBrowser (int catalogueIndex);
    // The key box and the loop buttons show the processor's key and loop length.
    void showKeyAndLoop (const ProgressionSelection& selection);

    // MIDI files in and out: the import chooser, files dropped on the window, the take drag-out.
    void launchImportChooser();
    void importMidiFile (const juce::File& file);
    juce::File writeTakeMidiFile();
    bool isDraggingFileOut() const;

    // The saved custom chord sets: the list, loading the chosen set, the save and delete popovers.
    void refreshSavedChordSets();
    void loadChosenChordSet();
    void showSaveChordsPopover();
    void showDeleteChordsConfirm();

    //==============================================================================
    // The controls and their caches are public so that the other views and the tests reach them.
    TonvaleMistrelMidiFxProcessor& audioProcessor;
    TonvaleLookAndFeel lookAndFeel;
    ContentShell contentShell;
    juce::TooltipWindow tooltipWindow { nullptr };
    juce::Rectangle<int> headerArea;

    juce::TextButton helpButton { "i" };
    juce::TextButton pianoButton { "PIANO" };
    bool pianoLit = true;
    juce::TextButton mapButton { "MAP" };
    bool mapLit = true;
    std::array<juce::TextButton, 3> snapModeButtons;
    SnapMode shownSnapMode = SnapMode::chords;
    bool keySnapAvailable = true;
    juce::TextButton spreadVoicingButton { "SPREAD VOICING" };
    bool spreadLit = false;
    HelpOverlay helpOverlay;
    juce::HyperlinkButton updateLink;
    bool updateShown = false;
    juce::Label versionLabel;

    juce::ComboBox modeBox;
    std::array<juce::TextButton, 4> chordCountButtons;
    std::array<bool, 4> chordCountOn {};
    std::array<juce::TextButton, 3> qualityButtons;
    std::array<bool, 3> qualityOn {};
    juce::ComboBox descriptorBox;
    juce::ComboBox patternBox;
    StepperControl patternStepper { 1, false };
    FavoriteStarButton favoriteStar;
    juce::TextButton previewButton { "PREVIEW MAP" };
    juce::TextButton recordButton { "RECORD MELODY" };
    MidiDragArea takeDragArea;
    bool recordLit = false;

    juce::ComboBox keyBox;
    StepperControl keyStepper { 1, false };
    std::array<juce::TextButton, 4> loopButtons;
    int loopBars = 4;
    StepperControl rotateStepper { 0, true };
    StepperControl shiftStepper { 1, true };
    PianoRollDisplay pianoRoll;

    juce::ComboBox savedChordsBox;
    juce::TextButton saveButton { "SAVE" };
    bool saveEnabled = true;
    juce::TextButton deleteSetButton { TonvaleLookAndFeel::crossCaption };
    juce::TextButton learnButton { "LEARN" };
    bool learnLit = false;
    juce::TextButton importButton { "IMPORT MIDI" };
    std::unique_ptr<juce::FileChooser> importChooser;
    juce::Label statusLabel;
    juce::uint32 statusStamp = 0;
    MidiDropOverlay dropOverlay;
    juce::TextButton clearButton { "CLEAR" };
    bool clearEnabled = true;
    juce::TextButton addChordButton { "+ CHORD" };
    bool addChordEnabled = true;
    juce::TextButton removeChordButton { "- CHORD" };
    bool removeChordEnabled = true;

    std::vector<int> matchingPatterns;
    int appliedPatternIndex = -1;
    // The processor's selection as the browser last showed it.
    ProgressionSelection followedSelection;
    bool previewLit = false;

    int resizeTicks = 0;
    bool resizeDone = false;
    bool resizeSettled = false;
    int targetWidth = 0;

    juce::Rectangle<int> snapCardArea;
    juce::Rectangle<int> browserCardArea;
    std::vector<SectionCaption> captions;

private:
    const DisplaySettings& displaySettings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonvaleMistrelMidiFxEditor)
};
