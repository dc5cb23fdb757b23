#include "processor/TonvaleMistrelMidiFxProcessor.h"

#include "editor/TonvaleMistrelMidiFxEditor.h"
#include "processor/BuiltInPiano.h"
#include "processor/PianoSampleVoice.h"
#include "processor/SharedPatternCatalogue.h"
#include "theory/SnapPitchClasses.h"

#include <cmath>

namespace
{
constexpr int numPianoVoices = 16;
constexpr int spreadSearchRangeSemitones = 24;

// Room for the events of a busy block; the buffer keeps any larger size it grows to.
constexpr size_t outputMidiReserveBytes = 32 * 1024;

const juce::String defaultPatternId { "167A_natural_minor_Emotional-Uplifting" };
const juce::String defaultPatternQuality { "extended" };
constexpr int defaultLoopBars = 2;

int findDefaultPatternIndex (const std::vector<ProgressionPattern>& catalogue)
{
    for (size_t i = 0; i < catalogue.size(); ++i)
        if (catalogue[i].id == defaultPatternId && catalogue[i].qualityFolder == defaultPatternQuality)
            return static_cast<int> (i);

    return 0;
}
} // namespace

TonvaleMistrelMidiFxProcessor::TonvaleMistrelMidiFxProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    for (auto& sounding : outputNoteSounding)
        sounding.store (false);

    customChordRoots.fill (-1);
    patternCatalogue = copySharedPatternCatalogue();
    clearNoteMaps();
    loadFavorites();

    takeOnsetBeats.fill (-1.0);
    captureOnsetBeats.fill (-1.0);
    takeVelocities.fill (100);
    captureVelocities.fill (100);

    for (int i = 0; i < numPianoVoices; ++i)
        synth.addVoice (new PianoSampleVoice());

    addBuiltInPianoSounds (synth);

    inputNoteHeld.fill (false);

    if (! patternCatalogue.empty())
    {
        selectPattern (findDefaultPatternIndex (patternCatalogue), 0, defaultLoopBars);
        startPreview();
    }

    blockOutput.ensureSize (outputMidiReserveBytes);
    startUpdateCheck();
}

TonvaleMistrelMidiFxProcessor::~TonvaleMistrelMidiFxProcessor()
{
    // A background task that finishes late sees the cleared flag and drops its result; a check still
    // talking to the server is abandoned rather than waited for.
    retireUpdateCheckOwner (*aliveFlag);

    if (updateRequest != nullptr)
        updateRequest->cancel();

    synth.clearVoices();
    synth.clearSounds();
    aliveFlag.reset();
}

//==============================================================================
const juce::String TonvaleMistrelMidiFxProcessor::getName() const
{
    return "Tonvale Mistrel";
}

void TonvaleMistrelMidiFxProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    // A rate that is not a positive finite number would turn every beat computation into
    // infinity or NaN; such a host keeps the previous rate.
    if (std::isfinite (newSampleRate) && newSampleRate > 0.0)
        sampleRate = newSampleRate;

    blockSize = juce::jmax (1, maximumBlockSize);
    clearNoteMaps();
    stopPreview();
    synth.setCurrentPlaybackSampleRate (sampleRate);
    auditionVoiceCount = 0;
    auditionFifo.reset();
    blockOutput.ensureSize (outputMidiReserveBytes);
}

void TonvaleMistrelMidiFxProcessor::releaseResources() {}

double TonvaleMistrelMidiFxProcessor::getTailLengthSeconds() const { return 2.0; }
bool TonvaleMistrelMidiFxProcessor::acceptsMidi() const { return true; }
bool TonvaleMistrelMidiFxProcessor::producesMidi() const { return true; }

void TonvaleMistrelMidiFxProcessor::reset()
{
    clearNoteMaps();
}

juce::AudioProcessorEditor* TonvaleMistrelMidiFxProcessor::createEditor()
{
    return new TonvaleMistrelMidiFxEditor (*this);
}

bool TonvaleMistrelMidiFxProcessor::hasEditor() const { return true; }
int TonvaleMistrelMidiFxProcessor::getNumPrograms() { return 1; }
int TonvaleMistrelMidiFxProcessor::getCurrentProgram() { return 0; }
void TonvaleMistrelMidiFxProcessor::setCurrentProgram (int) {}
const juce::String TonvaleMistrelMidiFxProcessor::getProgramName (int) { return {}; }
void TonvaleMistrelMidiFxProcessor::changeProgramName (int, const juce::String&) {}

void TonvaleMistrelMidiFxProcessor::clearNoteMaps()
{
    inputToOutputNote.fill (-1);
    outputNoteRefCount.fill (0);
}

//==============================================================================
void TonvaleMistrelMidiFxProcessor::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    blockOutput.clear();

    const auto context = readPlayHead (audio.getNumSamples());
    updateCurrentSegment (context);
    releaseNotesAtTransportStop (context);
    resetCaptureIfRequested();
    processIncomingMidi (midi, context);
    playPreview (context);
    resetTakeIfRequested();
    advanceCaptureClock (context);
    recordTake (context);
    playAuditionNotes (context);
    renderAudio (audio);

    // The host receives what this block sends in place of what it brought.
    midi.swapWith (blockOutput);
}

TonvaleMistrelMidiFxProcessor::BlockContext TonvaleMistrelMidiFxProcessor::readPlayHead (int bufferSamples) const
{
    BlockContext context;
    context.numSamples = bufferSamples >= 1 ? bufferSamples : blockSize;

    if (auto* hostPlayHead = getPlayHead())
    {
        if (const auto position = hostPlayHead->getPosition())
        {
            // Positions and tempi that are not finite numbers count as missing: they would poison
            // every beat computation and the conversions to sample offsets.
            if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
            {
                context.hasPosition = true;
                context.ppq = *ppq;
            }

            if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
                context.bpm = *bpm;

            context.isPlaying = position->getIsPlaying();
        }
    }

    context.stopped = wasPlaying && ! context.isPlaying;
    context.beatsPerSample = context.bpm / 60.0 / sampleRate;
    return context;
}

void TonvaleMistrelMidiFxProcessor::updateCurrentSegment (const BlockContext& context)
{
    if (! context.hasPosition)
        return;

    const juce::ScopedLock lock (timelineLock);

    if (! chordTimeline.segments.empty())
        currentSegmentIndex.store (chordTimeline.indexAt (context.ppq));
}

void TonvaleMistrelMidiFxProcessor::releaseNotesAtTransportStop (const BlockContext& context)
{
    if (context.stopped)
    {
        for (int note = 0; note < 128; ++note)
        {
            if (outputNoteRefCount[(size_t) note] > 0)
            {
                blockOutput.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0), 0);
                outputNoteSounding[(size_t) note].store (false);
            }
        }

        reset();
        inputNoteHeld.fill (false);
    }

    wasPlaying = context.isPlaying;
}

void TonvaleMistrelMidiFxProcessor::processIncomingMidi (const juce::MidiBuffer& midi, const BlockContext& context)
{
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();

        if (message.isNoteOn())
            handleNoteOn (message, metadata.samplePosition, context);
        else if (message.isNoteOff())
        {
            if (capturing.load())
                captureNoteOff (message.getNoteNumber(), metadata.samplePosition * context.beatsPerSample);

            handleNoteOff (message, metadata.samplePosition);
        }
        else
            blockOutput.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    }
}

void TonvaleMistrelMidiFxProcessor::handleNoteOn (const juce::MidiMessage& message, int samplePosition, const BlockContext& context)
{
    // Playing any note stops the progression preview.
    stopPreviewForPlayedNote();

    const int note = message.getNoteNumber();

    if (capturing.load())
    {
        // While learning, notes are collected as played and pass unsnapped and unmapped.
        captureNoteOn (note, message.getVelocity(), samplePosition * context.beatsPerSample);
        blockOutput.addEvent (message, samplePosition);
        return;
    }

    if (inputToOutputNote[(size_t) note] >= 0)
    {
        // The same key again before its note-off: it already sounds, so nothing more is sent.
        inputNoteHeld[(size_t) note] = true;
        return;
    }

    const double position = context.hasPosition
                                ? context.ppq + samplePosition * context.beatsPerSample
                                : 0.0;
    const int output = snapNote (note, position);

    inputToOutputNote[(size_t) note] = output;
    ++outputNoteRefCount[(size_t) output];
    inputNoteHeld[(size_t) note] = true;
    outputNoteSounding[(size_t) output].store (true);

    auto snapped = message;
    snapped.setNoteNumber (output);
    blockOutput.addEvent (snapped, samplePosition);
}

void TonvaleMistrelMidiFxProcessor::handleNoteOff (const juce::MidiMessage& message, int samplePosition)
{
    const int note = message.getNoteNumber();
    inputNoteHeld[(size_t) note] = false;
    const int mapped = inputToOutputNote[(size_t) note];

    if (mapped < 0)
    {
        outputNoteSounding[(size_t) note].store (false);
        blockOutput.addEvent (message, samplePosition);
        return;
    }

    inputToOutputNote[(size_t) note] = -1;
    auto& count = outputNoteRefCount[(size_t) mapped];

    if (count > 0)
        --count;

    // Another held key still sounds the same output note.
    if (count > 0)
        return;

    outputNoteSounding[(size_t) mapped].store (false);
    auto released = message;
    released.setNoteNumber (mapped);
    blockOutput.addEvent (released, samplePosition);
}

int TonvaleMistrelMidiFxProcessor::snapNote (int note, double positionBeats)
{
    std::vector<int> chordPitchClasses;
    int chordRoot = -1;
    std::vector<int> scale;
    int keyRoot = -1;

    {
        const juce::ScopedLock lock (timelineLock);

        if (! chordTimeline.segments.empty())
        {
            const auto& segment = chordTimeline.segmentAt (positionBeats);
            chordPitchClasses = segment.pitchClasses;
            chordRoot = segment.rootPitchClass;
        }

        scale = scalePitchClasses;
        keyRoot = keyPitchClass;
    }

    std::vector<int> pitchClasses;
    int root = -1;
    selectSnapPitchClasses (snapMode.load(), chordPitchClasses, chordRoot, scale, keyRoot, pitchClasses, root);

    if (bypassed.load() || pitchClasses.empty())
        return note;

    const auto candidates = collectSnapCandidates (pitchClasses, root);

    if (candidates.empty())
        return note;

    const int lastIndex = static_cast<int> (candidates.size()) - 1;
    // The shift is unbounded; widen before adding so that no sum overflows.
    const auto shifted = (juce::int64) findNearestIndex (candidates, note) + (juce::int64) snapShift.load();
    int output = candidates[(size_t) juce::jlimit ((juce::int64) 0, (juce::int64) lastIndex, shifted)];

    if (spreadVoicing.load() && outputNoteRefCount[(size_t) output] != 0)
    {
        // Give way to the nearest free chord note, measured from the key that was played.
        int bestDistance = spreadSearchRangeSemitones + 1;

        for (int candidate : candidates)
        {
            const int distance = std::abs (candidate - note);

            if (outputNoteRefCount[(size_t) candidate] == 0 && distance < bestDistance)
            {
                bestDistance = distance;
                output = candidate;
            }
        }
    }

    return output;
}

void TonvaleMistrelMidiFxProcessor::renderAudio (juce::AudioBuffer<float>& audio)
{
    audio.clear();

    if (! internalSound.load())
    {
        // The piano hears no MIDI while it is off, so it would miss the releases of the notes it
        // was playing: silence them now, so that only notes started after it is back on sound.
        synth.allNotesOff (0, false);
        return;
    }

    if (audio.getNumSamples() < 1)
        return;

    synth.renderNextBlock (audio, blockOutput, 0, audio.getNumSamples());

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        auto* samples = audio.getWritePointer (channel);

        for (int i = 0; i < audio.getNumSamples(); ++i)
            samples[i] = std::tanh (samples[i]);
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TonvaleMistrelMidiFxProcessor();
}
