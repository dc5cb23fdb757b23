// The processor's progression model: the selected pattern or the custom chords, and the live chord
// timeline rebuilt from them after every change.
#include "processor/TonvaleMistrelMidiFxProcessor.h"

#include "theory/Modes.h"
#include "theory/PatternChords.h"

#include <cmath>

namespace
{
// Shortest length, in unscaled pattern ticks, that a dragged boundary leaves to the chord on
// either side when the pair has room for both.
constexpr int minimumBoundaryTicks = 24;
constexpr double minimumCustomChordBeats = 0.5;

// Chord shares of a four-beat bar for 1..8 custom chords; every row sums to 4.
const std::vector<double> customChordShares[maxCustomChords] = {
    { 4.0 },
    { 2.0, 2.0 },
    { 2.0, 1.0, 1.0 },
    { 1.0, 1.0, 1.0, 1.0 },
    { 1.0, 1.0, 1.0, 0.5, 0.5 },
    { 1.0, 1.0, 0.5, 0.5, 0.5, 0.5 },
    { 1.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5 },
    { 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5 },
};

// Drags land on the half-beat grid; halves go away from zero.
double snapToHalfBeat (double beat)
{
    // A beat of 1.3 doubles to 2.6, rounds to 3 and gives 1.5; -0.25 becomes -0.5.
    return std::round (2.0 * beat) / 2.0;
}

// Returns one entry more than it gets: lengths 2, 1, 1 give 0, 2, 3, 4. Chord k runs from entry k
// to entry k + 1, and the last entry is the total.
std::vector<double> prefixSums (const std::vector<double>& lengths)
{
    std::vector<double> sums (lengths.size() + 1, 0.0);

    for (size_t k = 0; k < lengths.size(); ++k)
        sums[k + 1] = sums[k] + lengths[k];

    return sums;
}
} // namespace

//==============================================================================
std::shared_ptr<const ChordMapSnapshot> TonvaleMistrelMidiFxProcessor::getChordMap() const
{
    return chordMaps.getLatest();
}

// Before a map has been published this gives an empty timeline. Each getter fetches the latest map
// for itself, so two calls in a row can see different maps; take getChordMap once where timeline
// and scale must belong together.
ChordTimeline TonvaleMistrelMidiFxProcessor::getChordTimelineCopy() const
{
    const auto map = chordMaps.getLatest();
    return map != nullptr ? map->timeline : ChordTimeline {};
}

ScaleSnapshot TonvaleMistrelMidiFxProcessor::getScaleSnapshot() const
{
    const auto map = chordMaps.getLatest();
    return map != nullptr ? map->scale : ScaleSnapshot {};
}

int TonvaleMistrelMidiFxProcessor::getTimelineGeneration() const
{
    const auto map = chordMaps.getLatest();
    return map != nullptr ? map->generation : 0;
}

bool TonvaleMistrelMidiFxProcessor::isValidPatternIndex (int index) const
{
    return index >= 0 && index < static_cast<int> (patternCatalogue.size());
}

// Every swap gets a new generation number. The preview compares it with the one it was built from,
// so a change published any other way would go unnoticed there.
void TonvaleMistrelMidiFxProcessor::swapInChordTimeline (ChordTimeline newTimeline, std::vector<int> newScale, int newKeyPitchClass)
{
    // Everything the audio thread derives from the timeline is worked out here, before it is published.
    chordMaps.publish (makeChordMapSnapshot (std::move (newTimeline), { std::move (newScale), newKeyPitchClass }, ++timelineGeneration));
}

// Each edit in this code ends here after changing the model's fields. Custom mode takes the chords
// with the remembered key; pattern mode derives timeline, scale and tonic from the catalogue
// entry, its rotation and the key offset.
void TonvaleMistrelMidiFxProcessor::rebuildChordTimeline()
{
    if (useCustomProgression)
    {
        auto timeline = buildCustomChordTimeline();
        std::vector<int> scale;
        int tonic = -1;

        {
            const juce::ScopedLock lock (customChordsLock);
            scale = rememberedKeyScale;
            tonic = rememberedKeyTonic;
        }

        swapInChordTimeline (std::move (timeline), std::move (scale), tonic);
        return;
    }

    // Without a valid pattern nothing is published, and the previous timeline stays live.
    if (! isValidPatternIndex (selectedPatternIndex))
        return;

    auto pattern = rotatePattern (patternCatalogue[(size_t) selectedPatternIndex], patternRotation);

    // A dragged timing counts only if it has one duration for each chord; otherwise the pattern's
    // own durations stand. It is put in after the rotation because its entries follow the rotated
    // order, and before the scaling because they are stored in unscaled ticks.
    if (const auto found = chordTimingOverrides.find (pattern.id);
        found != chordTimingOverrides.end() && found->second.size() == pattern.chordDurationsTicks.size())
        pattern.chordDurationsTicks = found->second;

    pattern = scalePatternDurations (pattern, loopBars);
    auto timeline = buildPatternTimeline (pattern, keyOffset);
    swapInChordTimeline (std::move (timeline), buildModeScale (pattern.mode, keyOffset), toPitchClass (keyOffset));
}

void TonvaleMistrelMidiFxProcessor::selectPattern (int index, int newKeyOffset, int newLoopBars)
{
    if (! isValidPatternIndex (index))
        return;

    const bool isNewPattern = index != selectedPatternIndex;
    const int oldKeyOffset = keyOffset;

    // A newly chosen pattern starts with its catalogue timing; choosing the current one again
    // keeps the dragged timing.
    if (isNewPattern)
        chordTimingOverrides.erase (patternCatalogue[(size_t) index].id);

    loopBars = newLoopBars;
    keyOffset = newKeyOffset;
    selectedPatternIndex = index;
    patternRotation = 0;

    if (isNewPattern)
    {
        useCustomProgression = false;
    }
    else if (useCustomProgression)
    {
        // A key change in custom mode moves the custom chords with the key. Both offsets are
        // reduced first so that the difference cannot overflow.
        const int interval = toPitchClass (toPitchClass (newKeyOffset) - toPitchClass (oldKeyOffset));

        // The interval is reduced to a pitch class, so going from key 11 to key 0 moves the chords
        // up by 1, not down by 11.
        if (interval != 0)
            shiftCustomChordsInPlace (interval);
    }

    rebuildChordTimeline();
}

ProgressionSelection TonvaleMistrelMidiFxProcessor::getSelection() const
{
    return { selectedPatternIndex, keyOffset, loopBars, useCustomProgression };
}

void TonvaleMistrelMidiFxProcessor::setLoopBars (int newLoopBars)
{
    loopBars = newLoopBars;
    // Custom durations are kept in beats and fit only the old loop length, so they go. Pattern
    // timings are in unscaled ticks and simply get rescaled.
    customChordDurationsBeats.clear();
    timingDragged = false;
    rebuildChordTimeline();
}

void TonvaleMistrelMidiFxProcessor::rotateProgression (int steps)
{
    if (useCustomProgression)
    {
        rotateCustomChords (steps);
        return;
    }

    if (selectedPatternIndex < 0)
        return;

    // The count keeps every step (the stepper shows it) and is reduced only where it is used.
    patternRotation = (int) juce::jlimit ((juce::int64) -maxPatternRotationSteps, (juce::int64) maxPatternRotationSteps,
                                          (juce::int64) patternRotation + steps);

    // A dragged timing belongs to chord positions in the old rotation; after a turn its lengths
    // would land on other chords.
    if (isValidPatternIndex (selectedPatternIndex))
        chordTimingOverrides.erase (patternCatalogue[(size_t) selectedPatternIndex].id);

    rebuildChordTimeline();
}

void TonvaleMistrelMidiFxProcessor::setUseCustomProgression (bool on)
{
    // The offset restarts only on entering custom mode; switching on what is already on leaves it
    // alone.
    if (on && ! useCustomProgression)
        customRotationOffset = 0;

    useCustomProgression = on;
    rebuildChordTimeline();
}

// Moves the border between chord boundaryIndex and the next one. Only these two lengths change and
// their sum stays the same, so later chords and the loop length do not move.
void TonvaleMistrelMidiFxProcessor::movePatternChordBoundary (int boundaryIndex, double beat)
{
    if (useCustomProgression || ! isValidPatternIndex (selectedPatternIndex))
        return;

    // A loop length that is not a positive number of bars would divide by zero below.
    if (loopBars <= 0 || ! std::isfinite (beat))
        return;

    const auto pattern = rotatePattern (patternCatalogue[(size_t) selectedPatternIndex], patternRotation);
    auto lengths = pattern.chordDurationsTicks;
    const int n = static_cast<int> (lengths.size());

    // With n chords there are n - 1 inner boundaries; the end of the loop cannot be dragged.
    if (boundaryIndex < 0 || boundaryIndex >= n - 1)
        return;

    // A further drag starts from the timing already dragged, not from the catalogue's.
    if (const auto found = chordTimingOverrides.find (pattern.id);
        found != chordTimingOverrides.end() && static_cast<int> (found->second.size()) == n)
        lengths = found->second;

    // The sums are 64-bit so that adding many int durations cannot overflow.
    std::vector<juce::int64> sums ((size_t) n + 1, 0);

    for (int k = 0; k < n; ++k)
        sums[(size_t) k + 1] = sums[(size_t) k] + lengths[(size_t) k];

    // The beat is measured in the scaled loop but the lengths are stored unscaled, so the loop
    // factor is divided out: at 8 bars the factor is 2, and beat 6 becomes beat 3 of the pattern.
    const double tick = snapToHalfBeat (beat) * patternTicksPerBeat / (loopBars * 0.25);
    const auto i = (size_t) boundaryIndex;
    const auto lo = sums[i] + minimumBoundaryTicks;
    const auto hi = sums[i + 2] - minimumBoundaryTicks;
    // Clamp in floating point so that a far-away drag never overflows the conversion.
    const auto boundary = (juce::int64) std::llround (juce::jlimit ((double) juce::jmin (lo, hi), (double) juce::jmax (lo, hi), tick));

    lengths[i] = (int) (boundary - sums[i]);
    lengths[i + 1] = (int) (sums[i + 2] - boundary);
    chordTimingOverrides[pattern.id] = lengths;
    rebuildChordTimeline();
}

// Works like the pattern drag, but in beats. With two chords of 4 beats each, a drag to 5.3 snaps
// to 5.5, lies within 0.5 to 7.5, and leaves 5.5 and 2.5; the total stays 8.
void TonvaleMistrelMidiFxProcessor::moveCustomChordBoundary (int boundaryIndex, double beat)
{
    if (! useCustomProgression || ! std::isfinite (beat))
        return;

    int n = 0;

    {
        const juce::ScopedLock lock (customChordsLock);
        n = customChordCount;
    }

    if (boundaryIndex < 0 || boundaryIndex >= n - 1)
        return;

    auto lengths = getCustomChordDurations (n);
    const auto sums = prefixSums (lengths);
    const auto i = (size_t) boundaryIndex;
    const double lo = sums[i] + minimumCustomChordBeats;
    const double hi = sums[i + 2] - minimumCustomChordBeats;
    // The two limits are put in order first because jlimit needs the lower one first; they cross
    // when the pair is shorter than two minimum lengths.
    const double boundary = juce::jlimit (juce::jmin (lo, hi), juce::jmax (lo, hi), snapToHalfBeat (beat));

    lengths[i] = boundary - sums[i];
    lengths[i + 1] = sums[i + 2] - boundary;
    customChordDurationsBeats = lengths;
    timingDragged = true;
    rebuildChordTimeline();
}

void TonvaleMistrelMidiFxProcessor::resetPatternTiming()
{
    if (! isValidPatternIndex (selectedPatternIndex))
        return;

    chordTimingOverrides.erase (patternCatalogue[(size_t) selectedPatternIndex].id);
    rebuildChordTimeline();
}

void TonvaleMistrelMidiFxProcessor::clearCustomChordDurations()
{
    customChordDurationsBeats.clear();
    timingDragged = false;
    rebuildChordTimeline();
}

//==============================================================================
ChordTimeline TonvaleMistrelMidiFxProcessor::buildCustomChordTimeline() const
{
    std::array<std::vector<int>, maxCustomChords> notes;
    std::array<int, maxCustomChords> roots {};
    int count = 0;

    {
        // Notes, roots and count are copied under one lock so that they match each other; the
        // timeline is then built without holding it.
        const juce::ScopedLock lock (customChordsLock);
        notes = customChordNotes;
        roots = customChordRoots;
        count = juce::jlimit (0, maxCustomChords, customChordCount);
    }

    ChordTimeline timeline;

    if (count <= 0)
        return timeline;

    const auto lengths = getCustomChordDurations (count);
    double t = 0.0;

    for (int i = 0; i < count; ++i)
    {
        const double end = t + lengths[(size_t) i];
        timeline.segments.push_back ({ t, end, notes[(size_t) i], roots[(size_t) i] });
        t = end;
    }

    // Segments follow one another without gaps, so the end of the last one is the loop length.
    timeline.loopLengthBeats = t;
    return timeline;
}

// With no chords, this gives one segment without notes and with root -1 that spans the whole loop,
// where buildCustomChordTimeline would give no segment at all.
ChordTimeline TonvaleMistrelMidiFxProcessor::buildCustomChordTimelineOrEmpty() const
{
    int count = 0;

    {
        const juce::ScopedLock lock (customChordsLock);
        count = customChordCount;
    }

    if (count > 0)
        return buildCustomChordTimeline();

    const double length = getCustomChordDurations (1).front();
    ChordTimeline timeline;
    timeline.segments.push_back ({ 0.0, length, {}, -1 });
    timeline.loopLengthBeats = length;
    return timeline;
}

std::vector<double> TonvaleMistrelMidiFxProcessor::getCustomChordDurations (int count) const
{
    if (count <= 0)
        return {};

    // Dragged lengths apply only while the number of chords is the same; after adding or removing
    // one, the default shares are used.
    if (count == static_cast<int> (customChordDurationsBeats.size()))
        return customChordDurationsBeats;

    std::vector<double> lengths;
    // The share table has a row only for counts up to maxCustomChords, so a larger count must skip
    // the lookup.
    bool tooShort = count > maxCustomChords;

    if (! tooShort)
    {
        for (double share : customChordShares[count - 1])
        {
            // A share works out as beats per bar of the loop: with 2 bars, three chords get 4, 2
            // and 2 beats.
            lengths.push_back (loopBars * 0.25 * share * 4.0);
            tooShort = tooShort || lengths.back() < minimumCustomChordBeats;
        }
    }

    if (tooShort)
    {
        lengths.assign ((size_t) count, minimumCustomChordBeats);
        // The first chord takes what the minimum lengths of the others leave: 10 chords in 2 bars
        // give 8 - 4.5 = 3.5 beats, then nine times 0.5. If nothing is left, it gets the minimum
        // too, and the loop grows longer than the bars asked for.
        lengths.front() = juce::jmax (4.0 * loopBars - (count - 1) * minimumCustomChordBeats, minimumCustomChordBeats);
    }

    return lengths;
}
