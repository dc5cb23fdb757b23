// The catalogue judged as a musician hears it: every pattern as the chords it sounds bar by bar in C.
// A modal pattern sounds its mode's own note, diminished and augmented chords do their usual jobs, one
// loop is offered once and by one mode, loops stay home before they drift, mood words agree with each
// other, with the sound and with the whole line, every browser row reads differently, added notes do
// not rub, the progressions songwriters name are there, and the maker's favourites are drawn from them.
//
// The plug-in fixes how many patterns each mode offers, and some modes have fewer loops that keep these
// rules than that. A mode may break a rule only once it holds every loop that keeps them all, but for
// the low-digit loops it leaves out so that its first screen in the browser shows its strongest ones.

#include "editor/PatternBrowserModes.h"
#include "theory/Modes.h"
#include "theory/PatternChords.h"
#include "tests/CatalogueHarmony.h"
#include "tests/EmbeddedCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace
{
using Bars = std::vector<SoundingChord>;

// The note a mode adds to major or natural minor; the other three modes have none to prove.
const std::map<juce::String, int> colourNotes { { "dorian", 9 }, { "phrygian", 1 }, { "lydian", 6 }, { "mixolydian", 10 }, { "harmonic_minor", 11 } };

// Modes whose colour lies in their major and minor triads: their diminished triad, heard as the
// leading-tone chord of another key, only passes, rising a semitone.
const std::set<juce::String> passingDiminishedModes { "dorian", "lydian", "mixolydian" };

const std::vector<ProgressionPattern>& catalogue()
{
    return embeddedCatalogue();
}

//==============================================================================
// Chords of a mode, built from its scale as a musician would.

std::vector<int> triadNotes (const juce::String& mode, int degree)
{
    std::vector<int> notes;

    for (int third = 0; third < 3; ++third)
        notes.push_back (getModeStep (mode, (degree - 1 + 2 * third) % 7 + 1));

    std::sort (notes.begin(), notes.end());
    return notes;
}

Quality qualityOf (const juce::String& mode, int degree)
{
    const int root = getModeStep (mode, degree);
    const int third = toPitchClass (getModeStep (mode, (degree + 1) % 7 + 1) - root);
    const int fifth = toPitchClass (getModeStep (mode, (degree + 3) % 7 + 1) - root);

    if (third == 4)
        return fifth == 8 ? Quality::augmented : Quality::major;

    return fifth == 6 ? Quality::diminished : Quality::minor;
}

bool soundsColourNote (const juce::String& mode, const std::vector<int>& degrees)
{
    if (colourNotes.count (mode) == 0)
        return true;

    return std::any_of (degrees.begin(), degrees.end(), [&] (int degree) {
        const auto notes = triadNotes (mode, degree);
        return std::find (notes.begin(), notes.end(), colourNotes.at (mode)) != notes.end();
    });
}

// A diminished chord other than the tonic leads a semitone up to the next root, is a minor key's ii
// going to the dominant, or is a link in a chain of falling fifths; in dorian, lydian and mixolydian it
// only rises a semitone. An augmented chord goes to i, iv or VI. At most one such chord per progression.
bool unstableChordsDoTheirJobs (const juce::String& mode, const std::vector<int>& degrees)
{
    const int n = (int) degrees.size();
    std::set<int> unstable;

    for (int i = 0; i < n; ++i)
    {
        const int here = degrees[(size_t) i];
        const int after = degrees[(size_t) ((i + 1) % n)];
        const int before = degrees[(size_t) ((i + n - 1) % n)];
        const auto quality = qualityOf (mode, here);

        if (here == 1 || quality == Quality::major || quality == Quality::minor)
            continue;

        unstable.insert (here);

        if (quality == Quality::augmented)
        {
            if (after != 1 && after != 4 && after != 6)
                return false;

            continue;
        }

        const bool leadingTone = toPitchClass (getModeStep (mode, after) - getModeStep (mode, here)) == 1;
        const bool minorSupertonic = here == 2 && after == 5 && qualityOf (mode, 1) == Quality::minor;
        const bool fallingFifths = (after - here + 7) % 7 == 3 && (here - before + 7) % 7 == 3;
        const bool passes = passingDiminishedModes.count (mode) != 0;

        if (! (leadingTone || (! passes && (minorSupertonic || fallingFifths))))
            return false;
    }

    return unstable.size() <= 1;
}

// Two, three or four chords from the tonic; neighbours differ around the loop, but three or four
// chords may hold the tonic across it (i-IV-i, I-IV-V-I).
bool isProgressionShape (const std::vector<int>& degrees)
{
    const auto n = degrees.size();

    for (size_t i = 0; i < n; ++i)
    {
        const bool heldCadence = n >= 3 && i == n - 1 && degrees[i] == 1;

        if (degrees[i] == degrees[(i + 1) % n] && ! heldCadence)
            return false;
    }

    return true;
}

//==============================================================================
// Loops

Bars triadBars (const juce::String& mode, const std::vector<int>& degrees)
{
    static const std::map<size_t, std::vector<size_t>> chordOfBar { { 2, { 0, 0, 1, 1 } }, { 3, { 0, 0, 1, 2 } }, { 4, { 0, 1, 2, 3 } } };
    Bars bars;

    for (const auto chord : chordOfBar.at (degrees.size()))
        bars.push_back ({ getModeStep (mode, degrees[chord]), triadNotes (mode, degrees[chord]) });

    return bars;
}

bool isCluster (const ProgressionPattern& p)
{
    return p.chordCount == 1;
}

// Whether any chord of the pattern, as it sounds, holds its mode's colour note.
bool soundsItsColourNote (const ProgressionPattern& p)
{
    if (colourNotes.count (p.mode) == 0)
        return true;

    const auto bars = barsOf (p);
    return std::any_of (bars.begin(), bars.end(), [&] (const auto& chord) {
        return std::find (chord.notes.begin(), chord.notes.end(), colourNotes.at (p.mode)) != chord.notes.end();
    });
}

bool isPlainProgression (const ProgressionPattern& p)
{
    return ! isCluster (p) && p.variantLetter.isEmpty();
}

// Every loop of the mode that keeps all the rules, with the forms (degrees) in which it does so: a
// loop that drifts from the tonic in every form is not among them.
std::map<Bars, std::vector<std::vector<int>>> loopsKeepingTheRules (const juce::String& mode)
{
    std::map<Bars, std::vector<std::vector<int>>> loops;

    for (int count = 2; count <= 4; ++count)
    {
        std::vector<int> degrees ((size_t) count, 1);

        while (true)
        {
            if (isProgressionShape (degrees) && soundsColourNote (mode, degrees) && unstableChordsDoTheirJobs (mode, degrees) && ! driftsFromTheTonic (mode, degrees))
                loops[loopKey (triadBars (mode, degrees))].push_back (degrees);

            auto digit = degrees.size() - 1;

            while (digit > 0 && degrees[digit] == 7)
                degrees[digit--] = 1;

            if (digit == 0)
                break;

            ++degrees[digit];
        }
    }

    return loops;
}

// The degrees of the tenth row the browser lists for a mode (by degrees, then letter): the end of
// the first screen.
std::vector<int> firstScreenEnd (const juce::String& mode)
{
    std::vector<const ProgressionPattern*> rows;

    for (const auto& p : catalogue())
        if (p.mode == mode)
            rows.push_back (&p);

    const auto byBrowserOrder = [] (const auto* a, const auto* b) { return std::tie (a->degrees, a->variantLetter) < std::tie (b->degrees, b->variantLetter); };
    std::sort (rows.begin(), rows.end(), byBrowserOrder);
    return rows.empty() ? std::vector<int> {} : rows[std::min<size_t> (rows.size(), 10) - 1]->degrees;
}

// Whether the mode offers every loop that keeps the rules, but for loops that would only show on its
// first screen: only then may it fill its count with others. A mode chooses which low-digit loops it
// has so that its first screen shows its strongest loops.
bool offersEveryLoopKeepingTheRules (const juce::String& mode)
{
    std::set<Bars> offered;

    for (const auto& p : catalogue())
        if (p.mode == mode && isPlainProgression (p))
            offered.insert (loopKey (barsOf (p)));

    const auto screenEnd = firstScreenEnd (mode);

    for (const auto& [loop, forms] : loopsKeepingTheRules (mode))
    {
        const bool onlyOnTheFirstScreen = std::all_of (forms.begin(), forms.end(), [&] (const auto& degrees) { return degrees <= screenEnd; });

        if (offered.count (loop) == 0 && ! onlyOnTheFirstScreen)
            return false;
    }

    return true;
}

// A progression of a mode and whether what a test says of it holds.
struct JudgedProgression
{
    const char* mode;
    std::vector<int> degrees;
    bool holds;
};

// The natural minor i - ii dim and its doubled-time copy, which the browser names.
bool isNamedSecondDegreeVamp (const ProgressionPattern& p)
{
    return p.mode == "natural_minor" && (p.degrees == std::vector<int> { 1, 2 } || p.degrees == std::vector<int> { 1, 2, 1, 2 });
}

//==============================================================================
// Named progressions

struct NamedProgression
{
    const char* name;
    const char* numerals;          // over the tonic; lower case minor, "o" diminished, "+" augmented
    bool headline;                 // one the maker's favourites must not miss
    const char* borrowedInto = {}; // the one mode of a staple with a chord from the parallel key
};

const NamedProgression namedProgressions[] {
    { "pop axis", "I V vi IV", true },
    { "doo-wop", "I vi IV V", true },
    { "jazz ii-V-I", "I ii V", true },
    { "jazz turnaround", "I vi ii V", false },
    { "three-chord trick", "I IV V", false },
    { "pop, the fourth chord sixth", "I IV vi V", false },
    { "rock and roll", "I IV V IV", false },
    { "canon opening", "I V vi iii", false },
    { "country and hymn", "I IV I V", false },
    { "rock, falling back", "I V IV", false },
    { "gospel ii-V", "I IV ii V", false },
    { "plagal vamp", "I IV", false },
    { "dominant vamp", "I V", false },
    { "aeolian rise", "i bVI bVII", true },
    { "film epic", "i bVI bIII bVII", true },
    { "aeolian shuttle", "i bVII bVI bVII", true },
    { "descending minor", "i bVII bVI v", false },
    { "aeolian fall", "i bVII bVI", false },
    { "minor pop", "i bIII bVII bVI", false },
    { "minor circle of fifths", "i iv bVII bIII", false },
    { "minor three-chord", "i iv v", false },
    { "minor pop, rising", "i bIII bVII iv", false },
    { "aeolian vamp", "i bVII", false },
    { "minor plagal vamp", "i iv", false },
    { "minor cadence", "i iv V i", true },
    { "jazz minor ii-V-i", "i iio V", true },
    { "minor, sixth to dominant", "i bVI V", false },
    { "minor dominant vamp", "i V", false },
    { "minor line cliche vamp", "i bIII+", false },
    { "minor turnaround", "i bVI iio V", false },
    { "minor ballad", "i iv bVI V", false },
    { "minor ballad, sixth first", "i bVI iv V", false },
    { "deceptive cadence", "i iv V bVI", false },
    { "minor, dominant to sixth", "i V bVI iv", false },
    { "phrygian vamp", "i bII", true },
    { "phrygian shuttle", "i bII bIII bII", true },
    { "phrygian descent", "i bvii bVI bII", true },
    { "phrygian fall", "i bIII bII", false },
    { "phrygian climb", "i bII bIII iv", false },
    { "phrygian minor seventh vamp", "i bvii", false },
    { "phrygian neighbour shuttle", "i bII i bvii", false },
    { "dorian vamp", "i IV", true },
    { "dorian second vamp", "i ii", false },
    { "dorian rock", "i bVII IV", false },
    { "dorian pop", "i bIII bVII IV", false },
    { "dorian climb", "i ii bIII IV", false },
    { "dorian rise", "i bIII IV", false },
    { "dorian shuttle", "i IV i bVII", false },
    { "dorian round trip", "i IV bVII i", false },
    { "lydian vamp", "I II", true },
    { "lydian shuttle", "I II iii II", false },
    { "lydian rise", "I II iii", false },
    { "lydian seventh vamp", "I vii", true },
    { "rock, flat seven", "I bVII IV", true },
    { "mixolydian cadence", "I bVII IV I", false }, // the same loop as rock's, starred once
    { "mixolydian vamp", "I bVII", false },
    { "mixolydian rock shuttle", "I IV bVII IV", false },
    { "mixolydian climb", "I IV bVII", false },
    { "mixolydian plagal shuttle", "I IV I bVII", false },
    { "mixolydian minor dominant vamp", "I v", false },
    { "Andalusian cadence", "i bVII bVI V", true, "natural_minor" },
    { "major, the minor four", "I IV iv I", false, "major" },
};

// What a named progression plays in a mode as plain triads: nothing where a root is not a degree of
// the mode, or a chord is not the mode's own (a staple borrows only in its one mode), or where a mode
// with a colour note would not sound it (those chords belong to major or minor).
std::optional<Bars> barsIn (const juce::String& mode, const NamedProgression& named)
{
    static const std::map<juce::String, int> roots { { "I", 0 }, { "II", 2 }, { "III", 4 }, { "IV", 5 }, { "V", 7 }, { "VI", 9 }, { "VII", 11 } };
    static const std::map<Quality, std::vector<int>> shapes { { Quality::major, { 0, 4, 7 } }, { Quality::minor, { 0, 3, 7 } }, { Quality::diminished, { 0, 3, 6 } }, { Quality::augmented, { 0, 4, 8 } } };
    const bool borrowing = named.borrowedInto != nullptr;

    if (borrowing && mode != named.borrowedInto)
        return std::nullopt;

    std::vector<int> degrees;
    Bars chords;

    for (auto numeral : juce::StringArray::fromTokens (named.numerals, false))
    {
        int shift = 0;

        for (; numeral.startsWithChar ('b') || numeral.startsWithChar ('#'); numeral = numeral.substring (1))
            shift += numeral.startsWithChar ('b') ? -1 : 1;

        auto quality = juce::CharacterFunctions::isUpperCase (numeral[0]) ? Quality::major : Quality::minor;

        if (numeral.endsWithChar ('o') || numeral.endsWithChar ('+'))
        {
            quality = numeral.endsWithChar ('o') ? Quality::diminished : Quality::augmented;
            numeral = numeral.dropLastCharacters (1);
        }

        const int root = toPitchClass (roots.at (numeral.toUpperCase()) + shift);
        int found = 0;

        for (int degree = 1; degree <= 7; ++degree)
            if (getModeStep (mode, degree) == root && (borrowing || qualityOf (mode, degree) == quality))
                found = degree;

        if (found == 0)
            return std::nullopt;

        degrees.push_back (found);
        std::vector<int> notes;

        for (auto interval : shapes.at (quality))
            notes.push_back (toPitchClass (root + interval));

        std::sort (notes.begin(), notes.end());
        chords.push_back ({ root, notes });
    }

    if (degrees.front() != 1 || (! borrowing && ! soundsColourNote (mode, degrees)))
        return std::nullopt;

    static const std::map<size_t, std::vector<size_t>> chordOfBar { { 2, { 0, 0, 1, 1 } }, { 3, { 0, 0, 1, 2 } }, { 4, { 0, 1, 2, 3 } } };
    Bars bars;

    for (const auto chord : chordOfBar.at (chords.size()))
        bars.push_back (chords[chord]);

    return bars;
}

const NamedProgression& namedCalled (const char* name)
{
    return *std::find_if (std::begin (namedProgressions), std::end (namedProgressions), [&] (const auto& n) { return juce::String (n.name) == name; });
}

const ProgressionPattern* findPlain (const juce::String& mode, const Bars& bars)
{
    const auto it = std::find_if (catalogue().begin(), catalogue().end(), [&] (const auto& p) { return isPlainProgression (p) && p.mode == mode && barsOf (p) == bars; });
    return it == catalogue().end() ? nullptr : &*it;
}

juce::String describe (const ProgressionPattern& p)
{
    return p.id + " (" + p.mode + " " + p.filenameDegrees + ")";
}

//==============================================================================
// Moods

// The chord the line comes home to the tonic from: the last one that is not the tonic.
SoundingChord returnChord (const std::vector<SoundingChord>& chords)
{
    auto it = std::find_if (chords.rbegin(), chords.rend(), [&] (const auto& c) { return ! (c == chords.front()); });
    return it == chords.rend() ? chords.front() : *it;
}

} // namespace

//==============================================================================
TEST (CatalogueMusic, ModalPatternsSoundTheirColourNote)
{
    // Without its colour note a modal pattern plays major or natural minor chords: it would sound exactly
    // like a pattern of those modes, so no pattern of these modes goes without it.
    for (const auto& p : catalogue())
        if (colourNotes.count (p.mode) != 0)
        {
            EXPECT_TRUE (soundsItsColourNote (p)) << describe (p);
        }
}

TEST (CatalogueMusic, DiminishedAndAugmentedChordsDoTheirUsualJobs)
{
    // The rule itself, on progressions a musician would judge at once: whether they are usual.
    const JudgedProgression cases[] {
        { "major", { 1, 4, 7, 1 }, true },           // C F Bdim C: the leading-tone chord rises to the tonic
        { "major", { 1, 4, 7, 3 }, true },           // C F Bdim Em: a chain of falling fifths
        { "major", { 1, 7, 6, 5 }, false },          // C Bdim Am G: the leading tone falls away
        { "natural_minor", { 1, 3, 6, 2 }, false },  // Cm Eb Ab Ddim: ii dim falls back to the tonic
        { "natural_minor", { 1, 6, 2, 5 }, true },   // Cm Ab Ddim Gm: ii dim to the dominant
        { "harmonic_minor", { 1, 2, 5 }, true },     // Cm Ddim G: the minor ii-V-i
        { "harmonic_minor", { 1, 3, 6, 5 }, true },  // Cm Eb+ Ab G: III+ up a fourth
        { "harmonic_minor", { 1, 5, 3 }, true },     // Cm G Eb+: III+ holds the leading tone home
        { "harmonic_minor", { 1, 3, 5 }, false },    // Cm Eb+ G
        { "harmonic_minor", { 1, 2, 5, 7 }, false }, // two unstable chords
        { "lydian", { 1, 4, 5 }, true },             // C F#dim G: #iv dim passes up into V
        { "lydian", { 1, 2, 4 }, false },            // C D F#dim, back to C: no D7 sounds without its root
        { "lydian", { 1, 4, 3 }, false },            // C F#dim Em
        { "dorian", { 1, 6 }, false },               // Cm Adim: a bare leading-tone chord of Bb, not F7
        { "dorian", { 1, 6, 7, 1 }, true },          // Cm Adim Bb Cm: vi dim passes up into bVII
        { "dorian", { 1, 6, 5 }, false },            // Cm Adim Gm
        { "dorian", { 1, 3, 6, 2 }, false },         // Cm Eb Adim Dm: no chain of fifths in dorian
        { "mixolydian", { 1, 3 }, false },           // C Edim: not C7, which needs its C
        { "mixolydian", { 1, 3, 4 }, true },         // C Edim F: iii dim passes up into IV
        { "mixolydian", { 1, 3, 6 }, false },        // C Edim Am
        { "locrian", { 1, 2, 1, 5 }, true },         // the diminished tonic is the mode itself
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.holds, unstableChordsDoTheirJobs (c.mode, c.degrees)) << c.mode << " " << ::testing::PrintToString (c.degrees);

    // In the catalogue a mode breaks it only once it offers every loop that keeps the rules (its count
    // asks for more), and natural minor's vamp on ii dim, which the browser names, does.
    std::map<juce::String, bool> modeIsFull;

    for (const auto* mode : modeKeys)
        modeIsFull[mode] = offersEveryLoopKeepingTheRules (mode);

    for (const auto& p : catalogue())
        if (! isCluster (p) && ! isNamedSecondDegreeVamp (p) && ! unstableChordsDoTheirJobs (p.mode, p.degrees))
        {
            EXPECT_TRUE (modeIsFull[p.mode]) << describe (p) << " breaks it while loops that keep the rules are left out";
        }
}

TEST (CatalogueMusic, EachLoopIsOnePatternOfOneMode)
{
    std::map<Bars, std::set<juce::String>> owners;
    std::map<Bars, std::set<juce::String>> soundOwners;
    std::map<std::pair<juce::String, Bars>, std::vector<const ProgressionPattern*>> inOneMode;

    for (const auto& p : catalogue())
    {
        const auto bars = barsOf (p);
        const auto loop = loopKey (bars);
        soundOwners[bars].insert (p.mode);
        inOneMode[{ p.mode, loop }].push_back (&p);

        // A loop belongs to the one mode whose colour it sounds.
        if (soundsItsColourNote (p))
            owners[loop].insert (p.mode);
    }

    for (const auto& [loop, modes] : owners)
        EXPECT_EQ (1u, modes.size()) << *modes.begin() << " and " << *modes.rbegin() << " sound one loop alike";

    // No pattern, whatever its version, plays the same chords in the same bars as one of another mode.
    for (const auto& [bars, modes] : soundOwners)
        EXPECT_EQ (1u, modes.size()) << *modes.begin() << " and " << *modes.rbegin() << " sound alike";

    // Within a mode, another start, another rhythm or a doubled-time copy of a loop only fills a count
    // the rules cannot.
    std::map<juce::String, bool> modeIsFull;

    for (const auto* mode : modeKeys)
        modeIsFull[mode] = offersEveryLoopKeepingTheRules (mode);

    for (const auto& [modeAndLoop, patterns] : inOneMode)
    {
        const bool namedPair = std::all_of (patterns.begin(), patterns.end(), [] (const auto* p) { return isNamedSecondDegreeVamp (*p); });

        if (patterns.size() > 1 && ! namedPair)
        {
            EXPECT_TRUE (modeIsFull[modeAndLoop.first]) << describe (*patterns[0]) << " and " << describe (*patterns[1]) << " are one loop";
        }
    }
}

TEST (CatalogueMusic, LoopsThatDriftFromTheTonicComeLast)
{
    // Whether a loop drifts.
    const JudgedProgression cases[] {
        { "lydian", { 1, 2, 5 }, true },      // C D G: D7 to G makes G the tonic
        { "lydian", { 1, 4, 5 }, true },      // C F#dim G: the same without D
        { "lydian", { 1, 2, 3 }, false },     // C D Em
        { "lydian", { 1, 5, 2 }, false },     // C G D: D goes home to C
        { "dorian", { 1, 4, 7 }, true },      // Cm F Bb: F7 to Bb
        { "dorian", { 1, 7, 4 }, false },     // Cm Bb F: IV home to i
        { "dorian", { 1, 6, 7, 4 }, true },   // Cm Adim Bb F
        { "dorian", { 1, 4, 7, 1 }, false },  // Cm F Bb Cm: Bb goes straight home
        { "lydian", { 1, 2, 5, 1 }, false },  // C D G C
        { "lydian", { 1, 2, 5, 2 }, true },   // C D G D: G framed by its own dominant
        { "mixolydian", { 1, 4, 7 }, false }, // C F Bb: the mode's own bVII
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.holds, driftsFromTheTonic (c.mode, c.degrees)) << c.mode << " " << ::testing::PrintToString (c.degrees);

    // A mode offers a loop that drifts only once it offers every loop that keeps the rules and stays home.
    for (const auto* mode : modeKeys)
    {
        const auto drifting = std::find_if (catalogue().begin(), catalogue().end(), [&] (const auto& p) { return p.mode == mode && ! isCluster (p) && driftsFromTheTonic (mode, p.degrees); });

        if (drifting != catalogue().end())
        {
            EXPECT_TRUE (offersEveryLoopKeepingTheRules (mode)) << describe (*drifting) << " drifts while loops that stay home are left out";
        }
    }
}

TEST (CatalogueMusic, MoodWordsAgreeWithEachOtherAndWithTheSound)
{
    const std::set<std::set<juce::String>> contradictions {
        { "Uplifting", "Dark" }, { "Uplifting", "Sinister" }, { "Uplifting", "Melancholic" }, { "Dreamy", "Dark" }, { "Dreamy", "Sinister" }
    };

    std::map<Bars, std::pair<juce::String, juce::String>> wordsOfSound;

    for (const auto& p : catalogue())
    {
        SCOPED_TRACE (describe (p));
        const std::pair<juce::String, juce::String> words { p.primaryDescriptor, p.secondaryDescriptor };

        EXPECT_EQ (0u, contradictions.count ({ words.first, words.second }));

        // The same chords in the same order get the same words, whichever mode lists them.
        if (isPlainProgression (p))
        {
            EXPECT_EQ (words, wordsOfSound.emplace (barsOf (p), words).first->second);
        }
    }
}

TEST (CatalogueMusic, MoodsAreReadFromTheWholeLine)
{
    std::map<std::pair<juce::String, SoundingChord>, std::pair<juce::String, const ProgressionPattern*>> wordOfReturn;

    for (const auto& p : catalogue())
    {
        if (! isPlainProgression (p))
            continue;

        SCOPED_TRACE (describe (p));
        const auto chords = chordsOf (p);

        // A minor line with at most one major chord does not lift: Cm Bb Gm Fm, where a lone bVII steps
        // down into minor chords, is not Uplifting first.
        std::set<SoundingChord> majors;

        for (const auto& chord : chords)
            if (qualityOf (chord) == Quality::major)
                majors.insert (chord);

        if (qualityOf (chords.front()) == Quality::minor && majors.size() <= 1)
        {
            EXPECT_NE (juce::String ("Uplifting"), p.primaryDescriptor);
        }

        // Within a mode one motion has one word: the chord a line comes home from names the second word.
        const auto [it, inserted] = wordOfReturn.insert ({ { p.mode, returnChord (chords) }, { p.secondaryDescriptor, &p } });

        if (! inserted)
        {
            EXPECT_EQ (it->second.first, p.secondaryDescriptor) << "as " << describe (*it->second.second) << ", which comes home from the same chord";
        }
    }

    // The minor lament falls through two major chords into minor: it does not lift either.
    const auto* lament = findPlain ("natural_minor", *barsIn ("natural_minor", namedCalled ("descending minor")));
    ASSERT_NE (nullptr, lament);
    EXPECT_NE (juce::String ("Uplifting"), lament->primaryDescriptor) << describe (*lament);
}

TEST (CatalogueMusic, EveryBrowserRowReadsDifferentlyAndEachModeOpensOnAProgression)
{
    std::map<juce::String, const ProgressionPattern*> rows;

    for (const auto& p : catalogue())
    {
        const auto [it, inserted] = rows.insert ({ makePatternItemText (p), &p });
        EXPECT_TRUE (inserted) << describe (p) << " and " << describe (*it->second) << " read \"" << it->first << "\"";
    }

    // Choosing a mode applies its first row: a progression, which sounds the mode's colour note.
    for (const auto* mode : modeKeys)
    {
        SCOPED_TRACE (mode);
        const ProgressionPattern* first = nullptr;

        for (const auto& p : catalogue())
            if (p.mode == mode && (first == nullptr || std::tie (p.degrees, p.variantLetter) < std::tie (first->degrees, first->variantLetter)))
                first = &p;

        ASSERT_NE (nullptr, first);
        EXPECT_FALSE (isCluster (*first)) << describe (*first);
        EXPECT_TRUE (soundsItsColourNote (*first)) << describe (*first);
    }
}

TEST (CatalogueMusic, LetteredVersionsAddNoNoteASemitoneAboveTheThirdOrFifth)
{
    // A 4th over a major 3rd (Bb D Eb F) or a flat 6th over the 5th (G Bb D Eb) rubs; the default
    // pattern keeps the voicing the plug-in names.
    for (const auto& p : catalogue())
    {
        if (p.variantLetter.isEmpty() || p.id == "167A_natural_minor_Emotional-Uplifting")
            continue;

        for (const auto& chord : p.chordIntervals)
        {
            const auto holds = [&] (int interval) { return std::find (chord.begin(), chord.end(), interval) != chord.end(); };
            EXPECT_FALSE (holds (4) && holds (5)) << describe (p) << " " << ::testing::PrintToString (chord);
            EXPECT_FALSE (holds (7) && holds (8)) << describe (p) << " " << ::testing::PrintToString (chord);
        }
    }
}

TEST (CatalogueMusic, NamedProgressionsAreInEveryModeWhereTheyBelong)
{
    for (const auto& named : namedProgressions)
    {
        SCOPED_TRACE (named.name);
        int modes = 0;

        for (const auto* mode : modeKeys)
        {
            const auto bars = barsIn (mode, named);

            if (! bars)
                continue;

            ++modes;
            EXPECT_NE (nullptr, findPlain (mode, *bars)) << mode;
        }

        EXPECT_GT (modes, 0) << named.numerals << " is no mode's own";
    }
}

TEST (CatalogueMusic, MakersFavouritesAreNamedProgressionsOverTheModes)
{
    std::map<std::pair<juce::String, Bars>, const NamedProgression*> named;

    for (const auto& progression : namedProgressions)
        for (const auto* mode : modeKeys)
            if (const auto bars = barsIn (mode, progression))
                named[{ mode, *bars }] = &progression;

    const auto favourites = embeddedMakerFavourites();
    std::map<juce::String, int> perMode;
    std::set<const NamedProgression*> chosen;
    std::set<std::pair<juce::String, Bars>> starredLoops;

    for (const auto& id : favourites)
    {
        const auto it = std::find_if (catalogue().begin(), catalogue().end(), [&] (const auto& p) { return p.id == id; });
        ASSERT_NE (catalogue().end(), it) << id;

        // The default pattern, a colour version, stands for its plain triads.
        const auto plain = it->variantLetter.isEmpty() ? barsOf (*it) : triadBars (it->mode, it->degrees);
        const auto found = named.find ({ it->mode, plain });
        EXPECT_NE (named.end(), found) << describe (*it) << " is no named progression";

        if (found != named.end())
            chosen.insert (found->second);

        EXPECT_FALSE (driftsFromTheTonic (it->mode, it->degrees)) << describe (*it) << " drifts from the tonic";
        EXPECT_TRUE (starredLoops.insert ({ it->mode, loopKey (plain) }).second) << describe (*it) << " is a loop starred already";
        ++perMode[it->mode];
    }

    EXPECT_EQ (0, perMode["locrian"]);

    for (const auto* mode : modeKeys)
        if (juce::String (mode) != "locrian")
        {
            EXPECT_GE (perMode[mode], 4) << mode;
        }

    for (const auto& progression : namedProgressions)
        if (progression.headline)
        {
            EXPECT_EQ (1u, chosen.count (&progression)) << progression.name;
        }
}
