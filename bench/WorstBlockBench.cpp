// The worst block the audio thread ever takes, which decides whether a host glitches: the maximum and
// the 99.9th percentile of 100,000 blocks of 128 samples at 48 kHz, with a chord struck on every beat
// and the piano sounding, once with nothing else running and once while the message thread edits the
// progression and paints the chord map as fast as it can. Both are given as ratios to a floor measured
// in the same run: the same timing of an instrument whose block only clears its audio. One spike on a
// shared machine decides a maximum, so the whole measurement runs several times and each figure is
// reported over the runs (median, least and most) beside the 99.9th percentile, which one spike cannot
// move.
#include "editor/PianoRollDisplay.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "tests/FakePlayHead.h"

#include <benchmark/benchmark.h>

#if JUCE_LINUX
#include <pthread.h>
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSamples = 128;
constexpr int measuredBlocks = 100000;
constexpr int warmUpBlocks = 2000;

// Blocks start this far apart, ten times faster than a host would call them (128 samples are 2.67 ms),
// so that the audio thread sleeps between blocks as it does in a host: a real-time thread that never
// sleeps is held back by the system for tens of milliseconds every second.
constexpr auto blockPeriod = std::chrono::microseconds (267);
constexpr double bpm = 120.0;
constexpr double beatsPerBlock = blockSamples * bpm / 60.0 / rate;

struct BlockTimes
{
    double maxMicroseconds = 0.0;
    double p999Microseconds = 0.0;
};

BlockTimes summarise (std::vector<double> microseconds)
{
    std::sort (microseconds.begin(), microseconds.end());
    const auto p999 = (size_t) ((double) (microseconds.size() - 1) * 0.999);
    return { microseconds.back(), microseconds[p999] };
}

// Hosts run their audio thread at a real-time priority; where the system lets the benchmark do the
// same, other processes on the machine cannot push the audio thread aside.
bool raiseToRealtimePriority()
{
#if JUCE_LINUX
    sched_param parameters {};
    parameters.sched_priority = sched_get_priority_min (SCHED_FIFO) + 10;
    return pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameters) == 0;
#else
    return false;
#endif
}

std::atomic<bool> audioThreadWasRealtime { false };

// Times every block that runBlock processes, on a thread of its own as a host's audio thread, while the
// calling thread runs alongside until the blocks are done.
BlockTimes timeBlocks (const std::function<void (int)>& runBlock, const std::function<void()>& alongside)
{
    std::vector<double> microseconds ((size_t) measuredBlocks);
    std::atomic<bool> done { false };

    std::thread audio ([&] {
        audioThreadWasRealtime.store (raiseToRealtimePriority());

        auto nextStart = std::chrono::steady_clock::now();

        for (int i = 0; i < warmUpBlocks + measuredBlocks; ++i)
        {
            std::this_thread::sleep_until (nextStart);
            const auto start = std::chrono::steady_clock::now();
            runBlock (i);
            const auto end = std::chrono::steady_clock::now();
            nextStart = start + blockPeriod;

            if (i >= warmUpBlocks)
                microseconds[(size_t) (i - warmUpBlocks)] = std::chrono::duration<double, std::micro> (end - start).count();
        }

        done.store (true);
    });

    while (! done.load())
        alongside();

    audio.join();
    return summarise (std::move (microseconds));
}

// The least an instrument's block costs: its audio cleared, its MIDI dropped.
struct FloorBlock
{
    void operator() (int)
    {
        midi.clear();
        audio.clear();
        benchmark::DoNotOptimize (audio.getReadPointer (0));
    }

    juce::AudioBuffer<float> audio { 2, blockSamples };
    juce::MidiBuffer midi;
};

// The plug-in with the host playing: a new four-note chord on every beat, the last one released.
struct PluginBlock
{
    explicit PluginBlock (TonvaleMistrelMidiFxProcessor& processorToRun)
        : processor (processorToRun)
    {
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (rate, blockSamples);
        processor.getPiano().setSoundOn (true);
        midi.ensureSize (4096);
    }

    ~PluginBlock() { processor.setPlayHead (nullptr); }

    void operator() (int block)
    {
        const double ppq = block * beatsPerBlock;
        const int beat = (int) ppq;
        midi.clear();

        if ((int) (ppq - beatsPerBlock) != beat || block == 0)
        {
            const int root = 48 + (beat * 5) % 12;

            for (int step : { 0, 4, 7, 11 })
            {
                if (block > 0)
                    midi.addEvent (juce::MidiMessage::noteOff (1, lastRoot + step), 0);

                midi.addEvent (juce::MidiMessage::noteOn (1, root + step, (juce::uint8) 100), 1);
            }

            lastRoot = root;
        }

        playHead.set (ppq, bpm, true);
        processor.processBlock (audio, midi);
        benchmark::DoNotOptimize (midi.getNumEvents());
    }

    TonvaleMistrelMidiFxProcessor& processor;
    FakePlayHead playHead;
    juce::AudioBuffer<float> audio { 2, blockSamples };
    juce::MidiBuffer midi;
    int lastRoot = 48;
};

// The message thread at its busiest: one edit of the progression after another, each followed by a
// full paint of the chord map, as fast as they go.
struct BusyMessageThread
{
    explicit BusyMessageThread (TonvaleMistrelMidiFxProcessor& processorToEdit)
        : processor (processorToEdit)
    {
        display.setSize (912, 430);
    }

    void operator()()
    {
        auto& model = processor.getModel();
        const int patterns = (int) model.getCatalogue().size();

        switch (step++ % 6)
        {
            case 0:
                model.selectPattern ((step * 37) % patterns, step % 12, 1 << (step % 4));
                break;
            case 1:
                model.rotateProgression (1);
                break;
            case 2:
                model.movePatternChordBoundary (0, (double) (step % 7));
                break;
            case 3:
                processor.getSnapper().setSnapMode (allSnapModes[(size_t) (step / 6) % allSnapModes.size()]);
                break;
            case 4:
                model.setCustomChordNotes (step % 4, { step % 12, (step + 4) % 12, (step + 7) % 12 });
                break;
            default:
                model.setUseCustomProgression (! model.isCustomMode());
                break;
        }

        juce::Graphics g (image);
        display.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (100, 100));
        ++paints;
    }

    TonvaleMistrelMidiFxProcessor& processor;
    PianoRollDisplay display { &processor };
    juce::Image image { juce::Image::ARGB, 912, 430, true, juce::SoftwareImageType() };
    int step = 0;
    int paints = 0;
};

void worstBlock (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto idle = [] { std::this_thread::sleep_for (std::chrono::milliseconds (1)); };

    for (auto _ : state)
    {
        FloorBlock floorBlock;
        const auto floor = timeBlocks (std::ref (floorBlock), idle);

        TonvaleMistrelMidiFxProcessor aloneProcessor;
        PluginBlock alone (aloneProcessor);
        const auto quiet = timeBlocks (std::ref (alone), idle);

        TonvaleMistrelMidiFxProcessor busyProcessor;
        PluginBlock contended (busyProcessor);
        BusyMessageThread messageThread (busyProcessor);
        const auto busy = timeBlocks (std::ref (contended), std::ref (messageThread));

        state.counters["alone_max_us"] = quiet.maxMicroseconds;
        state.counters["alone_p999_us"] = quiet.p999Microseconds;
        state.counters["busy_max_us"] = busy.maxMicroseconds;
        state.counters["busy_p999_us"] = busy.p999Microseconds;
        state.counters["floor_max_us"] = floor.maxMicroseconds;
        state.counters["floor_p999_us"] = floor.p999Microseconds;
        state.counters["alone_max_x"] = quiet.maxMicroseconds / floor.maxMicroseconds;
        state.counters["alone_p999_x"] = quiet.p999Microseconds / floor.p999Microseconds;
        state.counters["busy_max_x"] = busy.maxMicroseconds / floor.maxMicroseconds;
        state.counters["busy_p999_x"] = busy.p999Microseconds / floor.p999Microseconds;
        state.counters["busy_vs_alone_max"] = busy.maxMicroseconds / quiet.maxMicroseconds;
        state.counters["edits_and_paints"] = messageThread.paints;
        state.counters["realtime_priority"] = audioThreadWasRealtime.load() ? 1.0 : 0.0;
    }
}

double leastOf (const std::vector<double>& values) { return *std::min_element (values.begin(), values.end()); }
double mostOf (const std::vector<double>& values) { return *std::max_element (values.begin(), values.end()); }
} // namespace

BENCHMARK (worstBlock)
    ->Iterations (1)
    ->Repetitions (5)
    ->ComputeStatistics ("least", leastOf)
    ->ComputeStatistics ("most", mostOf)
    ->Unit (benchmark::kSecond);
