#pragma once

#include <array>

// What a played note snaps to. The saved state and the chord-map guide keep the number beside each
// mode, so the numbers never change.
enum class SnapMode
{
    chords = 0, // the notes of the chord that sounds
    key = 1,    // the notes of the key's scale; the chord's notes when there is no key
    root = 2,   // the chord's root alone; the chord's notes when it has none
};

constexpr int numSnapModes = 3;

constexpr std::array<SnapMode, numSnapModes> allSnapModes { SnapMode::chords, SnapMode::key, SnapMode::root };

// The number a mode is stored as, and an index into a table of one entry per mode.
constexpr int toStoredValue (SnapMode mode) noexcept
{
    return static_cast<int> (mode);
}

// A stored number back as a mode: below 0 reads as CHORDS, above 2 as ROOT.
constexpr SnapMode snapModeFromStoredValue (int value) noexcept
{
    return value <= 0 ? SnapMode::chords : (value >= 2 ? SnapMode::root : SnapMode::key);
}
