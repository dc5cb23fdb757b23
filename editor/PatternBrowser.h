#pragma once

#include "editor/CaptionedComboBox.h"
#include "editor/EditorSlice.h"
#include "editor/FavoriteStarButton.h"
#include "editor/StepperControl.h"
#include "processor/progression/ProgressionSelection.h"

#include <array>
#include <vector>

class TonvaleMistrelMidiFxProcessor;
struct ProgressionPattern;

// The upper card of the window, where a progression is chosen from the catalogue: the mode (or a
// favourites list), the chord-count, quality and mood filters, the list of matching patterns with
// its stepper and the favourite star, and the key and loop length it plays in. What is chosen goes
// to the processor at once; what the processor plays, however it changed, shows here within one
// refresh.
class PatternBrowser final : public EditorSlice
{
public:
    explicit PatternBrowser (TonvaleMistrelMidiFxProcessor& processorToShow);
    ~PatternBrowser() override;

    // The control areas of the card's sections.
    struct Areas
    {
        juce::Rectangle<int> mode, key, chordCount, quality, mood, loopLength, patterns;
    };

    void layOut (const Areas& areas);

    // Takes over a selection that changed outside the browser and updates the star.
    void refresh() override;

    void fillDescriptorBox (const juce::String& filterKey);
    void fillMatchingPatterns (const juce::String& filterKey);
    bool passesFilters (const ProgressionPattern& pattern) const;
    bool patternListLess (int a, int b) const;
    void rebuildMatchingPatterns();
    void applySelectedPattern();
    // Key and loop changes act on the pattern the processor plays, the one the chord map shows,
    // also while the list is empty or shows another.
    void applyKeyAndLoop();
    // After the browser changed the processor's selection itself: the key and loop controls show
    // what the processor took, and the refresh does not take it for a change made elsewhere.
    void showOwnSelectionChange();
    void stepPatternSelection (int step);
    // Moves the key a semitone, round the octave, through the key box.
    void stepKey (int step);
    void toggleSelectedFavorite();
    void updateFavoriteStar();
    void updateLoopButtons();
    void syncBrowserWithProcessor();
    // The browser takes over a selection that changed outside it (a host's state restore, a loaded
    // chord set, a learned or imported progression); called by every refresh.
    void followProcessorSelection();
    // Selects a pattern in the list as filtered now or, when the filters hide it, in its own mode
    // with the filters that hide it switched off.
    void showPatternInBrowser (int catalogueIndex);
    // The key box and the loop buttons show the processor's key and loop length.
    void showKeyAndLoop (const ProgressionSelection& selection);

    // The catalogue indices of the patterns the list shows, in the list's order.
    std::vector<int> getMatchingPatterns() const { return matchingPatterns; }

private:
    // The filters one at a time: each passes every pattern while it is off.
    bool passesChordCountFilter (const ProgressionPattern& pattern) const;
    bool passesQualityFilter (const ProgressionPattern& pattern) const;
    bool passesMoodFilter (const ProgressionPattern& pattern) const;

    TonvaleMistrelMidiFxProcessor& audioProcessor;

    CaptionedComboBox modeBox { "Mode" };
    std::array<juce::TextButton, 4> chordCountButtons;
    std::array<bool, 4> chordCountOn {};
    std::array<juce::TextButton, 3> qualityButtons;
    std::array<bool, 3> qualityOn {};
    CaptionedComboBox descriptorBox { "Descriptor" };
    CaptionedComboBox patternBox { "Matching patterns" };
    StepperControl patternStepper { 1, false, [this] (int step) { stepPatternSelection (step); } };
    FavoriteStarButton favoriteStar { [this] { toggleSelectedFavorite(); } };
    CaptionedComboBox keyBox { "Key" };
    StepperControl keyStepper { 1, false, [this] (int step) { stepKey (step); } };
    std::array<juce::TextButton, 4> loopButtons;
    int loopBars = 4;

    std::vector<int> matchingPatterns;
    int appliedPatternIndex = -1;
    // The processor's selection as the browser last showed it.
    ProgressionSelection followedSelection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternBrowser)
};
