// The pattern browser: what each filter lists, in which order, and what reaches the processor.
#include "editor/Palette.h"
#include "editor/PatternBrowserModes.h"
#include "editor/TonvaleMistrelMidiFxEditor.h"
#include "tests/CatalogueHarmony.h"
#include "tests/ComponentTestHelpers.h"
#include "tests/MessageLoop.h"
#include "tests/ProcessorHarness.h"
#include "tests/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace
{
// Item ids of the mode box: 1 for the unfiltered list, then the eight modes from 2 to 9 in the
// order of their ranks, then the two favourites lists.
constexpr int allModesId = 1;
constexpr int naturalMinorId = 2;
constexpr int harmonicMinorId = 3;
constexpr int phrygianId = 4;
constexpr int majorId = 5;
constexpr int locrianId = 9;
// Ids do not follow the box order here: the maker's list has the higher id but stands above the
// user's.
constexpr int favoritesId = 10;
constexpr int makerFavoritesId = 11;

// Reads a toggle's state from what the user sees: it counts as lit only when its own fill is
// exactly the accent colour.
bool isLit (const juce::TextButton& button)
{
    return button.findColour (juce::TextButton::buttonColourId) == Palette::accent;
}

// Texts in display order, read by position and not by id, since the two differ in the mode box.
juce::StringArray itemsOf (const juce::ComboBox& box)
{
    juce::StringArray items;

    for (int i = 0; i < box.getNumItems(); ++i)
        items.add (box.getItemText (i));

    return items;
}

// The catalogue index of the pattern chosen in the browser's list, or -1 when none is.
int shownPattern (juce::Component& root)
{
    // The ids in the pattern box are list rows plus one, and 0 means nothing is chosen: id 3 is
    // row 2 of the browser's list. The range check below keeps an id that does not fit the current
    // list from indexing past its end.
    const int id = findById<juce::ComboBox> (root, "patternBox").getSelectedId();
    const auto listed = findById<PatternBrowser> (root, "patternBrowser").getMatchingPatterns();
    return id >= 1 && id <= (int) listed.size() ? listed[(size_t) id - 1] : -1;
}

// What the message loop would deliver after a user's action, in the order the boxes notify.
void deliverChanges (juce::Component& browser)
{
    // JUCE delivers a combo box change asynchronously, so a choice made with sendNotification does
    // nothing until it is delivered here. The key box is not among these three, so a test that
    // changes the key delivers that box itself.
    for (auto* box : { &findById<juce::ComboBox> (browser, "modeBox"), &findById<juce::ComboBox> (browser, "descriptorBox"), &findById<juce::ComboBox> (browser, "patternBox") })
        deliverChange (*box);
}

// A click in the middle of the star, as the user gives it: the star acts on the release.
void clickStar (FavoriteStarButton& star)
{
    const auto middle = star.getLocalBounds().toFloat().getCentre();
    star.mouseDown (mouseAt (star, middle));
    star.mouseUp (mouseAt (star, middle));
}

// Every test gets a temporary home, a processor and an open editor window of its own, so
// favourites and selections do not leak between tests. A test acts on the controls, delivers the
// changes and then compares the controls, the browser's list and the processor's model.
class PatternBrowsing : public ::testing::Test
{
protected:
    const ProgressionPattern& patternAt (int catalogueIndex) const
    {
        // The index is not checked: a -1 from findPattern or shownPattern would become a huge
        // size_t, so callers rule it out first.
        return processor.getModel().getCatalogue()[(size_t) catalogueIndex];
    }

    // The browser's rows as patterns, in list order. The pointers lead into the processor's
    // catalogue, and the vector is a snapshot: call this again after a filter changes.
    std::vector<const ProgressionPattern*> listed() const
    {
        std::vector<const ProgressionPattern*> patterns;

        for (const int index : browser.getMatchingPatterns())
            patterns.push_back (&patternAt (index));

        return patterns;
    }

    // A user's choice in a box, with the change delivered.
    void choose (juce::ComboBox& box, int id)
    {
        // Choosing the id that is already selected sends no change in JUCE, so the list is then
        // not rebuilt.
        box.setSelectedId (id, juce::sendNotification);
        deliverChanges (browser);
    }

    // The first catalogue pattern of a mode with a chord count.
    int findPattern (const juce::String& mode, int chordCount) const
    {
        // First means catalogue order, which need not be the order in which the browser lists the
        // patterns. The result is -1 when no pattern fits.
        const auto& catalogue = processor.getModel().getCatalogue();
        const auto found = std::find_if (catalogue.begin(), catalogue.end(), [&] (const ProgressionPattern& p) {
            return p.mode == mode && p.chordCount == chordCount;
        });

        return found == catalogue.end() ? -1 : (int) (found - catalogue.begin());
    }

    // The state a host would restore for a change made on the processor, which is then put back.
    juce::MemoryBlock stateWith (const std::function<void()>& change)
    {
        // Saves the state, lets the change act, saves again and restores the first state. Only
        // what the saved state covers is put back; anything else the change does stays done.
        juce::MemoryBlock before, after;
        processor.getStateInformation (before);
        change();
        processor.getStateInformation (after);
        processor.setStateInformation (before.getData(), (int) before.getSize());
        return after;
    }

    // Searches by text because the moods on offer, and so their positions, vary with the mode.
    // FAIL returns only from this helper, so the calling test goes on after a missing mood.
    void chooseMood (const juce::String& mood)
    {
        for (int i = 0; i < descriptorBox.getNumItems(); ++i)
            if (descriptorBox.getItemText (i) == mood)
                return choose (descriptorBox, descriptorBox.getItemId (i));

        FAIL() << "no mood " << mood;
    }

    // Declared before the processor, so it is built first and destroyed last. The favourites file
    // that starring writes lies in here.
    TemporaryHome home;
    ProcessorHarness host;
    TonvaleMistrelMidiFxProcessor& processor = host.processor;
    // A fixed display description handed to the editor, so the window does not depend on the
    // screen of the machine running the tests. It is declared before the editor that is built with
    // it.
    FixedDisplaySettings display { DisplaySettings::PrimaryDisplay { { 0, 0, 1920, 1040 }, 1.0 }, "96" };
    TonvaleMistrelMidiFxEditor editor { processor, display };
    // These references lead into the editor above and must be declared after it. They show only
    // that window: a test that opens a second one has to look up the controls in the new window.
    PatternBrowser& browser = findById<PatternBrowser> (editor, "patternBrowser");
    juce::ComboBox& modeBox = findById<juce::ComboBox> (editor, "modeBox");
    juce::ComboBox& descriptorBox = findById<juce::ComboBox> (editor, "descriptorBox");
    juce::ComboBox& patternBox = findById<juce::ComboBox> (editor, "patternBox");
    juce::ComboBox& keyBox = findById<juce::ComboBox> (editor, "keyBox");
};
} // namespace

TEST (PatternBrowserModes, ComboIdsModeKeysAndRanks)
{
    struct Case
    {
        int comboId;
        juce::String key;
    };

    // Ids outside 1 to 11 fall back to the user's favourites, below and above the range alike.
    const Case cases[] = {
        { 1, allModesFilterId },
        { 2, "natural_minor" },
        { 3, "harmonic_minor" },
        { 4, "phrygian" },
        { 5, "major" },
        { 6, "dorian" },
        { 7, "lydian" },
        { 8, "mixolydian" },
        { 9, "locrian" },
        { 10, favoritesFilterId },
        { 11, makerFavoritesFilterId },
        { 0, favoritesFilterId },
        { 12, favoritesFilterId },
        { -3, favoritesFilterId },
    };

    for (const auto& c : cases)
        EXPECT_EQ (comboIdToModeKey (c.comboId), c.key) << c.comboId;

    // For the eight real modes, id and key convert both ways, and the rank is the id less 2, from
    // natural minor at 0 to locrian at 7.
    for (int id = 2; id <= 9; ++id)
    {
        EXPECT_EQ (modeKeyToComboId (comboIdToModeKey (id)), id);
        EXPECT_EQ (getModeRank (comboIdToModeKey (id)), id - 2);
    }

    // A key that is not a mode goes to natural minor's id but ranks 8, behind all the modes, and
    // has no name to show. The key for all modes is a filter and not a mode, so it counts as
    // unknown too.
    for (const auto& other : juce::StringArray { "", "Major", "aeolian", allModesFilterId })
    {
        EXPECT_EQ (modeKeyToComboId (other), 2) << other;
        EXPECT_EQ (getModeRank (other), 8) << other;
        EXPECT_TRUE (getModeDisplayName (other).isEmpty()) << other;
    }
}

TEST (PatternBrowserModes, ItemTexts)
{
    // The middle dot is built from its code point, so the expected texts do not depend on how the
    // compiler reads the encoding of this source.
    const auto dot = juce::String::charToString ((juce::juce_wchar) 0x00b7);

    ProgressionPattern pattern;
    pattern.mode = "natural_minor";
    pattern.filenameDegrees = "167";
    pattern.variantLetter = "A";
    pattern.primaryDescriptor = "Emotional";
    pattern.secondaryDescriptor = "Uplifting";
    pattern.qualityFolder = "extended";
    // The "extended" folder adds nothing to the text, whereas "five_notes" below appends a part of
    // its own.
    EXPECT_EQ (makePatternItemText (pattern), "Natural Minor " + dot + " 167A " + dot + " Emotional / Uplifting");

    pattern.filenameDegrees = "14";
    pattern.variantLetter = "C";
    pattern.primaryDescriptor = "Dark";
    pattern.secondaryDescriptor = "Moody";
    pattern.qualityFolder = "five_notes";
    EXPECT_EQ (makePatternItemText (pattern), "Natural Minor " + dot + " 14C " + dot + " Dark / Moody " + dot + " 5 notes");

    // An empty primary mood still shows the separator before the secondary; an unknown mode has no name.
    pattern.mode = "aeolian";
    pattern.primaryDescriptor = {};
    pattern.qualityFolder = {};
    EXPECT_EQ (makePatternItemText (pattern), " " + dot + " 14C " + dot + "  / Moody");
}

TEST_F (PatternBrowsing, TheModeBoxListsTheMakersFavouritesAboveTheUsersOwn)
{
    EXPECT_EQ (itemsOf (modeBox),
               juce::StringArray ({ "All Modes", "Natural Minor", "Harmonic Minor", "Phrygian", "Major", "Dorian", "Lydian",
                                    "Mixolydian", "Locrian", "Vorn's Favorites", "Favorites" }));
    // Positions count from 0 and ids cross them: position 9 holds id 11 and position 10 holds id
    // 10.
    EXPECT_EQ (modeBox.getItemId (9), makerFavoritesId);
    EXPECT_EQ (modeBox.getItemId (10), favoritesId);
}

TEST_F (PatternBrowsing, AWindowOpensOnTheProcessorsPatternKeyAndLoop)
{
    // The processor already has a pattern selected before anything is clicked; the window must
    // show that one and not choose its own.
    const int index = processor.getModel().getSelection().patternIndex;
    ASSERT_GE (index, 0);
    EXPECT_EQ (modeBox.getSelectedId(), naturalMinorId);
    EXPECT_EQ (shownPattern (editor), index);
    ASSERT_GE (patternBox.getSelectedId(), 1);
    EXPECT_EQ (browser.getMatchingPatterns()[(size_t) patternBox.getSelectedId() - 1], index);
    EXPECT_EQ (patternBox.getText(), makePatternItemText (patternAt (index)));
    // The ids in the key box are the key offset plus one, so id 1 is offset 0.
    EXPECT_EQ (keyBox.getSelectedId(), 1);

    // The four loop buttons stand for 1, 2, 4 and 8 bars, which is 1 << i. Comparing all four also
    // catches two being lit at once.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (isLit (loopButton (editor, i)), (1 << i) == processor.getModel().getSelection().loopBars) << i;

    // Another pattern, key and loop length chosen before the window opens.
    const auto dorian = std::find_if (processor.getModel().getCatalogue().begin(), processor.getModel().getCatalogue().end(),
                                      [] (const auto& p) { return p.mode == "dorian"; });
    ASSERT_NE (dorian, processor.getModel().getCatalogue().end());
    const int dorianIndex = (int) (dorian - processor.getModel().getCatalogue().begin());
    // Key offset 7 is G. The model is changed directly, behind the open window, so only a window
    // built afterwards is sure to start from these values.
    processor.getModel().selectPattern (dorianIndex, 7, 8);

    TonvaleMistrelMidiFxEditor reopened { processor, display };
    EXPECT_EQ (findById<juce::ComboBox> (reopened, "modeBox").getSelectedId(), 6);
    EXPECT_EQ (shownPattern (reopened), dorianIndex);
    EXPECT_EQ (findById<juce::ComboBox> (reopened, "keyBox").getText(), "G");
    EXPECT_TRUE (findButton (reopened, "8 BARS").findColour (juce::TextButton::buttonColourId) == Palette::accent);

    // Opening a window never selects anything itself.
    deliverChanges (reopened);
    // The changes delivered just before include anything the new window's boxes might have queued
    // while it was being built, so an unchanged pattern and key show that opening it queued no
    // selection.
    EXPECT_EQ (processor.getModel().getSelection().patternIndex, dorianIndex);
    EXPECT_EQ (processor.getModel().getSelection().keyOffset, 7);
}

TEST_F (PatternBrowsing, AllModesListsEveryPatternModeByMode)
{
    choose (modeBox, allModesId);
    ASSERT_EQ (browser.getMatchingPatterns().size(), processor.getModel().getCatalogue().size());
    EXPECT_EQ (patternBox.getNumItems(), 1281);

    // The runs follow the order of the mode ranks and add up to the 1281 items above, so a pattern
    // moved from one mode to another breaks two counts.
    const std::pair<const char*, int> expectedRuns[] = { { "natural_minor", 224 }, { "harmonic_minor", 41 }, { "phrygian", 49 }, { "major", 209 }, { "dorian", 182 }, { "lydian", 183 }, { "mixolydian", 184 }, { "locrian", 209 } };
    const auto patterns = listed();
    size_t position = 0;

    for (const auto& [mode, count] : expectedRuns)
    {
        // The position carries on from one run to the next, so every mode must be one unbroken
        // block starting where the previous one ended.
        for (int i = 0; i < count; ++i, ++position)
            ASSERT_EQ (patterns[position]->mode, mode) << position;
    }

    // Within a mode: degrees in lexicographic order, then the variant letter.
    for (size_t i = 1; i < patterns.size(); ++i)
        EXPECT_FALSE (browser.patternListLess (browser.getMatchingPatterns()[i], browser.getMatchingPatterns()[i - 1])) << i;

    EXPECT_EQ (patternBox.getItemText (0), makePatternItemText (*patterns[0]));
}

TEST_F (PatternBrowsing, ListOrderComparesDegreesThenTheLetter)
{
    // A copy, so the added patterns do not reach the fixture's own processor.
    auto catalogue = processor.getModel().getCatalogue();
    // Appends a pattern and returns its index, which stays valid because later patterns are only
    // added behind it.
    const auto add = [&catalogue] (std::vector<int> degrees, const char* letter, const char* mode = "natural_minor") {
        ProgressionPattern pattern;
        pattern.mode = mode;
        pattern.degrees = std::move (degrees);
        pattern.variantLetter = letter;
        catalogue.push_back (pattern);
        return (int) catalogue.size() - 1;
    };

    // The expected order is the mode's rank, then the degrees, then the letter. Degrees compare
    // item by item and a prefix comes first, so 1 2 precedes 1 2 1 2, which precedes 1 3. The lone
    // major 1 has the smallest degrees but comes last, because major ranks behind natural minor.
    const int twoChords = add ({ 1, 2 }, "");
    const int twoChordsA = add ({ 1, 2 }, "A");
    const int fourChords = add ({ 1, 2, 1, 2 }, "");
    const int later = add ({ 1, 3 }, "");
    const int majorOne = add ({ 1 }, "", "major");

    ProcessorHarness extended { std::move (catalogue) };
    TonvaleMistrelMidiFxEditor extendedEditor { extended.processor, display };
    const int inOrder[] = { twoChords, twoChordsA, fourChords, later, majorOne };

    // Checks all 25 pairs in both directions. A pattern must not sort before itself either, since
    // std::sort needs a strict ordering.
    for (size_t i = 0; i < std::size (inOrder); ++i)
        for (size_t j = 0; j < std::size (inOrder); ++j)
            EXPECT_EQ (findById<PatternBrowser> (extendedEditor, "patternBrowser").patternListLess (inOrder[i], inOrder[j]), i < j) << i << " " << j;
}

TEST_F (PatternBrowsing, ChoosingAModeAppliesItsFirstPatternWithTheShownKeyAndLoop)
{
    // Set without a notification, so the processor hears of this key only when a later choice
    // takes it from the box. Id 4 is offset 3.
    keyBox.setSelectedId (4, juce::dontSendNotification); // D#
    // Calling onClick runs the button's handler at once, with no mouse event and nothing to
    // deliver.
    findButton (browser, "1 BAR").onClick();

    choose (modeBox, phrygianId);
    ASSERT_FALSE (browser.getMatchingPatterns().empty());
    EXPECT_EQ (patternBox.getSelectedId(), 1);
    EXPECT_EQ (processor.getModel().getSelection().patternIndex, browser.getMatchingPatterns()[0]);
    EXPECT_EQ (shownPattern (editor), browser.getMatchingPatterns()[0]);
    EXPECT_EQ (patternAt (processor.getModel().getSelection().patternIndex).mode, "phrygian");
    EXPECT_EQ (processor.getModel().getSelection().keyOffset, 3);
    EXPECT_EQ (processor.getModel().getSelection().loopBars, 1);
}

// The rows a musician reads first when choosing a mode: what plays at once is row 1, and none of the ten
// holds a diminished triad out of its jobs, drifts to another key or repeats a loop in another form;
// a loop shows at most twice, in its plain version and one lettered one. The entries the plug-in names
// stay where the order puts them: natural minor's i-ii dim vamps and phrygian's pedal and cluster.
TEST_F (PatternBrowsing, EachModeOpensOnAScreenOfItsOwnLoops)
{
    // A multimap, because a mode may have several named entries. An entry is recognised by its
    // mode and its exact degrees, so the 1 2 vamp and its doubled form are listed separately.
    const std::multimap<juce::String, std::vector<int>> namedByThePlugIn { { "natural_minor", { 1, 2 } }, { "natural_minor", { 1, 2, 1, 2 } }, { "phrygian", { 1, 1 } }, { "phrygian", { 1, 2, 5 } } };
    const auto isNamed = [&] (const ProgressionPattern& p) {
        const auto range = namedByThePlugIn.equal_range (p.mode);
        return std::any_of (range.first, range.second, [&] (const auto& entry) { return entry.second == p.degrees; });
    };

    for (int id = naturalMinorId; id <= locrianId; ++id)
    {
        const auto mode = comboIdToModeKey (id);
        SCOPED_TRACE (mode);
        choose (modeBox, allModesId); // so that choosing the mode changes the list, also for the first
        choose (modeBox, id);

        const auto rows = listed();
        // Stops the test before the loop below reads ten rows from a shorter list.
        ASSERT_GE (rows.size(), 10u);
        EXPECT_EQ (processor.getModel().getSelection().patternIndex, browser.getMatchingPatterns()[0]);

        // Rows whose bars give the same loopKey are collected under one entry, so a loop that
        // returns in another form is counted with the first one. The groups are judged only after
        // all ten rows are in.
        std::map<std::vector<std::pair<int, Quality>>, std::vector<const ProgressionPattern*>> rowsOfLoop;

        for (size_t row = 0; row < 10; ++row)
        {
            const auto& p = *rows[row];
            SCOPED_TRACE (makePatternItemText (p));

            if (isNamed (p))
                continue;

            // A cluster that is not a named entry is a failure in itself. It is then skipped, so
            // the checks on chords and loops do not report the same row again.
            if (p.chordCount == 1)
            {
                ADD_FAILURE() << "a melody cluster";
                continue;
            }

            EXPECT_FALSE (holdsABareDiminishedTriad (p));
            EXPECT_FALSE (driftsFromTheTonic (mode, p.degrees));
            rowsOfLoop[loopKey (harmonyBars (p))].push_back (&p);
        }

        for (const auto& [loop, shown] : rowsOfLoop)
        {
            // The two checks together allow a plain version alone or with one lettered version.
            // Two plain rows fail the second check, and so do two lettered ones, although each
            // pair is within the limit of two.
            const auto plain = std::count_if (shown.begin(), shown.end(), [] (const auto* p) { return p->variantLetter.isEmpty(); });
            EXPECT_LE (shown.size(), 2u) << shown.front()->id << " shows too often";
            EXPECT_EQ (plain, 1) << shown.front()->id << " shows in more than one form";
        }
    }
}

// Dorian, lydian and mixolydian take their colour from their major and minor triads; a diminished triad
// that does not pass up a semitone stays only where a mode's count outruns its colour loops.
TEST_F (PatternBrowsing, DorianLydianAndMixolydianListFewBareDiminishedTriads)
{
    // The limit of 35 holds for each mode by itself, not for the three together.
    for (const auto* mode : { "dorian", "lydian", "mixolydian" })
    {
        choose (modeBox, modeKeyToComboId (mode));
        const auto rows = listed();
        // Clusters and lettered variants are left out, so a progression is not counted again for
        // each of its variants.
        const auto bare = std::count_if (rows.begin(), rows.end(), [] (const auto* p) { return p->chordCount > 1 && p->variantLetter.isEmpty() && holdsABareDiminishedTriad (*p); });

        EXPECT_LE (bare, 35) << mode;
    }

    // The judgement itself, on lines in C: Cm Adim, C F#dim and C Edim sound as the leading-tone chords
    // of Bb, G and F; rising into those chords they pass.
    using Line = std::vector<SoundingChord>;
    // Each chord is its root followed by its sorted pitch classes, with C as 0. The number passed
    // to isBareDiminished is the position in the line of the chord being judged.
    const SoundingChord c { 0, { 0, 4, 7 } }, cm { 0, { 0, 3, 7 } }, adim { 9, { 0, 3, 9 } }, bb { 10, { 2, 5, 10 } }, edim { 4, { 4, 7, 10 } }, f { 5, { 0, 5, 9 } };
    const SoundingChord ddim { 2, { 2, 5, 8 } }, g { 7, { 2, 7, 11 } }, cdim { 0, { 0, 3, 6 } }, db { 1, { 1, 5, 8 } };

    // A line that ends on the diminished chord leaves it bare. With Bb added it passes, because
    // the root rises one semitone from 9 to 10; E to F, 4 to 5, works the same way.
    EXPECT_TRUE (isBareDiminished (Line { cm, adim }, 1));
    EXPECT_FALSE (isBareDiminished (Line { cm, adim, bb }, 1));
    EXPECT_TRUE (isBareDiminished (Line { c, edim }, 1));
    EXPECT_FALSE (isBareDiminished (Line { c, edim, f }, 1));
    EXPECT_FALSE (isBareDiminished (Line { cm, ddim, g }, 1)); // minor ii-V
    EXPECT_FALSE (isBareDiminished (Line { cdim, db }, 0));    // the locrian tonic
}

// Staples of one mode each, as the chords they sound in C, listed in their mode; and the maker stars
// lydian's seventh vamp (C Bm), the move that defines the mode, not C F#dim.
TEST_F (PatternBrowsing, EachModeListsItsStaplesAndTheMakerStarsLydiansSeventh)
{
    using Line = std::vector<std::pair<int, Quality>>;
    constexpr auto M = Quality::major, m = Quality::minor, dim = Quality::diminished;
    // Each pair is a root in semitones above the tonic and a quality, so { 5, M } in dorian is the
    // major chord on the fourth degree and { 10, m } in phrygian the minor chord on the lowered
    // seventh.
    const std::pair<const char*, Line> staples[] {
        { "dorian", { { 0, m }, { 5, M }, { 10, M }, { 0, m } } },        // i-IV-bVII-i
        { "harmonic_minor", { { 0, m }, { 5, m }, { 7, M }, { 8, M } } }, // i-iv-V-bVI, the deceptive cadence
        { "harmonic_minor", { { 0, m }, { 7, M }, { 8, M }, { 5, m } } }, // i-V-bVI-iv
        { "phrygian", { { 0, m }, { 1, M }, { 0, m }, { 10, m } } },      // i-bII-i-bvii
    };

    for (const auto& [mode, staple] : staples)
    {
        choose (modeBox, modeKeyToComboId (mode));
        const auto rows = listed();
        // Only an unlettered pattern counts as the staple. The capture gives staple a name of its
        // own because C++17 lambdas cannot capture a structured binding.
        const auto found = std::any_of (rows.begin(), rows.end(), [&, &expected = staple] (const auto* p) { return p->variantLetter.isEmpty() && harmonyBars (*p) == expected; });
        EXPECT_TRUE (found) << mode << " " << ::testing::PrintToString (staple);
    }

    choose (modeBox, makerFavoritesId);
    // A set, so a progression counts once however many starred variants share it, and the counts
    // below are 0 or 1.
    std::set<Line> starredLydian;

    for (const auto* p : listed())
        if (p->mode == "lydian")
            starredLydian.insert (harmonyBars (*p));

    // C for two bars, then Bm for two: a vamp of two chords takes four entries here, so both
    // repeats must be written out for the lookup to match.
    EXPECT_EQ (1u, starredLydian.count ({ { 0, M }, { 0, M }, { 11, m }, { 11, m } }));
    EXPECT_EQ (0u, starredLydian.count ({ { 0, M }, { 0, M }, { 6, dim }, { 6, dim } }));
    // This counts the maker's whole list, across all modes, and not just the lydian part gathered
    // above.
    EXPECT_EQ (55u, browser.getMatchingPatterns().size());
}

TEST_F (PatternBrowsing, MoodWordsFollowTheMode)
{
    struct Case
    {
        int modeId;
        juce::StringArray moods;
        bool enabled;
    };

    // Major still lists its moods, but both belong to every major pattern, so choosing one would
    // filter nothing and the box is disabled.
    const Case cases[] = {
        { majorId, { "All", "Dreamy", "Uplifting" }, false },
        { harmonicMinorId,
          { "All", "Cinematic", "Dark", "Dreamy", "Emotional", "Melancholic", "Moody", "Mysterious", "Sinister" },
          true },
    };

    for (const auto& c : cases)
    {
        choose (modeBox, c.modeId);
        EXPECT_EQ (itemsOf (descriptorBox), c.moods) << c.modeId;
        EXPECT_EQ (descriptorBox.isEnabled(), c.enabled) << c.modeId;
        // Id 1 is "All", so a new mode starts unfiltered here.
        EXPECT_EQ (descriptorBox.getSelectedId(), 1);
        EXPECT_EQ (descriptorBox.getTooltip(),
                   c.enabled ? "Filter patterns by mood/style"
                             : "Every pattern in this scale has the same mood, so there is nothing to filter");
    }

    // The favourites and "All Modes" offer every mood of the catalogue.
    choose (modeBox, favoritesId);
    EXPECT_TRUE (descriptorBox.isEnabled());
    // Harmonic minor alone has nine entries, "All" included, so the whole catalogue must offer
    // more than that.
    EXPECT_GT (descriptorBox.getNumItems(), 9);
}

TEST_F (PatternBrowsing, AChosenMoodFiltersAndSurvivesAModeThatOffersIt)
{
    choose (modeBox, phrygianId);
    chooseMood ("Dreamy");

    // A pattern passes when either of its two moods matches.
    for (const auto* pattern : listed())
        EXPECT_TRUE (pattern->primaryDescriptor == "Dreamy" || pattern->secondaryDescriptor == "Dreamy") << pattern->id;

    ASSERT_FALSE (browser.getMatchingPatterns().empty());
    // Choosing a mood applies the first pattern it leaves, just as choosing a mode does.
    EXPECT_EQ (processor.getModel().getSelection().patternIndex, browser.getMatchingPatterns()[0]);

    choose (modeBox, harmonicMinorId);
    // Harmonic minor offers "Dreamy" as well, so the choice is carried over and must go on
    // filtering the new list.
    EXPECT_EQ (descriptorBox.getText(), "Dreamy");

    for (const auto* pattern : listed())
        EXPECT_TRUE (pattern->mode == "harmonic_minor"
                     && (pattern->primaryDescriptor == "Dreamy" || pattern->secondaryDescriptor == "Dreamy"))
            << pattern->id;

    choose (modeBox, phrygianId);
    chooseMood ("Dreamy");
    choose (modeBox, majorId);
    // Major lists "Dreamy" too, but its mood box is disabled, so the choice is dropped for "All"
    // and the full 209 patterns remain.
    EXPECT_EQ (descriptorBox.getSelectedId(), 1);
    EXPECT_EQ (browser.getMatchingPatterns().size(), 209u);
}

TEST_F (PatternBrowsing, ChordCountAndQualityToggles)
{
    choose (modeBox, allModesId);
    // Kept to show at the end that the toggles changed the list of patterns but not the moods on
    // offer.
    const auto moods = itemsOf (descriptorBox);

    // Chord counts add up: with 1 and 2 both lit, a pattern with either count passes.
    findById<juce::TextButton> (browser, "chordCount1").onClick();
    findById<juce::TextButton> (browser, "chordCount2").onClick();
    deliverChanges (browser);
    EXPECT_TRUE (findById<juce::TextButton> (browser, "chordCount1").findColour (juce::TextButton::buttonColourId) == Palette::accent);
    ASSERT_FALSE (browser.getMatchingPatterns().empty());

    for (const auto* pattern : listed())
        EXPECT_TRUE (pattern->chordCount == 1 || pattern->chordCount == 2) << pattern->id;

    // A second click puts a toggle out again. Both must be off before the quality counts below,
    // which are taken over all modes.
    findById<juce::TextButton> (browser, "chordCount1").onClick();
    findById<juce::TextButton> (browser, "chordCount2").onClick();
    // An unlit button has no fill of its own, so its text must return to the normal colour to stay
    // readable.
    EXPECT_EQ (findById<juce::TextButton> (browser, "chordCount2").findColour (juce::TextButton::buttonColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (findById<juce::TextButton> (browser, "chordCount2").findColour (juce::TextButton::textColourOffId), Palette::textPrimary);

    findButton (browser, "5 NOTES").onClick();
    deliverChanges (browser);
    EXPECT_EQ (browser.getMatchingPatterns().size(), 36u);

    for (const auto* pattern : listed())
        EXPECT_EQ (pattern->qualityFolder, "five_notes") << pattern->id;

    // With any quality on, the patterns without a quality folder never pass.
    findButton (browser, "TRIADS").onClick();
    findButton (browser, "4 NOTES").onClick();
    deliverChanges (browser);
    // All three qualities are now lit, yet 32 patterns have no quality folder and stay hidden:
    // 1281 - 32 = 1249. Lighting every quality is therefore not the same as lighting none.
    EXPECT_EQ (browser.getMatchingPatterns().size(), 1281u - 32u);

    // The toggles leave the mood list alone.
    EXPECT_EQ (itemsOf (descriptorBox), moods);
}

TEST_F (PatternBrowsing, AnEmptyListSelectsNothingAndKeepsTheProcessorsPattern)
{
    const int before = processor.getModel().getSelection().patternIndex;
    // The temporary home starts without favourites; this test depends on the user's list being
    // empty.
    ASSERT_TRUE (processor.getLibrary().getUserFavorites().isEmpty());

    choose (modeBox, favoritesId);
    EXPECT_TRUE (browser.getMatchingPatterns().empty());
    // Id 0 is the box with nothing chosen. The processor goes on with its pattern, so box and
    // processor differ here on purpose.
    EXPECT_EQ (patternBox.getSelectedId(), 0);
    EXPECT_EQ (processor.getModel().getSelection().patternIndex, before);

    // Stepping through nothing does nothing.
    clickStepper (findById<StepperControl> (browser, "patternStepper"), -1);
    deliverChanges (browser);
    EXPECT_EQ (patternBox.getSelectedId(), 0);
    EXPECT_EQ (processor.getModel().getSelection().patternIndex, before);
}

TEST_F (PatternBrowsing, TheMakersFavouritesAreListedInBrowserOrder)
{
    choose (modeBox, makerFavoritesId);

    // Sets, because this step compares only which patterns are listed; their order is checked
    // separately at the end.
    std::set<juce::String> shown;

    for (const auto* pattern : listed())
        shown.insert (pattern->id);

    std::set<juce::String> builtIn;

    for (const auto& id : processor.getLibrary().getBuiltInFavorites())
        builtIn.insert (id);

    // Equality works in both directions: a built-in id that matches no catalogue pattern could not
    // be listed and would fail here as well.
    EXPECT_EQ (shown, builtIn);

    // Asks whether a row sorts before the one above it, which must be false. Put this way, two
    // equal rows are accepted.
    for (size_t i = 1; i < browser.getMatchingPatterns().size(); ++i)
        EXPECT_FALSE (browser.patternListLess (browser.getMatchingPatterns()[i], browser.getMatchingPatterns()[i - 1])) << i;
}

TEST_F (PatternBrowsing, TheStepperMovesThroughTheListAndStopsAtTheEnds)
{
    choose (modeBox, harmonicMinorId);
    const int count = (int) browser.getMatchingPatterns().size();
    // With more than two rows, the first, second and last are different rows and the cases below
    // do not overlap.
    ASSERT_GT (count, 2);

    struct Case
    {
        int from;
        int step;
        int to;
    };

    // A step of +1 is the upper arrow and lowers the id, since the list runs downwards: from 2 it
    // leads to 1, and from 1 the lower arrow leads to 2.
    const Case cases[] = {
        { 1, +1, 1 },         // the upper arrow on the first item
        { 1, -1, 2 },         // the lower arrow goes down the list
        { 2, +1, 1 },         //
        { count, -1, count }, // the lower arrow on the last item
        { 0, +1, 1 },         // nothing selected: either arrow picks the first
        { 0, -1, 1 },
    };

    for (const auto& c : cases)
    {
        // Placed without a notification, so the processor keeps the pattern of an earlier case and
        // only the arrow can change it.
        patternBox.setSelectedId (c.from, juce::dontSendNotification);
        clickStepper (findById<StepperControl> (browser, "patternStepper"), c.step);
        deliverChanges (browser);
        EXPECT_EQ (patternBox.getSelectedId(), c.to) << c.from << " " << c.step;

        // When the arrow does not move, nothing is applied. In the case at the last row the
        // processor still holds row 1, so comparing it with the shown row would fail.
        if (c.to != c.from)
        {
            EXPECT_EQ (processor.getModel().getSelection().patternIndex, browser.getMatchingPatterns()[(size_t) c.to - 1]);
        }
    }
}

TEST_F (PatternBrowsing, TheStarTogglesTheProcessorsPatternAndIsOffInCustomMode)
{
    // Refers to this pattern in the catalogue and does not follow the selection if that moves on.
    const auto& id = patternAt (processor.getModel().getSelection().patternIndex).id;
    EXPECT_TRUE (findById<FavoriteStarButton> (browser, "favoriteStar").isEnabled());
    EXPECT_FALSE (findById<FavoriteStarButton> (browser, "favoriteStar").isFavorite());

    clickStar (findById<FavoriteStarButton> (browser, "favoriteStar"));
    EXPECT_TRUE (processor.getLibrary().isFavorite (id));
    EXPECT_TRUE (findById<FavoriteStarButton> (browser, "favoriteStar").isFavorite());
    // The click itself writes the file; there is no separate step to save favourites.
    EXPECT_TRUE (home.favoritesFile().existsAsFile());

    // The user's list now offers it.
    choose (modeBox, favoritesId);
    // The list's only pattern is the one already playing, so the star below still acts on the same
    // pattern.
    ASSERT_EQ (browser.getMatchingPatterns().size(), 1u);
    EXPECT_EQ (patternAt (browser.getMatchingPatterns()[0]).id, id);

    // Unstarring keeps it listed until the next rebuild.
    clickStar (findById<FavoriteStarButton> (browser, "favoriteStar"));
    EXPECT_FALSE (processor.getLibrary().isFavorite (id));
    EXPECT_FALSE (findById<FavoriteStarButton> (browser, "favoriteStar").isFavorite());
    // The list is not rebuilt by the star, so the pattern stays under the user's hand and a second
    // click could star it again.
    EXPECT_EQ (browser.getMatchingPatterns().size(), 1u);

    // The model is changed directly and does not pass through a control, so the editor has to be
    // refreshed before its star can show it.
    processor.getModel().setUseCustomProgression (true);
    editor.refreshFromProcessor();
    EXPECT_FALSE (findById<FavoriteStarButton> (browser, "favoriteStar").isEnabled());
    EXPECT_FALSE (findById<FavoriteStarButton> (browser, "favoriteStar").isFavorite());
    // The pattern is unstarred by now, so a click that got through would star it and the check
    // below would fail.
    clickStar (findById<FavoriteStarButton> (browser, "favoriteStar"));
    EXPECT_FALSE (processor.getLibrary().isFavorite (id));
}

TEST_F (PatternBrowsing, AnEmptyCatalogueLeavesEverythingEmpty)
{
    // The empty vector has to be passed explicitly; the fixture's harness, built without one, has
    // the full catalogue.
    ProcessorHarness emptyCatalogue { std::vector<ProgressionPattern> {} };
    auto& nothingToPlay = emptyCatalogue.processor;
    TonvaleMistrelMidiFxEditor empty { nothingToPlay, display };
    // With no pattern to take a mode from, the box still shows natural minor and not an empty
    // choice.
    EXPECT_EQ (findById<juce::ComboBox> (empty, "modeBox").getSelectedId(), naturalMinorId);
    EXPECT_TRUE (findById<PatternBrowser> (empty, "patternBrowser").getMatchingPatterns().empty());
    EXPECT_EQ (findById<juce::ComboBox> (empty, "patternBox").getNumItems(), 0);
    EXPECT_EQ (itemsOf (findById<juce::ComboBox> (empty, "descriptorBox")), juce::StringArray ({ "All" }));
    EXPECT_FALSE (findById<FavoriteStarButton> (empty, "favoriteStar").isEnabled());

    findById<juce::ComboBox> (empty, "modeBox").setSelectedId (allModesId, juce::sendNotification);
    deliverChanges (empty);
    EXPECT_EQ (findById<juce::ComboBox> (empty, "patternBox").getSelectedId(), 0);
    clickStepper (findById<StepperControl> (empty, "patternStepper"), 1);
    clickStar (findById<FavoriteStarButton> (empty, "favoriteStar"));
    EXPECT_TRUE (nothingToPlay.getLibrary().getUserFavorites().isEmpty());

    // With no pattern to play, loop and key changes reach nothing, and the controls keep showing
    // the processor's values.
    const int loop = nothingToPlay.getModel().getSelection().loopBars;
    findButton (empty, "8 BARS").onClick();
    clickStepper (findById<StepperControl> (empty, "keyStepper"), +1);
    // The stepper has moved the box to the next key by itself. Delivering the change lets the
    // browser find that nothing can be selected and set the box back.
    deliverChange (findById<juce::ComboBox> (empty, "keyBox"));
    EXPECT_EQ (nothingToPlay.getModel().getSelection().loopBars, loop);
    EXPECT_FALSE (isLit (findButton (empty, "8 BARS")));
    // The box holds the offset plus one, so this compares it with the key the processor still has.
    EXPECT_EQ (findById<juce::ComboBox> (empty, "keyBox").getSelectedId(), nothingToPlay.getModel().getSelection().keyOffset + 1);
}

//==============================================================================
TEST_F (PatternBrowsing, AHostRestoreWhileOpenMovesEveryBrowserControlWithinOneTick)
{
    const int dorianThree = findPattern ("dorian", 3);
    const int mixolydianTwo = findPattern ("mixolydian", 2);
    const auto& catalogue = processor.getModel().getCatalogue();
    // Needed for the last case: a pattern whose own mode is already chosen but which a "Dreamy"
    // filter hides, so the mode alone is not enough to show it.
    const auto notDreamy = std::find_if (catalogue.begin(), catalogue.end(), [] (const ProgressionPattern& p) {
        return p.mode == "phrygian" && p.primaryDescriptor != "Dreamy" && p.secondaryDescriptor != "Dreamy";
    });
    ASSERT_GE (dorianThree, 0);
    ASSERT_GE (mixolydianTwo, 0);
    ASSERT_NE (notDreamy, catalogue.end());
    const int phrygianNotDreamy = (int) (notDreamy - catalogue.begin());
    // Starred before the opening state is taken, so that the two cases restoring this pattern must
    // light the star.
    processor.getLibrary().setFavorite (patternAt (dorianThree).id, true);

    juce::MemoryBlock opening;
    processor.getStateInformation (opening);

    struct Case
    {
        const char* name;
        std::function<void (TonvaleMistrelMidiFxEditor&)> browseBefore; // the user's filters before the restore
        int pattern;
        int key;
        int loopBars;
        bool customMode;
        int modeShown; // the filter that shows the restored pattern afterwards
        bool starred;
    };

    // The first and last cases hide the restored pattern behind a filter, and the browser must
    // drop that filter to show it. In the second the chosen filter already lists the pattern, so
    // it stays on "All Modes" and does not move to dorian.
    const Case cases[] = {
        { "another mode, hidden by the chord-count filter", [] (TonvaleMistrelMidiFxEditor& e) {
             findById<juce::TextButton> (e, "chordCount4").onClick(); // 4-chord patterns only
             deliverChanges (e);
         },
          dorianThree, 2, 8, false, 6, true },
        { "All Modes lists it already", [] (TonvaleMistrelMidiFxEditor& e) {
             findById<juce::ComboBox> (e, "modeBox").setSelectedId (allModesId, juce::sendNotification);
             deliverChanges (e);
         },
          dorianThree, 2, 8, false, allModesId, true },
        { "the custom chords stand in for the pattern", [] (TonvaleMistrelMidiFxEditor&) {}, mixolydianTwo, 4, 1, true, 8, false },
        { "its own mode, hidden by a mood it lacks", [] (TonvaleMistrelMidiFxEditor& e) {
             findById<juce::ComboBox> (e, "modeBox").setSelectedId (phrygianId, juce::sendNotification);
             deliverChanges (e);

             for (int i = 0; i < findById<juce::ComboBox> (e, "descriptorBox").getNumItems(); ++i)
                 if (findById<juce::ComboBox> (e, "descriptorBox").getItemText (i) == "Dreamy")
                     findById<juce::ComboBox> (e, "descriptorBox").setSelectedItemIndex (i, juce::sendNotification);

             deliverChanges (e);
             ASSERT_EQ (findById<juce::ComboBox> (e, "descriptorBox").getText(), "Dreamy");
         },
          phrygianNotDreamy, 2, 8, false, phrygianId, false },
    };

    for (const auto& c : cases)
    {
        // Every case starts from the same state, so what the previous one restored and edited does
        // not carry over.
        processor.setStateInformation (opening.getData(), (int) opening.getSize());
        TonvaleMistrelMidiFxEditor window { processor, display };
        c.browseBefore (window);

        // The window is already open, and stateWith puts the processor back to the opening state,
        // so the new selection arrives only with the restore that follows.
        const auto restored = stateWith ([&] {
            processor.getModel().selectPattern (c.pattern, c.key, c.loopBars);

            if (c.customMode)
            {
                // The chords are copied from the pattern before custom mode is switched on, so the
                // custom chords start out as those of the restored pattern.
                processor.getModel().forkPatternToCustomChords();
                processor.getModel().setUseCustomProgression (true);
            }
        });
        processor.setStateInformation (restored.getData(), (int) restored.getSize());
        // Taken after the restore, since stateWith undid the fork; it is the reference for the
        // transposition checked below.
        const auto restoredChords = processor.getModel().buildCustomChordTimeline();
        // One tick, called directly. The window must catch up completely within it, because the
        // checks follow at once.
        window.timerCallback();

        EXPECT_EQ (findById<juce::ComboBox> (window, "modeBox").getSelectedId(), c.modeShown) << c.name;
        EXPECT_EQ (findById<juce::ComboBox> (window, "patternBox").getText(), makePatternItemText (patternAt (c.pattern))) << c.name;
        EXPECT_EQ (shownPattern (window), c.pattern) << c.name;
        EXPECT_EQ (findById<juce::ComboBox> (window, "keyBox").getSelectedId(), c.key + 1) << c.name;

        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ (isLit (loopButton (window, i)), (1 << i) == c.loopBars) << c.name << ", loop button " << i;

        // No chord-count filter may stay lit after the restore, including the one that hid the
        // pattern in the first case.
        for (int i = 1; i <= 4; ++i)
            EXPECT_FALSE (isLit (findById<juce::TextButton> (window, "chordCount" + juce::String (i)))) << c.name << ", chord count " << i;

        EXPECT_EQ (findById<FavoriteStarButton> (window, "favoriteStar").isFavorite(), c.starred) << c.name;
        EXPECT_EQ (findById<FavoriteStarButton> (window, "favoriteStar").isEnabled(), ! c.customMode) << c.name;

        // The next small edit acts on the restored selection.
        clickStepper (findById<StepperControl> (window, "keyStepper"), +1);
        deliverChange (findById<juce::ComboBox> (window, "keyBox"));
        // An edit sends pattern, key and loop length together, so a control still showing an old
        // value would undo part of the restore here.
        EXPECT_EQ (processor.getModel().getSelection().patternIndex, c.pattern) << c.name;
        EXPECT_EQ (processor.getModel().getSelection().keyOffset, c.key + 1) << c.name;
        EXPECT_EQ (processor.getModel().getSelection().loopBars, c.loopBars) << c.name;
        EXPECT_EQ (processor.getModel().isCustomMode(), c.customMode) << c.name;

        if (c.customMode)
        {
            // In custom mode a key change has to move the chords themselves: up one key, each
            // pitch class rises by a semitone and 11 wraps to 0.
            auto transposed = restoredChords;

            for (auto& segment : transposed.segments)
                for (auto& pitchClass : segment.pitchClasses)
                    pitchClass = (pitchClass + 1) % 12;

            const auto now = processor.getModel().buildCustomChordTimeline();
            // The counts must agree before the loop below indexes both timelines with the same i.
            ASSERT_EQ (now.segments.size(), transposed.segments.size()) << c.name;

            for (size_t i = 0; i < now.segments.size(); ++i)
                EXPECT_EQ (now.segments[i].pitchClasses, transposed.segments[i].pitchClasses) << c.name << ", chord " << i;
        }

        findButton (window, "4 BARS").onClick(); // 4 BARS
        EXPECT_EQ (processor.getModel().getSelection().patternIndex, c.pattern) << c.name;
        EXPECT_EQ (processor.getModel().getSelection().loopBars, 4) << c.name;
        EXPECT_EQ (processor.getModel().isCustomMode(), c.customMode) << c.name;
        // The arrow raised the offset by one and the box adds one more: a restored key of 2 became
        // offset 3, which is id 4.
        EXPECT_EQ (findById<juce::ComboBox> (window, "keyBox").getSelectedId(), c.key + 2) << c.name;
    }
}

TEST_F (PatternBrowsing, WithAnEmptyListKeyAndLoopChangesActOnThePatternTheMapShows)
{
    // The favourites list chosen next is empty, so the browser has no row for this pattern and can
    // only learn of it from the processor.
    const int shown = processor.getModel().getSelection().patternIndex;
    choose (modeBox, favoritesId);
    ASSERT_TRUE (browser.getMatchingPatterns().empty());

    struct Case
    {
        const char* what;
        std::function<void()> act;
        int key;
        int loopBars;
    };

    // The rows build on one another: 8 bars stays in force while the key goes from 0 to 1 to 7,
    // and the last row changes the loop and must keep key 7.
    const Case cases[] = {
        { "8 BARS", [&] { findButton (browser, "8 BARS").onClick(); }, 0, 8 },
        { "key stepper up", [&] {
             clickStepper (findById<StepperControl> (browser, "keyStepper"), +1);
             deliverChange (keyBox);
         },
          1, 8 },
        { "a key chosen in the box", [&] {
             keyBox.setSelectedId (8, juce::sendNotification);
             deliverChange (keyBox);
         },
          7, 8 },
        { "1 BAR", [&] { findButton (browser, "1 BAR").onClick(); }, 7, 1 },
    };

    for (const auto& c : cases)
    {
        c.act();
        // The tick gives the window a chance to refresh, which must not be taken as a reason to
        // move to another filter.
        editor.timerCallback();

        EXPECT_EQ (processor.getModel().getSelection().patternIndex, shown) << c.what;
        EXPECT_EQ (processor.getModel().getSelection().keyOffset, c.key) << c.what;
        EXPECT_EQ (processor.getModel().getSelection().loopBars, c.loopBars) << c.what;

        // Every control shows what the processor has, and the chosen filter stays.
        EXPECT_EQ (keyBox.getSelectedId(), c.key + 1) << c.what;

        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ (isLit (loopButton (browser, i)), (1 << i) == c.loopBars) << c.what << ", loop button " << i;

        // Unlike after a host restore, the user's own edit must not switch the filter to bring the
        // hidden pattern into view: the empty favourites list stays, with nothing chosen.
        EXPECT_EQ (modeBox.getSelectedId(), favoritesId) << c.what;
        EXPECT_EQ (patternBox.getSelectedId(), 0) << c.what;
    }
}
