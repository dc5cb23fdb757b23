#pragma once

#include <JuceHeader.h>

#include <array>
#include <atomic>
#include <cstdint>

// The notes the output sounds, shared by everything that sends them: the played keys, the preview and
// the audition. Each source holds the notes it sounds; a note sounds while any source holds it, and
// its note-off goes out when the last one lets go, so no source can end a note another still holds.
// A source striking a note that already sounds strikes it again: a note-off goes out just before the
// new note-on, so the piano plays a fresh attack and every note-on is ended by exactly one note-off,
// on its own channel and number.
//
// Within a block the sources take their turns one after the other, not in the order of their sample
// positions (the preview and the audition come after the keys). A message for a channel and note never
// goes out before one this block already sent for it, so the output keeps the order the holds changed in.
//
// Threads: the holds belong to the audio thread (and to the host's prepare, reset and release, which
// never run during a block). The lights of the chord map are atomics that any thread reads.
class SoundingNotes
{
public:
    enum class Source
    {
        key,      // a played key, snapped or learned
        preview,  // PREVIEW MAP
        audition, // a note clicked into the chord map: heard, but neither lit nor part of a take
    };

    // Hears the notes the keys and the preview sound, as if the audition were not there: a note-on
    // whenever one of them strikes a note, a note-off when the last of them lets it go, whether or not
    // the audition still holds it.
    struct PlayedNotesListener
    {
        virtual ~PlayedNotesListener() = default;
        virtual void playedNoteOn (int noteNumber, int velocity, int samplePosition) noexcept = 0;
        virtual void playedNoteOff (int noteNumber, int samplePosition) noexcept = 0;
    };

    SoundingNotes();

    // Before the first block.
    void setPlayedNotesListener (PlayedNotesListener* listenerToUse) noexcept { listener = listenerToUse; }

    //==============================================================================
    // Audio thread.

    // Block start: the note-offs of the notes released between blocks go out at sample 0.
    void beginBlock (juce::MidiBuffer& output) noexcept;

    // The source starts holding the message's channel and note and sends the note-on.
    void noteOn (Source source, const juce::MidiMessage& noteOn, int samplePosition, juce::MidiBuffer& output) noexcept;

    // The source lets the message's channel and note go; the note-off goes out if no one else holds it.
    void noteOff (Source source, const juce::MidiMessage& noteOff, int samplePosition, juce::MidiBuffer& output) noexcept;

    // The same with a note-off of the processor's own (channel 1..16, velocity 0).
    void noteOff (Source source, int channel, int noteNumber, int samplePosition, juce::MidiBuffer& output) noexcept;

    // A note-off that belongs to no held note (a key released that was never pressed here): it goes
    // out as it is, unless a source holds that channel and note.
    void passNoteOff (const juce::MidiMessage& noteOff, int samplePosition, juce::MidiBuffer& output) noexcept;

    //==============================================================================
    // The host's prepare, reset or release, between blocks: the source lets the note go, and its
    // note-off goes out at the next block's start if no one else holds it.
    void noteOffAtNextBlock (Source source, int channel, int noteNumber) noexcept;

    //==============================================================================
    // Any thread: whether a key or the preview sounds the note number, on any channel.
    bool isSounding (int noteNumber) const noexcept
    {
        return noteNumber >= 0 && noteNumber < 128 && lit[(size_t) noteNumber].load();
    }

    // Any thread: the pitch classes 0..11 of every note a key or the preview sounds.
    std::array<bool, 12> getSoundingPitchClasses() const noexcept;

private:
    struct Note
    {
        std::int16_t holds = 0;
        std::int16_t shownHolds = 0; // of the keys and the preview
        std::uint32_t lastBlock = 0; // the block of the last message sent for it, and its position there
        int lastPosition = 0;
        bool offAtNextBlock = false;
        bool playedOffAtNextBlock = false;
    };

    static bool isShown (Source source) noexcept { return source != Source::audition; }
    Note& at (int channel, int noteNumber) noexcept;
    int place (Note& note, int samplePosition) noexcept;
    void release (Source source, Note& note, int noteNumber) noexcept;
    void showOneMore (int noteNumber) noexcept;
    void showOneFewer (int noteNumber) noexcept;

    std::array<std::array<Note, 128>, 16> notes {};
    std::uint32_t blockNumber = 1;
    bool anyOffAtNextBlock = false;
    PlayedNotesListener* listener = nullptr;

    // Per note number: on how many channels a key or the preview holds it; lit while above 0.
    std::array<int, 128> shownChannels {};
    std::array<std::atomic<bool>, 128> lit;

    JUCE_DECLARE_NON_COPYABLE (SoundingNotes)
};
