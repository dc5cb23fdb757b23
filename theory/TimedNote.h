#pragma once

#include <algorithm>

// One played or read note, sounding over [startBeat, endBeat). Shared by MIDI import, learning and takes.
struct TimedNote
{
    double startBeat = 0.0;
    double endBeat = 0.0;
    int noteNumber = 60; // 0..127
    int velocity = 100;  // 1..127 for notes read from a file

    // Length of the part of the note that lies inside [from, to), never negative.
    double overlap (double from, double to) const noexcept
    {
        return std::max (0.0, std::min (to, endBeat) - std::max (from, startBeat));
    }

    // The overlap weighted for chord analysis: soft notes count down to half, and high notes count less
    // because melodies sit up there while the harmony lives in the lower and middle register.
    double weightedOverlap (double from, double to) const noexcept
    {
        const auto v = (double) std::clamp (velocity, 0, 127);
        return overlap (from, to) * (0.5 + 0.5 * v / 127.0) * registerFactor (noteNumber);
    }

    static double registerFactor (int note) noexcept
    {
        if (note <= 60)
            return 1.0;

        if (note <= 72)
            return 1.0 - (double) (note - 60) / 12.0 * 0.6;

        if (note <= 84)
            return 0.4 - (double) (note - 72) / 12.0 * 0.25;

        return 0.15;
    }

    bool operator== (const TimedNote& other) const noexcept
    {
        return startBeat == other.startBeat && endBeat == other.endBeat
               && noteNumber == other.noteNumber && velocity == other.velocity;
    }
};
