// Message-thread costs of the progression: parsing the embedded catalogue (once per instance) and a
// full timeline rebuild (after every edit).
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "theory/PatternCatalogue.h"

#include <benchmark/benchmark.h>

namespace
{
void parseCatalogue (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto catalogue = loadPatternCatalogue();
        benchmark::DoNotOptimize (catalogue.data());
    }
}

void rebuildTimeline (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TonvaleMistrelMidiFxProcessor processor;
    int key = 0;

    for (auto _ : state)
    {
        // A key change of the selected pattern: rotation, overrides, scaling, chords and the swap.
        processor.getModel().selectPattern (processor.getModel().getSelection().patternIndex, ++key % 12, 4);
    }
}
} // namespace

BENCHMARK (parseCatalogue)->Unit (benchmark::kMillisecond);
BENCHMARK (rebuildTimeline)->Unit (benchmark::kMicrosecond);
