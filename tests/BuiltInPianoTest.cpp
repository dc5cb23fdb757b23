#include "processor/piano/BuiltInPiano.h"
#include "processor/piano/PianoSampleSound.h"
#include "processor/piano/PianoSampleVoice.h"
#include "tests/ProcessorHarness.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace
{
using Events = std::vector<std::pair<juce::MidiMessage, int>>;

juce::MidiMessage on (int note, int velocity = 100) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity); }
juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note, (juce::uint8) 0); }

double noteHz (double midiNote) { return 440.0 * std::pow (2.0, (midiNote - 69.0) / 12.0); }

double centsBetween (double hz, double referenceHz) { return 1200.0 * std::log2 (hz / referenceHz); }

// Fundamental frequency by YIN (cumulative-mean-normalised difference), searched between minHz and
// maxHz: the first lag whose difference dips clearly, then read more finely at a multiple of it.
double estimatePitchHz (const std::vector<float>& signal, double rate, double minHz, double maxHz)
{
    const int minLag = juce::jmax (2, (int) std::floor (rate / maxHz));
    const int maxLag = (int) std::ceil (rate / minHz);
    const int window = (int) signal.size() - maxLag - 2;

    if (window < maxLag)
        return 0.0;

    std::vector<double> difference ((size_t) maxLag + 2, 0.0);

    for (int lag = 1; lag <= maxLag + 1; ++lag)
    {
        double sum = 0.0;

        for (int i = 0; i < window; ++i)
        {
            const double d = (double) signal[(size_t) i] - (double) signal[(size_t) (i + lag)];
            sum += d * d;
        }

        difference[(size_t) lag] = sum;
    }

    std::vector<double> normalised (difference.size(), 1.0);
    double running = 0.0;

    for (int lag = 1; lag <= maxLag + 1; ++lag)
    {
        running += difference[(size_t) lag];
        normalised[(size_t) lag] = running > 0.0 ? difference[(size_t) lag] * lag / running : 1.0;
    }

    int best = -1;

    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        if (normalised[(size_t) lag] < 0.2)
        {
            while (lag < maxLag && normalised[(size_t) lag + 1] < normalised[(size_t) lag])
                ++lag;

            best = lag;
            break;
        }
    }

    if (best < 0)
    {
        best = minLag;

        for (int lag = minLag; lag <= maxLag; ++lag)
            if (normalised[(size_t) lag] < normalised[(size_t) best])
                best = lag;
    }

    auto parabolaOffset = [] (double left, double centre, double right) {
        const double curvature = left - 2.0 * centre + right;
        return curvature > 0.0 ? 0.5 * (left - right) / curvature : 0.0;
    };

    const double period = best + parabolaOffset (normalised[(size_t) best - 1], normalised[(size_t) best], normalised[(size_t) best + 1]);

    // A period of a few samples cannot be read to a few cents from one dip, so the dip at a
    // multiple of it, some 200 samples on, gives the period to a small fraction of a sample.
    const int periods = juce::jmax (1, (int) std::lround (200.0 / period));
    const int predicted = (int) std::lround (period * periods);
    const int reach = (int) (period / 2.0);
    const int window2 = (int) signal.size() - (predicted + reach + 2);

    if (window2 < 2 * predicted)
        return rate / period;

    auto differenceAt = [&] (int lag) {
        double sum = 0.0;

        for (int i = 0; i < window2; ++i)
        {
            const double d = (double) signal[(size_t) i] - (double) signal[(size_t) (i + lag)];
            sum += d * d;
        }

        return sum;
    };

    // Downhill from the predicted lag to the dip itself, never to the next multiple.
    int multiple = predicted;

    while (multiple > predicted - reach && differenceAt (multiple - 1) < differenceAt (multiple))
        --multiple;

    while (multiple < predicted + reach && differenceAt (multiple + 1) < differenceAt (multiple))
        ++multiple;

    const double refined = multiple + parabolaOffset (differenceAt (multiple - 1), differenceAt (multiple), differenceAt (multiple + 1));
    return rate * periods / refined;
}

// How far a measured pitch may lie from the equal-tempered note. The piano is stretch-tuned (its top
// octave sounds up to about 50 cents sharp); a wrong recording or a wrong rate is 100 cents or more off.
constexpr double pitchToleranceCents = 60.0;

// The pitch of a piano tone expected near a note: the search spans a little under an octave either
// way, so neither the second partial nor a subharmonic can pass for the fundamental.
double measurePitchNear (const std::vector<float>& signal, double rate, int expectedNote)
{
    const double expected = noteHz (expectedNote);
    return estimatePitchHz (signal, rate, expected / 1.8, expected * 1.8);
}

// The mono mix of a stretch of a buffer.
std::vector<float> monoMix (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    std::vector<float> mix ((size_t) numSamples, 0.0f);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < numSamples; ++i)
            mix[(size_t) i] += buffer.getSample (channel, start + i);

    return mix;
}

std::unique_ptr<juce::AudioFormatReader> openEmbeddedFlac (const std::string& resourceName)
{
    int numBytes = 0;
    const char* bytes = BinaryData::getNamedResource (resourceName.c_str(), numBytes);

    if (bytes == nullptr)
        return nullptr;

    juce::FlacAudioFormat format;
    return std::unique_ptr<juce::AudioFormatReader> (
        format.createReaderFor (new juce::MemoryInputStream (bytes, (size_t) numBytes, false), true));
}

// A processor with the piano on and snapping off, so a played note sounds at its own pitch.
// Every block starts from a buffer full of non-zero values, so a block that leaves it untouched
// shows.
class PianoRender : public ::testing::Test
{
protected:
    explicit PianoRender (double rate = 48000.0)
        : host (rate, blockSamples)
    {
        host.processor.getPiano().setSoundOn (true);
        host.processor.getSnapper().setBypassed (true);
    }

    // Renders blocks until at least numSamples are collected; the events go into the first block.
    juce::AudioBuffer<float> render (const Events& events, int numSamples)
    {
        const int blocks = (numSamples + blockSamples - 1) / blockSamples;
        juce::AudioBuffer<float> output (2, blocks * blockSamples);

        for (int block = 0; block < blocks; ++block)
        {
            juce::AudioBuffer<float> audio (2, blockSamples);
            juce::MidiBuffer midi;

            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (audio.getWritePointer (channel), 0.25f, blockSamples);

            if (block == 0)
                for (const auto& [message, position] : events)
                    midi.addEvent (message, position);

            host.processor.processBlock (audio, midi);

            for (int channel = 0; channel < 2; ++channel)
                output.copyFrom (channel, block * blockSamples, audio, channel, 0, blockSamples);
        }

        return output;
    }

    static constexpr int blockSamples = 512;
    ProcessorHarness host;
};

float peakOf (const juce::AudioBuffer<float>& buffer)
{
    return buffer.getMagnitude (0, buffer.getNumSamples());
}

bool isExactlySilent (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (channel, i) != 0.0f)
                return false;

    return true;
}
} // namespace

//==============================================================================
TEST (EmbeddedResources, LookUpByExactNameOnly)
{
    int numBytes = -1;
    const char* bytes = BinaryData::getNamedResource ("A0_flac", numBytes);
    ASSERT_NE (bytes, nullptr);
    EXPECT_EQ (numBytes, BinaryData::A0_flacSize);
    ASSERT_GT (numBytes, 4);
    EXPECT_EQ (std::memcmp (bytes, "fLaC", 4), 0);

    for (const char* name : { "a0_flac", "A0.flac", "A0", "", "C9_flac" })
    {
        numBytes = -1;
        EXPECT_EQ (BinaryData::getNamedResource (name, numBytes), nullptr) << name;
        EXPECT_EQ (numBytes, 0) << name;
    }

    numBytes = -1;
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, numBytes), nullptr);
    EXPECT_EQ (numBytes, 0);
}

// Every recording decodes, and plays the pitch of the root the table gives it: a recording
// embedded under the wrong name, or converted at the wrong rate, is off by a semitone or more.
TEST (EmbeddedResources, EveryPianoSampleDecodesAtItsRoot)
{
    for (const auto& sample : pianoSamples)
    {
        const std::string name = std::string (sample.resourceStem) + "_flac";
        const auto reader = openEmbeddedFlac (name);
        ASSERT_NE (reader, nullptr) << name;
        EXPECT_GT (reader->sampleRate, 0.0) << name;
        EXPECT_GE (reader->numChannels, 1u) << name;
        EXPECT_LE (reader->numChannels, 2u) << name;
        // The piano keeps 16 bits of each sample: a deeper recording would lose its lowest bits.
        EXPECT_EQ (reader->bitsPerSample, 16u) << name;

        // At least a second of sound: a cut that leaves only the attack would make every note a click.
        ASSERT_GE (reader->lengthInSamples, (juce::int64) reader->sampleRate) << name;

        const int start = (int) (0.05 * reader->sampleRate);
        const int length = (int) (0.4 * reader->sampleRate);
        juce::AudioBuffer<float> decoded ((int) reader->numChannels, length);
        ASSERT_TRUE (reader->read (&decoded, 0, length, start, true, true)) << name;

        const float peak = peakOf (decoded);
        EXPECT_GT (peak, 0.01f) << name;
        EXPECT_LE (peak, 1.0f) << name;

        const double hz = measurePitchNear (monoMix (decoded, 0, length), reader->sampleRate, sample.rootNote);
        EXPECT_NEAR (centsBetween (hz, noteHz (sample.rootNote)), 0.0, pitchToleranceCents)
            << name << " measured " << hz << " Hz for root " << sample.rootNote;
    }
}

//==============================================================================
TEST (BuiltInPianoSounds, EveryNoteBelongsToTheSampleWithTheNearestRoot)
{
    juce::Synthesiser synth;
    addBuiltInPianoSounds (synth);
    ASSERT_EQ (synth.getNumSounds(), (int) pianoSamples.size());

    for (int i = 0; i < synth.getNumSounds(); ++i)
    {
        auto* sound = dynamic_cast<PianoSampleSound*> (synth.getSound (i).get());
        ASSERT_NE (sound, nullptr);
        EXPECT_EQ (sound->getName(), juce::String (pianoSamples[(size_t) i].resourceStem));
        ASSERT_TRUE (sound->hasSampleData()) << pianoSamples[(size_t) i].resourceStem;
        EXPECT_GT (sound->getSample().getNumStoredSamples(), DecodedPianoSample::headroom);
    }

    // The ends of the keyboard and the edges of the ranges on either side of a root.
    const std::map<int, juce::String> owners {
        { 0, "A0" },
        { 21, "A0" },
        { 22, "A0" },
        { 23, "C1" },
        { 25, "C1" },
        { 26, "Ds1" },
        { 59, "C4" },
        { 60, "C4" },
        { 61, "C4" },
        { 62, "Ds4" },
        { 104, "A7" },
        { 106, "A7" },
        { 107, "C8" },
        { 108, "C8" },
        { 127, "C8" },
    };

    for (int note = 0; note < 128; ++note)
    {
        juce::StringArray claimedBy;

        for (int i = 0; i < synth.getNumSounds(); ++i)
            if (synth.getSound (i)->appliesToNote (note))
                claimedBy.add (dynamic_cast<PianoSampleSound*> (synth.getSound (i).get())->getName());

        ASSERT_EQ (claimedBy.size(), 1) << "note " << note << ": " << claimedBy.joinIntoString (",");

        if (const auto owner = owners.find (note); owner != owners.end())
        {
            EXPECT_EQ (claimedBy[0], owner->second) << "note " << note;
        }
    }
}

// A recording that is missing or does not decode drops out alone: its notes have no sound and
// every other recording still plays.
TEST (BuiltInPianoSounds, ABadRecordingLeavesOnlyItsOwnNotesSilent)
{
    static const char garbage[] = "fLaC but not really a stream header at all";

    const std::map<std::string, std::pair<const char*, int>> replaced {
        { "C1_flac", { nullptr, 0 } },                // missing
        { "C4_flac", { garbage, sizeof (garbage) } }, // not FLAC
        { "Fs6_flac", { garbage, 0 } },               // empty
    };

    juce::Synthesiser synth;
    addPianoSounds (synth, [&replaced] (const char* name, int& numBytes) {
        if (const auto it = replaced.find (name); it != replaced.end())
        {
            numBytes = it->second.second;
            return it->second.first;
        }

        return BinaryData::getNamedResource (name, numBytes);
    });

    ASSERT_EQ (synth.getNumSounds(), (int) pianoSamples.size() - 3);

    for (int note = 0; note < 128; ++note)
    {
        const std::string owner = std::string (pianoSamples[(size_t) pianoSampleIndexForNote (note)].resourceStem) + "_flac";
        int claims = 0;

        for (int i = 0; i < synth.getNumSounds(); ++i)
            claims += synth.getSound (i)->appliesToNote (note) ? 1 : 0;

        EXPECT_EQ (claims, replaced.count (owner) != 0 ? 0 : 1) << "note " << note;
    }
}

//==============================================================================
namespace
{
// The piano as JUCE's own sampler plays it: a juce::SamplerSound per recording, which decodes and
// owns its copy, played by juce::SamplerVoice. The shared recordings must sound exactly like it.
void addJuceSamplerPiano (juce::Synthesiser& synth)
{
    for (int i = 0; i < 16; ++i)
        synth.addVoice (new juce::SamplerVoice());

    for (size_t row = 0; row < pianoSamples.size(); ++row)
    {
        juce::BigInteger notes;

        for (int note = 0; note < 128; ++note)
            if (pianoSampleIndexForNote (note) == (int) row)
                notes.setBit (note);

        const auto reader = openEmbeddedFlac (std::string (pianoSamples[row].resourceStem) + "_flac");
        ASSERT_NE (reader, nullptr);
        const double duration = (double) reader->lengthInSamples / reader->sampleRate;
        synth.addSound (new juce::SamplerSound (pianoSamples[row].resourceStem, *reader, notes, pianoSamples[row].rootNote, 0.002, 1.0, duration + 0.5));
    }
}

juce::AudioBuffer<float> renderSynth (juce::Synthesiser& synth, double rate, const std::vector<std::pair<juce::MidiMessage, int>>& events, int numSamples)
{
    synth.setCurrentPlaybackSampleRate (rate);
    juce::AudioBuffer<float> output (2, numSamples);
    output.clear();
    constexpr int block = 480;

    for (int start = 0; start < numSamples; start += block)
    {
        const int length = juce::jmin (block, numSamples - start);
        juce::MidiBuffer midi;

        for (const auto& [message, position] : events)
            if (position >= start && position < start + length)
                midi.addEvent (message, position - start);

        juce::AudioBuffer<float> audio (output.getArrayOfWritePointers(), 2, start, length);
        synth.renderNextBlock (audio, midi, 0, length);
    }

    return output;
}
} // namespace

// Decoding several recordings at once must give each sound the whole recording, sample for
// sample what a sampler sound that decodes its own copy holds as float.
TEST (SharedPianoRecordings, HoldExactlyWhatASamplerSoundDecodes)
{
    juce::Synthesiser reference;
    addJuceSamplerPiano (reference);
    juce::Synthesiser shared;
    addBuiltInPianoSounds (shared);
    ASSERT_EQ (shared.getNumSounds(), reference.getNumSounds());

    for (int i = 0; i < reference.getNumSounds(); ++i)
    {
        const auto* expected = dynamic_cast<juce::SamplerSound*> (reference.getSound (i).get())->getAudioData();
        const auto& sample = dynamic_cast<PianoSampleSound*> (shared.getSound (i).get())->getSample();
        const auto* name = pianoSamples[(size_t) i].resourceStem;
        ASSERT_NE (expected, nullptr) << name;
        ASSERT_EQ (sample.numChannels, expected->getNumChannels()) << name;
        ASSERT_EQ (sample.getNumStoredSamples(), expected->getNumSamples()) << name;
        EXPECT_EQ (sample.length, sample.getNumStoredSamples() - 4) << name;

        for (int channel = 0; channel < expected->getNumChannels(); ++channel)
        {
            int differences = 0;

            for (int s = 0; s < expected->getNumSamples(); ++s)
                differences += DecodedPianoSample::toFloat (sample.getChannel (channel)[s]) != expected->getSample (channel, s) ? 1 : 0;

            EXPECT_EQ (differences, 0) << name << " channel " << channel;
        }
    }
}

// A source deeper than 16 bits keeps its top 16, one in floating point is left silent, and a
// stereo source plays both channels: what the stored integers give back, whatever the source.
TEST (DecodedPianoSamples, KeepTheTopSixteenBitsOfEverySource)
{
    struct Case
    {
        const char* name;
        int bitsPerSample;
        bool floatingPoint;
        int numChannels;
    };

    for (const auto& c : { Case { "16-bit stereo", 16, false, 2 }, Case { "24-bit mono", 24, false, 1 }, Case { "8-bit, three channels", 8, false, 3 }, Case { "float", 32, true, 2 } })
    {
        // A ramp through the whole range, written at the source's depth.
        constexpr int length = 10000;
        juce::AudioBuffer<float> source (c.numChannels, length);

        for (int channel = 0; channel < c.numChannels; ++channel)
            for (int i = 0; i < length; ++i)
                source.setSample (channel, i, (float) (channel % 2 == 0 ? 1 : -1) * (-1.0f + 2.0f * (float) i / (float) length));

        juce::MemoryBlock bytes;
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (bytes, false), 48000.0, (unsigned int) c.numChannels, c.bitsPerSample, {}, 0));
            ASSERT_NE (writer, nullptr) << c.name;
            writer->writeFromAudioSampleBuffer (source, 0, length);
        }

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (bytes, false), true));
        ASSERT_NE (reader, nullptr) << c.name;
        juce::AudioBuffer<float> asFloat (juce::jmin (2, c.numChannels), length + 4);
        reader->read (&asFloat, 0, length + 4, 0, true, true);

        const auto sample = decodePianoSample (*reader, 10.0);

        if (c.floatingPoint)
        {
            EXPECT_EQ (sample.length, 0) << c.name;
            continue;
        }

        ASSERT_EQ (sample.length, length) << c.name;
        ASSERT_EQ (sample.numChannels, asFloat.getNumChannels()) << c.name;

        for (int channel = 0; channel < sample.numChannels; ++channel)
            for (int i = 0; i < sample.getNumStoredSamples(); ++i)
            {
                const float expected = c.bitsPerSample <= 16 ? asFloat.getSample (channel, i) : (float) std::floor (asFloat.getSample (channel, i) * 32768.0f) / 32768.0f;
                ASSERT_EQ (DecodedPianoSample::toFloat (sample.getChannel (channel)[i]), expected) << c.name << " channel " << channel << " sample " << i;
            }
    }
}

// Every instance plays the same decoded recordings, and they outlive the last instance: closing it
// frees none of them, and a later instance plays the same ones without decoding them again.
TEST (SharedPianoRecordings, AreSharedByEveryInstanceAndOutliveTheLast)
{
    const auto sampleAddresses = [] (TonvaleMistrelMidiFxProcessor& processor) {
        std::vector<const DecodedPianoSample*> addresses;

        for (int i = 0; i < processor.getPiano().getSynthesiser().getNumSounds(); ++i)
            addresses.push_back (&dynamic_cast<PianoSampleSound*> (processor.getPiano().getSynthesiser().getSound (i).get())->getSample());

        return addresses;
    };

    std::weak_ptr<const PianoRecordings> recordings;
    std::vector<const DecodedPianoSample*> addresses;

    {
        auto first = std::make_unique<TonvaleMistrelMidiFxProcessor>();
        TonvaleMistrelMidiFxProcessor second;
        recordings = getSharedBuiltInPianoRecordings();

        addresses = sampleAddresses (*first);
        ASSERT_EQ (addresses.size(), pianoSamples.size());
        EXPECT_EQ (sampleAddresses (second), addresses);

        for (size_t row = 0; row < addresses.size(); ++row)
            EXPECT_EQ (addresses[row], &*recordings.lock()->samples[row]) << pianoSamples[row].resourceStem;

        // The first instance going leaves the second one's piano whole.
        first.reset();
        EXPECT_EQ (sampleAddresses (second), addresses);
    }

    EXPECT_FALSE (recordings.expired());

    TonvaleMistrelMidiFxProcessor later;
    EXPECT_EQ (sampleAddresses (later), addresses);
}

// The voice that reads the shared recordings plays exactly what JUCE's sampler voice plays: notes
// across the keyboard and at its ends, velocities, releases, and more notes than voices.
TEST (PianoSampleVoice, SoundsExactlyLikeJucesSamplerVoice)
{
    std::vector<std::pair<juce::MidiMessage, int>> events;

    for (int i = 0; i < 20; ++i)
        events.push_back ({ on (20 + i * 5, (juce::uint8) (40 + i * 4)), 100 + i * 37 });

    for (const int note : { 0, 127, 22, 23 })
        events.push_back ({ on (note, 127), 2000 });

    for (int i = 0; i < 20; i += 3)
        events.push_back ({ off (20 + i * 5), 9000 + i * 11 });

    events.push_back ({ juce::MidiMessage::allNotesOff (1), 60000 });
    events.push_back ({ on (64, 90), 61000 });

    for (const double rate : { 44100.0, 48000.0 })
    {
        juce::Synthesiser reference;
        addJuceSamplerPiano (reference);
        juce::Synthesiser shared;

        for (int i = 0; i < 16; ++i)
            shared.addVoice (new PianoSampleVoice());

        addBuiltInPianoSounds (shared);

        const auto expected = renderSynth (reference, rate, events, 80000);
        const auto actual = renderSynth (shared, rate, events, 80000);
        EXPECT_GT (peakOf (expected), 0.1f);

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (std::memcmp (actual.getReadPointer (channel), expected.getReadPointer (channel), sizeof (float) * 80000), 0)
                << "channel " << channel << " at " << rate << " Hz";
    }
}

//==============================================================================
TEST_F (PianoRender, SixteenVoicesAtFullVelocityStayFiniteAndWithinFullScale)
{
    // Low and middle notes carry the most energy; more keys than voices forces voice stealing.
    Events events;

    for (int i = 0; i < 24; ++i)
        events.push_back ({ on (24 + i * 2, 127), i % blockSamples });

    const auto audio = render (events, 48000);

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const float sample = audio.getSample (channel, i);
            ASSERT_TRUE (std::isfinite (sample)) << "channel " << channel << " sample " << i;
            ASSERT_LE (std::abs (sample), 1.0f) << "channel " << channel << " sample " << i;
        }

    // The bound holds for a loud sound, not for silence.
    EXPECT_GT (peakOf (audio), 0.5f);

    int active = 0;

    for (int i = 0; i < host.processor.getPiano().getSynthesiser().getNumVoices(); ++i)
        active += host.processor.getPiano().getSynthesiser().getVoice (i)->isVoiceActive() ? 1 : 0;

    EXPECT_EQ (active, 16);
}

TEST_F (PianoRender, PianoOffGivesExactZerosWhileTheMidiStillFlows)
{
    host.processor.getPiano().setSoundOn (false);

    juce::AudioBuffer<float> audio (2, blockSamples);
    juce::MidiBuffer midi;

    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (audio.getWritePointer (channel), 0.25f, blockSamples);

    for (int i = 0; i < 16; ++i)
        midi.addEvent (on (40 + i, 127), i);

    host.processor.processBlock (audio, midi);
    EXPECT_EQ (midi.getNumEvents(), 16);
    EXPECT_TRUE (isExactlySilent (audio));
    EXPECT_TRUE (isExactlySilent (render ({}, 24000)));
}

TEST_F (PianoRender, SwitchingThePianoOffSilencesTheNextBlock)
{
    EXPECT_GT (peakOf (render ({ { on (60, 127), 0 } }, 4096)), 0.05f);

    host.processor.getPiano().setSoundOn (false);
    EXPECT_TRUE (isExactlySilent (render ({}, 4096)));
}

// Notes played while the piano is off stay unheard when it comes on; a new note sounds.
TEST_F (PianoRender, AfterSwitchingOnOnlyNotesThatStartAfterwardsSound)
{
    host.processor.getPiano().setSoundOn (false);
    render ({ { on (60, 127), 0 }, { on (64, 127), 0 } }, blockSamples);

    host.processor.getPiano().setSoundOn (true);
    EXPECT_TRUE (isExactlySilent (render ({}, 4096)));
    EXPECT_GT (peakOf (render ({ { on (67, 127), 0 } }, 4096)), 0.05f);
}

// A note that sounded when the piano went off, and was released while it was off, must not come
// back, still held, when the piano comes on again: the piano drops its voices while it is off.
TEST_F (PianoRender, ANoteReleasedWhileThePianoIsOffStaysSilent)
{
    EXPECT_GT (peakOf (render ({ { on (60, 127), 0 } }, 4096)), 0.05f);

    host.processor.getPiano().setSoundOn (false);
    render ({ { off (60), 0 } }, 4096);

    host.processor.getPiano().setSoundOn (true);
    EXPECT_TRUE (isExactlySilent (render ({}, 4096)));
}

//==============================================================================
// A note between two roots is its nearest recording transposed: its pitch must be the note's own,
// at the recordings' rate and at another host rate.
class PianoPitch : public PianoRender,
                   public ::testing::WithParamInterface<double>
{
protected:
    PianoPitch()
        : PianoRender (GetParam())
    {
    }
};

TEST_P (PianoPitch, RenderedPitchMatchesTheNote)
{
    const double rate = GetParam();

    // Raised and lowered by one semitone across the range, and the root itself for reference.
    for (int note : { 34, 38, 46, 56, 60, 61, 62, 70, 77, 85, 94 })
    {
        const auto audio = render ({ { on (note, 100), 0 } }, (int) (0.6 * rate));
        const int start = (int) (0.1 * rate);
        const double hz = measurePitchNear (monoMix (audio, start, (int) (0.45 * rate)), rate, note);

        EXPECT_NEAR (centsBetween (hz, noteHz (note)), 0.0, pitchToleranceCents)
            << "note " << note << " at " << rate << " Hz measured " << hz << " Hz";

        render ({ { off (note), 0 } }, (int) (1.2 * rate));
    }
}

INSTANTIATE_TEST_SUITE_P (HostRates, PianoPitch, ::testing::Values (48000.0, 44100.0));
