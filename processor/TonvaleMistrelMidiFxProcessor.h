#pragma once

#include <JuceHeader.h>

#include "processor/BlockContext.h"
#include "processor/ChordImportResult.h"
#include "processor/ChordMapSnapshot.h"
#include "processor/LearnCapture.h"
#include "processor/NoteAudition.h"
#include "processor/NoteSnapper.h"
#include "processor/ProgressionPreview.h"
#include "processor/SnapshotPublisher.h"
#include "processor/SoundingNotes.h"
#include "processor/TakeRecorder.h"
#include "processor/ProgressionSelection.h"
#include "processor/UpdateCheck.h"
#include "theory/ChordDetection.h"
#include "theory/ChordTimeline.h"
#include "theory/ProgressionPattern.h"
#include "theory/TimedNote.h"

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// Dragged chord lengths per pattern id, in ticks of the four-bar form.
using ChordTimingOverrides = std::map<juce::String, std::vector<int>>;

constexpr int maxCustomChords = 8;

// The pattern rotation counts the steps taken, which the rotate stepper shows; the count stops here,
// far beyond any number of presses, so that it can never overflow.
constexpr int maxPatternRotationSteps = 1000000;

// The plug-in's audio processor: it owns every piece of musical state of one plug-in instance.
// The audio thread never waits on the message thread and never allocates: it reads the chord map as
// an immutable published snapshot, hands recorded notes over through fixed queues, and takes settings
// and requests as atomics.
class TonvaleMistrelMidiFxProcessor final : public juce::AudioProcessor
{
public:
    // Over the embedded catalogue, as a host creates it.
    TonvaleMistrelMidiFxProcessor();

    // Over another catalogue (tests: an empty one shows a processor with no pattern to select).
    explicit TonvaleMistrelMidiFxProcessor (std::vector<ProgressionPattern> catalogue);
    ~TonvaleMistrelMidiFxProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Progression model. Every operation runs on the message thread (the host's state restore may
    // call selectPattern and rebuildChordTimeline from its own thread) and ends with a rebuild, which
    // publishes a new chord map. The map and the copies may be asked for from any thread but the
    // audio thread.
    std::shared_ptr<const ChordMapSnapshot> getChordMap() const;
    ChordTimeline getChordTimelineCopy() const;
    ScaleSnapshot getScaleSnapshot() const;
    // Counts the rebuilds: one more after every change of the live timeline.
    int getTimelineGeneration() const;
    void rebuildChordTimeline();
    void selectPattern (int index, int newKeyOffset, int newLoopBars);
    void setLoopBars (int newLoopBars);
    void rotateProgression (int steps);
    void setUseCustomProgression (bool on);
    void movePatternChordBoundary (int boundaryIndex, double beat);
    void moveCustomChordBoundary (int boundaryIndex, double beat);
    void resetPatternTiming();
    void clearCustomChordDurations();
    ChordTimeline buildCustomChordTimeline() const;
    ChordTimeline buildCustomChordTimelineOrEmpty() const;
    std::vector<double> getCustomChordDurations (int count) const;
    // The selected pattern with its key and loop length, and the mode, read together.
    ProgressionSelection getSelection() const;

    //==============================================================================
    // Custom chords (message thread).
    void clearCustomChords();
    int countNonEmptyCustomChords() const;
    int getCustomChordCount() const;
    std::vector<int> getCustomChordNotes (int slot) const;
    void setCustomChordNotes (int slot, std::vector<int> pitchClasses);
    bool addCustomChord();
    bool removeLastCustomChord();
    void forkPatternToCustomChords();
    void transposeCustomChords (int semitones);
    void rotateCustomChords (int steps);

    //==============================================================================
    // Saved custom chord sets and the favourites, in the user's Documents folder and shared by every
    // instance (message thread). Failures are silent; a failed write leaves the old file whole.
    // Without a Documents folder there is no folder or file (an empty juce::File) and nothing is
    // written.
    static juce::File getCustomChordsFolder();
    static juce::File getFavoritesFile();
    static juce::String toChordSetFileName (const juce::String& name);
    void saveCustomChordSet (const juce::String& name);
    bool loadCustomChordSet (const juce::String& name);
    static bool deleteCustomChordSet (const juce::String& name);
    static juce::StringArray getCustomChordSetNames();
    void setFavorite (const juce::String& patternId, bool shouldBeFavorite);
    bool isFavorite (const juce::String& patternId) const;

    //==============================================================================
    // The parts the editor drives directly; each says which thread may call what.
    NoteSnapper& getSnapper() noexcept { return snapper; }
    const NoteSnapper& getSnapper() const noexcept { return snapper; }
    ProgressionPreview& getPreview() noexcept { return preview; }
    NoteAudition& getAudition() noexcept { return audition; }
    LearnCapture& getLearnCapture() noexcept { return learnCapture; }
    TakeRecorder& getTakeRecorder() noexcept { return takeRecorder; }
    const SoundingNotes& getSoundingNotes() const noexcept { return soundingNotes; }

    // Message thread: starts the preview of the chord map under the current snap mode.
    void startPreview();

    // Message thread: once per ended learn pass, the chords detected in it, applied as the custom
    // progression; an empty result otherwise.
    ChordImportResult takeLearnResult();

    // What prepareToPlay was last given (44100 and 512 before).
    double getPreparedSampleRate() const noexcept { return sampleRate; }
    int getPreparedBlockSize() const noexcept { return blockSize; }

    //==============================================================================
    // Update check: started once by the constructor, its result arrives on the message thread.
    // The result is applied only while the shared liveness flag still holds true.
    void startUpdateCheck();
    juce::String getLatestVersion() const;
    static void deliverUpdateCheckResult (TonvaleMistrelMidiFxProcessor* processor,
                                          const std::atomic<bool>& alive,
                                          const UpdateCheckResult& result);

    //==============================================================================
    // Detected chords into the custom chords (message thread); the result carries the status text.
    ChordImportResult applyDetectedChords (const ChordDetectionResult& detection, const juce::String& sourceName);
    ChordImportResult importMidiFile (const juce::File& file);

    //==============================================================================
    // Members that the editor and the piano roll read or set directly.
    std::vector<ProgressionPattern> patternCatalogue;

    int selectedPatternIndex = -1;
    int keyOffset = 0;
    int loopBars = 4;
    int patternRotation = 0;
    ChordTimingOverrides chordTimingOverrides;

    juce::CriticalSection customChordsLock;
    std::array<std::vector<int>, maxCustomChords> customChordNotes;
    std::array<int, maxCustomChords> customChordRoots {};
    bool useCustomProgression = false;
    int customChordCount = 0;
    int customRotationOffset = 0;
    std::vector<int> rememberedKeyScale;
    int rememberedKeyTonic = -1;

    juce::StringArray builtInFavorites;
    juce::StringArray userFavorites;

    std::vector<double> customChordDurationsBeats;
    bool timingDragged = false;

    double sampleRate = 44100.0;
    int blockSize = 512;

    int lastEditorWidth = 0;

    bool updateAvailable = false;
    juce::CriticalSection updateLock;
    juce::String latestVersion;
    std::shared_ptr<std::atomic<bool>> aliveFlag = std::make_shared<std::atomic<bool>> (true);
    // The running check's request, cancelled by the destructor.
    std::shared_ptr<UpdateRequest> updateRequest;
    juce::Synthesiser synth;

    std::atomic<bool> internalSound { true };

private:
    // Publishes the new live timeline, scale and key as the next chord map.
    void swapInChordTimeline (ChordTimeline newTimeline, std::vector<int> newScale, int newKeyPitchClass);
    void shiftCustomChordsInPlace (int interval);
    // Replaces the whole custom progression (no roots, no remembered key, default lengths) and
    // switches to it.
    void replaceCustomProgression (const std::vector<std::vector<int>>& chords);
    // Adding or removing a chord: forks the pattern first in pattern mode (nothing happens without
    // a selection), makes the change under the custom-chords lock, then switches to custom mode and
    // rebuilds whatever the change answered.
    bool changeCustomChordCount (const std::function<bool()>& changeUnderLock);
    bool isValidPatternIndex (int index) const;

    // Fills both favourites lists (constructor). A favourites file that exists but cannot be read is
    // never rewritten by this instance, so a passing read error cannot wipe the user's list.
    void loadFavorites();
    bool favoritesFileUnreadable = false;

    BlockContext readPlayHead (int bufferSamples) const;
    void processIncomingMidi (const juce::MidiBuffer& midi, const BlockContext& context, const ChordMapSnapshot* map);
    void renderAudio (juce::AudioBuffer<float>& audio);

    // The message thread collects what the recorders posted and frees the chord maps the audio
    // thread has left behind, whether or not an editor is open.
    struct Housekeeping final : public juce::Timer
    {
        explicit Housekeeping (TonvaleMistrelMidiFxProcessor& owner)
            : processor (owner)
        {}
        void timerCallback() override;
        TonvaleMistrelMidiFxProcessor& processor;
    };

    SnapshotPublisher<ChordMapSnapshot> chordMaps;
    int timelineGeneration = 0;

    SoundingNotes soundingNotes;
    NoteSnapper snapper { soundingNotes };
    ProgressionPreview preview { soundingNotes };
    NoteAudition audition;
    LearnCapture learnCapture;
    TakeRecorder takeRecorder;
    bool wasPlaying = false;

    // Collects everything one block sends; kept as a member so that its storage, sized in
    // prepareToPlay, is reused instead of allocated on the audio thread.
    juce::MidiBuffer blockOutput;

    Housekeeping housekeeping { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonvaleMistrelMidiFxProcessor)
};
