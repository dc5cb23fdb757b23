// Facts of the embedded catalogue and favourites list that the processor and the pattern browser rely
// on, checked on the data as the plug-in loads it.

#include "theory/Modes.h"
#include "theory/PatternChords.h"
#include "tests/EmbeddedCatalogue.h"
#include "tests/TemporaryFolder.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <tuple>

namespace
{
// Pins the embedded chord progressions to exact counts, ranges and worked examples, so a change in
// the data shows up as a failing test. The helpers read everything through one catalogue list, and
// the tests either walk it pattern by pattern or look up single entries by id. Chord notes and
// timelines come from the theory functions at key offset 0, where pitch class 0 is C. The tests
// share only that read-only list, so they need no order among themselves. The last one runs the
// catalogue generator and compares its files with the embedded bytes.
const std::vector<ProgressionPattern>& catalogue()
{
    return embeddedCatalogue();
}

// A cluster has one chord but lists three to five degrees, so its degree and chord lists differ in
// length. Tests that pair the two lists or group by progression skip clusters for that reason.
bool isCluster (const ProgressionPattern& p)
{
    return p.chordCount == 1;
}

// Key cannot be deduced from a lambda passed as std::function, so callers spell it out, as in
// countBy<int>. The map holds only keys that occur, so comparing it with an expected map also
// catches a value nobody listed.
template <typename Key>
std::map<Key, int> countBy (std::function<Key (const ProgressionPattern&)> key)
{
    std::map<Key, int> counts;

    for (const auto& p : catalogue())
        ++counts[key (p)];

    return counts;
}

// What the browser's mood box sees for one mode: how many patterns it has and how many carry each word.
struct MoodTally
{
    // Counts every pattern of the mode, with or without mood words. A word whose count equals this
    // number sits on all of them and narrows nothing.
    int patterns = 0;
    std::map<juce::String, int> words;
};

MoodTally tallyMoods (const juce::String& mode)
{
    MoodTally tally;

    for (const auto& p : catalogue())
    {
        if (p.mode != mode)
            continue;

        ++tally.patterns;

        if (p.primaryDescriptor.isNotEmpty())
            ++tally.words[p.primaryDescriptor];

        // A pattern carrying the same word twice counts once for it, which keeps a word's count
        // from exceeding the number of patterns.
        if (p.secondaryDescriptor.isNotEmpty() && p.secondaryDescriptor != p.primaryDescriptor)
            ++tally.words[p.secondaryDescriptor];
    }

    return tally;
}

// Whether some chord of the pattern holds a note outside its mode.
bool borrowsANote (const ProgressionPattern& p)
{
    // Scale and chords are both built at offset 0, otherwise their pitch classes could not be
    // compared.
    const auto scale = buildModeScale (p.mode, 0);

    // Runs over the chords, not the degrees: a cluster has more degrees than chords, and only its
    // first degree is read.
    for (size_t i = 0; i < p.chordIntervals.size(); ++i)
        for (auto pc : getChordPitchClasses (p.mode, p.degrees[i], p.chordIntervals[i], 0))
            if (std::find (scale.begin(), scale.end(), pc) == scale.end())
                return true;

    return false;
}

// Returns the first match as a pointer into the catalogue itself, or nullptr for an unknown id, so
// callers assert on it before reading through it.
const ProgressionPattern* findById (const juce::String& id)
{
    const auto& patterns = catalogue();
    const auto it = std::find_if (patterns.begin(), patterns.end(), [&] (const auto& p) { return p.id == id; });
    return it == patterns.end() ? nullptr : &*it;
}

} // namespace

//==============================================================================
TEST (CatalogueData, LoadsEveryEntryUnderAUniqueId)
{
    ASSERT_EQ (1281u, catalogue().size());

    std::set<juce::String> ids;

    for (const auto& p : catalogue())
    {
        EXPECT_TRUE (p.id.isNotEmpty());
        // insert reports false in second when the id is already in the set, which names the
        // duplicate.
        EXPECT_TRUE (ids.insert (p.id).second) << p.id;
    }
}

TEST (CatalogueData, CountsPerModeFolderLengthAndLetter)
{
    // Each of the four tables adds up to the full 1281, for example 1134 + 79 + 36 + 32 for the
    // folders. Adding one pattern therefore changes one number in every table as well as the total
    // in the test above.
    const std::map<juce::String, int> modes { { "natural_minor", 224 }, { "major", 209 }, { "locrian", 209 }, { "mixolydian", 184 }, { "lydian", 183 }, { "dorian", 182 }, { "phrygian", 49 }, { "harmonic_minor", 41 } };
    const std::map<juce::String, int> folders { { "triad", 1134 }, { "extended", 79 }, { "five_notes", 36 }, { "", 32 } };
    const std::map<int, int> chordCounts { { 4, 942 }, { 3, 234 }, { 2, 67 }, { 1, 38 } };
    const std::map<juce::String, int> letters { { "", 1172 }, { "A", 49 }, { "B", 39 }, { "C", 19 }, { "D", 2 } };

    EXPECT_EQ (modes, countBy<juce::String> ([] (const auto& p) { return p.mode; }));
    EXPECT_EQ (folders, countBy<juce::String> ([] (const auto& p) { return p.qualityFolder; }));
    EXPECT_EQ (chordCounts, countBy<int> ([] (const auto& p) { return p.chordCount; }));
    EXPECT_EQ (letters, countBy<juce::String> ([] (const auto& p) { return p.variantLetter; }));
}

TEST (CatalogueData, EveryPatternFillsFourBarsWithOneLengthPerChord)
{
    // Each row adds up to 1536 ticks, which must come out as 16 beats, so a beat is 96 ticks.
    // Three chords last 8, 4 and 4 beats: 768 + 384 + 384.
    const std::map<int, std::vector<int>> lengths { { 1, { 1536 } }, { 2, { 768, 768 } }, { 3, { 768, 384, 384 } }, { 4, { 384, 384, 384, 384 } } };

    for (const auto& p : catalogue())
    {
        SCOPED_TRACE (p.id);
        // Stops the test on an unlisted chord count, because lengths.at would throw for it below.
        ASSERT_EQ (1u, lengths.count (p.chordCount));
        EXPECT_EQ ((size_t) p.chordCount, p.chordIntervals.size());
        EXPECT_EQ (lengths.at (p.chordCount), p.chordDurationsTicks);

        // Every pattern spans 16 beats, so a four-bar loop plays it unscaled.
        EXPECT_EQ (16.0, buildPatternTimeline (p, 0).loopLengthBeats);

        if (isCluster (p))
            continue;

        EXPECT_EQ ((size_t) p.chordCount, p.degrees.size());
    }
}

TEST (CatalogueData, DegreesStartOnTheTonicAndStayInTheScale)
{
    for (const auto& p : catalogue())
    {
        SCOPED_TRACE (p.id);
        // Calling front on an empty list is undefined, so this has to end the test rather than
        // just record a failure.
        ASSERT_FALSE (p.degrees.empty());
        EXPECT_EQ (1, p.degrees.front());

        juce::String digits;

        for (auto d : p.degrees)
        {
            EXPECT_GE (d, 1);
            EXPECT_LE (d, 7);
            // Appends the number as text. Degrees 1 to 7 take one character each, so 1, 6, 7 gives
            // "167", the form kept in filenameDegrees.
            digits << d;
        }

        EXPECT_EQ (digits, p.filenameDegrees);
    }
}

TEST (CatalogueData, MelodyClustersHoldOneChordOfThreeToFiveNotes)
{
    int clusters = 0;

    for (const auto& p : catalogue())
    {
        if (! isCluster (p))
            continue;

        SCOPED_TRACE (p.id);
        ++clusters;
        // Guards the index 0 used in the next checks.
        ASSERT_EQ (1u, p.chordIntervals.size());
        EXPECT_GE (p.chordIntervals[0].size(), 3u);
        EXPECT_LE (p.chordIntervals[0].size(), 5u);
        EXPECT_GE (p.degrees.size(), 3u);
        EXPECT_LE (p.degrees.size(), 5u);

        // Only the first degree is used: one chord on the tonic, as long as the whole form.
        const auto timeline = buildPatternTimeline (p, 0);
        ASSERT_EQ (1u, timeline.segments.size());
        EXPECT_EQ (0, timeline.segments[0].rootPitchClass);
        EXPECT_EQ (16.0, timeline.segments[0].endBeat);
    }

    // Agrees with the 38 one-chord patterns in the count table, and proves that the loop did check
    // clusters.
    EXPECT_EQ (38, clusters);
}

TEST (CatalogueData, IntervalListsStartAtTheRootButForOnePedalChord)
{
    // Exceptions are collected instead of failing on the spot, so that both their number and the
    // exact chord can be checked afterwards.
    std::vector<std::pair<juce::String, std::vector<int>>> offRoot;

    for (const auto& p : catalogue())
        for (const auto& chord : p.chordIntervals)
            if (chord.empty() || chord.front() != 0)
                offRoot.emplace_back (p.id, chord);

    ASSERT_EQ (1u, offRoot.size());
    EXPECT_EQ ((std::vector<int> { 1, 5, 10 }), offRoot[0].second);

    // That chord sits on degree 1: its root is C in C, which is not one of its notes.
    const auto* pedal = findById (offRoot[0].first);
    ASSERT_NE (nullptr, pedal);
    const auto timeline = buildPatternTimeline (*pedal, 0);
    // With the root at pitch class 0 the intervals 1, 5, 10 are also the pitch classes, so the
    // segment can be found by the same three numbers.
    const auto it = std::find_if (timeline.segments.begin(), timeline.segments.end(), [] (const auto& s) { return s.pitchClasses == std::vector<int> { 1, 5, 10 }; });
    ASSERT_NE (timeline.segments.end(), it);
    EXPECT_EQ (0, it->rootPitchClass);
}

TEST (CatalogueData, EveryChordIsBuiltFromItsModesNotes)
{
    // Two staples borrow one chord from the parallel key: natural minor's Andalusian cadence ends on the
    // major V (G B D), and major's I-IV-iv-I takes the minor iv (F Ab C). Every other note is the mode's.
    struct Borrowed
    {
        juce::String mode;
        std::vector<int> degrees;
        // Zero-based position in the progression: 3 is the fourth chord.
        size_t chord;
        std::vector<int> pitchClasses;

        bool operator== (const Borrowed& other) const { return std::tie (mode, degrees, chord, pitchClasses) == std::tie (other.mode, other.degrees, other.chord, other.pitchClasses); }
    };

    // On G (7) the intervals 0, 4, 7 give 7, 11, 2, and 11 is not in C natural minor. On F (5) the
    // intervals 0, 3, 7 give 5, 8, 0, and 8 is not in C major. Pitch classes are listed in
    // ascending order, and the two rows follow catalogue order, since the vectors are compared
    // element by element.
    const std::vector<Borrowed> expected { { "natural_minor", { 1, 7, 6, 5 }, 3, { 2, 7, 11 } }, { "major", { 1, 4, 4, 1 }, 2, { 0, 5, 8 } } };
    std::vector<Borrowed> borrowed;

    for (const auto& p : catalogue())
    {
        SCOPED_TRACE (p.id);
        const auto scale = buildModeScale (p.mode, 0);

        for (size_t i = 0; i < p.chordIntervals.size(); ++i)
        {
            const auto& chord = p.chordIntervals[i];
            // Together the two conditions demand strictly rising intervals: 0, 4, 4, 7 is sorted
            // but fails on the repeated 4.
            EXPECT_TRUE (std::is_sorted (chord.begin(), chord.end()) && std::adjacent_find (chord.begin(), chord.end()) == chord.end());

            const auto pitchClasses = getChordPitchClasses (p.mode, p.degrees[i], chord, 0);

            // Adds one entry per chord, however many of its notes lie outside the scale.
            if (std::any_of (pitchClasses.begin(), pitchClasses.end(), [&] (int pc) { return std::find (scale.begin(), scale.end(), pc) == scale.end(); }))
                borrowed.push_back ({ p.mode, p.degrees, i, pitchClasses });
        }
    }

    EXPECT_TRUE (borrowed == expected) << borrowed.size() << " chords hold notes outside their mode";
}

TEST (CatalogueData, ChordSizesMatchTheQualityFolder)
{
    const std::map<juce::String, size_t> notesPerChord { { "triad", 3 }, { "extended", 4 }, { "five_notes", 5 } };

    for (const auto& p : catalogue())
    {
        // Both conditions are needed. 38 patterns are clusters but only 32 have an empty folder,
        // so at least six clusters sit in a named folder, where the chord size need not match. The
        // count test also keeps notesPerChord.at from throwing.
        if (isCluster (p) || notesPerChord.count (p.qualityFolder) == 0)
            continue;

        SCOPED_TRACE (p.id);

        for (const auto& chord : p.chordIntervals)
            EXPECT_EQ (notesPerChord.at (p.qualityFolder), chord.size());
    }
}

TEST (CatalogueData, VersionsOfOneProgressionAreLetteredInOrderAndDiffer)
{
    // Keyed by mode and digits, such as "natural_minor/167". The pointers refer to the catalogue's
    // own entries.
    std::map<juce::String, std::vector<const ProgressionPattern*>> versions;

    // A staple with a borrowed chord is a progression of its own, even where its digits are those of a
    // diatonic one (the Andalusian cadence and natural minor's 1765).
    for (const auto& p : catalogue())
        if (! isCluster (p))
            versions[p.mode + "/" + p.filenameDegrees + (borrowsANote (p) ? "/borrowed" : "")].push_back (&p);

    const juce::StringArray letterOrder { "", "A", "B", "C", "D" };

    for (const auto& [key, group] : versions)
    {
        SCOPED_TRACE (key);
        // A sixth version would index past letterOrder, where a StringArray yields an empty string
        // instead of an error.
        ASSERT_LE (group.size(), 5u);

        juce::StringArray letters;
        // Holds the complete chord list of each version, so two versions with identical intervals
        // collapse into one and the set ends up smaller than the group.
        std::set<std::vector<std::vector<int>>> voicings;

        for (const auto* p : group)
        {
            letters.add (p->variantLetter);
            voicings.insert (p->chordIntervals);
        }

        // Sorting makes catalogue order irrelevant and puts the unlettered version first. Three
        // versions must then read "", "A", "B"; a gap such as "", "B" or a repeated letter fails
        // at the position where it occurs.
        letters.sort (false);

        for (int i = 0; i < letters.size(); ++i)
            EXPECT_EQ (letterOrder[i], letters[i]);

        EXPECT_EQ (group.size(), voicings.size());
    }
}

TEST (CatalogueData, MoodWordsAreTheNineOfTheBrowser)
{
    const std::set<juce::String> expected { "Uplifting", "Dark", "Moody", "Dreamy", "Emotional", "Melancholic", "Mysterious", "Cinematic", "Sinister" };
    std::set<juce::String> used;

    for (const auto& p : catalogue())
    {
        SCOPED_TRACE (p.id);
        // An empty word is not in the set, so this also requires every pattern to have both words.
        EXPECT_EQ (1u, expected.count (p.primaryDescriptor));
        EXPECT_EQ (1u, expected.count (p.secondaryDescriptor));
        used.insert (p.primaryDescriptor);
        used.insert (p.secondaryDescriptor);
    }

    // The reverse check: each of the nine words is used by at least one pattern.
    EXPECT_EQ (expected, used);
}

TEST (CatalogueData, DefaultPatternIsEntry162)
{
    // The index is zero-based, so the list needs at least 163 entries before it is read.
    ASSERT_GT (catalogue().size(), 162u);
    const auto& p = catalogue()[162];

    EXPECT_EQ (juce::String ("167A_natural_minor_Emotional-Uplifting"), p.id);
    EXPECT_EQ (juce::String ("natural_minor"), p.mode);
    EXPECT_EQ (juce::String ("extended"), p.qualityFolder);
    EXPECT_EQ (juce::String ("167"), p.filenameDegrees);
    EXPECT_EQ (juce::String ("A"), p.variantLetter);
    EXPECT_EQ (juce::String ("Emotional"), p.primaryDescriptor);
    EXPECT_EQ (juce::String ("Uplifting"), p.secondaryDescriptor);
    EXPECT_EQ (3, p.chordCount);
    EXPECT_EQ ((std::vector<int> { 1, 6, 7 }), p.degrees);
    EXPECT_EQ ((std::vector<std::vector<int>> { { 0, 2, 3, 7 }, { 0, 4, 6, 7 }, { 0, 4, 5, 7 } }), p.chordIntervals);
    EXPECT_EQ ((std::vector<int> { 768, 384, 384 }), p.chordDurationsTicks);

    // The processor looks it up as the first entry with this id in the "extended" folder.
    const auto& patterns = catalogue();
    const auto first = std::find_if (patterns.begin(), patterns.end(), [] (const auto& q) { return q.id == "167A_natural_minor_Emotional-Uplifting" && q.qualityFolder == "extended"; });
    // If nothing matches, the distance is the list's size, so the check fails without reading past
    // the end.
    EXPECT_EQ (162, (int) std::distance (patterns.begin(), first));

    // The first timeline a new plug-in plays: key offset 0, two bars.
    const auto timeline = buildPatternTimeline (scalePatternDurations (p, 2), 0);
    // Scaling four bars to two halves the lengths to 4, 2 and 2 beats. Degree 6 has its root on 8,
    // so 0, 4, 6, 7 becomes 8, 12, 14, 15, which wraps at 12 and sorts to 0, 2, 3, 8. Degree 7 on
    // 10 turns 0, 4, 5, 7 into 2, 3, 5, 10 the same way.
    const std::vector<ChordSegment> expected { ChordSegment { 0, 4, { 0, 2, 3, 7 }, 0 }, ChordSegment { 4, 6, { 0, 2, 3, 8 }, 8 }, ChordSegment { 6, 8, { 2, 3, 5, 10 }, 10 } };
    EXPECT_EQ (expected, timeline.segments);
    EXPECT_EQ (8.0, timeline.loopLengthBeats);
}

TEST (CatalogueData, MoodsEachModeOffersTheBrowser)
{
    // Every major pattern is Dreamy and Uplifting, so the browser has nothing to filter there.
    const auto major = tallyMoods ("major");
    EXPECT_EQ ((std::map<juce::String, int> { { "Dreamy", major.patterns }, { "Uplifting", major.patterns } }), major.words);

    // Harmonic minor offers eight words, not Uplifting, and every one of them narrows the list.
    const auto harmonic = tallyMoods ("harmonic_minor");
    std::vector<juce::String> harmonicWords;

    // The map iterates in sorted order, so the words arrive alphabetically and can be compared
    // with a plain list.
    for (const auto& [word, count] : harmonic.words)
    {
        harmonicWords.push_back (word);
        EXPECT_LT (count, harmonic.patterns) << word;
    }

    EXPECT_EQ ((std::vector<juce::String> { "Cinematic", "Dark", "Dreamy", "Emotional", "Melancholic", "Moody", "Mysterious", "Sinister" }), harmonicWords);

    // Dreamy can be chosen in phrygian and carried over to harmonic minor.
    const auto phrygian = tallyMoods ("phrygian");
    ASSERT_EQ (1u, phrygian.words.count ("Dreamy"));
    EXPECT_LT (phrygian.words.at ("Dreamy"), phrygian.patterns);
}

TEST (CatalogueData, PatternsTheBrowserNames)
{
    const auto* fiveNotes = findById ("14C_natural_minor_Dark-Moody_5n");
    ASSERT_NE (nullptr, fiveNotes);
    EXPECT_EQ (juce::String ("five_notes"), fiveNotes->qualityFolder);
    EXPECT_EQ (juce::String ("14"), fiveNotes->filenameDegrees);
    EXPECT_EQ (juce::String ("C"), fiveNotes->variantLetter);
    EXPECT_EQ (juce::String ("Dark"), fiveNotes->primaryDescriptor);
    EXPECT_EQ (juce::String ("Moody"), fiveNotes->secondaryDescriptor);

    // The list-order example of natural minor: 1 2, then 1 2 "A", then 1 2 1 2.
    const auto hasNaturalMinor = [] (std::vector<int> degrees, const juce::String& letter) {
        // Whole degree lists are compared, so 1 2 does not match 1 2 1 2. An empty letter matches
        // only the unlettered version.
        return std::any_of (catalogue().begin(), catalogue().end(), [&] (const auto& p) { return p.mode == "natural_minor" && p.degrees == degrees && p.variantLetter == letter; });
    };

    EXPECT_TRUE (hasNaturalMinor ({ 1, 2 }, ""));
    EXPECT_TRUE (hasNaturalMinor ({ 1, 2 }, "A"));
    EXPECT_TRUE (hasNaturalMinor ({ 1, 2, 1, 2 }, ""));

    // The phrygian melody cluster on degrees 1, 2, 5.
    EXPECT_TRUE (std::any_of (catalogue().begin(), catalogue().end(), [] (const auto& p) {
        // The single chord stacks the listed degrees themselves: in phrygian, degrees 1, 2 and 5
        // lie 0, 1 and 7 semitones above the tonic.
        return p.mode == "phrygian" && p.degrees == std::vector<int> { 1, 2, 5 } && p.chordIntervals == std::vector<std::vector<int>> { { 0, 1, 7 } };
    }));
}

TEST (CatalogueData, BuiltInFavouritesNameFiftyFiveCatalogueEntries)
{
    const auto favourites = embeddedMakerFavourites();
    ASSERT_EQ (55, favourites.size());

    std::set<juce::String> distinct;

    for (const auto& id : favourites)
    {
        EXPECT_TRUE (distinct.insert (id).second) << id;
        // Favourites refer to patterns by id alone, so renaming a catalogue entry breaks its
        // favourite here.
        EXPECT_NE (nullptr, findById (id)) << id;
    }

    EXPECT_TRUE (favourites.contains ("167A_natural_minor_Emotional-Uplifting"));
}

// The committed resources are the generator's output: regenerate them and compare with the embedded bytes.
TEST (CatalogueData, EmbeddedResourcesAreWhatTheGeneratorWrites)
{
    // The path is set at build time, so the source tree must still be there when the test runs.
    const auto sourceDir = juce::File (MISTREL_SOURCE_DIR);
    const auto generator = sourceDir.getChildFile ("tools/generate_catalogue.py");
    ASSERT_TRUE (generator.existsAsFile());

    // Must stay in scope until the last comparison, because outDir is a reference to its member.
    const TemporaryFolder temporary { "mistrel-catalogue-" };
    const auto& outDir = temporary.folder;
    ASSERT_TRUE (outDir.isDirectory());

    juce::ChildProcess python;
    ASSERT_TRUE (python.start (juce::StringArray { "python3", generator.getFullPathName(), "--out-dir", outDir.getFullPathName() }));
    // Blocks until the script has finished, so the exit code and the written files are read only
    // after this.
    const auto output = python.readAllProcessOutput();
    EXPECT_EQ (0u, python.getExitCode()) << output;

    // A failed ASSERT leaves only this lambda, so the second file is still compared when the first
    // cannot be read.
    const auto expectSameBytes = [&] (const char* name, const char* data, int size) {
        juce::MemoryBlock written;
        ASSERT_TRUE (outDir.getChildFile (name).loadFileAsData (written)) << name;
        EXPECT_EQ ((size_t) size, written.getSize()) << name;
        // The size is compared first, so memcmp does not run past the end of a shorter file.
        EXPECT_TRUE (written.getSize() == (size_t) size && std::memcmp (written.getData(), data, (size_t) size) == 0) << name;
    };

    expectSameBytes ("patterns.json", BinaryData::patterns_json, BinaryData::patterns_jsonSize);
    expectSameBytes ("vorn_favorites.txt", BinaryData::vorn_favorites_txt, BinaryData::vorn_favorites_txtSize);
}
