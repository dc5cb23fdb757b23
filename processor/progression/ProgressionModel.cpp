/*
 * Holds the user's choice of pattern, key, loop length and rotation next to the custom chords, and
 * turns whichever of the two is active into a published chord map. Edits change this state under
 * the lock and then call rebuildChordTimeline, which builds a new snapshot and publishes it.
 * Public methods call each other while holding the lock, which works because a JUCE
 * CriticalSection can be entered again by the same thread. The map getters read the latest
 * published snapshot, so they show an edit only after its rebuild.
 */
#include "processor/progression/ProgressionModel.h"

#include "theory/ChordTimeline.h"
#include "theory/MidiFileNotes.h"
#include "theory/Modes.h"
#include "theory/PatternChords.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// save and restore assign the whole map of overrides between the model and the saved state, and
// the custom chords are copied slot by slot up to maxCustomChords, so both sides have to agree on
// the type and the slot count.
static_assert (std::is_same_v<ChordTimingOverrides, decltype (SavedPluginState::chordTimingOverrides)>);
static_assert (savedCustomChordSlots == maxCustomChords);

namespace
{
// The least length a boundary drag leaves to each of its two chords, in ticks of the pattern
// before it is scaled to the loop.
constexpr int minimumBoundaryTicks = 24;

// describeFailure recognises this case by comparing the text, so the wording must match the
// detection's message exactly. If they differ, the detection's text is shown without the name of
// the source.
const juce::String noNotesDetectionMessage { "There are no notes to work with." };

juce::String describeImport (int chordCount, int loopBars, const juce::String& sourceName, bool truncated)
{
    juce::String message;
    message << "Imported " << chordCount << (chordCount == 1 ? " chord" : " chords")
            << " over " << loopBars << (loopBars == 1 ? " bar" : " bars")
            << " from " << sourceName;

    if (truncated)
        message << " (used its first 8 bars)";

    return message;
}

juce::String describeFailure (const juce::String& detectionMessage, const juce::String& sourceName)
{
    if (detectionMessage == noNotesDetectionMessage)
        return "There are no notes in " + sourceName + ".";

    if (detectionMessage.isNotEmpty())
        return detectionMessage;

    return "Couldn't find any chords in " + sourceName + ".";
}

bool isLoopLength (int bars) noexcept
{
    return bars == 1 || bars == 2 || bars == 4 || bars == 8;
}

// A saved count within the stepper's range comes back as it was; one beyond it (never written) is
// reduced by the chord count, which keeps the chord order it stands for.
int boundedPatternRotation (int saved, int chordCount)
{
    // The limits are inclusive, so a count that rotateProgression has clamped to either end also
    // comes back unchanged.
    if (saved >= -maxPatternRotationSteps && saved <= maxPatternRotationSteps)
        return saved;

    // A pattern without chords would divide by zero, hence at least 1. Adding n makes a negative
    // remainder positive: with four chords, -1 becomes 3.
    const int n = juce::jmax (1, chordCount);
    return ((saved % n) + n) % n;
}
} // namespace

// A null catalogue is replaced by an empty one, so the other methods can dereference it without a
// check.
ProgressionModel::ProgressionModel (std::shared_ptr<const std::vector<ProgressionPattern>> patterns)
    : catalogue (patterns != nullptr ? std::move (patterns) : std::make_shared<const std::vector<ProgressionPattern>>())
{
}

ProgressionModel::ProgressionModel (std::vector<ProgressionPattern> patterns)
    : ProgressionModel (std::make_shared<const std::vector<ProgressionPattern>> (std::move (patterns)))
{
}

bool ProgressionModel::isValidPatternIndex (int index) const noexcept
{
    return index >= 0 && index < static_cast<int> (catalogue->size());
}

//==============================================================================
SelectedPattern ProgressionModel::getSelectedPattern() const
{
    const juce::ScopedLock scope (lock);

    if (! isValidPatternIndex (selectedPatternIndex))
        return {};

    // The pointer refers to the catalogue's own entry, so it shows the pattern without the
    // rotation, dragged timing or loop scaling that the chord map has.
    const auto& pattern = (*catalogue)[(size_t) selectedPatternIndex];
    return { selectedPatternIndex, &pattern, pattern.chordCount };
}

ProgressionSelection ProgressionModel::getSelection() const
{
    const juce::ScopedLock scope (lock);
    return { selectedPatternIndex, keyOffset, loopBars, useCustomProgression };
}

std::shared_ptr<const ChordMapSnapshot> ProgressionModel::getChordMap() const
{
    // The lock is not taken here. A caller that needs timeline, scale and generation to belong
    // together should take this one snapshot, because separate calls to the getters below may each
    // see a different one.
    return chordMaps.getLatest();
}

ChordTimeline ProgressionModel::getChordTimelineCopy() const
{
    const auto map = chordMaps.getLatest();
    // Before the first publish there is no map, and the caller gets an empty timeline.
    return map != nullptr ? map->timeline : ChordTimeline {};
}

ScaleSnapshot ProgressionModel::getScaleSnapshot() const
{
    const auto map = chordMaps.getLatest();
    return map != nullptr ? map->scale : ScaleSnapshot {};
}

int ProgressionModel::getTimelineGeneration() const
{
    const auto map = chordMaps.getLatest();
    return map != nullptr ? map->generation : 0;
}

//==============================================================================
void ProgressionModel::publish (ChordTimeline timeline, ScaleSnapshot scale)
{
    // Everything the audio thread derives from the timeline is worked out here, before it is published.
    chordMaps.publish (makeChordMapSnapshot (std::move (timeline), std::move (scale), ++timelineGeneration));
}

void ProgressionModel::rebuildChordTimeline()
{
    const juce::ScopedLock scope (lock);

    if (useCustomProgression)
    {
        // Custom mode publishes even without chords; the timeline then has no segments, but the
        // remembered scale still goes along for snapping.
        publish (custom.buildTimeline (loopBars), { custom.getRememberedScale(), custom.getRememberedTonic() });
        return;
    }

    // Without a valid pattern nothing is published, and the previous map stays in use.
    if (! isValidPatternIndex (selectedPatternIndex))
        return;

    // The order matters from here on: overrides are stored per chord position of the rotated
    // pattern and in unscaled ticks, so they go in after the rotation and before the scaling. The
    // pattern is a copy, and the shared catalogue stays as it is.
    auto pattern = rotatePattern ((*catalogue)[(size_t) selectedPatternIndex], patternRotation);

    // An override whose number of lengths does not fit the pattern is ignored, and the pattern's
    // own durations apply.
    if (const auto found = chordTimingOverrides.find (pattern.id);
        found != chordTimingOverrides.end() && found->second.size() == pattern.chordDurationsTicks.size())
        pattern.chordDurationsTicks = found->second;

    pattern = scalePatternDurations (pattern, loopBars);
    auto timeline = buildPatternTimeline (pattern, keyOffset);
    publish (std::move (timeline), { buildModeScale (pattern.mode, keyOffset), toPitchClass (keyOffset) });
}

void ProgressionModel::selectPattern (int index, int newKeyOffset, int newLoopBars)
{
    const juce::ScopedLock scope (lock);

    if (! isValidPatternIndex (index))
        return;

    const bool isNewPattern = index != selectedPatternIndex;
    // The old key has to be read before it is overwritten below, as the custom chords move by the
    // difference.
    const int oldKeyOffset = keyOffset;

    // A newly chosen pattern starts with its own timing, while choosing the current one again, for
    // instance to change the key, keeps the dragged one.
    if (isNewPattern)
        chordTimingOverrides.erase ((*catalogue)[(size_t) index].id);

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

        // Going from key 10 to key 1 gives 1 - 10 = -9, reduced to 3, so the chords move up three
        // semitones. An interval of 0 means that the key stayed the same or moved by whole
        // octaves.
        if (interval != 0)
            custom.shiftPitchClasses (interval);
    }

    rebuildChordTimeline();
}

void ProgressionModel::setLoopBars (int newLoopBars)
{
    const juce::ScopedLock scope (lock);
    loopBars = newLoopBars;
    // Stored lengths would be returned unchanged for any loop length, so they must go for the new
    // one to take effect. Pattern overrides can stay, since they are scaled to the loop at each
    // rebuild.
    custom.clearLengths();
    rebuildChordTimeline();
}

void ProgressionModel::rotateProgression (int steps)
{
    const juce::ScopedLock scope (lock);

    // In custom mode the chords themselves are reordered, and the pattern's rotation count is left
    // alone.
    if (useCustomProgression)
    {
        rotateCustomChords (steps);
        return;
    }

    if (! isValidPatternIndex (selectedPatternIndex))
        return;

    // The count keeps every step (the stepper shows it) and is reduced only where it is used.
    patternRotation = (int) juce::jlimit ((juce::int64) -maxPatternRotationSteps, (juce::int64) maxPatternRotationSteps,
                                          (juce::int64) patternRotation + steps);
    // Dragged lengths belong to chord positions in the old rotation and would land on the wrong
    // chords after the step.
    chordTimingOverrides.erase ((*catalogue)[(size_t) selectedPatternIndex].id);

    rebuildChordTimeline();
}

void ProgressionModel::setPatternRotation (int steps)
{
    const juce::ScopedLock scope (lock);
    patternRotation = steps;
    rebuildChordTimeline();
}

void ProgressionModel::setUseCustomProgression (bool on)
{
    const juce::ScopedLock scope (lock);

    // Only the switch from pattern to custom mode resets the offset. Edits call this while custom
    // mode is already on, and must not lose the offset then.
    if (on && ! useCustomProgression)
        custom.setRotationOffset (0);

    useCustomProgression = on;
    rebuildChordTimeline();
}

void ProgressionModel::movePatternChordBoundary (int boundaryIndex, double beat)
{
    const juce::ScopedLock scope (lock);

    if (useCustomProgression || ! isValidPatternIndex (selectedPatternIndex))
        return;

    // A loop length that is not a positive number of bars would divide by zero below.
    if (loopBars <= 0 || ! std::isfinite (beat))
        return;

    // The pattern is rotated just as in rebuildChordTimeline, so that boundaryIndex means the
    // boundary the user sees.
    const auto pattern = rotatePattern ((*catalogue)[(size_t) selectedPatternIndex], patternRotation);
    auto lengths = pattern.chordDurationsTicks;
    const int n = static_cast<int> (lengths.size());

    // The end of the last chord is the end of the loop and cannot be dragged.
    if (boundaryIndex < 0 || boundaryIndex >= n - 1)
        return;

    // A further drag continues from the lengths the earlier one left.
    if (const auto found = chordTimingOverrides.find (pattern.id);
        found != chordTimingOverrides.end() && static_cast<int> (found->second.size()) == n)
        lengths = found->second;

    // Start ticks of the chords, with the loop end as the last entry; 64 bits keep the running sum
    // of int durations from overflowing.
    std::vector<juce::int64> sums ((size_t) n + 1, 0);

    for (int k = 0; k < n; ++k)
        sums[(size_t) k + 1] = sums[(size_t) k] + lengths[(size_t) k];

    // Undoes the loop scaling, whose factor is 1 at four bars. In a two-bar loop the factor is
    // 0.5, so a drag to beat 3 lands on beat 6 of the unscaled pattern. Snapping comes first, so
    // the grid is half a beat of the loop as it is played.
    const double tick = snapToHalfBeat (beat) * patternTicksPerBeat / (loopBars * 0.25);
    const auto i = (size_t) boundaryIndex;
    const auto lo = sums[i] + minimumBoundaryTicks;
    // The upper limit is measured from the end of the second chord. If the two chords are too
    // short for both minimums, it falls below lo, which is why the limits are put in order before
    // clamping.
    const auto hi = sums[i + 2] - minimumBoundaryTicks;
    // Clamp in floating point so that a far-away drag never overflows the conversion.
    const auto boundary = (juce::int64) std::llround (juce::jlimit ((double) juce::jmin (lo, hi), (double) juce::jmax (lo, hi), tick));

    // What one chord gains the other loses, so the later boundaries and the pattern's total length
    // stay where they were.
    lengths[i] = (int) (boundary - sums[i]);
    lengths[i + 1] = (int) (sums[i + 2] - boundary);
    chordTimingOverrides[pattern.id] = lengths;
    rebuildChordTimeline();
}

void ProgressionModel::moveCustomChordBoundary (int boundaryIndex, double beat)
{
    const juce::ScopedLock scope (lock);

    // The mode is tested first, so in pattern mode the stored custom lengths are not touched.
    if (useCustomProgression && custom.moveBoundary (boundaryIndex, beat, loopBars))
        rebuildChordTimeline();
}

void ProgressionModel::resetPatternTiming()
{
    const juce::ScopedLock scope (lock);

    if (! isValidPatternIndex (selectedPatternIndex))
        return;

    chordTimingOverrides.erase ((*catalogue)[(size_t) selectedPatternIndex].id);
    rebuildChordTimeline();
}

void ProgressionModel::clearCustomChordDurations()
{
    const juce::ScopedLock scope (lock);
    // The chords return to the default shares of the current loop length.
    custom.clearLengths();
    rebuildChordTimeline();
}

//==============================================================================
ChordTimeline ProgressionModel::buildCustomChordTimeline() const
{
    const juce::ScopedLock scope (lock);
    return custom.buildTimeline (loopBars);
}

ChordTimeline ProgressionModel::buildCustomChordTimelineOrEmpty() const
{
    const juce::ScopedLock scope (lock);
    return custom.buildTimelineOrEmpty (loopBars);
}

std::vector<double> ProgressionModel::getCustomChordDurations (int count) const
{
    const juce::ScopedLock scope (lock);
    return custom.getLengths (count, loopBars);
}

void ProgressionModel::replaceCustomChords (const SavedCustomChords& chords)
{
    const juce::ScopedLock scope (lock);
    custom.restore (chords);

    // In pattern mode the chords are only stored; the published map follows the pattern until
    // custom mode is switched on.
    if (useCustomProgression)
        rebuildChordTimeline();
}

void ProgressionModel::clearCustomChords()
{
    // Loading an empty list also switches to custom mode, so what gets published is a timeline
    // without segments.
    loadCustomChords ({});
}

void ProgressionModel::loadCustomChords (const std::vector<std::vector<int>>& chords)
{
    const juce::ScopedLock scope (lock);
    custom.replace (chords);
    useCustomProgression = true;
    rebuildChordTimeline();
}

void ProgressionModel::setCustomChordNotes (int slot, std::vector<int> pitchClasses)
{
    const juce::ScopedLock scope (lock);

    // setNotes stands first in the condition so that the edit is stored in either mode; only the
    // rebuild depends on custom mode.
    if (custom.setNotes (slot, std::move (pitchClasses)) && useCustomProgression)
        rebuildChordTimeline();
}

bool ProgressionModel::toggleCustomChordNote (int chordIndex, int pitchClass)
{
    const juce::ScopedLock scope (lock);
    int slot = chordIndex;

    // A shown pattern becomes custom chords, keeping its roots and lengths, and the edit goes to the
    // chord that was clicked. Without a pattern the chord map shows the custom chords already.
    if (const int patternChords = isValidPatternIndex (selectedPatternIndex) ? (*catalogue)[(size_t) selectedPatternIndex].chordCount : 0;
        ! useCustomProgression && patternChords >= 1)
    {
        forkPatternToCustomChords();
        // An index past the pattern's chords wraps round: chord 5 of a four-chord pattern edits
        // slot 1.
        slot = chordIndex % patternChords;
    }

    // A pattern can have more chords than there are slots; a click beyond the eighth then edits
    // the last slot.
    slot = juce::jmin (slot, maxCustomChords - 1);
    auto notes = custom.getNotes (slot);
    const bool adding = std::find (notes.begin(), notes.end(), pitchClass) == notes.end();

    if (adding)
        notes.push_back (pitchClass);
    else
        notes.erase (std::remove (notes.begin(), notes.end(), pitchClass), notes.end());

    // Taking out the last note leaves the slot in use as a chord without notes or root.
    custom.setNotes (slot, std::move (notes));
    // This also does the rebuild, so the fork and the edit above reach the audio thread as one new
    // map.
    setUseCustomProgression (true);
    return adding;
}

// Shared frame for adding and removing: in pattern mode the shown pattern is forked first, and the
// change then works on the copied chords under the same lock.
template <typename Change>
bool ProgressionModel::changeCustomChordCount (Change&& change)
{
    const juce::ScopedLock scope (lock);

    if (! useCustomProgression)
    {
        // With no pattern selected there is nothing to fork, so the call fails and leaves the mode
        // and the chords as they were.
        if (selectedPatternIndex < 0)
            return false;

        forkPatternToCustomChords();
    }

    const bool changed = change();
    // Custom mode is switched on even if the change was refused, as when a ninth chord is asked
    // for; the forked chords then stay in use.
    setUseCustomProgression (true);
    return changed;
}

bool ProgressionModel::addCustomChord()
{
    return changeCustomChordCount ([this] { return custom.add(); });
}

bool ProgressionModel::removeLastCustomChord()
{
    return changeCustomChordCount ([this] { return custom.removeLast(); });
}

// Copies the published map, which already includes key, rotation, dragged timing and loop scaling,
// so the custom chords sound like the pattern did. It neither switches the mode nor rebuilds; that
// is left to the caller. Holding the lock keeps rebuildChordTimeline on another thread from
// publishing between the two getters.
void ProgressionModel::forkPatternToCustomChords()
{
    const juce::ScopedLock scope (lock);
    // The mere presence of an override counts as dragged timing, which later lets added and
    // removed chords share lengths.
    const bool timingDragged = isValidPatternIndex (selectedPatternIndex)
                               && chordTimingOverrides.count ((*catalogue)[(size_t) selectedPatternIndex].id) > 0;
    custom.forkFrom (getChordTimelineCopy(), getScaleSnapshot(), timingDragged);
}

void ProgressionModel::transposeCustomChords (int semitones)
{
    const juce::ScopedLock scope (lock);
    // Only the pitch class of the shift matters: -1 becomes 11, and 12 becomes 0 and changes
    // nothing.
    const int interval = toPitchClass (semitones);

    if (interval == 0)
        return;

    custom.shiftPitchClasses (interval);
    rebuildChordTimeline();
}

void ProgressionModel::rotateCustomChords (int steps)
{
    const juce::ScopedLock scope (lock);

    // With fewer than two chords there is nothing to rotate, and no new generation is published
    // that would restart the preview.
    if (custom.rotate (steps))
        rebuildChordTimeline();
}

//==============================================================================
ChordImportResult ProgressionModel::applyDetectedChords (const ChordDetectionResult& detection, const juce::String& sourceName)
{
    ChordImportResult result;

    // A result that says ok but could not have come from the detection (no chords, a loop length it
    // never gives) changes nothing rather than leave the model in a state no control can reach.
    if (! detection.ok || detection.chords.empty() || ! isLoopLength (detection.loopBars))
    {
        // On failure only the message is set; the other fields keep their defaults and the lock is
        // not needed.
        result.message = describeFailure (detection.message, sourceName);
        return result;
    }

    // The detected chords bring their own lengths and start unrotated; one rebuild publishes them.
    const juce::ScopedLock scope (lock);
    // The loop length must be set before the rebuild, and the detected lengths go in after it
    // without being cleared, as setLoopBars would do.
    loopBars = detection.loopBars;
    custom.replaceWithDetected (detection.chords);
    useCustomProgression = true;
    rebuildChordTimeline();

    // The count is read back from the slots because the detection may hold more than eight chords,
    // and the message should name what was placed.
    const auto numChords = custom.getCount();
    result.ok = true;
    result.chordCount = numChords;
    result.loopBars = detection.loopBars;
    result.truncated = detection.truncated;
    result.message = describeImport (numChords, detection.loopBars, sourceName, detection.truncated);
    return result;
}

ChordImportResult ProgressionModel::importMidiFile (const juce::File& file)
{
    // The file is analysed before applyDetectedChords takes the lock, so a slow read does not hold
    // up other users of the model.
    return applyDetectedChords (detectChordsInMidiFile (file), file.getFileName());
}

//==============================================================================
void ProgressionModel::save (SavedPluginState& state) const
{
    const juce::ScopedLock scope (lock);

    // Without a valid selection, state.patternId keeps whatever the caller put there.
    if (isValidPatternIndex (selectedPatternIndex))
        state.patternId = (*catalogue)[(size_t) selectedPatternIndex].id;

    state.keyOffset = keyOffset;
    state.loopBars = loopBars;
    state.useCustomProgression = useCustomProgression;
    state.patternRotation = patternRotation;
    state.customChords = custom.toSaved();
    state.chordTimingOverrides = chordTimingOverrides;
}

void ProgressionModel::restore (const SavedPluginState& state)
{
    const juce::ScopedLock scope (lock);

    // Everything is put in place before the one rebuild, so that the audio thread never snaps to a
    // half-restored map. A pattern the catalogue does not hold leaves the selection, its key and its
    // rotation as they were.
    for (size_t i = 0; i < catalogue->size(); ++i)
    {
        // Patterns are matched by id, not by position, so a saved state still finds its pattern if
        // the catalogue is reordered.
        if ((*catalogue)[i].id == state.patternId)
        {
            selectedPatternIndex = (int) i;
            keyOffset = state.keyOffset;
            patternRotation = boundedPatternRotation (state.patternRotation, (*catalogue)[i].chordCount);
            break;
        }
    }

    // These values are taken over even when the pattern was not found, so custom chords and loop
    // length survive a change of catalogue.
    loopBars = state.loopBars;
    chordTimingOverrides = state.chordTimingOverrides;
    custom.restore (state.customChords);
    useCustomProgression = state.useCustomProgression;
    rebuildChordTimeline();
}
