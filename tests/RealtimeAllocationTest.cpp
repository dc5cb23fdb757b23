// The block callback must not allocate in a steady state: no note-on to snap, no new timeline for the
// preview. A replaced global operator new counts the allocations made on the calling thread while a
// block is processed.
#include "tests/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MISTREL_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MISTREL_ADDRESS_SANITIZER 1
#endif

// AddressSanitizer brings its own operator new; the count runs in the other builds.
#if ! MISTREL_ADDRESS_SANITIZER

namespace
{
thread_local bool countingAllocations = false;
thread_local int allocationCount = 0;

void* allocate (std::size_t size)
{
    if (countingAllocations)
        ++allocationCount;

    if (void* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }

namespace
{
class RealtimeAllocation : public ::testing::Test
{
protected:
    // Allocations made by one block.
    int allocationsIn (const juce::MidiBuffer& events)
    {
        juce::MidiBuffer midi (events);
        audio.clear();

        countingAllocations = true;
        allocationCount = 0;
        host.processor.processBlock (audio, midi);
        countingAllocations = false;

        host.playHead.set (*host.playHead.ppq + 512.0 * 2.0 / 48000.0, 120.0, true);
        return allocationCount;
    }

    ProcessorHarness host;
    juce::AudioBuffer<float> audio { 2, 512 };
};
} // namespace

TEST_F (RealtimeAllocation, SteadyBlocksAllocateNothing)
{
    host.processor.internalSound.store (true);
    host.processor.startPreview();
    host.playHead.set (0.0, 120.0, true);

    // Warm up: the preview builds its events for the current timeline once.
    for (int i = 0; i < 8; ++i)
        allocationsIn ({});

    juce::MidiBuffer passThrough;
    passThrough.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 0);
    passThrough.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 10);
    passThrough.addEvent (juce::MidiMessage::noteOff (1, 40), 20);

    // Two bars of blocks: the preview plays its chords, the piano renders them, events pass through.
    for (int block = 0; block < 375; ++block)
        ASSERT_EQ (allocationsIn (block % 3 == 0 ? passThrough : juce::MidiBuffer {}), 0) << "block " << block;
}

TEST_F (RealtimeAllocation, ReleasingSnappedNotesAllocatesNothing)
{
    host.playHead.set (0.0, 120.0, true);
    juce::MidiBuffer chord;

    for (int note : { 60, 64, 67, 71 })
        chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

    // Snapping a note-on may allocate its copies; seeing them shows that the count works.
    EXPECT_GT (allocationsIn (chord), 0);

    juce::MidiBuffer release;

    for (int note : { 60, 64, 67, 71 })
        release.addEvent (juce::MidiMessage::noteOff (1, note), 0);

    EXPECT_EQ (allocationsIn (release), 0);
    EXPECT_EQ (allocationsIn ({}), 0);

    // Notes that a stop or a re-prepare ends go out without allocating either.
    allocationsIn (chord);
    host.playHead.playing = false;
    EXPECT_EQ (allocationsIn ({}), 0);

    host.playHead.playing = true;
    allocationsIn (chord);
    host.processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (allocationsIn ({}), 0);
    EXPECT_EQ (allocationsIn (release), 0);
}

#endif
