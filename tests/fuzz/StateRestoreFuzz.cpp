// libFuzzer target: arbitrary bytes as the plug-in state a host hands back. Beyond crashes and
// sanitizer reports it stops when a restore leaves the model outside the ranges the rest of the
// plug-in relies on, when a block the reader refuses changes anything, or when what the plug-in then
// saves does not restore to the same bytes.

#include "processor/PluginStateFormat.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "tests/fuzz/ProcessorFuzzFixture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace
{
using fuzzing::require;

auto& fixture() { return fuzzing::processorFixture(); }
std::string save (TonvaleMistrelMidiFxProcessor& processor) { return fuzzing::savedState (processor); }

void requirePitchClasses (const std::vector<int>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        require (values[i] >= 0 && values[i] <= 11);
        require (std::find (values.begin(), values.begin() + (std::ptrdiff_t) i, values[i]) == values.begin() + (std::ptrdiff_t) i);
    }
}

void checkModel (TonvaleMistrelMidiFxProcessor& p)
{
    require (p.loopBars == 1 || p.loopBars == 2 || p.loopBars == 4 || p.loopBars == 8);
    require (p.keyOffset >= 0 && p.keyOffset <= 11);
    require (toStoredValue (p.getSnapper().getSnapMode()) >= 0 && toStoredValue (p.getSnapper().getSnapMode()) <= 2);
    require (p.selectedPatternIndex >= 0 && p.selectedPatternIndex < (int) p.patternCatalogue.size());
    require (p.patternRotation >= -maxPatternRotationSteps && p.patternRotation <= maxPatternRotationSteps);

    int count = 0;

    {
        const juce::ScopedLock lock (p.customChordsLock);
        count = p.customChordCount;
        require (count >= 0 && count <= maxCustomChords);

        for (int i = 0; i < maxCustomChords; ++i)
        {
            requirePitchClasses (p.customChordNotes[(size_t) i]);
            require (p.customChordRoots[(size_t) i] >= -1 && p.customChordRoots[(size_t) i] <= 11);

            if (i >= count)
                require (p.customChordNotes[(size_t) i].empty() && p.customChordRoots[(size_t) i] == -1);
        }

        requirePitchClasses (p.rememberedKeyScale);
        require (p.rememberedKeyTonic >= -1 && p.rememberedKeyTonic <= 11);
    }

    require (p.customRotationOffset >= 0 && p.customRotationOffset < juce::jmax (1, count));
    require (p.customChordDurationsBeats.empty() || (int) p.customChordDurationsBeats.size() == count);

    for (double beats : p.customChordDurationsBeats)
        require (std::isfinite (beats) && beats >= minSavedChordBeats && beats <= maxSavedChordBeats);

    for (const auto& [id, lengths] : p.chordTimingOverrides)
    {
        juce::int64 total = 0;

        for (int ticks : lengths)
        {
            require (ticks > 0);
            total += ticks;
        }

        require (! lengths.empty() && total <= std::numeric_limits<int>::max());
    }

    const auto timeline = p.getChordTimelineCopy();
    require (std::isfinite (timeline.loopLengthBeats) && timeline.loopLengthBeats >= 0.0);
    double position = 0.0;

    for (const auto& segment : timeline.segments)
    {
        require (segment.startBeat == position && segment.endBeat > segment.startBeat && std::isfinite (segment.endBeat));
        require (segment.rootPitchClass >= -1 && segment.rootPitchClass <= 11);

        for (int pc : segment.pitchClasses)
            require (pc >= 0 && pc <= 11);

        position = segment.endBeat;
    }

    require (timeline.segments.empty() || timeline.loopLengthBeats == position);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    auto& processor = fixture().processor;
    const auto before = save (processor);
    const int generation = processor.getTimelineGeneration();
    const bool readable = readPluginStateBlock (data, (int) size).has_value();

    processor.setStateInformation (data, (int) size);

    if (! readable)
    {
        require (save (processor) == before);
        require (processor.getTimelineGeneration() == generation);
        return 0;
    }

    checkModel (processor);

    const auto saved = save (processor);
    processor.setStateInformation (saved.data(), (int) saved.size());
    require (save (processor) == saved);
    return 0;
}
