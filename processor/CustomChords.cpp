// The user's own progression: up to eight chords, edited on the message thread. The audio thread only
// ever sees them through the rebuilt chord timeline.
#include "processor/TonvaleMistrelMidiFxProcessor.h"

#include "theory/ChordQualityTable.h"
#include "theory/Modes.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
// Sorting comes first because std::unique drops only neighbouring repeats: {7, 0, 4, 7} becomes
// {0, 4, 7}.
std::vector<int> sortedWithoutRepeats (std::vector<int> pitchClasses)
{
    std::sort (pitchClasses.begin(), pitchClasses.end());
    pitchClasses.erase (std::unique (pitchClasses.begin(), pitchClasses.end()), pitchClasses.end());
    return pitchClasses;
}

bool contains (const std::vector<int>& values, int value)
{
    return std::find (values.begin(), values.end(), value) != values.end();
}

// The index that lies the given steps further on, wrapped into 0 to count - 1; count must be
// positive. The sum is made in 64 bits so that large steps cannot overflow. The remainder of a
// negative sum is negative in C++, hence the added count: index 0, steps -1, count 4 gives -1,
// then 3.
int rotatedIndex (int index, int steps, int count)
{
    return (count + (int) (((juce::int64) steps + index) % count)) % count;
}
} // namespace

// Takes over at most maxCustomChords chords and drops the rest. Empty chords inside the list keep
// their slots and are counted. The timeline is rebuilt last, once the notes, lengths and mode all
// belong to the new progression.
void TonvaleMistrelMidiFxProcessor::replaceCustomProgression (const std::vector<std::vector<int>>& chords)
{
    {
        const juce::ScopedLock lock (customChordsLock);
        const auto count = juce::jmin (chords.size(), (size_t) maxCustomChords);

        for (size_t i = 0; i < (size_t) maxCustomChords; ++i)
            customChordNotes[i] = i < count ? chords[i] : std::vector<int>();

        // -1 stands for no known root; the roots are not detected here.
        customChordRoots.fill (-1);
        customChordCount = (int) count;
        rememberedKeyScale.clear();
        rememberedKeyTonic = -1;
    }

    customChordDurationsBeats.clear();
    timingDragged = false;
    customRotationOffset = 0;
    useCustomProgression = true;
    rebuildChordTimeline();
}

// Leaves the custom progression switched on with no chords in it, rather than going back to a
// pattern.
void TonvaleMistrelMidiFxProcessor::clearCustomChords()
{
    replaceCustomProgression ({});
}

int TonvaleMistrelMidiFxProcessor::countNonEmptyCustomChords() const
{
    const juce::ScopedLock lock (customChordsLock);
    int count = 0;

    for (int i = 0; i < juce::jlimit (0, maxCustomChords, customChordCount); ++i)
        if (! customChordNotes[(size_t) i].empty())
            ++count;

    return count;
}

// Includes slots whose chord is empty, unlike countNonEmptyCustomChords.
int TonvaleMistrelMidiFxProcessor::getCustomChordCount() const
{
    const juce::ScopedLock lock (customChordsLock);
    return customChordCount;
}

// Returns a copy made under the lock, so the caller can keep it while the slot changes. A slot out
// of range gives an empty chord.
std::vector<int> TonvaleMistrelMidiFxProcessor::getCustomChordNotes (int slot) const
{
    if (slot < 0 || slot >= maxCustomChords)
        return {};

    const juce::ScopedLock lock (customChordsLock);
    return customChordNotes[(size_t) slot];
}

// Stores a chord and works out its root, steering detectChordRoot with a hint so that the root
// stays steady while notes are added or removed one by one. A slot past the end extends the
// progression.
void TonvaleMistrelMidiFxProcessor::setCustomChordNotes (int slot, std::vector<int> pitchClasses)
{
    if (slot < 0 || slot >= maxCustomChords)
        return;

    pitchClasses = sortedWithoutRepeats (std::move (pitchClasses));
    bool countGrew = false;

    {
        const juce::ScopedLock lock (customChordsLock);
        // A reference into the slot itself, so the comparison with the old notes must finish
        // before the new ones are moved in below.
        const auto& current = customChordNotes[(size_t) slot];
        const int currentRoot = customChordRoots[(size_t) slot];
        int hint = -1;

        // With {0, 4} and no root, a new {0, 4, 7} gives the hint 7. If several notes are new, the
        // lowest wins because the list is sorted. A known root is the hint while it remains in the
        // chord; once it is removed the hint stays -1.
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
            hint = currentRoot;
        }

        customChordRoots[(size_t) slot] = pitchClasses.empty() ? -1 : detectChordRoot (pitchClasses, hint);
        customChordNotes[(size_t) slot] = std::move (pitchClasses);

        // Slots skipped over are counted as well: with two chords, writing slot 4 makes the count
        // 5.
        if (slot >= customChordCount)
        {
            customChordCount = slot + 1;
            customRotationOffset = 0;
            countGrew = true;
        }
    }

    // The old lengths no longer match the chords one for one, so they are dropped.
    if (countGrew)
    {
        customChordDurationsBeats.clear();
        timingDragged = false;
    }

    // While a pattern is playing, the edit is stored without touching the timeline.
    if (useCustomProgression)
        rebuildChordTimeline();
}

// Shared frame for adding and removing a chord. If a pattern is in use it is first copied into the
// custom slots, so the change applies to what was playing; with neither a pattern nor a custom
// progression nothing happens. The result tells only whether the callback changed the count: on
// false, the switch to custom chords may still have taken place.
bool TonvaleMistrelMidiFxProcessor::changeCustomChordCount (const std::function<bool()>& changeUnderLock)
{
    const bool wasCustom = useCustomProgression;

    if (! wasCustom)
    {
        if (selectedPatternIndex < 0)
            return false;

        forkPatternToCustomChords();
    }

    bool changed = false;

    {
        const juce::ScopedLock lock (customChordsLock);
        changed = changeUnderLock();
    }

    if (! wasCustom)
        customRotationOffset = 0;

    useCustomProgression = true;
    rebuildChordTimeline();
    return changed;
}

bool TonvaleMistrelMidiFxProcessor::addCustomChord()
{
    return changeCustomChordCount ([this] {
        const int oldCount = customChordCount;

        if (oldCount < maxCustomChords)
        {
            customChordNotes[(size_t) oldCount].clear();
            customChordRoots[(size_t) oldCount] = -1;
            customChordCount = oldCount + 1;

            // Only dragged lengths are split, and only when there is one per chord and the last is
            // at least a beat long, which leaves both halves half a beat or more. Otherwise all
            // lengths are dropped.
            const bool canSplit = timingDragged && oldCount >= 1
                                  && (int) customChordDurationsBeats.size() == oldCount
                                  && customChordDurationsBeats.back() >= 1.0;

            if (canSplit)
            {
                // The new chord takes the second half of the last one, on the half-beat grid.
                const double last = customChordDurationsBeats.back();
                // Rounding before halving puts the first part on a multiple of half a beat: 4
                // beats split into 2 and 2, and 2.5 into 1.5 and 1.
                double firstPart = std::round (last) * 0.5;
                firstPart = firstPart < 0.5 ? 0.5 : juce::jmin (firstPart, last - 0.5);
                customChordDurationsBeats.back() = firstPart;
                customChordDurationsBeats.push_back (last - firstPart);
            }
            else
            {
                customChordDurationsBeats.clear();
            }

            timingDragged = ! customChordDurationsBeats.empty();
            customRotationOffset = 0;
            return true;
        }

        return false;
    });
}

bool TonvaleMistrelMidiFxProcessor::removeLastCustomChord()
{
    return changeCustomChordCount ([this] {
        const int oldCount = customChordCount;

        if (oldCount >= 1)
        {
            customChordNotes[(size_t) oldCount - 1].clear();
            customChordRoots[(size_t) oldCount - 1] = -1;
            customChordCount = oldCount - 1;

            // Dragged lengths of 4, 4 and 2 beats become 4 and 6. Removing the only chord leaves
            // none to absorb its length, so the list is cleared.
            if (timingDragged && (int) customChordDurationsBeats.size() == oldCount && oldCount >= 2)
            {
                // The chord before the removed one absorbs its length, so the loop keeps its length.
                const double last = customChordDurationsBeats.back();
                customChordDurationsBeats.pop_back();
                customChordDurationsBeats.back() += last;
            }
            else
            {
                customChordDurationsBeats.clear();
                timingDragged = false;
            }

            customRotationOffset = 0;
            return true;
        }

        return false;
    });
}

// Copies the chords now on the timeline into the custom slots, with their roots, lengths and key.
// It neither switches the mode nor rebuilds the timeline; changeCustomChordCount does both
// afterwards.
void TonvaleMistrelMidiFxProcessor::forkPatternToCustomChords()
{
    const auto timeline = getChordTimelineCopy();
    const auto scale = getScaleSnapshot();
    const int n = juce::jmin (static_cast<int> (timeline.segments.size()), maxCustomChords);

    const juce::ScopedLock lock (customChordsLock);
    rememberedKeyScale = scale.scalePitchClasses;
    rememberedKeyTonic = scale.keyPitchClass;

    for (int i = 0; i < maxCustomChords; ++i)
    {
        if (i < n)
        {
            customChordNotes[(size_t) i] = sortedWithoutRepeats (timeline.segments[(size_t) i].pitchClasses);
            customChordRoots[(size_t) i] = timeline.segments[(size_t) i].rootPitchClass;
        }
        else
        {
            customChordNotes[(size_t) i].clear();
            customChordRoots[(size_t) i] = -1;
        }
    }

    customChordCount = n;
    customChordDurationsBeats.clear();
    timingDragged = false;

    if (n > 0)
    {
        // The copied lengths count as dragged only if the pattern has a timing override. The index
        // is checked first because it is used to read the catalogue.
        timingDragged = isValidPatternIndex (selectedPatternIndex)
                        && chordTimingOverrides.count (patternCatalogue[(size_t) selectedPatternIndex].id) > 0;

        for (int i = 0; i < n; ++i)
            customChordDurationsBeats.push_back (timeline.segments[(size_t) i].endBeat - timeline.segments[(size_t) i].startBeat);
    }

    customRotationOffset = 0;
}

// Moves every slot, the known roots and the remembered key together, so they stay in step. The
// interval must not be negative, as the remainder would not wrap it. Notes keep their positions,
// so a chord may stop being ascending: {0, 4, 7} moved by 5 is {5, 9, 0}.
void TonvaleMistrelMidiFxProcessor::shiftCustomChordsInPlace (int interval)
{
    const juce::ScopedLock lock (customChordsLock);

    for (auto& notes : customChordNotes)
        for (auto& pc : notes)
            pc = (pc + interval) % 12;

    // An unknown root must be skipped: -1 moved by 3 would turn into the root 2.
    for (auto& root : customChordRoots)
        if (root >= 0)
            root = (root + interval) % 12;

    for (auto& pc : rememberedKeyScale)
        pc = (pc + interval) % 12;

    if (rememberedKeyTonic >= 0)
        rememberedKeyTonic = (rememberedKeyTonic + interval) % 12;
}

void TonvaleMistrelMidiFxProcessor::transposeCustomChords (int semitones)
{
    const int interval = toPitchClass (semitones);

    if (interval == 0)
        return;

    shiftCustomChordsInPlace (interval);
    rebuildChordTimeline();
}

// Each slot takes the chord that lies the given steps after it, so 1 brings the second chord to
// the front and the first to the end. Fewer than two chords leave nothing to rotate.
void TonvaleMistrelMidiFxProcessor::rotateCustomChords (int steps)
{
    int count = 0;

    {
        const juce::ScopedLock lock (customChordsLock);
        count = customChordCount;

        if (count < 2)
            return;

        // Reads come from copies, as slots already written would otherwise be read again as
        // sources.
        const auto notes = customChordNotes;
        const auto roots = customChordRoots;

        for (int i = 0; i < count; ++i)
        {
            const auto from = (size_t) rotatedIndex (i, steps, count);
            customChordNotes[(size_t) i] = notes[from];
            customChordRoots[(size_t) i] = roots[from];
        }

        // Lengths travel with their chords, but only when there is one for each.
        if ((int) customChordDurationsBeats.size() == count)
        {
            const auto lengths = customChordDurationsBeats;

            for (int i = 0; i < count; ++i)
                customChordDurationsBeats[(size_t) i] = lengths[(size_t) rotatedIndex (i, steps, count)];
        }
    }

    // Adds up successive rotations within the count: with 4 chords, offset 3 and 2 more steps give
    // 1.
    customRotationOffset = rotatedIndex (customRotationOffset, steps, count);
    rebuildChordTimeline();
}
