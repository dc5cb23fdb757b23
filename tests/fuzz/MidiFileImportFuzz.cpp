// libFuzzer target: arbitrary bytes through the whole MIDI file import (parsing, note pairing and chord
// detection). Beyond crashes and sanitizer reports it stops when an input does not come back within the
// deadline and on any result that breaks what callers rely on.

#include "tests/fuzz/InputDeadline.h"
#include "theory/MidiFileNotes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
void require (bool condition)
{
    if (! condition)
        std::abort();
}

void checkResult (const ChordDetectionResult& result)
{
    require (result.loopBars == 1 || result.loopBars == 2 || result.loopBars == 4 || result.loopBars == 8);

    if (! result.ok)
    {
        require (result.message.isNotEmpty());
        require (result.chords.empty());
        return;
    }

    require (result.message.isEmpty());
    require (! result.chords.empty() && result.chords.size() <= 8);
    require (result.chords.front().startBeat == 0.0);
    require (result.chords.back().endBeat == result.loopBars * 4.0);

    for (size_t i = 0; i < result.chords.size(); ++i)
    {
        const auto& chord = result.chords[i];
        require (chord.startBeat < chord.endBeat);
        require (! chord.pitchClasses.empty() && chord.pitchClasses.size() <= 6);

        for (size_t k = 0; k < chord.pitchClasses.size(); ++k)
        {
            require (chord.pitchClasses[k] >= 0 && chord.pitchClasses[k] <= 11);
            require (k == 0 || chord.pitchClasses[k - 1] < chord.pitchClasses[k]);
        }

        require (chord.rootPitchClass >= 0 && chord.rootPitchClass <= 11);

        if (i > 0)
            require (result.chords[i - 1].endBeat == chord.startBeat);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const fuzzing::InputDeadline deadline;
    juce::MemoryInputStream stream (data, size, false);
    checkResult (detectChordsInMidiStream (stream, "fuzz.mid"));
    return 0;
}
