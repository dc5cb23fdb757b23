#pragma once

#include <array>
#include <atomic>

// Which output note numbers sound now, on any channel: the snapped notes and the preview's. The audio
// thread sets them; the chord map reads them from the message thread to light its notes.
class SoundingNotes
{
public:
    SoundingNotes()
    {
        for (auto& flag : flags)
            flag.store (false);
    }

    // Audio thread (and the host's prepare or reset calls).
    void set (int noteNumber, bool sounding) noexcept { flags[(size_t) (noteNumber & 0x7f)].store (sounding); }

    // Any thread.
    bool isSounding (int noteNumber) const noexcept
    {
        return noteNumber >= 0 && noteNumber < 128 && flags[(size_t) noteNumber].load();
    }

    // Any thread: the pitch classes 0..11 of every sounding note.
    std::array<bool, 12> getSoundingPitchClasses() const noexcept
    {
        std::array<bool, 12> pitchClasses {};

        for (size_t note = 0; note < flags.size(); ++note)
            if (flags[note].load())
                pitchClasses[note % 12] = true;

        return pitchClasses;
    }

private:
    std::array<std::atomic<bool>, 128> flags;
};
