#include "processor/TonvaleMistrelMidiFxProcessor.h"

#include "theory/MidiFileNotes.h"

#include <algorithm>

namespace
{
const juce::String noNotesDetectionMessage { "There are no notes to work with." };

juce::String describeImport (int chordCount, int loopBars, const juce::String& sourceName, bool truncated)
{
    juce::String message;
    message << "Imported " << chordCount << (chordCount == 1 ? " chord" : " chords")
            << " over " << loopBars << (loopBars == 1 ? " bar" : " bars")
            << " from " << sourceName;

    if (truncated)
        message << " (used its first 8 bars)";

    return message;
}

juce::String describeFailure (const juce::String& detectionMessage, const juce::String& sourceName)
{
    if (detectionMessage == noNotesDetectionMessage)
        return "There are no notes in " + sourceName + ".";

    if (detectionMessage.isNotEmpty())
        return detectionMessage;

    return "Couldn't find any chords in " + sourceName + ".";
}

// A slot holds distinct pitch classes 0..11 in ascending order, as the detection delivers them;
// anything else in a hand-made result is left out.
std::vector<int> toSlotPitchClasses (const std::vector<int>& pitchClasses)
{
    std::vector<int> slot;

    for (auto pc : pitchClasses)
        if (pc >= 0 && pc <= 11)
            slot.push_back (pc);

    std::sort (slot.begin(), slot.end());
    slot.erase (std::unique (slot.begin(), slot.end()), slot.end());
    return slot;
}

bool isLoopLength (int bars) noexcept
{
    return bars == 1 || bars == 2 || bars == 4 || bars == 8;
}
} // namespace

ChordImportResult TonvaleMistrelMidiFxProcessor::applyDetectedChords (const ChordDetectionResult& detection, const juce::String& sourceName)
{
    ChordImportResult result;

    // A result that says ok but could not have come from the detection (no chords, a loop length it
    // never gives) changes nothing rather than leave the model in a state no control can reach.
    if (! detection.ok || detection.chords.empty() || ! isLoopLength (detection.loopBars))
    {
        result.message = describeFailure (detection.message, sourceName);
        return result;
    }

    const auto numChords = juce::jmin ((int) detection.chords.size(), maxCustomChords);

    setLoopBars (detection.loopBars);

    std::vector<double> lengths;
    lengths.reserve ((size_t) numChords);

    {
        const juce::ScopedLock lock (customChordsLock);

        for (int slot = 0; slot < maxCustomChords; ++slot)
        {
            if (slot < numChords)
            {
                const auto& chord = detection.chords[(size_t) slot];
                const auto root = chord.rootPitchClass;
                customChordNotes[(size_t) slot] = toSlotPitchClasses (chord.pitchClasses);
                customChordRoots[(size_t) slot] = root >= 0 && root <= 11 ? root : -1;
                lengths.push_back (chord.endBeat - chord.startBeat);
            }
            else
            {
                customChordNotes[(size_t) slot].clear();
                customChordRoots[(size_t) slot] = -1;
            }
        }

        customChordCount = numChords;
        customRotationOffset = 0;
        rememberedKeyScale.clear();
        rememberedKeyTonic = -1;

        // The detected boundaries count as dragged, so they stay put when chords are added or removed.
        customChordDurationsBeats = std::move (lengths);
        timingDragged = true;
    }

    setUseCustomProgression (true);

    result.ok = true;
    result.chordCount = numChords;
    result.loopBars = detection.loopBars;
    result.truncated = detection.truncated;
    result.message = describeImport (numChords, detection.loopBars, sourceName, detection.truncated);
    return result;
}

ChordImportResult TonvaleMistrelMidiFxProcessor::importMidiFile (const juce::File& file)
{
    return applyDetectedChords (detectChordsInMidiFile (file), file.getFileName());
}
