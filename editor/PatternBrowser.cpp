// The pattern browser of the editor: the mode, chord count, quality and mood filters, the list of
// matching patterns, its stepper and the favourite star. Message thread only.
#include "editor/ButtonLooks.h"
#include "editor/PatternBrowserModes.h"
#include "editor/TonvaleMistrelMidiFxEditor.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"

#include <algorithm>
#include <map>

namespace
{
const char* const moodChoiceTooltip = "Filter patterns by mood/style";
const char* const noMoodChoiceTooltip = "Every pattern in this scale has the same mood, so there is nothing to filter";

bool isPseudoFilter (const juce::String& filterKey)
{
    return filterKey == favoritesFilterId || filterKey == makerFavoritesFilterId || filterKey == allModesFilterId;
}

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

void TonvaleMistrelMidiFxEditor::fillDescriptorBox (const juce::String& filterKey)
{
    const bool pseudoFilter = isPseudoFilter (filterKey);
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

        if (pattern.secondaryDescriptor.isNotEmpty() && pattern.secondaryDescriptor != pattern.primaryDescriptor)
            ++tally[pattern.secondaryDescriptor];
    }

    // A mood only filters something when some counted pattern lacks it.
    const bool hasChoice = pseudoFilter || std::any_of (tally.begin(), tally.end(), [counted] (const auto& entry) {
                               return entry.second < counted;
                           });

    descriptorBox.clear (juce::dontSendNotification);
    descriptorBox.addItem ("All", 1);
    int selectedId = 1;
    int id = 2;

    for (const auto& entry : tally)
    {
        if (hasChoice && entry.first == chosenMood)
            selectedId = id;

        descriptorBox.addItem (entry.first, id++);
    }

    descriptorBox.setSelectedId (selectedId, juce::dontSendNotification);
    descriptorBox.setEnabled (hasChoice);
    descriptorBox.setTooltip (hasChoice ? moodChoiceTooltip : noMoodChoiceTooltip);
}

void TonvaleMistrelMidiFxEditor::fillMatchingPatterns (const juce::String& filterKey)
{
    matchingPatterns.clear();
    patternBox.clear (juce::dontSendNotification);

    const auto& catalogue = audioProcessor.getModel().getCatalogue();

    for (size_t i = 0; i < catalogue.size(); ++i)
    {
        const auto& pattern = catalogue[i];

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

    std::sort (matchingPatterns.begin(), matchingPatterns.end(), [this] (int a, int b) { return patternListLess (a, b); });

    for (size_t k = 0; k < matchingPatterns.size(); ++k)
        patternBox.addItem (makePatternItemText (catalogue[(size_t) matchingPatterns[k]]), (int) k + 1);
}

bool TonvaleMistrelMidiFxEditor::passesFilters (const ProgressionPattern& pattern) const
{
    if (anyOn (chordCountOn))
    {
        if (pattern.chordCount < 1 || pattern.chordCount > 4 || ! chordCountOn[(size_t) pattern.chordCount - 1])
            return false;
    }

    if (anyOn (qualityOn))
    {
        const int quality = qualityIndexOf (pattern.qualityFolder);

        if (quality < 0 || ! qualityOn[(size_t) quality])
            return false;
    }

    if (descriptorBox.getSelectedId() >= 2)
    {
        if (! hasMood (pattern, descriptorBox.getText()))
            return false;
    }

    return true;
}

bool TonvaleMistrelMidiFxEditor::patternListLess (int a, int b) const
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

void TonvaleMistrelMidiFxEditor::rebuildMatchingPatterns()
{
    const int id = modeBox.getSelectedId();

    if (id <= 0)
        return;

    fillMatchingPatterns (comboIdToModeKey (id));

    // The box's change callback, delivered from the message loop, applies the first pattern.
    if (! matchingPatterns.empty())
        patternBox.setSelectedId (1, juce::sendNotification);
}

void TonvaleMistrelMidiFxEditor::applySelectedPattern()
{
    const int id = patternBox.getSelectedId();

    if (id < 1 || id > (int) matchingPatterns.size())
        return;

    // With no key chosen yet the processor's key stays; "id - 1" would read as B.
    const int keyId = keyBox.getSelectedId();
    appliedPatternIndex = matchingPatterns[(size_t) id - 1];
    audioProcessor.getModel().selectPattern (appliedPatternIndex, keyId > 0 ? keyId - 1 : audioProcessor.getModel().getSelection().keyOffset, loopBars);
    showOwnSelectionChange();
}

void TonvaleMistrelMidiFxEditor::applyKeyAndLoop()
{
    auto& p = audioProcessor;
    const int keyId = keyBox.getSelectedId();
    p.getModel().selectPattern (p.getModel().getSelection().patternIndex, keyId > 0 ? keyId - 1 : p.getModel().getSelection().keyOffset, loopBars);
    showOwnSelectionChange();
}

void TonvaleMistrelMidiFxEditor::showOwnSelectionChange()
{
    // A change the processor could not take (no pattern to play) shows its own values again.
    followedSelection = audioProcessor.getModel().getSelection();
    showKeyAndLoop (followedSelection);
}

void TonvaleMistrelMidiFxEditor::stepPatternSelection (int step)
{
    if (matchingPatterns.empty())
        return;

    // The upper arrow (+1) moves up the list to the previous pattern; both ends stop.
    const int selected = patternBox.getSelectedId();
    const int target = selected - step;
    const int next = target > 0 ? juce::jmin (target, (int) matchingPatterns.size()) : 1;

    if (next != selected)
        patternBox.setSelectedId (next, juce::sendNotification);
}

void TonvaleMistrelMidiFxEditor::toggleSelectedFavorite()
{
    const auto selected = audioProcessor.getModel().getSelectedPattern();

    if (audioProcessor.getModel().isCustomMode() || ! selected.isValid())
        return;

    const auto& id = selected.pattern->id;
    audioProcessor.getLibrary().setFavorite (id, ! audioProcessor.getLibrary().isFavorite (id));
    updateFavoriteStar();
}

void TonvaleMistrelMidiFxEditor::updateFavoriteStar()
{
    const auto selected = audioProcessor.getModel().getSelectedPattern();
    const bool starrable = ! audioProcessor.getModel().isCustomMode() && selected.isValid();
    const bool favourite = starrable && audioProcessor.getLibrary().isFavorite (selected.pattern->id);

    if (favoriteStar.isEnabled() != starrable)
        favoriteStar.setEnabled (starrable);

    if (favoriteStar.isFavorite != favourite)
    {
        favoriteStar.isFavorite = favourite;
        favoriteStar.repaint();
    }
}

void TonvaleMistrelMidiFxEditor::syncBrowserWithProcessor()
{
    followedSelection = audioProcessor.getModel().getSelection();

    if (const auto selected = audioProcessor.getModel().getSelectedPattern(); selected.isValid())
    {
        showPatternInBrowser (selected.index);
    }
    else
    {
        const auto naturalMinor = comboIdToModeKey (2);
        modeBox.setSelectedId (2, juce::dontSendNotification);
        fillDescriptorBox (naturalMinor);
        fillMatchingPatterns (naturalMinor);
    }

    showKeyAndLoop (followedSelection);
}

void TonvaleMistrelMidiFxEditor::followProcessorSelection()
{
    const auto selection = audioProcessor.getModel().getSelection();

    if (selection == followedSelection)
        return;

    // Only a new pattern moves the list, so that a filter the user chose stays while the key, the
    // loop or the mode change elsewhere.
    if (selection.patternIndex != followedSelection.patternIndex)
        showPatternInBrowser (selection.patternIndex);

    followedSelection = selection;
    showKeyAndLoop (selection);
}

void TonvaleMistrelMidiFxEditor::showPatternInBrowser (int catalogueIndex)
{
    const auto& catalogue = audioProcessor.getModel().getCatalogue();

    const auto selectListed = [this, catalogueIndex] {
        const auto found = std::find (matchingPatterns.begin(), matchingPatterns.end(), catalogueIndex);

        if (found == matchingPatterns.end())
            return false;

        patternBox.setSelectedId ((int) (found - matchingPatterns.begin()) + 1, juce::dontSendNotification);
        appliedPatternIndex = catalogueIndex;
        return true;
    };

    if (catalogueIndex < 0 || catalogueIndex >= (int) catalogue.size())
    {
        patternBox.setSelectedId (0, juce::dontSendNotification);
        return;
    }

    if (selectListed())
        return;

    const auto& pattern = catalogue[(size_t) catalogueIndex];

    if (anyOn (chordCountOn) && ! (pattern.chordCount >= 1 && pattern.chordCount <= 4 && chordCountOn[(size_t) pattern.chordCount - 1]))
        switchOff (chordCountOn, chordCountButtons);

    const int quality = qualityIndexOf (pattern.qualityFolder);

    if (anyOn (qualityOn) && ! (quality >= 0 && qualityOn[(size_t) quality]))
        switchOff (qualityOn, qualityButtons);

    modeBox.setSelectedId (modeKeyToComboId (pattern.mode), juce::dontSendNotification);
    fillDescriptorBox (pattern.mode);

    if (descriptorBox.getSelectedId() >= 2 && ! hasMood (pattern, descriptorBox.getText()))
        descriptorBox.setSelectedId (1, juce::dontSendNotification);

    fillMatchingPatterns (pattern.mode);
    selectListed();
}

void TonvaleMistrelMidiFxEditor::showKeyAndLoop (const ProgressionSelection& selection)
{
    keyBox.setSelectedId (selection.keyOffset + 1, juce::dontSendNotification);
    loopBars = selection.loopBars;
    updateLoopButtons();
}
