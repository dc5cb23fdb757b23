#include "processor/TonvaleMistrelMidiFxProcessor.h"

#include "editor/TonvaleMistrelMidiFxEditor.h"
#include "processor/BuiltInPiano.h"
#include "processor/PianoSampleVoice.h"
#include "processor/SharedPatternCatalogue.h"
#include "theory/SnapPitchClasses.h"

#include <cmath>
#include <utility>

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
    endSoundingNotes (false);
    stopPreview();
    synth.setCurrentPlaybackSampleRate (sampleRate);

    // Audition notes still sounding end with the others at the next block.
    for (int i = 0; i < auditionVoiceCount; ++i)
    {
        noteOffsLeftByHost[0][(size_t) auditionVoices[(size_t) i].noteNumber] = true;
        anyNoteOffsLeftByHost = true;
    }

    auditionVoiceCount = 0;
    auditionFifo.reset();
    blockOutput.ensureSize (outputMidiReserveBytes);
}

void TonvaleMistrelMidiFxProcessor::releaseResources()
{
    endSoundingNotes (false);
}

double TonvaleMistrelMidiFxProcessor::getTailLengthSeconds() const { return 2.0; }
bool TonvaleMistrelMidiFxProcessor::acceptsMidi() const { return true; }
bool TonvaleMistrelMidiFxProcessor::producesMidi() const { return true; }

void TonvaleMistrelMidiFxProcessor::reset()
{
    endSoundingNotes (false);
}

juce::AudioProcessorEditor* TonvaleMistrelMidiFxProcessor::createEditor()
{
    return new TonvaleMistrelMidiFxEditor (*this);
}

bool TonvaleMistrelMidiFxProcessor::hasEditor() const { return true; }
int TonvaleMistrelMidiFxProcessor::getNumPrograms() { return 1; }
int TonvaleMistrelMidiFxProcessor::getCurrentProgram() { return 0; }
void TonvaleMistrelMidiFxProcessor::setCurrentProgram (int) {}
// Hosts and the VST3 validator list the one program by its name; an empty one fails validation.
const juce::String TonvaleMistrelMidiFxProcessor::getProgramName (int) { return "Default"; }
void TonvaleMistrelMidiFxProcessor::changeProgramName (int, const juce::String&) {}

void TonvaleMistrelMidiFxProcessor::clearNoteMaps()
{
    for (auto& channel : inputToOutputNote)
        channel.fill (-1);

    for (auto& channel : outputNoteRefCount)
        channel.fill (0);
}

bool TonvaleMistrelMidiFxProcessor::soundsOnAnyChannel (int note) const
{
    for (const auto& channel : outputNoteRefCount)
        if (channel[(size_t) note] > 0)
            return true;

    return false;
}

bool TonvaleMistrelMidiFxProcessor::heldOnAnyChannel (int note) const
{
    for (const auto& channel : inputToOutputNote)
        if (channel[(size_t) note] >= 0)
            return true;

    return false;
}

void TonvaleMistrelMidiFxProcessor::endSoundingNotes (bool inThisBlock)
{
    for (int channel = 0; channel < midiChannels; ++channel)
    {
        for (int note = 0; note < 128; ++note)
        {
            auto& count = outputNoteRefCount[(size_t) channel][(size_t) note];

            if (count <= 0)
                continue;

            if (inThisBlock)
            {
                blockOutput.addEvent (juce::MidiMessage::noteOff (channel + 1, note, (juce::uint8) 0), 0);
            }
            else
            {
                noteOffsLeftByHost[(size_t) channel][(size_t) note] = true;
                anyNoteOffsLeftByHost = true;
            }

            count = 0;
            outputNoteSounding[(size_t) note].store (false);
        }

        for (auto& output : inputToOutputNote[(size_t) channel])
            if (output >= 0)
                output = keyNoteEndedByHost;
    }

    inputNoteHeld.fill (false);
}

void TonvaleMistrelMidiFxProcessor::sendNoteOffsLeftByHost()
{
    if (! std::exchange (anyNoteOffsLeftByHost, false))
        return;

    for (int channel = 0; channel < midiChannels; ++channel)
    {
        for (int note = 0; note < 128; ++note)
        {
            if (std::exchange (noteOffsLeftByHost[(size_t) channel][(size_t) note], false))
                blockOutput.addEvent (juce::MidiMessage::noteOff (channel + 1, note, (juce::uint8) 0), 0);
        }
    }
}

//==============================================================================
void TonvaleMistrelMidiFxProcessor::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    blockOutput.clear();

    const auto context = readPlayHead (audio.getNumSamples());
    updateCurrentSegment (context);
    sendNoteOffsLeftByHost();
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
        endSoundingNotes (true);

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
    const auto channel = (size_t) (message.getChannel() - 1);
    auto& key = inputToOutputNote[channel][(size_t) note];

    if (capturing.load())
    {
        // While learning, notes are collected as played and pass unsnapped and unmapped; so does
        // their release, also for a key whose earlier note the host ended.
        if (key == keyNoteEndedByHost)
            key = -1;

        captureNoteOn (note, message.getVelocity(), samplePosition * context.beatsPerSample);
        blockOutput.addEvent (message, samplePosition);
        return;
    }

    if (key >= 0)
    {
        // The same key again before its note-off: it already sounds, so nothing more is sent.
        inputNoteHeld[(size_t) note] = true;
        return;
    }

    // A new key, or one struck again after the host ended its note: it sounds afresh.
    const double position = context.hasPosition
                                ? context.ppq + samplePosition * context.beatsPerSample
                                : 0.0;
    const int output = snapNote (note, position);

    key = output;
    ++outputNoteRefCount[channel][(size_t) output];
    inputNoteHeld[(size_t) note] = true;
    outputNoteSounding[(size_t) output].store (true);

    auto snapped = message;
    snapped.setNoteNumber (output);
    blockOutput.addEvent (snapped, samplePosition);
}

void TonvaleMistrelMidiFxProcessor::handleNoteOff (const juce::MidiMessage& message, int samplePosition)
{
    const int note = message.getNoteNumber();
    const auto channel = (size_t) (message.getChannel() - 1);
    const int mapped = std::exchange (inputToOutputNote[channel][(size_t) note], -1);
    inputNoteHeld[(size_t) note] = heldOnAnyChannel (note);

    // The host's stop or re-prepare has already ended this key's note; a note-off now could only
    // cut a note that a later key sounds.
    if (mapped == keyNoteEndedByHost)
        return;

    if (mapped < 0)
    {
        outputNoteSounding[(size_t) note].store (soundsOnAnyChannel (note));
        blockOutput.addEvent (message, samplePosition);
        return;
    }

    auto& count = outputNoteRefCount[channel][(size_t) mapped];

    if (count > 0)
        --count;

    // Another held key still sounds the same output note on this channel.
    if (count > 0)
        return;

    outputNoteSounding[(size_t) mapped].store (soundsOnAnyChannel (mapped));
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

    if (spreadVoicing.load() && soundsOnAnyChannel (output))
    {
        // Give way to the nearest chord note that sounds on no channel, measured from the key that
        // was played.
        int bestDistance = spreadSearchRangeSemitones + 1;

        for (int candidate : candidates)
        {
            const int distance = std::abs (candidate - note);

            if (! soundsOnAnyChannel (candidate) && distance < bestDistance)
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
