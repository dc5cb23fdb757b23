// libFuzzer target: arbitrary bytes as a ".tmchords" file in the chord folder (under a temporary
// HOME), loaded as the user would load a saved set. Beyond crashes and sanitizer reports it stops when
// an input does not come back within the deadline, when a load that fails changes anything or gives
// no reason, when a load that succeeds leaves chords the rest of the plug-in cannot use, or when the
// loaded chords do not survive being saved and loaded again.

#include "processor/storage/CustomChordSetFormat.h"
#include "processor/storage/UntrustedXml.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "tests/CustomChordNotes.h"
#include "tests/fuzz/InputDeadline.h"
#include "tests/fuzz/ProcessorFuzzFixture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
using fuzzing::require;

auto& fixture() { return fuzzing::processorFixture(); }
std::string save (TonvaleMistrelMidiFxProcessor& processor) { return fuzzing::savedState (processor); }
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& f = fixture();
    auto& processor = f.processor;
    const fuzzing::InputDeadline deadline;

    const auto file = UserLibrary::getCustomChordsFolder().getChildFile ("fuzz.tmchords");
    require (file.replaceWithData (data, size));

    const auto before = save (processor);
    const juce::MemoryBlock bytes (data, size);
    const auto expected = (juce::int64) size <= maxChordSetFileBytes ? readCustomChordSetText (decodeTextFileBytes (bytes))
                                                                     : std::nullopt;

    const auto loaded = processor.loadCustomChordSet ("fuzz");
    require (loaded.wasOk() == expected.has_value());

    if (loaded.failed())
    {
        require (loaded.getErrorMessage().isNotEmpty());
        require (save (processor) == before);
        return 0;
    }

    const auto chords = customChordNotesOf (processor);
    require (chords == *expected);
    require (chords.size() <= (size_t) maxCustomChords);
    require (processor.getModel().isCustomMode());

    for (size_t i = 0; i < chords.size(); ++i)
    {
        require (processor.getModel().getCustomChordRoot ((int) i) == -1);

        for (size_t k = 0; k < chords[i].size(); ++k)
            require (chords[i][k] >= 0 && chords[i][k] <= 11 && (k == 0 || chords[i][k - 1] < chords[i][k]));
    }

    require (processor.getModel().getChordTimelineCopy().segments.size() == chords.size());

    // What was loaded saves and loads back unchanged.
    processor.saveCustomChordSet ("again");
    require (processor.loadCustomChordSet ("again").wasOk());
    require (customChordNotesOf (processor) == chords);
    return 0;
}
