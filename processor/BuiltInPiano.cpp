#include "processor/BuiltInPiano.h"

#include <BinaryData.h>

#include <cstdlib>
#include <limits>
#include <memory>

const std::array<PianoSampleInfo, 30> pianoSamples { {
    { "A0", 21 },
    { "C1", 24 },
    { "Ds1", 27 },
    { "Fs1", 30 },
    { "A1", 33 },
    { "C2", 36 },
    { "Ds2", 39 },
    { "Fs2", 42 },
    { "A2", 45 },
    { "C3", 48 },
    { "Ds3", 51 },
    { "Fs3", 54 },
    { "A3", 57 },
    { "C4", 60 },
    { "Ds4", 63 },
    { "Fs4", 66 },
    { "A4", 69 },
    { "C5", 72 },
    { "Ds5", 75 },
    { "Fs5", 78 },
    { "A5", 81 },
    { "C6", 84 },
    { "Ds6", 87 },
    { "Fs6", 90 },
    { "A6", 93 },
    { "C7", 96 },
    { "Ds7", 99 },
    { "Fs7", 102 },
    { "A7", 105 },
    { "C8", 108 },
} };

namespace
{
constexpr double attackSeconds = 0.002;
constexpr double releaseSeconds = 1.0;

// Room past the recording's own length, so that no recording is ever cut short.
constexpr double extraLengthSeconds = 0.5;

// One format object serves every instance of the plug-in; the static's initialisation is
// thread-safe, and it lives until the module unloads.
juce::AudioFormat& flacFormat()
{
    static juce::FlacAudioFormat format;
    return format;
}
} // namespace

int pianoSampleIndexForNote (int note)
{
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();

    for (size_t row = 0; row < pianoSamples.size(); ++row)
    {
        const int distance = std::abs (pianoSamples[row].rootNote - note);

        // Only a strictly nearer root wins; with the roots three apart no two are ever equally near.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = (int) row;
        }
    }

    return best;
}

void addPianoSounds (juce::Synthesiser& synth, const PianoResourceLookup& lookup)
{
    auto& format = flacFormat();

    std::array<juce::BigInteger, pianoSamples.size()> keyRanges;

    for (int note = 0; note < 128; ++note)
        keyRanges[(size_t) pianoSampleIndexForNote (note)].setBit (note);

    for (size_t row = 0; row < pianoSamples.size(); ++row)
    {
        const auto& info = pianoSamples[row];
        const auto resourceName = juce::String (info.resourceStem) + "_flac";
        int numBytes = 0;
        const char* bytes = lookup (resourceName.toRawUTF8(), numBytes);

        if (bytes == nullptr || numBytes <= 0)
            continue;

        // The stream reads the embedded bytes in place; the reader owns the stream.
        std::unique_ptr<juce::AudioFormatReader> reader (
            format.createReaderFor (new juce::MemoryInputStream (bytes, (size_t) numBytes, false), true));

        if (reader == nullptr)
            continue;

        // The sound keeps its length in an int, plus four samples of headroom.
        if (reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max() - 4)
            continue;

        const double durationSeconds = reader->sampleRate > 0.0
                                           ? (double) reader->lengthInSamples / reader->sampleRate
                                           : 0.0;

        // Decodes the whole recording (at most two channels) into memory as float, so the audio
        // thread never decodes; the synthesiser takes its own lock while it adds the sound.
        synth.addSound (new juce::SamplerSound (info.resourceStem,
                                                *reader,
                                                keyRanges[row],
                                                info.rootNote,
                                                attackSeconds,
                                                releaseSeconds,
                                                durationSeconds + extraLengthSeconds));
    }
}

void addBuiltInPianoSounds (juce::Synthesiser& synth)
{
    addPianoSounds (synth, [] (const char* name, int& numBytes) { return BinaryData::getNamedResource (name, numBytes); });
}
