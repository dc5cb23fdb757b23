#include "processor/TonvaleMistrelMidiFxProcessor.h"

#include "editor/TonvaleMistrelMidiFxEditor.h"
#include "processor/progression/SharedPatternCatalogue.h"
#include "theory/ChordDetection.h"

#include <cmath>
#include <utility>

namespace
{
// How often the message thread collects recorded notes and frees replaced chord maps.
constexpr int housekeepingIntervalMs = 40;

const juce::String learnSourceName { "your playing" };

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
    : TonvaleMistrelMidiFxProcessor (getSharedPatternCatalogue())
{
}

TonvaleMistrelMidiFxProcessor::TonvaleMistrelMidiFxProcessor (std::vector<ProgressionPattern> catalogue)
    : TonvaleMistrelMidiFxProcessor (std::make_shared<const std::vector<ProgressionPattern>> (std::move (catalogue)))
{
}

TonvaleMistrelMidiFxProcessor::TonvaleMistrelMidiFxProcessor (std::shared_ptr<const std::vector<ProgressionPattern>> catalogue)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      model (std::move (catalogue))
{
    soundingNotes.setPlayedNotesListener (&takeRecorder);

    if (! model.getCatalogue().empty())
    {
        model.selectPattern (findDefaultPatternIndex (model.getCatalogue()), 0, defaultLoopBars);
        startPreview();
    }

    // The piano plays at the assumed rate until the host names its own: a synthesiser without a
    // rate divides by zero and leaves every note silent.
    piano.prepare (sampleRate);
    blockOutput.ensureSize (outputMidiReserveBytes);
    updateChecker.start();
    housekeeping.startTimer (housekeepingIntervalMs);
}

TonvaleMistrelMidiFxProcessor::~TonvaleMistrelMidiFxProcessor()
{
    housekeeping.stopTimer();

    // A check that finishes late sees the cleared flag and drops its result; one still talking to
    // the server is abandoned rather than waited for.
    updateChecker.retire();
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
    snapper.endSoundingNotesAtNextBlock();
    preview.stop();
    piano.prepare (sampleRate);

    // Audition notes still sounding end with the others at the next block.
    audition.forgetEverything();
    blockOutput.ensureSize (outputMidiReserveBytes);
}

void TonvaleMistrelMidiFxProcessor::releaseResources()
{
    endEveryNoteAtNextBlock();
}

double TonvaleMistrelMidiFxProcessor::getTailLengthSeconds() const { return 2.0; }
bool TonvaleMistrelMidiFxProcessor::acceptsMidi() const { return true; }
bool TonvaleMistrelMidiFxProcessor::producesMidi() const { return true; }

void TonvaleMistrelMidiFxProcessor::reset()
{
    endEveryNoteAtNextBlock();
}

void TonvaleMistrelMidiFxProcessor::endEveryNoteAtNextBlock() noexcept
{
    // Hosts reset when they stop processing (a VST3 host's setProcessing (false)) and release when
    // they deactivate: nothing may sound on into what follows, whoever started it. The preview stays
    // switched on, as the user left it.
    snapper.endSoundingNotesAtNextBlock();
    preview.endSoundingNotesAtNextBlock();
    audition.endSoundingNotesAtNextBlock();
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

void TonvaleMistrelMidiFxProcessor::runHousekeeping()
{
    learnCapture.collect();
    takeRecorder.collect();
    model.freeRetiredChordMaps();
}

void TonvaleMistrelMidiFxProcessor::handHousekeepingToEditor()
{
    if (editorsRunningHousekeeping++ == 0)
        housekeeping.stopTimer();
}

void TonvaleMistrelMidiFxProcessor::takeHousekeepingBack()
{
    if (--editorsRunningHousekeeping == 0)
        housekeeping.startTimer (housekeepingIntervalMs);
}

//==============================================================================
void TonvaleMistrelMidiFxProcessor::processBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    blockOutput.clear();

    const auto context = readPlayHead (audio.getNumSamples());
    const auto chordMap = model.readForAudio();

    snapper.followPosition (context.hasPosition, context.ppq, chordMap.get());
    takeRecorder.beginBlock (context);
    soundingNotes.beginBlock (blockOutput);

    if (context.stopped)
        snapper.endSoundingNotes (blockOutput);

    hostPlaying.store (context.isPlaying, std::memory_order_relaxed);

    learnCapture.startIfRequested();
    processIncomingMidi (midi, context, chordMap.get());
    preview.play (context, chordMap.get(), snapper.getSnapMode(), snapper.isAnyKeyHeld(), blockOutput);
    learnCapture.advanceClock (context);
    audition.play (context.numSamples, sampleRate, blockOutput);
    piano.render (audio, blockOutput);

    // The host receives what this block sends in place of what it brought.
    midi.swapWith (blockOutput);
}

BlockContext TonvaleMistrelMidiFxProcessor::readPlayHead (int bufferSamples) const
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

    context.stopped = hostPlaying.load (std::memory_order_relaxed) && ! context.isPlaying;
    context.beatsPerSample = context.bpm / 60.0 / sampleRate;
    return context;
}

void TonvaleMistrelMidiFxProcessor::processIncomingMidi (const juce::MidiBuffer& midi,
                                                         const BlockContext& context,
                                                         const ChordMapSnapshot* map)
{
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        const auto samplePosition = metadata.samplePosition;

        if (message.isNoteOn())
        {
            // Playing any note stops the progression preview.
            preview.stopForPlayedNote (blockOutput);

            if (learnCapture.isCapturing())
            {
                learnCapture.noteOn (message.getNoteNumber(), message.getVelocity(), context.beatOffsetOf (samplePosition));
                snapper.noteOnAsPlayed (message, samplePosition, blockOutput);
                continue;
            }

            const double position = context.hasPosition ? context.ppq + context.beatOffsetOf (samplePosition) : 0.0;
            snapper.noteOn (message, samplePosition, position, map, blockOutput);
        }
        else if (message.isNoteOff())
        {
            if (learnCapture.isCapturing())
                learnCapture.noteOff (message.getNoteNumber(), context.beatOffsetOf (samplePosition));

            snapper.noteOff (message, samplePosition, blockOutput);
        }
        else
        {
            blockOutput.addEvent (metadata.data, metadata.numBytes, samplePosition);
        }
    }
}

//==============================================================================
void TonvaleMistrelMidiFxProcessor::startPreview()
{
    const auto map = model.getChordMap();
    preview.start (map.get(), snapper.getSnapMode());
}

void TonvaleMistrelMidiFxProcessor::saveCustomChordSet (const juce::String& name)
{
    const auto chords = model.getCustomChords();
    UserLibrary::saveCustomChordSet (name, chords.notes, chords.count);
}

juce::Result TonvaleMistrelMidiFxProcessor::loadCustomChordSet (const juce::String& name)
{
    std::vector<std::vector<int>> chords;
    const auto read = UserLibrary::readCustomChordSet (name, chords);

    if (read.wasOk())
        model.loadCustomChords (chords);

    return read;
}

ChordImportResult TonvaleMistrelMidiFxProcessor::takeLearnResult()
{
    auto notes = learnCapture.takeFinishedNotes();

    if (! notes.has_value())
        return {};

    return model.applyDetectedChords (detectChords (std::move (*notes)), learnSourceName);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TonvaleMistrelMidiFxProcessor();
}
