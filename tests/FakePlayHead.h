/*
 * Stands in for the host's transport: what a test stores in the fields, directly or through set(),
 * is what getPosition() reports.
 */
#pragma once

#include <JuceHeader.h>

// A playhead whose answers a test sets directly.
struct FakePlayHead final : public juce::AudioPlayHead
{
    bool hasInfo = true;
    juce::Optional<double> ppq;
    juce::Optional<double> bpm;
    bool playing = false;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasInfo)
            return {};

        PositionInfo info;
        info.setPpqPosition (ppq);
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        return info;
    }

    // Also turns hasInfo back on, which ends an earlier state without any position.
    void set (double newPpq, double newBpm, bool isPlaying)
    {
        hasInfo = true;
        ppq = newPpq;
        bpm = newBpm;
        playing = isPlaying;
    }
};
