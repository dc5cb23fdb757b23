// The plug-in state that the host saves with its project, and its restore.
#include "processor/TonvaleMistrelMidiFxProcessor.h"

#include "processor/storage/PluginStateFormat.h"

void TonvaleMistrelMidiFxProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    SavedPluginState state;
    model.save (state);
    state.internalSound = piano.isSoundOn();
    state.bypassed = snapper.isBypassed();
    state.spreadVoicing = snapper.isSpreadVoicing();
    state.snapMode = snapper.getSnapMode();
    writePluginStateBlock (state, destData);
}

void TonvaleMistrelMidiFxProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Everything is read and checked before the first member changes, so a bad block changes nothing.
    const auto restored = readPluginStateBlock (data, sizeInBytes);

    if (! restored.has_value())
        return;

    piano.setSoundOn (restored->internalSound);
    snapper.setBypassed (restored->bypassed);
    snapper.setSpreadVoicing (restored->spreadVoicing);
    snapper.setSnapMode (restored->snapMode);
    model.restore (*restored);
}
