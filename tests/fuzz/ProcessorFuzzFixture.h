#pragma once

#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "tests/TemporaryHome.h"

#include <cstdlib>
#include <string>

// What the fuzz targets that drive a whole processor share: one processor for the whole run (building
// one decodes the piano), under a temporary HOME, and a way to stop on a broken promise.
namespace fuzzing
{
inline void require (bool condition)
{
    if (! condition)
        std::abort();
}

struct ProcessorFixture
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    TemporaryHome home; // before the processor, which reads the favourites from it
    TonvaleMistrelMidiFxProcessor processor;
};

inline ProcessorFixture& processorFixture()
{
    static ProcessorFixture instance;
    return instance;
}

inline std::string savedState (TonvaleMistrelMidiFxProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}
} // namespace fuzzing
