#pragma once

// What one call of the block callback knows about the host's transport.
struct BlockContext
{
    int numSamples = 0;       // the buffer's samples, or the prepared block size for an empty buffer
    bool hasPosition = false; // the host reported a musical position
    double ppq = 0.0;         // that position in beats at the block's first sample; 0 without one
    double bpm = 120.0;       // the host's tempo, 120 when it gives none
    bool isPlaying = false;   // the transport plays
    bool stopped = false;     // it played in the previous block and stands now
    double beatsPerSample = 0.0;

    double beatOffsetOf (int samplePosition) const noexcept { return samplePosition * beatsPerSample; }
    double blockBeats() const noexcept { return numSamples * beatsPerSample; }

    // The host counts as having jumped back (a loop of its own, or the playhead moved) when a block
    // that plays starts this far before the last one.
    static constexpr double loopJumpToleranceBeats = 0.001;

    bool jumpedBackFrom (double lastPpq) const noexcept { return isPlaying && ppq < lastPpq - loopJumpToleranceBeats; }
};
