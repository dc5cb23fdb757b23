// The plug-in state that the host saves with its project, and its restore.
#include "processor/TonvaleMistrelMidiFxProcessor.h"

#include "processor/PluginStateFormat.h"

#include <type_traits>

static_assert (std::is_same_v<ChordTimingOverrides, decltype (SavedPluginState::chordTimingOverrides)>);
static_assert (savedCustomChordSlots == maxCustomChords);

namespace
{
// A saved count within the stepper's range comes back as it was; one beyond it (never written) is
// reduced by the chord count, which keeps the chord order it stands for.
int boundedPatternRotation (int saved, int chordCount)
{
    if (saved >= -maxPatternRotationSteps && saved <= maxPatternRotationSteps)
        return saved;

    const int n = juce::jmax (1, chordCount);
    return ((saved % n) + n) % n;
}
} // namespace

void TonvaleMistrelMidiFxProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    SavedPluginState state;

    if (isValidPatternIndex (selectedPatternIndex))
        state.patternId = patternCatalogue[(size_t) selectedPatternIndex].id;

    state.keyOffset = keyOffset;
    state.loopBars = loopBars;
    state.internalSound = internalSound.load();
    state.bypassed = snapper.isBypassed();
    state.spreadVoicing = snapper.isSpreadVoicing();
    state.snapMode = snapper.getSnapMode();
    state.useCustomProgression = useCustomProgression;
    state.patternRotation = patternRotation;

    {
        const juce::ScopedLock lock (customChordsLock);
        auto& chords = state.customChords;
        chords.count = customChordCount;

        for (int i = 0; i < juce::jlimit (0, maxCustomChords, customChordCount); ++i)
        {
            chords.notes[(size_t) i] = customChordNotes[(size_t) i];
            chords.roots[(size_t) i] = customChordRoots[(size_t) i];
        }

        chords.rememberedKeyScale = rememberedKeyScale;
        chords.rememberedKeyTonic = rememberedKeyTonic;
    }

    state.customChords.rotationOffset = customRotationOffset;
    state.customChords.timingDragged = timingDragged;
    state.customChords.durationsBeats = customChordDurationsBeats;
    state.chordTimingOverrides = chordTimingOverrides;

    writePluginStateBlock (state, destData);
}

void TonvaleMistrelMidiFxProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Everything is read and checked before the first member changes, so a bad block changes nothing.
    const auto restored = readPluginStateBlock (data, sizeInBytes);

    if (! restored.has_value())
        return;

    const auto& state = *restored;

    internalSound.store (state.internalSound);
    snapper.setBypassed (state.bypassed);
    snapper.setSpreadVoicing (state.spreadVoicing);
    snapper.setSnapMode (state.snapMode);

    // Selecting the saved pattern may erase its timing override and move the current custom chords;
    // both are replaced below.
    for (size_t i = 0; i < patternCatalogue.size(); ++i)
    {
        if (patternCatalogue[i].id == state.patternId)
        {
            selectPattern ((int) i, state.keyOffset, state.loopBars);
            patternRotation = boundedPatternRotation (state.patternRotation, patternCatalogue[i].chordCount);
            break;
        }
    }

    loopBars = state.loopBars;
    chordTimingOverrides = state.chordTimingOverrides;

    const auto& chords = state.customChords;

    {
        const juce::ScopedLock lock (customChordsLock);

        for (int i = 0; i < maxCustomChords; ++i)
        {
            const bool used = i < chords.count;
            customChordNotes[(size_t) i] = used ? chords.notes[(size_t) i] : std::vector<int>();
            customChordRoots[(size_t) i] = used ? chords.roots[(size_t) i] : -1;
        }

        customChordCount = chords.count;
        customRotationOffset = chords.rotationOffset;
        customChordDurationsBeats = chords.durationsBeats;
        timingDragged = chords.timingDragged;
        rememberedKeyScale = chords.rememberedKeyScale;
        rememberedKeyTonic = chords.rememberedKeyTonic;
    }

    // Switching custom mode on resets the rotation offset, as setUseCustomProgression does; the saved
    // offset is put back once the timeline is rebuilt.
    if (state.useCustomProgression && ! useCustomProgression)
        customRotationOffset = 0;

    useCustomProgression = state.useCustomProgression;
    rebuildChordTimeline();
    customRotationOffset = chords.rotationOffset;
}
