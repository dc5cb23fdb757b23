#pragma once

#include <JuceHeader.h>

#include "processor/BlockContext.h"
#include "processor/ChordImportResult.h"
#include "processor/ChordMapSnapshot.h"
#include "processor/LearnCapture.h"
#include "processor/NoteAudition.h"
#include "processor/NoteSnapper.h"
#include "processor/ProgressionModel.h"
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
    // The progression the notes snap to: the selection, the custom chords and the published chord map.
    ProgressionModel& getModel() noexcept { return model; }
    const ProgressionModel& getModel() const noexcept { return model; }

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
    // Members that the editor and the piano roll read or set directly.
    juce::StringArray builtInFavorites;
    juce::StringArray userFavorites;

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

    ProgressionModel model;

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
