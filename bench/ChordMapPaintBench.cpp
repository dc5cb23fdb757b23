// The chord map repaints itself about 30 times a second while the window is open: one full paint at
// the window's default size, with a four-chord progression and a note sounding, in software.
#include "editor/PianoRollDisplay.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "tests/FakePlayHead.h"

#include <benchmark/benchmark.h>

namespace
{
void chordMapPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    TonvaleMistrelMidiFxProcessor processor;

    // The host stands at the second chord while a key sounds its C.
    FakePlayHead playHead;
    playHead.set (4.0, 120.0, false);
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    processor.processBlock (audio, midi);
    processor.setPlayHead (nullptr);

    PianoRollDisplay display (&processor);
    display.setSize (912, 430);

    juce::Image image (juce::Image::ARGB, display.getWidth(), display.getHeight(), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        display.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (100, 100));
    }

    // A share of the 33 ms between two repaints.
    state.counters["frame_share_percent"] = benchmark::Counter (
        0.033 / 100.0 * (double) state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (chordMapPaint)->Unit (benchmark::kMillisecond);
