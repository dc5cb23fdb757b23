/*
 * Inverts the note-to-recording mapping into one key range per table row, then adds a sound for
 * each row that has a sample.
 */
#include "processor/piano/BuiltInPiano.h"

#include "processor/piano/PianoSampleSound.h"

namespace
{
constexpr double attackSeconds = 0.002;
constexpr double releaseSeconds = 1.0;
} // namespace

void addPianoSounds (juce::Synthesiser& synth, const std::shared_ptr<const PianoRecordings>& recordings)
{
    std::array<juce::BigInteger, pianoSamples.size()> keyRanges;

    // Each note sets a bit in exactly one row, so no two ranges overlap.
    for (int note = 0; note < 128; ++note)
        keyRanges[(size_t) pianoSampleIndexForNote (note)].setBit (note);

    for (size_t row = 0; row < pianoSamples.size(); ++row)
    {
        auto sample = sharePianoSample (recordings, row);

        // PianoSampleSound dereferences its sample unchecked, so null must not reach it.
        if (sample == nullptr)
            continue;

        // The synthesiser takes its own lock while it adds the sound.
        const auto& info = pianoSamples[row];
        synth.addSound (new PianoSampleSound (info.resourceStem, std::move (sample), keyRanges[row], info.rootNote, attackSeconds, releaseSeconds));
    }
}

void addPianoSounds (juce::Synthesiser& synth, const PianoResourceLookup& lookup)
{
    // Once this returns, only the added sounds keep the set alive.
    addPianoSounds (synth, std::shared_ptr<const PianoRecordings> (decodePianoRecordings (lookup)));
}

void addBuiltInPianoSounds (juce::Synthesiser& synth)
{
    addPianoSounds (synth, getSharedBuiltInPianoRecordings());
}
