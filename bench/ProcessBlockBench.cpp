// Block-callback cost. Each benchmark reports "realtime": the share of the block's real-time
// budget (512 samples at 48 kHz = 10.67 ms) that one call takes. The floor is the same loop around
// an instrument that only clears its audio; give the others as ratios to it from the same run.
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "tests/FakePlayHead.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSamples = 512;
constexpr double blockSeconds = blockSamples / rate;

struct BenchHost
{
    BenchHost()
    {
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (rate, blockSamples);
        playHead.set (0.0, 120.0, true);
        // The default progression is selected by the constructor.
    }

    ~BenchHost() { processor.setPlayHead (nullptr); }

    juce::ScopedJuceInitialiser_GUI juce;
    TonvaleMistrelMidiFxProcessor processor;
    FakePlayHead playHead;
};

void reportRealtimeShare (benchmark::State& state)
{
    state.counters["realtime"] = benchmark::Counter (blockSeconds * (double) state.iterations(),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void processBlockWithEvents (benchmark::State& state)
{
    BenchHost host;
    juce::AudioBuffer<float> audio (2, blockSamples);
    juce::MidiBuffer midi;
    const int events = (int) state.range (0);
    double ppq = 0.0;

    for (auto _ : state)
    {
        midi.clear();

        // Half note-ons, half their note-offs, so the maps return to empty every block.
        for (int i = 0; i < events / 2; ++i)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + i % 60, (juce::uint8) 100), i);
            midi.addEvent (juce::MidiMessage::noteOff (1, 36 + i % 60), blockSamples - 1);
        }

        host.playHead.set (ppq, 120.0, true);
        ppq += blockSamples * 2.0 / rate;
        host.processor.processBlock (audio, midi);
        benchmark::DoNotOptimize (midi.getNumEvents());
    }

    reportRealtimeShare (state);
}

void emptyInstrumentFloor (benchmark::State& state)
{
    FakePlayHead playHead;
    juce::AudioBuffer<float> audio (2, blockSamples);
    juce::MidiBuffer midi;
    double ppq = 0.0;

    for (auto _ : state)
    {
        midi.clear();
        playHead.set (ppq, 120.0, true);
        ppq += blockSamples * 2.0 / rate;
        // A host hands over a buffer that holds its last contents: the clear writes every sample.
        audio.setNotClear();
        audio.clear();
        benchmark::DoNotOptimize (audio.getWritePointer (0));
        benchmark::DoNotOptimize (midi.getNumEvents());
    }

    reportRealtimeShare (state);
}

void snapOneNote (benchmark::State& state)
{
    BenchHost host;
    juce::AudioBuffer<float> audio (2, blockSamples);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, 61), 1);
        host.processor.processBlock (audio, midi);
        benchmark::DoNotOptimize (midi.getNumEvents());
    }
}
} // namespace

BENCHMARK (emptyInstrumentFloor);
BENCHMARK (processBlockWithEvents)->Arg (0)->Arg (16)->Arg (256);
BENCHMARK (snapOneNote);

BENCHMARK_MAIN();
