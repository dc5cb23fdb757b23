// libFuzzer target: arbitrary bytes as the plug-in state a host hands back. Beyond crashes and
// sanitizer reports it stops when an input does not come back within the deadline, when a restore
// leaves the model outside the ranges the rest of the plug-in relies on, when a block the reader
// refuses changes anything, or when what the plug-in then saves does not restore to the same bytes.

#include "processor/storage/PluginStateFormat.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "tests/fuzz/InputDeadline.h"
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

// Values may come in any order but not twice. The search covers only the elements before i, and
// getting back the end of that range means no earlier match: in {0, 4, 0} the last 0 is found at
// index 0 instead of 2, which aborts. An empty list passes.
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
    const auto& model = p.getModel();
    const auto selection = model.getSelection();
    require (selection.loopBars == 1 || selection.loopBars == 2 || selection.loopBars == 4 || selection.loopBars == 8);
    require (selection.keyOffset >= 0 && selection.keyOffset <= 11);
    require (toStoredValue (p.getSnapper().getSnapMode()) >= 0 && toStoredValue (p.getSnapper().getSnapMode()) <= 2);
    require (model.getSelectedPattern().isValid());
    require (model.getPatternRotation() >= -maxPatternRotationSteps && model.getPatternRotation() <= maxPatternRotationSteps);

    const auto custom = model.getCustomChords();
    const int count = custom.count;
    require (count >= 0 && count <= maxCustomChords);

    // Goes through every slot, not just the first count, so that chords left behind by an earlier,
    // longer set are caught too.
    for (int i = 0; i < maxCustomChords; ++i)
    {
        const auto notes = model.getCustomChordNotes (i);
        const int root = model.getCustomChordRoot (i);
        requirePitchClasses (notes);
        require (root >= -1 && root <= 11);

        if (i >= count)
            require (notes.empty() && root == -1);
    }

    requirePitchClasses (custom.rememberedKeyScale);
    require (custom.rememberedKeyTonic >= -1 && custom.rememberedKeyTonic <= 11);
    // With no chords the only offset allowed is 0; with three it is 0 to 2.
    require (custom.rotationOffset >= 0 && custom.rotationOffset < juce::jmax (1, count));
    // Durations are given for every chord or for none.
    require (custom.durationsBeats.empty() || (int) custom.durationsBeats.size() == count);

    for (double beats : custom.durationsBeats)
        require (std::isfinite (beats) && beats >= minSavedChordBeats && beats <= maxSavedChordBeats);

    for (const auto& [id, lengths] : model.getChordTimingOverrides())
    {
        // Summed in 64 bits so the check itself cannot overflow: two lengths of 2,000,000,000
        // ticks are each a valid int, but their total is above the int maximum and must be
        // refused.
        juce::int64 total = 0;

        for (int ticks : lengths)
        {
            require (ticks > 0);
            total += ticks;
        }

        require (! lengths.empty() && total <= std::numeric_limits<int>::max());
    }

    const auto timeline = model.getChordTimelineCopy();
    require (std::isfinite (timeline.loopLengthBeats) && timeline.loopLengthBeats >= 0.0);
    // Each segment must start exactly where the one before ended, the first at 0, with no
    // tolerance. Segments 0-4, 4-6 and 6-8 leave position at 8, which the loop length must then
    // equal.
    double position = 0.0;

    for (const auto& segment : timeline.segments)
    {
        require (segment.startBeat == position && segment.endBeat > segment.startBeat && std::isfinite (segment.endBeat));
        require (segment.rootPitchClass >= -1 && segment.rootPitchClass <= 11);

        for (int pc : segment.pitchClasses)
            require (pc >= 0 && pc <= 11);

        position = segment.endBeat;
    }

    // Without segments there is no end to compare, so the finite, non-negative test above is all
    // that applies to the loop length.
    require (timeline.segments.empty() || timeline.loopLengthBeats == position);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The state calls below take the size as an int.
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    // Fetched before the deadline starts, so building the processor on the first input does not
    // count against that input.
    auto& processor = fixture().processor;
    const fuzzing::InputDeadline deadline;
    // The processor is shared by the whole run, so this is whatever state earlier inputs left, not
    // a fresh one.
    const auto before = save (processor);
    const int generation = processor.getModel().getTimelineGeneration();
    // Asking the reader directly tells which outcome to expect from the restore below.
    const bool readable = readPluginStateBlock (data, (int) size).has_value();

    processor.setStateInformation (data, (int) size);

    if (! readable)
    {
        require (save (processor) == before);
        // Checked besides the saved bytes, so a refused block may not move this counter even if
        // the state reads the same.
        require (processor.getModel().getTimelineGeneration() == generation);
        return 0;
    }

    checkModel (processor);

    // The comparison is between two saves, not with the input, as an accepted block need not be
    // written the way the plug-in writes its own. The second restore starts from the state just
    // saved, and must reproduce it byte for byte.
    const auto saved = save (processor);
    processor.setStateInformation (saved.data(), (int) saved.size());
    require (save (processor) == saved);
    return 0;
}
