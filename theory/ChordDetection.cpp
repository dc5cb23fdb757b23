/*
 * Turns timed notes into a short run of chords in two stages: a cost search decides where chords
 * change, then the notes of each span are read again for its tones and root. detectChords drives
 * this: it drops unusable notes, moves the first bar to beat 0, weighs pitch classes per 2-beat
 * cell and lets chooseChordSpans price spans through scoreChordSpan. The shift must come before
 * the cells, which are counted from beat 0. Templates serve the pricing alone; chordForSpan does
 * not use them. Merging comes last because neighbouring spans can yield equal tones.
 */
#include "theory/ChordDetection.h"

#include <algorithm>
#include <bitset>
#include <cmath>

namespace
{
const char* const noNotesMessage = "There are no notes to work with.";

// Two cells to a bar is also built into 2 * loopBars, first % 2 and the block step of 2, so this
// length cannot change alone.
constexpr double cellLengthBeats = 2.0;
constexpr int maxDetectedChords = 8;
constexpr size_t maxChordTones = 6;
constexpr int longestLoopBars = 8;

int countPitchClasses (int mask) noexcept
{
    return (int) std::bitset<12> ((unsigned long long) (mask & 0xfff)).count();
}

bool isValidNoteNumber (int noteNumber) noexcept
{
    return noteNumber >= 0 && noteNumber <= 127;
}

// Non-finite times would poison every sum and the bar arithmetic, so such notes are treated like
// zero-length ones.
bool isUsable (const TimedNote& note) noexcept
{
    return std::isfinite (note.startBeat) && std::isfinite (note.endBeat)
           && note.startBeat < note.endBeat && isValidNoteNumber (note.noteNumber);
}

PitchClassWeights computePlainWeights (const std::vector<TimedNote>& notes, double from, double to)
{
    PitchClassWeights weights;

    for (const auto& note : notes)
    {
        // This is also reached with lists that detectChords has not filtered, and a negative
        // number would give a negative index.
        if (! isValidNoteNumber (note.noteNumber))
            continue;

        const auto contribution = note.weightedOverlap (from, to);

        if (contribution > 0.0)
            weights[note.noteNumber % 12] += contribution;
    }

    return weights;
}

// The bass gets a bonus at quarter-beat sample points, offset by an eighth so that a chord change on
// the beat is not sampled at its edge.
void addBassBonus (PitchClassWeights& weights, const std::vector<TimedNote>& notes, double from, double to)
{
    // Count the points in floating point first: a huge window must not overflow the int.
    const auto pointsInWindow = std::ceil ((to - from - 0.125) / 0.25);
    // A 2-beat cell gives ceil (1.875 / 0.25) = 8 points, from 0.125 to 1.875, so a bass held
    // throughout gains 2.0. A window of an eighth or less gets none.
    const auto numPoints = pointsInWindow > 0.0 ? (int) std::min (pointsInWindow, 4096.0) : 0;

    for (int k = 0; k < numPoints; ++k)
    {
        const auto pitchClass = lowestPitchClassAt (notes, from + 0.125 + 0.25 * k);

        if (pitchClass >= 0)
            weights[pitchClass] += 0.25;
    }
}

void addWeights (PitchClassWeights& sum, const PitchClassWeights& weights) noexcept
{
    for (int pc = 0; pc < 12; ++pc)
        sum[pc] += weights[pc];
}

// Rounds up to an allowed loop length: 3 bars give 4 and 5 give 8. The 9 that detectChords passes
// for overlong material also ends at 8.
int loopBarsForBarsReached (int bars) noexcept
{
    if (bars <= 1)
        return 1;

    if (bars == 2)
        return 2;

    if (bars <= 4)
        return 4;

    return longestLoopBars;
}

// Lowest-cost split of the cells into at most maxChords spans; returns the spans' first cells in time
// order plus the total cell count as the last entry.
std::vector<int> chooseChordSpans (const ChordSpanContext& context, int numCells, int maxChords)
{
    // Taken from the context so that the equality test below matches what scoreChordSpan returns
    // for a silent span.
    const auto infinity = context.infinity;

    // Every span's cost depends only on its cells, so each is scored once.
    std::vector<std::vector<double>> spanCost ((size_t) numCells + 1, std::vector<double> ((size_t) numCells + 1, infinity));

    for (int first = 0; first < numCells; ++first)
        for (int last = first + 1; last <= numCells; ++last)
            spanCost[(size_t) first][(size_t) last] = scoreChordSpan (context, first, last);

    // cost[j][k] is the lowest cost of covering the first k cells with exactly j chords;
    // back[j][k] is the cell where the last of those chords starts.
    std::vector<std::vector<double>> cost ((size_t) maxChords + 1, std::vector<double> ((size_t) numCells + 1, infinity));
    std::vector<std::vector<int>> back ((size_t) maxChords + 1, std::vector<int> ((size_t) numCells + 1, -1));
    cost[0][0] = 0.0;

    for (int j = 1; j <= maxChords; ++j)
    {
        for (int k = j; k <= numCells; ++k)
        {
            // The earlier j - 1 chords need a cell each, and the last chord needs one too: with j
            // = 3 and k = 5 it can start at cell 2, 3 or 4.
            for (int l = j - 1; l <= k - 1; ++l)
            {
                const auto before = cost[(size_t) j - 1][(size_t) l];

                if (before == infinity)
                    continue;

                const auto c = before + spanCost[(size_t) l][(size_t) k];

                // The strict comparison keeps the earliest start on a tie. It also rejects an
                // infinite sum, so back stays -1 where no split exists.
                if (c < cost[(size_t) j][(size_t) k])
                {
                    cost[(size_t) j][(size_t) k] = c;
                    back[(size_t) j][(size_t) k] = l;
                }
            }
        }
    }

    int chordCount = 1;

    // On equal cost the smaller number of chords wins. Silent spans cost infinity, so there are
    // never more chords than sounding cells.
    for (int j = 2; j <= maxChords; ++j)
        if (cost[(size_t) j][(size_t) numCells] < cost[(size_t) chordCount][(size_t) numCells])
            chordCount = j;

    std::vector<int> boundaries { numCells };

    // Follows the starts from the end: with 8 cells and two chords, back[2][8] = 4 and back[1][4]
    // = 0 collect 8, 4, 0, which is then reversed.
    for (int j = chordCount, k = numCells; j > 0; --j)
    {
        const auto l = back[(size_t) j][(size_t) k];

        if (l < 0)
            return { 0, numCells }; // unreachable while one cell holds notes; one chord is the safe answer

        boundaries.push_back (l);
        k = l;
    }

    std::reverse (boundaries.begin(), boundaries.end());
    return boundaries;
}
} // namespace

//==============================================================================
int PitchClassWeights::strongPitchClassMask() const noexcept
{
    auto largest = 0.0;

    for (auto w : weights)
        largest = std::max (largest, w);

    // Without this exit the threshold would be 0 and all twelve bits would be set.
    if (largest <= 0.0)
        return 0;

    int mask = 0;

    // Weights of 10, 3 and 1 give a threshold of 2, so the first two are strong and the third is
    // not.
    for (int pc = 0; pc < 12; ++pc)
        if (weights[(size_t) pc] >= 0.2 * largest)
            mask |= 1 << pc;

    return mask;
}

bool hasAnyWeight (const PitchClassWeights& weights) noexcept
{
    // The small floor keeps rounding residue from marking a cell as sounding. scoreChordSpan
    // divides by the summed weight of such cells, so that sum must not be zero.
    return std::any_of (weights.weights.begin(), weights.weights.end(), [] (double w) { return w > 1e-9; });
}

int lowestPitchClassAt (const std::vector<TimedNote>& notes, double beat)
{
    // 128 is above any valid note number, so it doubles as the mark for silence.
    int lowest = 128;

    for (const auto& note : notes)
        if (isValidNoteNumber (note.noteNumber) && note.startBeat <= beat && beat < note.endBeat)
            lowest = std::min (lowest, note.noteNumber);

    return lowest < 128 ? lowest % 12 : -1;
}

PitchClassWeights computeCellWeights (const std::vector<TimedNote>& notes, double from, double to)
{
    // detectChords performs the same two steps itself because it also keeps the weights from
    // before the bonus.
    auto weights = computePlainWeights (notes, from, to);
    addBassBonus (weights, notes, from, to);
    return weights;
}

const std::vector<ChordTemplate>& getChordTemplates()
{
    // Roots are not stored, as scoring needs the mask and the size only. Symmetric shapes repeat
    // masks, such as { 0, 4, 8 } on roots 0, 4 and 8, which leaves the lowest cost unchanged.
    static const std::vector<ChordTemplate> templates = [] {
        // clang-format off
        const std::vector<std::vector<int>> shapes {
            { 0 }, { 0, 7 }, { 0, 4 }, { 0, 3 },
            { 0, 4, 7 }, { 0, 3, 7 }, { 0, 3, 6 }, { 0, 4, 8 }, { 0, 2, 7 }, { 0, 5, 7 },
            { 0, 4, 7, 11 }, { 0, 4, 7, 10 }, { 0, 3, 7, 10 }, { 0, 3, 6, 10 }, { 0, 3, 6, 9 }, { 0, 3, 7, 11 },
            { 0, 5, 7, 10 }, { 0, 4, 7, 9 }, { 0, 3, 7, 9 },
            { 0, 2, 4, 7 }, { 0, 2, 3, 7 },
            { 0, 2, 4, 7, 11 }, { 0, 2, 4, 7, 10 }, { 0, 2, 3, 7, 10 },
            { 0, 2, 3, 5, 7, 10 }, { 0, 2, 4, 7, 9, 10 }, { 0, 2, 4, 5, 7, 10 }
        };
        // clang-format on

        std::vector<ChordTemplate> list;
        list.reserve (shapes.size() * 12);

        for (const auto& intervals : shapes)
        {
            for (int root = 0; root < 12; ++root)
            {
                ChordTemplate t;
                t.noteCount = (int) intervals.size();

                // The remainder wraps tones past the octave: { 0, 3, 7 } on root 9 sets bits 9, 0
                // and 4.
                for (auto interval : intervals)
                    t.pitchClassMask |= 1 << ((root + interval) % 12);

                list.push_back (t);
            }
        }

        return list;
    }();

    return templates;
}

double scoreChordSpan (const ChordSpanContext& context, int firstCell, int lastCell)
{
    // The shortest list sets the limit, so lists of unequal length cannot be read past their end.
    const auto numCells = (int) std::min ({ context.nonEmpty.size(), context.bassWeighted.size(), context.plain.size() });
    const auto first = std::max (firstCell, 0);
    const auto last = std::min (lastCell, numCells);

    if (first >= last)
        return context.infinity;

    // Counts sounding cells only, so silence inside a span does not make a poor fit dearer.
    int n = 0;
    PitchClassWeights summed;

    for (int c = first; c < last; ++c)
    {
        if (context.nonEmpty[(size_t) c])
        {
            ++n;
            addWeights (summed, context.bassWeighted[(size_t) c]);
        }
    }

    if (n == 0)
        return context.infinity;

    auto total = 0.0;

    for (auto w : summed.weights)
        total += w;

    // Strong masks per bar: a bar whose cells each hold a full chord contributes every cell's chord;
    // thinner bars (a bass line, an arpeggio) are pooled until together they spell one.
    std::vector<int> masks;
    PitchClassWeights pool;
    int loneMask = 0;

    // Bars begin at even cells. A span starting at cell 3 therefore begins with the block at 2, of
    // which it sees just the second half.
    for (int j = 2 * (first / 2); j < last; j += 2)
    {
        const auto blockStart = std::max (first, j);
        const auto blockEnd = std::min (j + 2, last);

        bool everyCellIsAChord = true;
        bool hasNotes = false;
        PitchClassWeights blockSum;

        for (int c = blockStart; c < blockEnd; ++c)
        {
            if (! context.nonEmpty[(size_t) c])
                continue;

            hasNotes = true;
            addWeights (blockSum, context.plain[(size_t) c]);

            // Uses the plain weights because the bass bonus raises the heaviest weight and could
            // push quiet upper tones below a fifth of it.
            if (countPitchClasses (context.plain[(size_t) c].strongPitchClassMask()) < 3)
                everyCellIsAChord = false;
        }

        if (everyCellIsAChord)
        {
            for (int c = blockStart; c < blockEnd; ++c)
                if (context.nonEmpty[(size_t) c])
                    masks.push_back (context.plain[(size_t) c].strongPitchClassMask());
        }
        else
        {
            // The pool carries over between bars: C and E in one bar and an equally heavy G in the
            // next yield one mask at the second bar, and pooling then starts afresh.
            for (int c = blockStart; c < blockEnd; ++c)
                addWeights (pool, context.plain[(size_t) c]);

            const auto poolMask = pool.strongPitchClassMask();

            if (countPitchClasses (poolMask) >= 3)
            {
                masks.push_back (poolMask);
                pool = {};
            }
        }

        if (hasNotes)
        {
            const auto blockMask = blockSum.strongPitchClassMask();

            if (countPitchClasses (blockMask) == 1)
                loneMask |= blockMask;
        }
    }

    const auto restMask = pool.strongPitchClassMask();

    if (countPitchClasses (restMask) >= 3)
        masks.push_back (restMask);

    auto best = context.infinity;

    for (const auto& t : getChordTemplates())
    {
        auto covered = 0.0;

        for (int pc = 0; pc < 12; ++pc)
            if ((t.pitchClassMask >> pc) & 1)
                covered += summed[pc];

        int missing = 0;

        // A template pays for its tones that a mask lacks. A seventh chord whose seventh is absent
        // from two masks pays 0.6, so larger shapes have to be earned.
        for (auto m : masks)
            missing += countPitchClasses (t.pitchClassMask & ~m);

        // Take four sounding cells, each a strong C, E, G and B, with B carrying a tenth of the
        // weight. The C triad costs 2 * 4 * 0.1 + 0.09 = 0.89; the major seventh covers everything
        // and costs 0.12.
        const auto templateCost = 2.0 * (double) n * (1.0 - covered / total) + 0.3 * (double) missing + 0.03 * (double) t.noteCount;
        best = std::min (best, templateCost);
    }

    // The flat charge per chord means that an extra chord must improve the fit by more than 0.55
    // to pay for itself.
    auto score = best + 0.55;

    // A span across bars that are each ruled by a different single note (a walking bass) is not one chord.
    const auto lone = countPitchClasses (loneMask);

    // Bars ruled by C, G and A add 3.0. Bars that repeat the same single note set the same bit and
    // add nothing.
    if (lone >= 2)
        score += (double) (lone - 1) * 1.5;

    if (first > 0)
    {
        if (first % 2 == 1)
            score += 0.2; // chord changes in the middle of a bar are less likely

        // Counts the silent cells at the front of the span, which moves the boundary to the next
        // sounding cell when all else is equal. The loop's first span is exempt, having no chord
        // before it.
        for (int c = first; c < last && ! context.nonEmpty[(size_t) c]; ++c)
            score += 0.01; // prefer letting the previous chord ring over silence
    }

    return score;
}

DetectedChord chordForSpan (const std::vector<TimedNote>& notes, double startBeat, double endBeat)
{
    DetectedChord chord;
    chord.startBeat = startBeat;
    chord.endBeat = endBeat;

    const auto weights = computePlainWeights (notes, startBeat, endBeat);

    auto sorted = weights.weights;
    std::sort (sorted.begin(), sorted.end(), std::greater<double>());

    // Measured against the second heaviest so that one dominant note (a held bass, a melody) does not
    // push the rest of the chord under the threshold.
    const auto reference = sorted[1] != 0.0 ? sorted[1] : sorted[0];

    std::vector<int> tones;

    // With weights 10, 2 and 1.5 the threshold is 0.6 and all three stay; measured against 10 it
    // would be 3 and leave a single tone.
    if (reference > 0.0)
        for (int pc = 0; pc < 12; ++pc)
            if (weights[pc] >= 0.3 * reference)
                tones.push_back (pc);

    const auto isTone = [&tones] (int pc) { return std::find (tones.begin(), tones.end(), pc) != tones.end(); };

    std::array<double, 128> heldBeats {};

    // Kept per note number rather than pitch class, because the root search depends on the octave.
    // Repeated strikes add up.
    for (const auto& note : notes)
        if (isValidNoteNumber (note.noteNumber))
            heldBeats[(size_t) note.noteNumber] += note.overlap (startBeat, endBeat);

    // The root is the lowest chord tone held long enough not to be a passing note.
    const auto minimumHeld = std::min (0.2 * (endBeat - startBeat), 1.0);
    int root = -1;

    // Scans upward, so the bass decides: E below G and C gives root 4, not 0. A 2-beat span asks
    // for 0.4 beats, and from 5 beats on the limit stays at 1.
    for (int noteNumber = 0; noteNumber < 128; ++noteNumber)
    {
        const auto held = heldBeats[(size_t) noteNumber];

        if (held > 0.0 && held >= minimumHeld && isTone (noteNumber % 12))
        {
            root = noteNumber % 12;
            break;
        }
    }

    if (tones.size() > maxChordTones)
    {
        // The root is left out of the ranking and put first, so a light bass note cannot be cut.
        // Equal weights keep the lower pitch class first.
        std::vector<int> others;

        for (auto pc : tones)
            if (pc != root)
                others.push_back (pc);

        std::stable_sort (others.begin(), others.end(), [&weights] (int a, int b) { return weights[a] > weights[b]; });

        std::vector<int> kept;

        if (root >= 0)
            kept.push_back (root);

        kept.insert (kept.end(), others.begin(), others.end());
        // This can only shorten the list: more than six tones came in, and a root found above is
        // one of them.
        kept.resize (maxChordTones);
        tones = std::move (kept);
    }

    // mergeRepeatedChords compares the lists element by element, so equal tone sets must have
    // equal order.
    std::sort (tones.begin(), tones.end());

    // No tone was held long enough, as in a fast arpeggio, so the heaviest becomes the root, the
    // lowest pitch class winning a tie.
    if (root < 0 && ! tones.empty())
    {
        root = tones.front();

        for (auto pc : tones)
            if (weights[pc] > weights[root])
                root = pc;
    }

    chord.pitchClasses = std::move (tones);
    chord.rootPitchClass = root;
    return chord;
}

void mergeRepeatedChords (std::vector<DetectedChord>& chords)
{
    for (size_t k = 1; k < chords.size();)
    {
        auto& previous = chords[k - 1];
        const auto& current = chords[k];

        if (previous.pitchClasses != current.pitchClasses)
        {
            ++k;
            continue;
        }

        // Must run before endBeat is extended, or the earlier part would be measured with the
        // later one included.
        if (current.endBeat - current.startBeat > previous.endBeat - previous.startBeat)
            previous.rootPitchClass = current.rootPitchClass;

        previous.endBeat = current.endBeat;
        // k stays put, since the chord that moves into its place may match as well. The reference
        // to the current chord must not be used after this.
        chords.erase (chords.begin() + (std::ptrdiff_t) k);
    }
}

ChordDetectionResult detectChords (std::vector<TimedNote> notes)
{
    ChordDetectionResult result;

    notes.erase (std::remove_if (notes.begin(), notes.end(), [] (const TimedNote& note) { return ! isUsable (note); }),
                 notes.end());

    if (notes.empty())
    {
        result.message = noNotesMessage;
        return result;
    }

    auto earliestStart = notes.front().startBeat;
    auto latestEnd = notes.front().endBeat;

    for (const auto& note : notes)
    {
        earliestStart = std::min (earliestStart, note.startBeat);
        latestEnd = std::max (latestEnd, note.endBeat);
    }

    // Start at the bar holding the first note; a note up to a quarter beat early counts as the downbeat.
    const auto shift = std::floor ((earliestStart + 0.25) * 0.25) * 4.0;

    // A first note at 3.8 gives a shift of 4 and would start at -0.2, so it is clamped to beat 0.
    for (auto& note : notes)
    {
        note.startBeat = std::max (note.startBeat - shift, 0.0);
        note.endBeat = note.endBeat - shift;
    }

    // Bars reached, forgiving half a beat of overhang. Clamped while still a double: material that
    // lies absurdly far out must not overflow the conversion.
    const auto barsReached = std::ceil ((latestEnd - shift - 0.5) * 0.25);
    // After the shift, an end at beat 8.5 still counts as 2 bars, while 8.6 counts as 3.
    int bars = 1;

    // One more than the longest loop stands for any greater length and is what sets truncated
    // below.
    if (barsReached > (double) longestLoopBars)
        bars = longestLoopBars + 1;
    else if (barsReached > 1.0)
        bars = (int) barsReached;

    result.loopBars = loopBarsForBarsReached (bars);
    result.truncated = bars > longestLoopBars;

    const auto limit = result.loopBars * 4.0;

    // Matters without truncation too: in a 4-bar loop, a note starting at 16.2 inside the forgiven
    // overhang lies beyond the last cell.
    notes.erase (std::remove_if (notes.begin(), notes.end(), [limit] (const TimedNote& note) { return note.startBeat >= limit; }),
                 notes.end());

    for (auto& note : notes)
        note.endBeat = std::min (note.endBeat, limit);

    const auto numCells = 2 * result.loopBars;
    ChordSpanContext context;
    context.nonEmpty.resize ((size_t) numCells);
    context.bassWeighted.resize ((size_t) numCells);
    context.plain.resize ((size_t) numCells);

    bool anyCellHasNotes = false;

    for (int i = 0; i < numCells; ++i)
    {
        const auto from = cellLengthBeats * i;
        const auto to = from + cellLengthBeats;

        context.plain[(size_t) i] = computePlainWeights (notes, from, to);
        context.bassWeighted[(size_t) i] = context.plain[(size_t) i];
        addBassBonus (context.bassWeighted[(size_t) i], notes, from, to);
        context.nonEmpty[(size_t) i] = hasAnyWeight (context.bassWeighted[(size_t) i]);
        anyCellHasNotes = anyCellHasNotes || context.nonEmpty[(size_t) i];
    }

    // Notes can pass the filter and still leave the cells empty: one from 3.75 to 3.9 is shifted
    // to 0 and -0.1. The span search needs at least one sounding cell for a finite cost.
    if (! anyCellHasNotes)
    {
        result.message = noNotesMessage;
        return result;
    }

    // A 1-bar loop has two cells, so it is limited to two chords.
    const auto boundaries = chooseChordSpans (context, numCells, std::min (numCells, maxDetectedChords));

    for (size_t i = 0; i + 1 < boundaries.size(); ++i)
        result.chords.push_back (chordForSpan (notes, cellLengthBeats * boundaries[i], cellLengthBeats * boundaries[i + 1]));

    mergeRepeatedChords (result.chords);

    result.ok = true;
    return result;
}
