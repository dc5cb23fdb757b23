// The block callback never allocates, whatever it does: snapping in every mode with any shift and with
// spread voicing on or off, chords of any size on every channel, the preview (also when an edit or a
// snap mode change restarts it), the audition, learning, recording a take, a transport stop and a
// re-prepare. Replaced allocation functions (operator new and the C library's malloc family) count the
// allocations made on the calling thread while a block is processed; what the message thread does
// between blocks is not counted.
#include "tests/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MISTREL_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MISTREL_ADDRESS_SANITIZER 1
#endif

// AddressSanitizer brings its own allocator; the count runs in the other builds.
#if ! MISTREL_ADDRESS_SANITIZER

namespace
{
thread_local bool countingAllocations = false;
thread_local int allocationCount = 0;

void* allocate (std::size_t size)
{
    if (void* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}
} // namespace

// JUCE's containers (juce::Array, juce::MidiBuffer, juce::HeapBlock) grow through the C allocator,
// not operator new: it is replaced too, forwarding to the C library's own functions.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void __libc_free (void*);

extern "C" void* malloc (std::size_t size) noexcept
{
    if (countingAllocations)
        ++allocationCount;

    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size) noexcept
{
    if (countingAllocations)
        ++allocationCount;

    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* memory, std::size_t size) noexcept
{
    if (countingAllocations)
        ++allocationCount;

    return __libc_realloc (memory, size);
}

extern "C" void free (void* memory) noexcept { __libc_free (memory); }

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }

namespace
{
using Events = std::vector<std::pair<juce::MidiMessage, int>>;

juce::MidiMessage on (int note, int channel = 1) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100); }
juce::MidiMessage off (int note, int channel = 1) { return juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0); }

// Every note from the lowest up, on every channel up to the last.
Events chordOf (int notes, int channels, bool noteOns)
{
    Events events;

    for (int channel = 1; channel <= channels; ++channel)
        for (int note = 0; note < notes; ++note)
            events.push_back ({ noteOns ? on (note, channel) : off (note, channel), note % 512 });

    return events;
}

class RealtimeAllocation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.playHead.set (0.0, 120.0, true);
        hostMidi.ensureSize (hostMidiBytes);
    }

    // Allocations made by one block; the transport moves on by the block while it plays.
    int allocationsIn (const Events& events, int samples = 512)
    {
        auto& midi = hostMidi;
        midi.clear();

        for (const auto& [message, position] : events)
            midi.addEvent (message, position);

        juce::AudioBuffer<float> audio (2, samples);

        countingAllocations = true;
        allocationCount = 0;
        host.processor.processBlock (audio, midi);
        countingAllocations = false;

        if (host.playHead.playing)
            host.playHead.set (*host.playHead.ppq + samples * 2.0 / 48000.0, 120.0, true);

        return allocationCount;
    }

    void expectNoAllocations (const Events& events, const std::string& what, int samples = 512)
    {
        EXPECT_EQ (allocationsIn (events, samples), 0) << what;
    }

    ProcessorHarness host;

    // A host keeps one MIDI buffer from block to block, reserved up front (JUCE's VST3 wrapper
    // reserves 2 KB; this one has room for every key of every channel).
    static constexpr size_t hostMidiBytes = 32 * 1024;
    juce::MidiBuffer hostMidi;
};
} // namespace

TEST_F (RealtimeAllocation, TheCountSeesAnAllocation)
{
    const struct
    {
        const char* name;
        std::function<void()> allocate;
    } cases[] = {
        { "operator new", [] {
             int* volatile number = new int (7);
             delete number;
         } },
        { "a growing MIDI buffer", [] {
             juce::MidiBuffer midi;
             midi.addEvent (on (60), 0);
         } },
        { "a growing array", [] {
             juce::Array<int> numbers;
             numbers.add (1);
         } },
    };

    for (const auto& c : cases)
    {
        countingAllocations = true;
        allocationCount = 0;
        c.allocate();
        countingAllocations = false;

        EXPECT_GE (allocationCount, 1) << c.name;
    }
}

TEST_F (RealtimeAllocation, SteadyBlocksAllocateNothing)
{
    host.processor.getPiano().setSoundOn (true);
    host.processor.startPreview();

    juce::MidiBuffer passThrough;
    const Events events { { juce::MidiMessage::controllerEvent (1, 1, 64), 0 },
                          { juce::MidiMessage::pitchWheel (1, 9000), 10 },
                          { off (40), 20 } };

    // Two bars of blocks: the preview plays its chords, the piano renders them, events pass through.
    for (int block = 0; block < 375; ++block)
        expectNoAllocations (block % 3 == 0 ? events : Events {}, "block " + std::to_string (block));
}

TEST_F (RealtimeAllocation, SnappingChordsOfAnySizeInEveryModeAllocatesNothing)
{
    const struct
    {
        const char* name;
        int notes;
        int channels;
    } chords[] = {
        { "one note", 1, 1 },
        { "a triad", 3, 1 },
        { "a four-note chord", 4, 1 },
        { "an octave of keys", 12, 1 },
        { "every key of a channel", 128, 1 },
        { "every key of every channel", 128, 16 },
    };

    for (const auto mode : allSnapModes)
    {
        for (const int shift : { 0, 2, -3 })
        {
            for (const bool spread : { true, false })
            {
                auto& snapper = host.processor.getSnapper();
                snapper.setSnapMode (mode);
                snapper.setShift (shift);
                snapper.setSpreadVoicing (spread);

                for (const auto& chord : chords)
                {
                    const auto what = std::string (chord.name) + ", mode " + std::to_string (toStoredValue (mode))
                                      + ", shift " + std::to_string (shift) + (spread ? ", spread" : "");
                    expectNoAllocations (chordOf (chord.notes, chord.channels, true), what + ": struck");
                    expectNoAllocations (chordOf (chord.notes, chord.channels, true), what + ": struck again");
                    expectNoAllocations (chordOf (chord.notes, chord.channels, false), what + ": released");
                }
            }
        }
    }

    // Snapping to a custom progression without a key, and with no chord at all.
    host.useChords ({ { { 0, 4, 7 }, 0 }, { {}, -1 } });
    expectNoAllocations (chordOf (12, 1, true), "custom chords");
    expectNoAllocations (chordOf (12, 1, false), "custom chords released");
}

TEST_F (RealtimeAllocation, StopsAndRePreparesEndNotesWithoutAllocating)
{
    const auto everyKey = chordOf (128, 16, true);

    allocationsIn (everyKey);
    host.playHead.playing = false;
    expectNoAllocations ({}, "a stop ends every note of every channel");
    expectNoAllocations (chordOf (128, 16, false), "the releases after the stop");

    host.playHead.playing = true;
    allocationsIn (everyKey);
    host.processor.prepareToPlay (48000.0, 512);
    expectNoAllocations ({}, "a re-prepare's note-offs");
    expectNoAllocations (chordOf (128, 16, false), "the releases after the re-prepare");

    allocationsIn (everyKey);
    host.processor.reset();
    expectNoAllocations ({}, "a reset's note-offs");
}

TEST_F (RealtimeAllocation, ThePreviewRestartsAfterEditsWithoutAllocating)
{
    host.processor.startPreview();

    for (int block = 0; block < 40; ++block)
    {
        // The message thread edits between blocks; the block that follows takes up the new map.
        if (block % 10 == 3)
            host.processor.getModel().rotateProgression (1);

        if (block % 10 == 7)
            host.processor.getSnapper().setSnapMode (allSnapModes[(size_t) (block / 10) % allSnapModes.size()]);

        expectNoAllocations ({}, "preview block " + std::to_string (block));
    }

    expectNoAllocations ({ { on (61), 0 } }, "a played key stops the preview");
    host.processor.getPreview().setSuppressed (true);
    expectNoAllocations ({ { off (61), 0 } }, "a suppressed preview");
}

TEST_F (RealtimeAllocation, AuditionLearningAndTakesAllocateNothing)
{
    for (int note = 40; note < 60; ++note)
        host.processor.getAudition().queue (note);

    expectNoAllocations ({}, "auditioned notes start");
    expectNoAllocations ({}, "auditioned notes end", 48000);

    host.processor.getTakeRecorder().setRecording (true);
    host.processor.getLearnCapture().setLearning (true);

    for (int block = 0; block < 40; ++block)
        expectNoAllocations (chordOf (4, 2, block % 2 == 0), "learning and recording, block " + std::to_string (block));

    // The host jumps back: the capture and the take end by themselves and close their held notes.
    allocationsIn (chordOf (4, 1, true));
    host.playHead.set (0.0, 120.0, true);
    expectNoAllocations ({}, "both end at the loop");
    EXPECT_FALSE (host.processor.getLearnCapture().isCapturing());
    EXPECT_FALSE (host.processor.getTakeRecorder().isRecording());
    EXPECT_TRUE (host.processor.getTakeRecorder().hasNotes());
    EXPECT_TRUE (host.processor.takeLearnResult().ok);
}

#endif
