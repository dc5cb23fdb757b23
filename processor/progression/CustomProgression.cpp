/*
 * Edits up to eight chord slots and turns them into a timeline of back-to-back segments. Notes and
 * roots are parallel arrays of which the first count slots are in use. Stored lengths apply only
 * while there is exactly one per chord; otherwise getLengths falls back to the default shares of
 * the loop. Edits that change the number of chords therefore either adjust the stored lengths or
 * drop them, and they also reset the rotation offset. Nothing here locks or publishes, so the
 * owner has to do both.
 */
#include "processor/progression/CustomProgression.h"

#include "theory/ChordQualityTable.h"

#include <JuceHeader.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double minimumChordBeats = 0.5;

// Chord shares of a four-beat bar for 1..8 custom chords; every row sums to 4.
const std::vector<double> chordShares[maxCustomChords] = {
    { 4.0 },
    { 2.0, 2.0 },
    { 2.0, 1.0, 1.0 },
    { 1.0, 1.0, 1.0, 1.0 },
    { 1.0, 1.0, 1.0, 0.5, 0.5 },
    { 1.0, 1.0, 0.5, 0.5, 0.5, 0.5 },
    { 1.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5 },
    { 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5 },
};

std::vector<int> sortedWithoutRepeats (std::vector<int> pitchClasses)
{
    // std::unique only removes neighbouring repeats, so the sort has to come first.
    std::sort (pitchClasses.begin(), pitchClasses.end());
    pitchClasses.erase (std::unique (pitchClasses.begin(), pitchClasses.end()), pitchClasses.end());
    return pitchClasses;
}

bool contains (const std::vector<int>& values, int value)
{
    return std::find (values.begin(), values.end(), value) != values.end();
}

// The source index for a rotation, for steps of either sign; index must lie in 0..count-1 and
// count must be positive. The 64-bit sum cannot overflow, and adding count lifts a negative
// remainder: index 0, steps -1, count 4 gives -1, then 3.
int rotatedIndex (int index, int steps, int count)
{
    return (count + (int) (((juce::int64) steps + index) % count)) % count;
}

// A detected slot holds distinct pitch classes 0..11 in ascending order, as the detection delivers
// them; anything else in a hand-made result is left out.
std::vector<int> toSlotPitchClasses (const std::vector<int>& pitchClasses)
{
    std::vector<int> slot;

    for (auto pc : pitchClasses)
        if (pc >= 0 && pc <= 11)
            slot.push_back (pc);

    return sortedWithoutRepeats (std::move (slot));
}
} // namespace

CustomProgression::CustomProgression()
{
    // The array starts out as zeros, and 0 is a real pitch class, so the empty slots must be
    // marked with -1.
    roots.fill (-1);
}

//==============================================================================
std::vector<int> CustomProgression::getNotes (int slot) const
{
    if (slot < 0 || slot >= maxCustomChords)
        return {};

    return notes[(size_t) slot];
}

int CustomProgression::getRoot (int slot) const noexcept
{
    return slot >= 0 && slot < maxCustomChords ? roots[(size_t) slot] : -1;
}

int CustomProgression::countNonEmpty() const noexcept
{
    int filled = 0;

    // The clamp keeps the loop inside the eight slots whatever count restore has taken over.
    for (int i = 0; i < juce::jlimit (0, maxCustomChords, count); ++i)
        if (! notes[(size_t) i].empty())
            ++filled;

    return filled;
}

void CustomProgression::clearLengths() noexcept
{
    lengthsBeats.clear();
    timingDragged = false;
}

//==============================================================================
bool CustomProgression::setNotes (int slot, std::vector<int> pitchClasses)
{
    if (slot < 0 || slot >= maxCustomChords)
        return false;

    pitchClasses = sortedWithoutRepeats (std::move (pitchClasses));
    // This is a reference into the slot, not a copy, so the comparison with the old notes has to
    // finish before the slot is overwritten below.
    const auto& current = notes[(size_t) slot];
    const int currentRoot = roots[(size_t) slot];
    int hint = -1;

    if (currentRoot < 0)
    {
        // The note just added is the likeliest root of a chord that had none.
        for (int pc : pitchClasses)
        {
            if (! contains (current, pc))
            {
                hint = pc;
                break;
            }
        }
    }
    else if (contains (pitchClasses, currentRoot))
    {
        // A root that is still in the chord is offered again as the hint. If it was the note
        // removed, the hint stays -1 and the root is found from the remaining notes alone.
        hint = currentRoot;
    }

    // The root is worked out before the notes are moved away on the next line. A chord that has
    // lost its last note also loses its root.
    roots[(size_t) slot] = pitchClasses.empty() ? -1 : detectChordRoot (pitchClasses, hint);
    notes[(size_t) slot] = std::move (pitchClasses);

    // A higher count makes the old rotation offset and the one-length-per-chord match meaningless,
    // so both are dropped.
    if (slot >= count)
    {
        count = slot + 1;
        rotationOffset = 0;
        clearLengths();
    }

    return true;
}

bool CustomProgression::add()
{
    const int oldCount = count;

    if (oldCount >= maxCustomChords)
        return false;

    notes[(size_t) oldCount].clear();
    roots[(size_t) oldCount] = -1;
    count = oldCount + 1;

    // Only a last chord of at least one beat can be split, since both halves need half a beat.
    // Lengths that were not dragged are not worth keeping, so they fall back to the default shares
    // for the new count.
    const bool canSplit = timingDragged && oldCount >= 1 && (int) lengthsBeats.size() == oldCount
                          && lengthsBeats.back() >= 1.0;

    if (canSplit)
    {
        // The new chord takes the second half of the last one, on the half-beat grid.
        const double last = lengthsBeats.back();
        // Rounding to a whole beat before halving puts the first part on the half-beat grid. A
        // last length of 3 becomes 1.5 + 1.5, and 2.5 rounds to 3 and becomes 1.5 + 1.0. The
        // limits on the next line leave at least half a beat on each side.
        double firstPart = std::round (last) * 0.5;
        firstPart = firstPart < 0.5 ? 0.5 : juce::jmin (firstPart, last - 0.5);
        lengthsBeats.back() = firstPart;
        lengthsBeats.push_back (last - firstPart);
    }
    else
    {
        lengthsBeats.clear();
    }

    // The flag stays set only if the split has kept a list of lengths.
    timingDragged = ! lengthsBeats.empty();
    rotationOffset = 0;
    return true;
}

bool CustomProgression::removeLast()
{
    const int oldCount = count;

    if (oldCount < 1)
        return false;

    notes[(size_t) oldCount - 1].clear();
    roots[(size_t) oldCount - 1] = -1;
    count = oldCount - 1;

    // At least two chords are needed, so that one is left to take the length over: 2, 1, 1 becomes
    // 2, 2.
    if (timingDragged && (int) lengthsBeats.size() == oldCount && oldCount >= 2)
    {
        // The chord before the removed one absorbs its length, so the loop keeps its length.
        const double last = lengthsBeats.back();
        lengthsBeats.pop_back();
        lengthsBeats.back() += last;
    }
    else
    {
        clearLengths();
    }

    rotationOffset = 0;
    return true;
}

void CustomProgression::forkFrom (const ChordTimeline& timeline, const ScaleSnapshot& scale, bool patternTimingWasDragged)
{
    // Segments beyond the eighth are dropped together with their lengths, so the forked loop can
    // be shorter than the timeline it came from.
    const int n = juce::jmin (static_cast<int> (timeline.segments.size()), maxCustomChords);
    rememberedScale = scale.scalePitchClasses;
    rememberedTonic = scale.keyPitchClass;

    for (int i = 0; i < maxCustomChords; ++i)
    {
        if (i < n)
        {
            notes[(size_t) i] = sortedWithoutRepeats (timeline.segments[(size_t) i].pitchClasses);
            roots[(size_t) i] = timeline.segments[(size_t) i].rootPitchClass;
        }
        else
        {
            notes[(size_t) i].clear();
            roots[(size_t) i] = -1;
        }
    }

    count = n;
    clearLengths();

    if (n > 0)
    {
        // This must follow clearLengths, which resets the flag. The lengths are stored either way;
        // the flag decides whether add and removeLast later adjust them or discard them.
        timingDragged = patternTimingWasDragged;

        for (int i = 0; i < n; ++i)
            lengthsBeats.push_back (timeline.segments[(size_t) i].endBeat - timeline.segments[(size_t) i].startBeat);
    }

    rotationOffset = 0;
}

void CustomProgression::shiftPitchClasses (int interval)
{
    // The interval must not be negative, because % would then leave negative pitch classes. With
    // an interval of 1, { 4, 7, 11 } becomes { 5, 8, 0 }: the wrap is what can break the ascending
    // order.
    for (auto& chord : notes)
        for (auto& pc : chord)
            pc = (pc + interval) % 12;

    // A root of -1 means none and must not be shifted, or it would turn into a real pitch class.
    for (auto& root : roots)
        if (root >= 0)
            root = (root + interval) % 12;

    for (auto& pc : rememberedScale)
        pc = (pc + interval) % 12;

    if (rememberedTonic >= 0)
        rememberedTonic = (rememberedTonic + interval) % 12;
}

bool CustomProgression::rotate (int steps)
{
    if (count < 2)
        return false;

    // The slots are overwritten one by one while others still have to be read, so the rotation
    // reads from copies.
    const auto oldNotes = notes;
    const auto oldRoots = roots;

    for (int i = 0; i < count; ++i)
    {
        // With four chords and one step, slot 0 takes old slot 1 and slot 3 takes old slot 0.
        const auto from = (size_t) rotatedIndex (i, steps, count);
        notes[(size_t) i] = oldNotes[from];
        roots[(size_t) i] = oldRoots[from];
    }

    if ((int) lengthsBeats.size() == count)
    {
        const auto oldLengths = lengthsBeats;

        for (int i = 0; i < count; ++i)
            lengthsBeats[(size_t) i] = oldLengths[(size_t) rotatedIndex (i, steps, count)];
    }

    // The offset wraps with the count: at offset 3 of four chords, one more step returns to 0.
    rotationOffset = rotatedIndex (rotationOffset, steps, count);
    return true;
}

void CustomProgression::replace (const std::vector<std::vector<int>>& chords)
{
    const auto n = juce::jmin (chords.size(), (size_t) maxCustomChords);

    for (size_t i = 0; i < (size_t) maxCustomChords; ++i)
        notes[i] = i < n ? chords[i] : std::vector<int>();

    // With the roots at -1, the next setNotes on a slot detects one from its notes.
    roots.fill (-1);
    count = (int) n;
    rememberedScale.clear();
    rememberedTonic = -1;
    clearLengths();
    rotationOffset = 0;
}

void CustomProgression::replaceWithDetected (const std::vector<DetectedChord>& detected)
{
    const auto n = juce::jmin ((int) detected.size(), maxCustomChords);
    std::vector<double> lengths;
    lengths.reserve ((size_t) n);

    for (int slot = 0; slot < maxCustomChords; ++slot)
    {
        if (slot < n)
        {
            const auto& chord = detected[(size_t) slot];
            const auto root = chord.rootPitchClass;
            notes[(size_t) slot] = toSlotPitchClasses (chord.pitchClasses);
            // A root outside 0..11 is stored as none, so that later shifts and lookups only meet
            // real pitch classes or -1.
            roots[(size_t) slot] = root >= 0 && root <= 11 ? root : -1;
            lengths.push_back (chord.endBeat - chord.startBeat);
        }
        else
        {
            notes[(size_t) slot].clear();
            roots[(size_t) slot] = -1;
        }
    }

    count = n;
    rotationOffset = 0;
    rememberedScale.clear();
    rememberedTonic = -1;

    // The detected boundaries count as dragged, so they stay put when chords are added or removed.
    lengthsBeats = std::move (lengths);
    timingDragged = true;
}

SavedCustomChords CustomProgression::toSaved() const
{
    SavedCustomChords saved;
    saved.count = count;

    // Only slots in use are copied; the others keep the defaults of SavedCustomChords.
    for (int i = 0; i < juce::jlimit (0, maxCustomChords, count); ++i)
    {
        saved.notes[(size_t) i] = notes[(size_t) i];
        saved.roots[(size_t) i] = roots[(size_t) i];
    }

    saved.rotationOffset = rotationOffset;
    saved.timingDragged = timingDragged;
    saved.durationsBeats = lengthsBeats;
    saved.rememberedKeyScale = rememberedScale;
    saved.rememberedKeyTonic = rememberedTonic;
    return saved;
}

void CustomProgression::restore (const SavedCustomChords& saved)
{
    for (int i = 0; i < maxCustomChords; ++i)
    {
        // Slots past the saved count are emptied rather than copied, so no leftover chord appears
        // when the count is raised later.
        const bool used = i < saved.count;
        notes[(size_t) i] = used ? saved.notes[(size_t) i] : std::vector<int>();
        roots[(size_t) i] = used ? saved.roots[(size_t) i] : -1;
    }

    count = saved.count;
    rotationOffset = saved.rotationOffset;
    lengthsBeats = saved.durationsBeats;
    timingDragged = saved.timingDragged;
    rememberedScale = saved.rememberedKeyScale;
    rememberedTonic = saved.rememberedKeyTonic;
}

//==============================================================================
std::vector<double> CustomProgression::getLengths (int chordCount, int loopBars) const
{
    if (chordCount <= 0)
        return {};

    // Stored lengths are returned as they are and loopBars is ignored, so a caller that changes
    // the loop length has to clear them first.
    if (chordCount == static_cast<int> (lengthsBeats.size()))
        return lengthsBeats;

    std::vector<double> lengths;
    // More chords than the share table has rows must skip the lookup below and take the fallback.
    bool tooShort = chordCount > maxCustomChords;

    if (! tooShort)
    {
        for (double share : chordShares[chordCount - 1])
        {
            // Each row sums to 4, so the lengths add up to 4 * loopBars beats: three chords over
            // two bars last 4, 2 and 2 beats.
            lengths.push_back (loopBars * 0.25 * share * 4.0);
            tooShort = tooShort || lengths.back() < minimumChordBeats;
        }
    }

    if (tooShort)
    {
        lengths.assign ((size_t) chordCount, minimumChordBeats);
        // The first chord takes what the half-beat chords leave over. Nine chords over two bars
        // give 8 - 8 * 0.5 = 4 beats for the first; over one bar nothing is left, so it gets the
        // minimum and the loop grows to 4.5 beats.
        lengths.front() = juce::jmax (4.0 * loopBars - (chordCount - 1) * minimumChordBeats, minimumChordBeats);
    }

    return lengths;
}

ChordTimeline CustomProgression::buildTimeline (int loopBars) const
{
    ChordTimeline timeline;
    const int n = juce::jlimit (0, maxCustomChords, count);

    if (n <= 0)
        return timeline;

    const auto lengths = getLengths (n, loopBars);
    double t = 0.0;

    for (int i = 0; i < n; ++i)
    {
        // Each end is reused as the next start, so neighbouring segments meet exactly, without
        // gaps from rounding.
        const double end = t + lengths[(size_t) i];
        timeline.segments.push_back ({ t, end, notes[(size_t) i], roots[(size_t) i] });
        t = end;
    }

    // The loop length is the sum of the chord lengths, which stored lengths can make different
    // from 4 * loopBars.
    timeline.loopLengthBeats = t;
    return timeline;
}

ChordTimeline CustomProgression::buildTimelineOrEmpty (int loopBars) const
{
    if (count > 0)
        return buildTimeline (loopBars);

    const double length = getLengths (1, loopBars).front();
    ChordTimeline timeline;
    timeline.segments.push_back ({ 0.0, length, {}, -1 });
    timeline.loopLengthBeats = length;
    return timeline;
}

bool CustomProgression::moveBoundary (int boundaryIndex, double beat, int loopBars)
{
    // Boundary i lies between chords i and i + 1, so the end of the last chord, which is the loop
    // end, cannot be moved.
    if (! std::isfinite (beat) || boundaryIndex < 0 || boundaryIndex >= count - 1)
        return false;

    // Without stored lengths the drag starts from the default shares, and all of them are stored
    // afterwards, not just the two that changed.
    auto lengths = getLengths (count, loopBars);
    std::vector<double> sums (lengths.size() + 1, 0.0);

    // sums[k] is the beat where chord k starts, so the two chords at boundary i span sums[i] to
    // sums[i + 2].
    for (size_t k = 0; k < lengths.size(); ++k)
        sums[k + 1] = sums[k] + lengths[k];

    const auto i = (size_t) boundaryIndex;
    const double lo = sums[i] + minimumChordBeats;
    const double hi = sums[i + 2] - minimumChordBeats;
    // Two chords that together last less than a beat make lo larger than hi; ordering the limits
    // keeps the range valid for jlimit.
    const double boundary = juce::jlimit (juce::jmin (lo, hi), juce::jmax (lo, hi), snapToHalfBeat (beat));

    // Only these two lengths change and their sum stays the same. With lengths 4, 4, 8, moving
    // boundary 0 to beat 5 gives 5, 3, 8.
    lengths[i] = boundary - sums[i];
    lengths[i + 1] = sums[i + 2] - boundary;
    lengthsBeats = std::move (lengths);
    timingDragged = true;
    return true;
}
