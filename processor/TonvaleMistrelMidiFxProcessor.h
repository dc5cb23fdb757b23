#pragma once

#include <JuceHeader.h>

#include "processor/ChordImportResult.h"
#include "processor/PreviewEvents.h"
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

// The live scale with its tonic: 7 pitch classes in degree order for a pattern, the remembered key
// (possibly empty) for a custom progression.
struct ScaleSnapshot
{
    std::vector<int> scalePitchClasses;
    int keyPitchClass = -1;
};

// Dragged chord lengths per pattern id, in ticks of the four-bar form.
using ChordTimingOverrides = std::map<juce::String, std::vector<int>>;

constexpr int maxCustomChords = 8;
constexpr int midiChannels = 16;

// The pattern rotation counts the steps taken, which the rotate stepper shows; the count stops here,
// far beyond any number of presses, so that it can never overflow.
constexpr int maxPatternRotationSteps = 1000000;

// One entry per MIDI channel (index 0 is channel 1) and note number.
template <typename Value>
using PerChannelNoteTable = std::array<std::array<Value, 128>, midiChannels>;

// One sounding audition note and the samples left until its note-off.
struct AuditionVoice
{
    int noteNumber = 0;
    int samplesLeft = 0;
};

// The plug-in's audio processor: it owns every piece of musical state of one plug-in instance.
// The audio thread never waits on the message thread; what the two share sits under one critical
// section per data group, and single flags and settings cross as atomics.
class TonvaleMistrelMidiFxProcessor final : public juce::AudioProcessor
{
public:
    TonvaleMistrelMidiFxProcessor();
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
    // call selectPattern and rebuildChordTimeline from its own thread) and ends with a rebuild.
    // The copies are taken under the timeline lock and may be asked for from any thread.
    ChordTimeline getChordTimelineCopy() const;
    ScaleSnapshot getScaleSnapshot() const;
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
    // Progression preview and note audition. start, stop and suppress run on the message thread
    // (prepareToPlay stops the preview too); auditionNote is the audition queue's only producer.
    void startPreview();
    void stopPreview();
    bool setPreviewSuppressed (bool on);
    void auditionNote (int noteNumber);
    std::vector<PreviewEvent> buildPreviewEvents (const ChordTimeline& timeline, int mode) const;

    //==============================================================================
    // Learn capture and take recording (message thread). The audio thread records in the block
    // callback; starts, stops and resets reach it as atomic flags, the notes pass under their locks.
    void setLearning (bool on);
    ChordImportResult takeLearnResult();
    void setRecordingTake (bool on);
    void clearRecordedTake();
    std::vector<TimedNote> getRecordedTake() const;
    // Whether the take holds a note, without copying it: the editor asks on every repaint, and the
    // audio thread takes the same lock to record.
    bool hasRecordedTake() const;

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
    // Members that the editor and the piano roll read or set directly. A note number is held while a
    // key of that number is down on any channel, and lit while it sounds on any channel.
    std::array<bool, 128> inputNoteHeld {};
    std::array<std::atomic<bool>, 128> outputNoteSounding {};
    std::atomic<int> currentSegmentIndex { -1 };
    std::atomic<int> snapShift { 0 };
    std::vector<ProgressionPattern> patternCatalogue;

    juce::CriticalSection timelineLock;
    ChordTimeline chordTimeline;
    std::atomic<int> timelineGeneration { 0 };
    std::vector<int> scalePitchClasses;
    int keyPitchClass = -1;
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

    std::atomic<bool> capturing { false };
    std::atomic<bool> captureFinished { false };
    std::atomic<bool> captureResetRequested { false };
    juce::CriticalSection captureLock;
    std::vector<TimedNote> capturedNotes;
    std::array<double, 128> captureOnsetBeats {};
    std::array<int, 128> captureVelocities {};
    std::atomic<double> captureClockBeats { 0.0 };
    double captureLastPpq = -1.0;
    // The capture clock restarts at the first note-on of a capture, so that the same playing learns
    // the same chords however long after LEARN it starts (audio thread).
    bool captureHeardNote = false;
    ChordImportResult learnResult;

    std::vector<double> customChordDurationsBeats;
    bool timingDragged = false;

    // Keys and the notes they sound, told apart by channel: a note-on keeps its channel, so its
    // note-off must end the note on that channel. For each key, the note number it sounds, -1 for
    // none, or keyNoteEndedByHost once a stop, re-prepare or reset has ended that note (its release
    // then sends nothing). For each output note, how many held keys sound it.
    static constexpr int keyNoteEndedByHost = -2;
    PerChannelNoteTable<int> inputToOutputNote {};
    PerChannelNoteTable<int> outputNoteRefCount {};
    bool wasPlaying = false;
    double sampleRate = 44100.0;
    int blockSize = 512;

    // The installed preview: the events, the timeline and the generation and snap mode they were
    // built from, and the loop position up to which they were played (negative: look for the start
    // again at the next block with a host position).
    juce::CriticalSection previewLock;
    std::vector<PreviewEvent> previewEvents;
    double previewLoopLength = 0.0;
    ChordTimeline previewTimeline;
    int previewGeneration = -1;
    int previewSnapMode = 0;
    double previewPositionBeats = -1.0;
    std::atomic<bool> previewOn { false };
    std::atomic<bool> previewNotesOffRequested { false };
    std::array<bool, 128> previewNoteSounding {};
    std::atomic<bool> previewSuppressed { false };

    std::atomic<bool> recordingTake { false };
    juce::CriticalSection takeLock;
    std::vector<TimedNote> takeNotes;
    std::array<double, 128> takeOnsetBeats {};
    std::array<int, 128> takeVelocities {};
    std::atomic<bool> takeResetRequested { false };
    std::atomic<double> takeStartPpq { -1.0 };
    bool takeStarted = false;
    double takeLastPpq = -1.0;
    double takeBlockEndBeats = -1.0;

    std::atomic<bool> bypassed { false };
    std::atomic<bool> spreadVoicing { true };
    int lastEditorWidth = 0;
    std::atomic<int> snapMode { 0 };

    bool updateAvailable = false;
    juce::CriticalSection updateLock;
    juce::String latestVersion;
    std::shared_ptr<std::atomic<bool>> aliveFlag = std::make_shared<std::atomic<bool>> (true);
    // The running check's request, cancelled by the destructor.
    std::shared_ptr<UpdateRequest> updateRequest;
    juce::Synthesiser synth;

    // Notes to audition pass from the message thread to the audio thread through this
    // single-producer, single-consumer queue; it holds at most 15 unread notes.
    juce::AbstractFifo auditionFifo { 16 };
    std::array<int, 16> auditionQueue {};
    std::array<AuditionVoice, 16> auditionVoices {};
    int auditionVoiceCount = 0;
    std::atomic<bool> internalSound { true };

private:
    // Replaces the live timeline, scale and key under the timeline lock and counts one generation.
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

    // What one call of the block callback knows about the host's transport.
    struct BlockContext
    {
        int numSamples = 0;
        bool hasPosition = false;
        double ppq = 0.0;
        double bpm = 120.0;
        bool isPlaying = false;
        bool stopped = false;
        double beatsPerSample = 0.0;
    };

    BlockContext readPlayHead (int bufferSamples) const;
    void updateCurrentSegment (const BlockContext& context);
    void releaseNotesAtTransportStop (const BlockContext& context);
    void processIncomingMidi (const juce::MidiBuffer& midi, const BlockContext& context);
    void handleNoteOn (const juce::MidiMessage& message, int samplePosition, const BlockContext& context);
    void handleNoteOff (const juce::MidiMessage& message, int samplePosition);

    // Learn capture (stages 6 and 7), then the take reset, the capture clock and the take
    // recording (stage 9).
    void resetCaptureIfRequested();
    void captureNoteOn (int note, int velocity, double beatOffset);
    void captureNoteOff (int note, double beatOffset);
    void resetTakeIfRequested();
    void advanceCaptureClock (const BlockContext& context);
    void recordTake (const BlockContext& context);
    void analyseCapturedNotes();
    int snapNote (int note, double positionBeats);
    void renderAudio (juce::AudioBuffer<float>& audio);
    void clearNoteMaps();
    bool soundsOnAnyChannel (int note) const;
    bool heldOnAnyChannel (int note) const;

    // Ends every sounding output note on its own channel and marks the keys that sounded them, so
    // that their releases send nothing. A transport stop sends the note-offs in its own block;
    // prepareToPlay, reset and releaseResources may run off the audio thread and never send MIDI, so
    // they leave the note-offs to the start of the next block.
    void endSoundingNotes (bool inThisBlock);
    void sendNoteOffsLeftByHost();

    // Preview (stage 8) and audition (stage 10) of the block callback.
    void playPreview (const BlockContext& context);
    void refreshStalePreview();
    double previewRestartPosition (double loopPosition) const;
    void playDuePreviewEvents (double previous, double current, bool restart, int numSamples);
    void emitPreviewEvent (const PreviewEvent& event, int offset, int numSamples);
    void allPreviewNotesOff();
    void stopPreviewForPlayedNote();
    void playAuditionNotes (const BlockContext& context);
    void startAuditionVoice (int note, int lengthSamples);
    int auditionLengthSamples() const;

    // Collects everything one block sends; kept as a member so that its storage, sized in
    // prepareToPlay, is reused instead of allocated on the audio thread.
    juce::MidiBuffer blockOutput;

    // Output notes that a re-prepare or reset ended between blocks (a host never calls those while a
    // block runs), sent at the next block's start.
    PerChannelNoteTable<bool> noteOffsLeftByHost {};
    bool anyNoteOffsLeftByHost = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonvaleMistrelMidiFxProcessor)
};
