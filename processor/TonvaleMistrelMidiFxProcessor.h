#pragma once

#include <JuceHeader.h>

#include "theory/ChordTimeline.h"
#include "theory/ProgressionPattern.h"

#include <array>
#include <atomic>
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
    // Members that the editor and the piano roll read or set directly.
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

    std::vector<double> customChordDurationsBeats;
    bool timingDragged = false;

    std::array<int, 128> inputToOutputNote {};
    std::array<int, 128> outputNoteRefCount {};
    bool wasPlaying = false;
    double sampleRate = 44100.0;
    int blockSize = 512;

    std::atomic<bool> bypassed { false };
    std::atomic<bool> spreadVoicing { true };
    int lastEditorWidth = 0;
    std::atomic<int> snapMode { 0 };

    std::shared_ptr<std::atomic<bool>> aliveFlag = std::make_shared<std::atomic<bool>> (true);
    juce::Synthesiser synth;
    std::atomic<bool> internalSound { true };

private:
    // Replaces the live timeline, scale and key under the timeline lock and counts one generation.
    void swapInChordTimeline (ChordTimeline newTimeline, std::vector<int> newScale, int newKeyPitchClass);
    void shiftCustomChordsInPlace (int interval);
    bool isValidPatternIndex (int index) const;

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
    int snapNote (int note, double positionBeats);
    void renderAudio (juce::AudioBuffer<float>& audio);
    void clearNoteMaps();

    // Collects everything one block sends; kept as a member so that its storage, sized in
    // prepareToPlay, is reused instead of allocated on the audio thread.
    juce::MidiBuffer blockOutput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonvaleMistrelMidiFxProcessor)
};
