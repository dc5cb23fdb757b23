/*
 * Narrows the pattern catalogue by mode, chord count, quality and mood to a sorted list, and
 * applies the chosen pattern, key and loop length to the processor's model. matchingPatterns holds
 * catalogue indices in the order of the pattern box, where item id k + 1 stands for entry k, so
 * both are refilled together. User changes run from the controls' callbacks through the filters to
 * selectPattern. Changes made elsewhere arrive through refresh, which compares the model's
 * selection with followedSelection and sets the controls without notification, so that they are
 * not applied a second time.
 */
#include "editor/PatternBrowser.h"

#include "editor/ButtonLooks.h"
#include "editor/KeyboardFocusHandover.h"
#include "editor/LayoutHelpers.h"
#include "editor/PatternBrowserModes.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"

#include <algorithm>
#include <map>

namespace
{
// In the order of the loop buttons and their captions, which share one index.
constexpr int barsForLoopButton[] = { 1, 2, 4, 8 };

const char* const moodChoiceTooltip = "Filter patterns by mood/style";
const char* const noMoodChoiceTooltip = "Every pattern in this scale has the same mood, so there is nothing to filter";

// These filters are not a scale that a pattern's mode could equal, so the mood box counts the
// whole catalogue for them.
bool isPseudoFilter (const juce::String& filterKey)
{
    return filterKey == favoritesFilterId || filterKey == makerFavoritesFilterId || filterKey == allModesFilterId;
}

// Gives the index of the matching quality button. A folder with no button gives -1, and its
// patterns are listed only while no quality button is lit.
int qualityIndexOf (const juce::String& qualityFolder)
{
    if (qualityFolder == "triad")
        return 0;

    if (qualityFolder == "extended")
        return 1;

    if (qualityFolder == "five_notes")
        return 2;

    return -1;
}

template <size_t size>
bool anyOn (const std::array<bool, size>& toggles)
{
    return std::any_of (toggles.begin(), toggles.end(), [] (bool on) { return on; });
}

// The arrays hold the filter state and the buttons only show it, so both are cleared together. The
// list is not refilled here; the caller does that.
template <size_t size>
void switchOff (std::array<bool, size>& toggles, std::array<juce::TextButton, size>& buttons)
{
    for (size_t i = 0; i < size; ++i)
    {
        toggles[i] = false;
        setGroupLook (buttons[i], false);
    }
}

bool hasMood (const ProgressionPattern& pattern, const juce::String& mood)
{
    return mood == pattern.primaryDescriptor || mood == pattern.secondaryDescriptor;
}
} // namespace

PatternBrowser::PatternBrowser (TonvaleMistrelMidiFxProcessor& processorToShow)
    : audioProcessor (processorToShow)
{
    modeBox.addItem ("All Modes", 1);

    // comboIdToModeKey translates these ids, so an item may move within the list but must keep its
    // id.
    for (int id = 2; id <= 9; ++id)
        modeBox.addItem (getModeDisplayName (comboIdToModeKey (id)), id);

    // The maker's list sits above the user's own, although its id is higher.
    modeBox.addSeparator();
    modeBox.addItem ("Vorn's Favorites", 11);
    modeBox.addItem ("Favorites", 10);
    modeBox.setTooltip ("Mode for the progression - All Modes to search every scale by chord count, quality or mood, "
                        "Vorn's Favorites for a hand-picked head start, or your own Favorites");
    modeBox.onChange = [this] {
        // The moods come first, because the list built next is filtered by what the mood box then
        // has selected.
        fillDescriptorBox (comboIdToModeKey (modeBox.getSelectedId()));
        rebuildMatchingPatterns();
    };
    modeBox.setComponentID ("modeBox");
    addAndMakeVisible (modeBox);

    for (size_t i = 0; i < chordCountButtons.size(); ++i)
    {
        auto& button = chordCountButtons[i];
        button.setButtonText (juce::String ((int) i + 1));
        button.setComponentID ("chordCount" + juce::String ((int) i + 1));
        setGroupLook (button, false);
        button.setTooltip ("Show " + juce::String ((int) i + 1) + "-chord patterns");
        // Each button toggles on its own, so several counts can be lit at once; with none lit,
        // every count passes.
        button.onClick = [this, i] {
            chordCountOn[i] = ! chordCountOn[i];
            setGroupLook (chordCountButtons[i], chordCountOn[i]);
            rebuildMatchingPatterns();
        };
        addAndMakeVisible (button);
    }

    const char* const qualityCaptions[] = { "TRIADS", "4 NOTES", "5 NOTES" };

    for (size_t i = 0; i < qualityButtons.size(); ++i)
    {
        auto& button = qualityButtons[i];
        button.setButtonText (qualityCaptions[i]);
        setGroupLook (button, false);
        button.setTooltip ("Filter by chord complexity");
        button.onClick = [this, i] {
            qualityOn[i] = ! qualityOn[i];
            setGroupLook (qualityButtons[i], qualityOn[i]);
            rebuildMatchingPatterns();
        };
        addAndMakeVisible (button);
    }

    // Every mood word of the whole catalogue, until a mode narrows it.
    fillDescriptorBox (favoritesFilterId);
    descriptorBox.onChange = [this] { rebuildMatchingPatterns(); };
    descriptorBox.setComponentID ("descriptorBox");
    addAndMakeVisible (descriptorBox);
    patternBox.setTooltip ("Choose a chord progression");
    patternBox.onChange = [this] { applySelectedPattern(); };
    patternBox.setComponentID ("patternBox");
    addAndMakeVisible (patternBox);
    patternStepper.setComponentID ("patternStepper");
    patternStepper.setTooltip ("Step through matching patterns");
    patternStepper.setTitle ("Previous or next pattern");
    addAndMakeVisible (patternStepper);
    favoriteStar.setTooltip ("Favorite this pattern");
    favoriteStar.setTitle ("Favorite");
    favoriteStar.setComponentID ("favoriteStar");
    addAndMakeVisible (favoriteStar);

    // Ids are the semitone plus 1, C = 1 up to B = 12, because id 0 means that nothing is
    // selected.
    for (int i = 0; i < 12; ++i)
        keyBox.addItem (juce::MidiMessage::getMidiNoteName (i, true, false, 0), i + 1);

    keyBox.setTooltip ("Key (root note) of the progression");
    keyBox.onChange = [this] { applyKeyAndLoop(); };
    keyBox.setComponentID ("keyBox");
    addAndMakeVisible (keyBox);

    keyStepper.setComponentID ("keyStepper");
    keyStepper.setTooltip ("Step the key up or down a semitone");
    keyStepper.setTitle ("Key down or up");
    addAndMakeVisible (keyStepper);

    const char* const loopCaptions[] = { "1 BAR", "2 BARS", "4 BARS", "8 BARS" };

    for (size_t i = 0; i < loopButtons.size(); ++i)
    {
        auto& button = loopButtons[i];
        button.setButtonText (loopCaptions[i]);
        button.setTooltip ("How many bars the pattern loops over");
        button.onClick = [this, i] {
            loopBars = barsForLoopButton[i];

            // In custom mode only the loop length is set; otherwise the current pattern is
            // selected again with the new length.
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
        addAndMakeVisible (button);
    }

    // Comes after the boxes have their items, since the sync selects them by id.
    syncBrowserWithProcessor();
    updateLoopButtons();
}

PatternBrowser::~PatternBrowser() = default;

void PatternBrowser::layOut (const Areas& areas)
{
    modeBox.setBounds (areas.mode);

    auto keyArea = areas.key;
    placeAtRight (keyArea, keyStepper, 20, 4);
    keyBox.setBounds (keyArea);

    layoutButtonRow (areas.chordCount, chordCountButtons);
    layoutButtonRow (areas.quality, qualityButtons);
    descriptorBox.setBounds (areas.mood);
    layoutButtonRow (areas.loopLength, loopButtons);

    // Cut from the right: star, then stepper, and the box takes the rest. An area 200 wide leaves
    // it 200 - 26 - 24 = 150.
    auto patternArea = areas.patterns;
    placeAtRight (patternArea, favoriteStar, 22, 4);
    placeAtRight (patternArea, patternStepper, 20, 4);
    patternBox.setBounds (patternArea);
}

void PatternBrowser::refresh()
{
    followProcessorSelection();
    // Runs even when the selection is unchanged, because a favourite can change without it.
    updateFavoriteStar();
}

void PatternBrowser::updateLoopButtons()
{
    for (size_t i = 0; i < loopButtons.size(); ++i)
        setGroupLook (loopButtons[i], loopBars == barsForLoopButton[i]);
}

void PatternBrowser::fillDescriptorBox (const juce::String& filterKey)
{
    const bool pseudoFilter = isPseudoFilter (filterKey);
    // Kept as a word, because the ids depend on which moods the new filter brings. "All" is id 1
    // and gives an empty string.
    const auto chosenMood = descriptorBox.getSelectedId() >= 2 ? descriptorBox.getText() : juce::String();

    // Mood word -> how many of the counted patterns carry it, in juce::String order.
    std::map<juce::String, int> tally;
    int counted = 0;

    for (const auto& pattern : audioProcessor.getModel().getCatalogue())
    {
        if (! pseudoFilter && pattern.mode != filterKey)
            continue;

        ++counted;

        if (pattern.primaryDescriptor.isNotEmpty())
            ++tally[pattern.primaryDescriptor];

        // A pattern that names one mood twice counts once. Otherwise a mood could reach the full
        // count although some pattern lacks it, and the box would be disabled wrongly.
        if (pattern.secondaryDescriptor.isNotEmpty() && pattern.secondaryDescriptor != pattern.primaryDescriptor)
            ++tally[pattern.secondaryDescriptor];
    }

    // A mood only filters something when some counted pattern lacks it.
    const bool hasChoice = pseudoFilter || std::any_of (tally.begin(), tally.end(), [counted] (const auto& entry) {
                               return entry.second < counted;
                           });

    // Silent, as are the changes below: a notification would rebuild the list and could apply
    // another pattern while the box is only being refilled.
    descriptorBox.clear (juce::dontSendNotification);
    descriptorBox.addItem ("All", 1);
    int selectedId = 1;
    int id = 2;

    for (const auto& entry : tally)
    {
        // Without a choice the box stays on "All", so a disabled box cannot go on filtering. A
        // mood the new filter does not have falls back to "All" as well.
        if (hasChoice && entry.first == chosenMood)
            selectedId = id;

        descriptorBox.addItem (entry.first, id++);
    }

    descriptorBox.setSelectedId (selectedId, juce::dontSendNotification);
    setEnabledKeepingKeyboardFocus (descriptorBox, hasChoice);
    descriptorBox.setTooltip (hasChoice ? moodChoiceTooltip : noMoodChoiceTooltip);
}

void PatternBrowser::fillMatchingPatterns (const juce::String& filterKey)
{
    // Leaves the pattern box with no selection; a caller that wants one sets it afterwards.
    matchingPatterns.clear();
    patternBox.clear (juce::dontSendNotification);

    const auto& catalogue = audioProcessor.getModel().getCatalogue();

    for (size_t i = 0; i < catalogue.size(); ++i)
    {
        const auto& pattern = catalogue[i];

        // The two favourites filters look only at the ids, so their lists can mix patterns of
        // different modes.
        if (filterKey == favoritesFilterId)
        {
            if (! audioProcessor.getLibrary().getUserFavorites().contains (pattern.id))
                continue;
        }
        else if (filterKey == makerFavoritesFilterId)
        {
            if (! audioProcessor.getLibrary().getBuiltInFavorites().contains (pattern.id))
                continue;
        }
        else if (filterKey != allModesFilterId && pattern.mode != filterKey)
        {
            continue;
        }

        if (passesFilters (pattern))
            matchingPatterns.push_back ((int) i);
    }

    // Sorting must come before the items are added, since an item's id is its position in the
    // sorted list.
    std::sort (matchingPatterns.begin(), matchingPatterns.end(), [this] (int a, int b) { return patternListLess (a, b); });

    for (size_t k = 0; k < matchingPatterns.size(); ++k)
        patternBox.addItem (makePatternItemText (catalogue[(size_t) matchingPatterns[k]]), (int) k + 1);
}

bool PatternBrowser::passesFilters (const ProgressionPattern& pattern) const
{
    return passesChordCountFilter (pattern) && passesQualityFilter (pattern) && passesMoodFilter (pattern);
}

bool PatternBrowser::passesChordCountFilter (const ProgressionPattern& pattern) const
{
    if (! anyOn (chordCountOn))
        return true;

    // The range test guards the index. A pattern with five chords is listed only while no count
    // button is lit.
    return pattern.chordCount >= 1 && pattern.chordCount <= 4 && chordCountOn[(size_t) pattern.chordCount - 1];
}

bool PatternBrowser::passesQualityFilter (const ProgressionPattern& pattern) const
{
    if (! anyOn (qualityOn))
        return true;

    const int quality = qualityIndexOf (pattern.qualityFolder);
    return quality >= 0 && qualityOn[(size_t) quality];
}

bool PatternBrowser::passesMoodFilter (const ProgressionPattern& pattern) const
{
    // An id below 2 is "All" or no selection, and both let every pattern through.
    return descriptorBox.getSelectedId() < 2 || hasMood (pattern, descriptorBox.getText());
}

// Orders by mode rank, then by degrees, then by variant letter. Degrees are compared one by one,
// and a sequence that begins a longer one comes before it: 1 4, then 1 4 5, then 1 5.
bool PatternBrowser::patternListLess (int a, int b) const
{
    const auto& first = audioProcessor.getModel().getCatalogue()[(size_t) a];
    const auto& second = audioProcessor.getModel().getCatalogue()[(size_t) b];

    if (first.mode != second.mode)
        return getModeRank (first.mode) < getModeRank (second.mode);

    if (first.degrees != second.degrees)
        return std::lexicographical_compare (first.degrees.begin(), first.degrees.end(), second.degrees.begin(),
                                             second.degrees.end());

    return first.variantLetter < second.variantLetter;
}

void PatternBrowser::rebuildMatchingPatterns()
{
    const int id = modeBox.getSelectedId();

    // With no mode chosen the present list stays as it is.
    if (id <= 0)
        return;

    fillMatchingPatterns (comboIdToModeKey (id));

    // The box's change callback, delivered from the message loop, applies the first pattern.
    if (! matchingPatterns.empty())
        patternBox.setSelectedId (1, juce::sendNotification);
}

// Runs from the box's callback, by which time the list may have been refilled or emptied, so the
// id is checked against the current list. Id 0, nothing selected, also ends here.
void PatternBrowser::applySelectedPattern()
{
    const int id = patternBox.getSelectedId();

    if (id < 1 || id > (int) matchingPatterns.size())
        return;

    // With no key chosen yet the processor's key stays; "id - 1" would read as B.
    const int keyId = keyBox.getSelectedId();
    // Item id 3 stands for matchingPatterns[2], whose value is the catalogue index the model
    // takes.
    appliedPatternIndex = matchingPatterns[(size_t) id - 1];
    audioProcessor.getModel().selectPattern (appliedPatternIndex, keyId > 0 ? keyId - 1 : audioProcessor.getModel().getSelection().keyOffset, loopBars);
    showOwnSelectionChange();
}

// Selects the model's own pattern again rather than the one in the box, so a new key or loop
// length does not switch patterns when the filtered list shows something else.
void PatternBrowser::applyKeyAndLoop()
{
    auto& p = audioProcessor;
    const int keyId = keyBox.getSelectedId();
    p.getModel().selectPattern (p.getModel().getSelection().patternIndex, keyId > 0 ? keyId - 1 : p.getModel().getSelection().keyOffset, loopBars);
    showOwnSelectionChange();
}

// Storing the model's selection as already followed makes the next refresh see no difference, so
// the user's own change does not move the list.
void PatternBrowser::showOwnSelectionChange()
{
    // A change the processor could not take (no pattern to play) shows its own values again.
    followedSelection = audioProcessor.getModel().getSelection();
    showKeyAndLoop (followedSelection);
}

void PatternBrowser::stepPatternSelection (int step)
{
    if (matchingPatterns.empty())
        return;

    // The upper arrow (+1) moves up the list to the previous pattern; both ends stop.
    const int selected = patternBox.getSelectedId();
    // With five patterns and the last one selected, a step of -1 gives 6, which is cut back to 5
    // and changes nothing. With nothing selected, either arrow picks the first pattern.
    const int target = selected - step;
    const int next = target > 0 ? juce::jmin (target, (int) matchingPatterns.size()) : 1;

    if (next != selected)
        patternBox.setSelectedId (next, juce::sendNotification);
}

// Wraps round the octave. The second + 12 and % 12 are needed because % keeps the sign: from C (id
// 1) a step of -1 gives -1, then 11, which is B (id 12). With no key selected there is nothing to
// step from.
void PatternBrowser::stepKey (int step)
{
    const int id = keyBox.getSelectedId();

    if (id == 0)
        return;

    // The box's own change callback applies the key, as a choice in the box does.
    keyBox.setSelectedId ((((id - 1 + step) % 12) + 12) % 12 + 1, juce::sendNotification);
}

void PatternBrowser::toggleSelectedFavorite()
{
    // The star belongs to the pattern selected in the model, which can differ from the one in the
    // box. Nothing here refills the list, so a pattern unstarred while Favorites is shown stays
    // listed until the next rebuild.
    const auto selected = audioProcessor.getModel().getSelectedPattern();

    if (audioProcessor.getModel().isCustomMode() || ! selected.isValid())
        return;

    const auto& id = selected.pattern->id;
    audioProcessor.getLibrary().setFavorite (id, ! audioProcessor.getLibrary().isFavorite (id));
    updateFavoriteStar();
}

void PatternBrowser::updateFavoriteStar()
{
    const auto selected = audioProcessor.getModel().getSelectedPattern();
    const bool starrable = ! audioProcessor.getModel().isCustomMode() && selected.isValid();
    // The order matters: starrable is tested first, so the pattern pointer is read only for a
    // valid selection.
    const bool favourite = starrable && audioProcessor.getLibrary().isFavorite (selected.pattern->id);

    if (favoriteStar.isEnabled() != starrable)
        favoriteStar.setEnabled (starrable);

    favoriteStar.setFavorite (favourite);
}

void PatternBrowser::syncBrowserWithProcessor()
{
    followedSelection = audioProcessor.getModel().getSelection();

    if (const auto selected = audioProcessor.getModel().getSelectedPattern(); selected.isValid())
    {
        showPatternInBrowser (selected.index);
    }
    else
    {
        // With no valid pattern the list of combo id 2 is shown without selecting an entry, so
        // opening the browser applies nothing to the model.
        const auto naturalMinor = comboIdToModeKey (2);
        modeBox.setSelectedId (2, juce::dontSendNotification);
        fillDescriptorBox (naturalMinor);
        fillMatchingPatterns (naturalMinor);
    }

    showKeyAndLoop (followedSelection);
}

void PatternBrowser::followProcessorSelection()
{
    const auto selection = audioProcessor.getModel().getSelection();

    if (selection == followedSelection)
        return;

    // Only a new pattern moves the list, so that a filter the user chose stays while the key, the
    // loop or the mode change elsewhere.
    if (selection.patternIndex != followedSelection.patternIndex)
        showPatternInBrowser (selection.patternIndex);

    // Stored only after the comparison above, which needs the previous pattern index.
    followedSelection = selection;
    showKeyAndLoop (selection);
}

// Selects a catalogue pattern in the list without applying it. If the current filters hide it,
// only the ones it fails are opened, the mode box moves to the pattern's own mode and the list is
// refilled.
void PatternBrowser::showPatternInBrowser (int catalogueIndex)
{
    const auto& catalogue = audioProcessor.getModel().getCatalogue();

    // Tried once on the present list and again after the refill. It turns the position found into
    // an item id, and reports false when the pattern is not listed.
    const auto selectListed = [this, catalogueIndex] {
        const auto found = std::find (matchingPatterns.begin(), matchingPatterns.end(), catalogueIndex);

        if (found == matchingPatterns.end())
            return false;

        patternBox.setSelectedId ((int) (found - matchingPatterns.begin()) + 1, juce::dontSendNotification);
        appliedPatternIndex = catalogueIndex;
        return true;
    };

    // An index outside the catalogue means no pattern: the box is emptied, while list and filters
    // stay.
    if (catalogueIndex < 0 || catalogueIndex >= (int) catalogue.size())
    {
        patternBox.setSelectedId (0, juce::dontSendNotification);
        return;
    }

    // A pattern already in the list needs no filter change, so a list such as All Modes or
    // Favorites stays open.
    if (selectListed())
        return;

    const auto& pattern = catalogue[(size_t) catalogueIndex];

    if (! passesChordCountFilter (pattern))
        switchOff (chordCountOn, chordCountButtons);

    if (! passesQualityFilter (pattern))
        switchOff (qualityOn, qualityButtons);

    modeBox.setSelectedId (modeKeyToComboId (pattern.mode), juce::dontSendNotification);
    // Must come before the mood test, because the refill may already have put the mood back to
    // "All".
    fillDescriptorBox (pattern.mode);

    if (! passesMoodFilter (pattern))
        descriptorBox.setSelectedId (1, juce::dontSendNotification);

    // By now the pattern passes every filter and the mode is its own, so the second lookup finds
    // it.
    fillMatchingPatterns (pattern.mode);
    selectListed();
}

void PatternBrowser::showKeyAndLoop (const ProgressionSelection& selection)
{
    // The reverse of the id - 1 used when applying: offset 0 is id 1. It is silent, because the
    // key box's callback would select the pattern in the model again.
    keyBox.setSelectedId (selection.keyOffset + 1, juce::dontSendNotification);
    loopBars = selection.loopBars;
    updateLoopButtons();
}
