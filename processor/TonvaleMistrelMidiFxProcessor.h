#pragma once

#include <JuceHeader.h>

#include "processor/piano/PianoPlayer.h"
#include "processor/progression/ChordImportResult.h"
#include "processor/progression/ProgressionModel.h"
#include "processor/realtime/BlockContext.h"
#include "processor/realtime/NoteAudition.h"
#include "processor/realtime/NoteSnapper.h"
#include "processor/realtime/ProgressionPreview.h"
#include "processor/realtime/SoundingNotes.h"
#include "processor/recording/LearnCapture.h"
#include "processor/recording/TakeRecorder.h"
#include "processor/storage/UserLibrary.h"
#include "processor/update/UpdateChecker.h"
#include "theory/ProgressionPattern.h"

#include <atomic>
#include <memory>
#include <vector>

// The plug-in's audio processor: the host interface over the parts that hold one instance's state.
// It owns the parts, runs the block callback through them stage by stage, saves and restores the state,
// and carries out the few commands that span two parts. The editor reaches the parts through the
// getters below; each part says which thread may call what.
//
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
    // Over a catalogue that other instances read too.
    explicit TonvaleMistrelMidiFxProcessor (std::shared_ptr<const std::vector<ProgressionPattern>> catalogue);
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
    // The parts.
    ProgressionModel& getModel() noexcept { return model; }
    const ProgressionModel& getModel() const noexcept { return model; }
    NoteSnapper& getSnapper() noexcept { return snapper; }
    const NoteSnapper& getSnapper() const noexcept { return snapper; }
    const SoundingNotes& getSoundingNotes() const noexcept { return soundingNotes; }
    ProgressionPreview& getPreview() noexcept { return preview; }
    NoteAudition& getAudition() noexcept { return audition; }
    LearnCapture& getLearnCapture() noexcept { return learnCapture; }
    TakeRecorder& getTakeRecorder() noexcept { return takeRecorder; }
    PianoPlayer& getPiano() noexcept { return piano; }
    UserLibrary& getLibrary() noexcept { return library; }
    UpdateChecker& getUpdateChecker() noexcept { return updateChecker; }

    //==============================================================================
    // Commands that span parts (message thread).

    // Starts the preview of the chord map under the current snap mode.
    void startPreview();

    // Once per ended learn pass: the chords detected in it, applied as the custom progression; an
    // empty result otherwise.
    ChordImportResult takeLearnResult();

    // Saves the custom chords under a name; loads a saved set into them. A set that cannot be read
    // changes nothing and fails with the reason, a sentence for the status line.
    void saveCustomChordSet (const juce::String& name);
    juce::Result loadCustomChordSet (const juce::String& name);

    //==============================================================================
    // What prepareToPlay was last given (44100 and 512 before); any thread.
    double getPreparedSampleRate() const noexcept { return sampleRate; }
    int getPreparedBlockSize() const noexcept { return blockSize; }

    // Whether the host's transport played in the last block; any thread.
    bool isHostPlaying() const noexcept { return hostPlaying.load (std::memory_order_relaxed); }

    // The message thread's chores: collects what the recorders posted and frees the chord maps the
    // audio thread has left behind. The processor's own timer runs them while no editor is open; an
    // open editor runs them from its refresh timer instead, so that the host wakes for one timer.
    void runHousekeeping();
    void handHousekeepingToEditor();
    void takeHousekeepingBack();

    // The editor's width when it was last resized, 0 before; message thread.
    int getLastEditorWidth() const noexcept { return lastEditorWidth; }
    void setLastEditorWidth (int width) noexcept { lastEditorWidth = width; }

private:
    // The host's reset and release: every note sounding ends at the next block's start.
    void endEveryNoteAtNextBlock() noexcept;

    BlockContext readPlayHead (int bufferSamples) const;
    void processIncomingMidi (const juce::MidiBuffer& midi, const BlockContext& context, const ChordMapSnapshot* map);

    // Runs the housekeeping while no editor does.
    class Housekeeping final : public juce::Timer
    {
    public:
        explicit Housekeeping (TonvaleMistrelMidiFxProcessor& owner)
            : processor (owner)
        {}
        void timerCallback() override { processor.runHousekeeping(); }

    private:
        TonvaleMistrelMidiFxProcessor& processor;
    };

    UpdateChecker updateChecker;
    UserLibrary library;
    ProgressionModel model;
    SoundingNotes soundingNotes;
    NoteSnapper snapper { soundingNotes };
    ProgressionPreview preview { soundingNotes };
    NoteAudition audition { soundingNotes };
    LearnCapture learnCapture;
    TakeRecorder takeRecorder;
    PianoPlayer piano;

    // Audio thread (and the host's prepare, which never runs during a block). Whether the host played
    // in the last block is also read by the editor.
    std::atomic<bool> hostPlaying { false };
    double sampleRate = 44100.0;
    int blockSize = 512;

    // Collects everything one block sends, then trades storage with the host's buffer at the block's
    // end. Both keep the capacity they reach and this one is reserved up front, so with a host that
    // keeps a reserved buffer of its own neither grows on the audio thread.
    juce::MidiBuffer blockOutput;

    int lastEditorWidth = 0;
    int editorsRunningHousekeeping = 0;
    Housekeeping housekeeping { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonvaleMistrelMidiFxProcessor)
};
