#include "theory/PatternChords.h"

#include "theory/Modes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Rotates one list at a split point. A list shorter than the split (only possible for hand-edited data)
// is split at its end instead, which leaves it unchanged rather than reading past it.
template <typename Element>
std::vector<Element> rotateList (const std::vector<Element>& list, size_t split)
{
    split = std::min (split, list.size());

    std::vector<Element> result;
    result.reserve (list.size());
    result.insert (result.end(), list.begin() + (std::ptrdiff_t) split, list.end());
    result.insert (result.end(), list.begin(), list.begin() + (std::ptrdiff_t) split);
    return result;
}

int scaleTicks (int ticks, int loopBars)
{
    const auto stored = ticks > 0 ? ticks : defaultChordTicks;
    const auto scaled = std::round ((double) loopBars * 0.25 * (double) stored);

    // An absurd loop length must not overflow the conversion back to int.
    return (int) juce::jlimit ((double) std::numeric_limits<int>::lowest(),
                               (double) std::numeric_limits<int>::max(),
                               scaled);
}
} // namespace

std::vector<std::vector<int>> rotateChords (const std::vector<std::vector<int>>& chords, int k)
{
    if (chords.empty())
        return {};

    const auto size = (int) chords.size();
    auto split = k % size;

    if (split < 0)
        split += size;

    return rotateList (chords, (size_t) split);
}

ProgressionPattern rotatePattern (const ProgressionPattern& pattern, int offset)
{
    const auto n = pattern.chordCount;

    if (n < 2)
        return pattern;

    // offset % n lies in (-n, n); adding n only when negative keeps a huge count from overflowing.
    auto shift = offset % n;

    if (shift < 0)
        shift += n;

    if (shift == 0)
        return pattern;

    auto rotated = pattern;
    rotated.degrees = rotateList (pattern.degrees, (size_t) shift);
    rotated.chordDurationsTicks = rotateList (pattern.chordDurationsTicks, (size_t) shift);
    rotated.chordIntervals = rotateChords (pattern.chordIntervals, juce::jmin (shift, (int) pattern.chordIntervals.size()));
    return rotated;
}

ProgressionPattern scalePatternDurations (const ProgressionPattern& pattern, int loopBars)
{
    if (loopBars == 4 || pattern.chordCount < 2)
        return pattern;

    auto scaled = pattern;
    const auto numChords = pattern.chordIntervals.size();

    scaled.degrees.clear();
    scaled.chordDurationsTicks.clear();
    scaled.degrees.reserve (numChords);
    scaled.chordDurationsTicks.reserve (numChords);

    for (size_t i = 0; i < numChords; ++i)
    {
        // A missing degree stays missing (the timeline reads it as degree 1); a missing length is
        // scaled from the default so that it follows the loop length like the others.
        if (i < pattern.degrees.size())
            scaled.degrees.push_back (pattern.degrees[i]);

        const auto ticks = i < pattern.chordDurationsTicks.size() ? pattern.chordDurationsTicks[i] : 0;
        scaled.chordDurationsTicks.push_back (scaleTicks (ticks, loopBars));
    }

    return scaled;
}

ChordTimeline buildPatternTimeline (const ProgressionPattern& pattern, int keyOffset)
{
    ChordTimeline timeline;
    timeline.segments.reserve (pattern.chordIntervals.size());

    auto position = 0.0;

    for (size_t i = 0; i < pattern.chordIntervals.size(); ++i)
    {
        const auto degree = i < pattern.degrees.size() ? pattern.degrees[i] : 1;
        const auto stored = i < pattern.chordDurationsTicks.size() ? pattern.chordDurationsTicks[i] : 0;
        const auto ticks = stored > 0 ? stored : defaultChordTicks;

        ChordSegment segment;
        segment.startBeat = position;
        segment.endBeat = position + (double) ticks / (double) patternTicksPerBeat;
        segment.pitchClasses = getChordPitchClasses (pattern.mode, degree, pattern.chordIntervals[i], keyOffset);

        // The root is where interval 0 sounds, even when the chord leaves that note out.
        segment.rootPitchClass = getChordRootPitchClass (pattern.mode, degree, keyOffset);

        position = segment.endBeat;
        timeline.segments.push_back (std::move (segment));
    }

    timeline.loopLengthBeats = position;
    return timeline;
}
