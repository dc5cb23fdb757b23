#pragma once

#include "processor/progression/ChordImportResult.h"
#include "processor/progression/ChordMapSnapshot.h"
#include "processor/progression/CustomProgression.h"
#include "processor/progression/ProgressionSelection.h"
#include "processor/progression/SelectedPattern.h"
#include "processor/progression/SnapshotPublisher.h"
#include "processor/storage/PluginStateFormat.h"
#include "theory/ChordDetection.h"
#include "theory/ProgressionPattern.h"

#include <JuceHeader.h>

#include <map>
#include <memory>
#include <vector>

// Dragged chord lengths per pattern id, in ticks of the four-bar form.
using ChordTimingOverrides = std::map<juce::String, std::vector<int>>;

// The pattern rotation counts the steps taken, which the rotate stepper shows; the count stops here,
// far beyond any number of presses, so that it can never overflow.
constexpr int maxPatternRotationSteps = 1000000;

// What the user has chosen to play over: a catalogue pattern in a key, over a loop length, rotated and
// with chord boundaries perhaps dragged, or the custom progression. Every change ends with a rebuild
// that publishes the chord map the audio thread snaps to, the preview plays and the chord map paints.
//
// Threads: every method but readForAudio runs on the message thread or on a host's thread for its
// state calls; one lock, which the audio thread never takes, keeps them apart. The audio thread reads
// only the published chord map, through readForAudio.
class ProgressionModel
{
public:
    // Reads a catalogue that other models may share; it is never changed.
    explicit ProgressionModel (std::shared_ptr<const std::vector<ProgressionPattern>> catalogue);
    // Over a catalogue of its own.
    explicit ProgressionModel (std::vector<ProgressionPattern> catalogue);

    //==============================================================================
    // Queries.

    // The catalogue, which never changes.
    const std::vector<ProgressionPattern>& getCatalogue() const noexcept { return *catalogue; }

    // The one answer to "which pattern is selected, and how many chords has it".
    SelectedPattern getSelectedPattern() const;

    // The selected pattern with its key and loop length, and the mode, read together.
    ProgressionSelection getSelection() const;
    bool isCustomMode() const
    {
        return underLock ([this] { return useCustomProgression; });
    }
    int getPatternRotation() const
    {
        return underLock ([this] { return patternRotation; });
    }
    ChordTimingOverrides getChordTimingOverrides() const
    {
        return underLock ([this] { return chordTimingOverrides; });
    }

    // The live chord map and parts of it. The map stays valid as long as the caller keeps it.
    std::shared_ptr<const ChordMapSnapshot> getChordMap() const;
    ChordTimeline getChordTimelineCopy() const;
    ScaleSnapshot getScaleSnapshot() const;

    // Counts the rebuilds from 0: one more after every change of the live timeline.
    int getTimelineGeneration() const;

    // Audio thread: the published chord map, without a lock, valid while the returned object lives.
    SnapshotPublisher<ChordMapSnapshot>::AudioRead readForAudio() const noexcept { return SnapshotPublisher<ChordMapSnapshot>::AudioRead (chordMaps); }

    // Frees the chord maps the audio thread has moved past (the processor's timer).
    void freeRetiredChordMaps() { chordMaps.freeRetired(); }

    //==============================================================================
    // The selection and its timing.

    // Recomputes the live timeline and scale from the selection and publishes them.
    void rebuildChordTimeline();

    // A catalogue pattern in a key over a loop length; an index outside the catalogue changes nothing.
    // A new pattern leaves custom mode and starts from its catalogue timing; the same pattern in
    // another key moves the custom chords with the key.
    void selectPattern (int index, int keyOffset, int loopBars);

    // The loop length of the custom progression; its stored lengths are dropped.
    void setLoopBars (int loopBars);

    // Rotates the custom chords or the selected pattern by a number of chord steps.
    void rotateProgression (int steps);

    // Sets the pattern's rotation count to a number of steps taken, as it stands (no bound is
    // applied), and rebuilds.
    void setPatternRotation (int steps);

    void setUseCustomProgression (bool on);

    // Moves the end of a chord (the boundary after it, from 0) to a beat of the live timeline, on the
    // half-beat grid: the pattern's timing in pattern mode, the custom lengths in custom mode.
    void movePatternChordBoundary (int boundaryIndex, double beat);
    void moveCustomChordBoundary (int boundaryIndex, double beat);

    // Back to the catalogue timing of the selected pattern, or to the default custom lengths.
    void resetPatternTiming();
    void clearCustomChordDurations();

    //==============================================================================
    // The custom progression.
    ChordTimeline buildCustomChordTimeline() const;
    ChordTimeline buildCustomChordTimelineOrEmpty() const;
    std::vector<double> getCustomChordDurations (int count) const;

    int getCustomChordCount() const
    {
        return underLock ([this] { return custom.getCount(); });
    }
    int countNonEmptyCustomChords() const
    {
        return underLock ([this] { return custom.countNonEmpty(); });
    }
    std::vector<int> getCustomChordNotes (int slot) const
    {
        return underLock ([this, slot] { return custom.getNotes (slot); });
    }
    int getCustomChordRoot (int slot) const
    {
        return underLock ([this, slot] { return custom.getRoot (slot); });
    }
    int getCustomRotationOffset() const
    {
        return underLock ([this] { return custom.getRotationOffset(); });
    }

    // Everything the custom progression holds, as the plug-in state saves it.
    SavedCustomChords getCustomChords() const
    {
        return underLock ([this] { return custom.toSaved(); });
    }

    // Replaces the whole custom progression as given (roots, lengths, remembered key and rotation
    // offset too); rebuilds when custom mode is on. It never switches the mode.
    void replaceCustomChords (const SavedCustomChords& chords);

    void clearCustomChords();
    void setCustomChordNotes (int slot, std::vector<int> pitchClasses);
    // A click on a chord-map cell: adds the pitch class to the chord at that index of the shown
    // timeline or takes it out again, forking a shown pattern first, and switches to custom mode
    // with one rebuild. True when the note was added.
    bool toggleCustomChordNote (int chordIndex, int pitchClass);
    bool addCustomChord();
    bool removeLastCustomChord();
    void forkPatternToCustomChords();
    void transposeCustomChords (int semitones);
    void rotateCustomChords (int steps);

    // A loaded chord set: its chords without roots, key or lengths, in custom mode.
    void loadCustomChords (const std::vector<std::vector<int>>& chords);

    // Detected chords into the custom progression and custom mode, with the status line's text.
    ChordImportResult applyDetectedChords (const ChordDetectionResult& detection, const juce::String& sourceName);
    ChordImportResult importMidiFile (const juce::File& file);

    //==============================================================================
    // The plug-in state: what the model writes into it, and the restore of a saved one.
    void save (SavedPluginState& state) const;
    void restore (const SavedPluginState& state);

private:
    // A read of the state under the model's lock.
    template <typename Read>
    auto underLock (Read&& read) const -> decltype (read())
    {
        const juce::ScopedLock scope (lock);
        return read();
    }

    bool isValidPatternIndex (int index) const noexcept;
    void publish (ChordTimeline timeline, ScaleSnapshot scale);

    // Adding or removing a chord: forks the pattern first in pattern mode (nothing happens without a
    // selection), then switches to custom mode and rebuilds whatever the change answered.
    template <typename Change>
    bool changeCustomChordCount (Change&& change);

    // Never null; other models may read the same patterns.
    const std::shared_ptr<const std::vector<ProgressionPattern>> catalogue;

    juce::CriticalSection lock;
    int selectedPatternIndex = -1;
    int keyOffset = 0;
    int loopBars = 4;
    int patternRotation = 0;
    ChordTimingOverrides chordTimingOverrides;
    bool useCustomProgression = false;
    CustomProgression custom;

    int timelineGeneration = 0;
    SnapshotPublisher<ChordMapSnapshot> chordMaps;

    JUCE_DECLARE_NON_COPYABLE (ProgressionModel)
};
