// The built-in piano: the block callback with the piano sounding 16 voices, and what loading the
// samples costs an instance (construction time, memory).
#include "processor/piano/BuiltInPiano.h"
#include "processor/piano/PianoSampleSound.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "tests/FakePlayHead.h"

#include <BinaryData.h>
#include <benchmark/benchmark.h>

#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSamples = 512;
constexpr double blockSeconds = blockSamples / rate;
constexpr int numVoices = 16;

// The recordings last a few seconds, so the keys are struck again well before they end.
constexpr int blocksBetweenStrikes = 150;

double megabytes (double bytes) { return bytes / (1024.0 * 1024.0); }

// Sample data the sounds hold, in bytes.
double sampleBytes (const juce::Synthesiser& synth)
{
    double bytes = 0.0;

    for (int i = 0; i < synth.getNumSounds(); ++i)
        if (auto* sound = dynamic_cast<PianoSampleSound*> (synth.getSound (i).get()))
            bytes += (double) sound->getSample().numChannels * sound->getSample().getNumStoredSamples() * sizeof (std::int16_t);

    return bytes;
}

// Heap bytes in use by the whole process (small blocks plus mapped ones), or 0 where the C
// library cannot tell. Unlike the resident size it drops again when memory is freed.
double heapBytesInUse()
{
#if defined(__GLIBC__)
    const auto info = mallinfo2();
    return (double) info.uordblks + (double) info.hblkhd;
#else
    return 0.0;
#endif
}

int activeVoices (const juce::Synthesiser& synth)
{
    int active = 0;

    for (int i = 0; i < synth.getNumVoices(); ++i)
        active += synth.getVoice (i)->isVoiceActive() ? 1 : 0;

    return active;
}

void processBlockWithSixteenPianoVoices (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TonvaleMistrelMidiFxProcessor processor;
    FakePlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (rate, blockSamples);
    processor.getPiano().setSoundOn (true);
    // Unsnapped, 16 different keys are 16 different notes, so each takes its own voice.
    processor.getSnapper().setBypassed (true);

    juce::AudioBuffer<float> audio (2, blockSamples);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    int block = 0;
    double ppq = 0.0;
    double voicesSounding = 0.0;

    for (auto _ : state)
    {
        midi.clear();

        // Released and struck again: a key that is still down sends nothing new.
        if (block++ % blocksBetweenStrikes == 0)
        {
            for (int i = 0; i < numVoices; ++i)
            {
                midi.addEvent (juce::MidiMessage::noteOff (1, 28 + i * 4), 0);
                midi.addEvent (juce::MidiMessage::noteOn (1, 28 + i * 4, (juce::uint8) 127), 1 + i);
            }
        }

        playHead.set (ppq, 120.0, true);
        ppq += blockSamples * 2.0 / rate;
        processor.processBlock (audio, midi);
        benchmark::DoNotOptimize (audio.getReadPointer (0));

        state.PauseTiming();
        voicesSounding += activeVoices (processor.getPiano().getSynthesiser());
        state.ResumeTiming();
    }

    processor.setPlayHead (nullptr);
    state.counters["realtime"] = benchmark::Counter (blockSeconds * (double) state.iterations(),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["voices"] = benchmark::Counter (voicesSounding, benchmark::Counter::kAvgIterations);
}

// A whole instance, as the host creates it: the constructor, over the catalogue and the recordings
// that the module parsed and decoded for its first instance (loadPianoSamples measures the decoding).
void constructProcessor (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    double sampleData = 0.0;
    double heapGrowth = 0.0;

    for (auto _ : state)
    {
        const double before = heapBytesInUse();
        auto processor = std::make_unique<TonvaleMistrelMidiFxProcessor>();
        benchmark::DoNotOptimize (processor.get());

        state.PauseTiming();
        sampleData = sampleBytes (processor->getPiano().getSynthesiser());
        heapGrowth += heapBytesInUse() - before;
        state.ResumeTiming();

        processor.reset();
    }

    // The decoded samples alone, and everything the instance holds on the heap.
    state.counters["sampleMB"] = megabytes (sampleData);
    state.counters["instanceHeapMB"] = benchmark::Counter (megabytes (heapGrowth), benchmark::Counter::kAvgIterations);
}

// An instance created while another one lives, as a host adds a track: the piano's recordings are
// already decoded and are shared.
void constructProcessorBesideAnother (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TonvaleMistrelMidiFxProcessor first;

    for (auto _ : state)
    {
        auto processor = std::make_unique<TonvaleMistrelMidiFxProcessor>();
        benchmark::DoNotOptimize (processor.get());
        processor.reset();
    }
}

// The piano's share of the module's first instance: decoding the 30 embedded samples.
void loadPianoSamples (benchmark::State& state)
{
    const auto embedded = [] (const char* name, int& numBytes) { return BinaryData::getNamedResource (name, numBytes); };

    for (auto _ : state)
    {
        juce::Synthesiser synth;
        addPianoSounds (synth, embedded);
        benchmark::DoNotOptimize (synth.getNumSounds());
    }
}
} // namespace

BENCHMARK (processBlockWithSixteenPianoVoices);
BENCHMARK (constructProcessor)->Unit (benchmark::kMillisecond);
BENCHMARK (constructProcessorBesideAnother)->Unit (benchmark::kMillisecond);
BENCHMARK (loadPianoSamples)->Unit (benchmark::kMillisecond);
