#include "processor/piano/PianoRecordings.h"

#include <BinaryData.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <numeric>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
// Room past the recording's own length, so that no recording is ever cut short.
constexpr double extraLengthSeconds = 0.5;

// One format object serves every decode of every instance; the static's initialisation is
// thread-safe, and it lives until the module unloads. Readers made from it share nothing.
juce::AudioFormat& flacFormat()
{
    static juce::FlacAudioFormat format;
    return format;
}

struct EmbeddedBytes
{
    const char* data = nullptr;
    int size = 0;
};

std::optional<DecodedPianoSample> decodeRecording (EmbeddedBytes bytes)
{
    if (bytes.data == nullptr || bytes.size <= 0)
        return std::nullopt;

    try
    {
        // The stream reads the embedded bytes in place; the reader owns the stream.
        std::unique_ptr<juce::AudioFormatReader> reader (
            flacFormat().createReaderFor (new juce::MemoryInputStream (bytes.data, (size_t) bytes.size, false), true));

        if (reader == nullptr)
            return std::nullopt;

        // A sound keeps its length in an int, plus four samples of headroom.
        if (reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max() - 4)
            return std::nullopt;

        const double durationSeconds = reader->sampleRate > 0.0 ? (double) reader->lengthInSamples / reader->sampleRate : 0.0;
        return decodePianoSample (*reader, durationSeconds + extraLengthSeconds);
    }
    catch (const std::bad_alloc&)
    {
        // Without the memory for it, a recording stays silent like a missing one.
        return std::nullopt;
    }
}
} // namespace

std::unique_ptr<PianoRecordings> decodePianoRecordings (const PianoResourceLookup& lookup)
{
    auto recordings = std::make_unique<PianoRecordings>();
    std::array<EmbeddedBytes, pianoSamples.size()> resources;

    for (size_t row = 0; row < pianoSamples.size(); ++row)
    {
        const auto resourceName = juce::String (pianoSamples[row].resourceStem) + "_flac";
        resources[row].data = lookup (resourceName.toRawUTF8(), resources[row].size);
    }

    // The longest recordings start first, so that no thread is left with a long one at the end.
    std::array<size_t, pianoSamples.size()> order;
    std::iota (order.begin(), order.end(), size_t { 0 });
    std::stable_sort (order.begin(), order.end(), [&resources] (size_t a, size_t b) { return resources[a].size > resources[b].size; });

    std::atomic<size_t> next { 0 };
    const auto decodeRemaining = [&] {
        for (auto i = next++; i < order.size(); i = next++)
            recordings->samples[order[i]] = decodeRecording (resources[order[i]]);
    };

    // The calling thread decodes too; helpers that cannot be started leave more to it.
    const auto numHelpers = (size_t) juce::jlimit (0, (int) order.size() - 1, (int) std::thread::hardware_concurrency() - 1);
    std::vector<std::thread> helpers;

    try
    {
        for (size_t i = 0; i < numHelpers; ++i)
            helpers.emplace_back (decodeRemaining);
    }
    catch (const std::system_error&)
    {
    }

    decodeRemaining();

    for (auto& helper : helpers)
        helper.join();

    return recordings;
}

std::shared_ptr<const PianoRecordings> getSharedBuiltInPianoRecordings()
{
    // Decoded by the first caller while later ones wait (the static's initialisation is thread-safe),
    // and kept until the module unloads: closing the last instance frees none of it, and the next
    // instance plays at once.
    static const std::shared_ptr<const PianoRecordings> recordings (decodePianoRecordings ([] (const char* name, int& numBytes) { return BinaryData::getNamedResource (name, numBytes); }));
    return recordings;
}

std::shared_ptr<const DecodedPianoSample> sharePianoSample (const std::shared_ptr<const PianoRecordings>& recordings, size_t row)
{
    if (recordings == nullptr || row >= recordings->samples.size() || ! recordings->samples[row].has_value())
        return nullptr;

    return std::shared_ptr<const DecodedPianoSample> (recordings, &*recordings->samples[row]);
}
