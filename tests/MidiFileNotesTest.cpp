/*
 * Checks how MIDI data becomes notes in beats and then detected chords, mostly on files assembled
 * byte by byte so that each damage is exact. Small builders nest into one another: events become a
 * track chunk, track chunks follow a header, and the bytes form a whole file. The results go in
 * through a parsed juce::MidiFile, a memory stream or a file in a temporary folder, depending on
 * which layer a test is about. Most tests are tables of named cases run in one loop, with the case
 * name added to each failure.
 */
#include <gtest/gtest.h>

#include "theory/MidiFileNotes.h"
#include "tests/TemporaryFolder.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// One track event: a delta time in ticks and the raw bytes that follow it (running status allowed).
struct Event
{
    // Counted from the previous event of the same track, not from the start of the file.
    std::uint32_t delta;
    // With running status the status byte is left out, so the meaning of these bytes depends on
    // the event before them.
    Bytes bytes;
};

// Channels are numbered 1 to 16 here but 0 to 15 in the status byte, so channel 10 gives 0x99.
// Note number and velocity are written unmasked; a velocity of 0 makes a release, as MIDI defines
// it.
Event noteOn (std::uint32_t delta, int channel, int noteNumber, int velocity)
{
    return { delta, { (std::uint8_t) (0x90 | (channel - 1)), (std::uint8_t) noteNumber, (std::uint8_t) velocity } };
}

Event noteOff (std::uint32_t delta, int channel, int noteNumber)
{
    return { delta, { (std::uint8_t) (0x80 | (channel - 1)), (std::uint8_t) noteNumber, 64 } };
}

// MIDI's variable-length number: seven bits a byte, most significant group first, with the top bit
// set on each byte but the last. 480 ends in the group 0x60 and leaves 3 above it, which gives
// 0x83 0x60. Zero still gives one byte.
void appendVariableLength (Bytes& out, std::uint32_t value)
{
    Bytes groups { (std::uint8_t) (value & 0x7f) };

    // The lowest group is already stored without the top bit, so each further group goes in front
    // of it and carries the continuation bit.
    while ((value >>= 7) != 0)
        groups.insert (groups.begin(), (std::uint8_t) ((value & 0x7f) | 0x80));

    out.insert (out.end(), groups.begin(), groups.end());
}

// Writes the lowest numBytes bytes of the value, highest first: 480 in two bytes is 0x01 0xe0.
// Higher bits are dropped.
void appendBigEndian (Bytes& out, std::uint32_t value, int numBytes)
{
    for (int i = numBytes - 1; i >= 0; --i)
        out.push_back ((std::uint8_t) (value >> (8 * i)));
}

void appendText (Bytes& out, const char* text)
{
    // The terminating null stays out, since a chunk type must be exactly four bytes.
    out.insert (out.end(), text, text + std::strlen (text));
}

// The length field counts the body alone, not the eight bytes of type and length before it.
Bytes chunk (const char* type, const Bytes& body)
{
    Bytes out;
    appendText (out, type);
    appendBigEndian (out, (std::uint32_t) body.size(), 4);
    out.insert (out.end(), body.begin(), body.end());
    return out;
}

// Closes the track with the end-of-track event, so callers list only their own events.
Bytes trackChunk (const std::vector<Event>& events)
{
    Bytes body;

    for (const auto& e : events)
    {
        appendVariableLength (body, e.delta);
        body.insert (body.end(), e.bytes.begin(), e.bytes.end());
    }

    body.insert (body.end(), { 0x00, 0xff, 0x2f, 0x00 }); // end of track
    return chunk ("MTrk", body);
}

// Nothing ties numTracks to the chunks that follow, which lets a test announce more tracks than it
// supplies.
Bytes header (int format, int numTracks, int timeFormat)
{
    Bytes body;
    appendBigEndian (body, (std::uint32_t) format, 2);
    appendBigEndian (body, (std::uint32_t) numTracks, 2);
    appendBigEndian (body, (std::uint32_t) timeFormat, 2);
    return chunk ("MThd", body);
}

// A single track is written as format 0, which allows no more than one; any other number as format
// 1, whose tracks all start together at tick 0.
Bytes midiFile (int timeFormat, const std::vector<std::vector<Event>>& tracks)
{
    auto out = header (tracks.size() == 1 ? 0 : 1, (int) tracks.size(), timeFormat);

    for (const auto& t : tracks)
    {
        const auto c = trackChunk (t);
        out.insert (out.end(), c.begin(), c.end());
    }

    return out;
}

// Joins parts that midiFile() would not put together, such as a header whose format or track count
// contradicts its chunks.
Bytes concat (std::initializer_list<Bytes> parts)
{
    Bytes out;

    for (const auto& p : parts)
        out.insert (out.end(), p.begin(), p.end());

    return out;
}

// A track whose body is given raw, for damaged content.
Bytes rawTrack (const Bytes& body)
{
    // The length field is right for the body, so the damage stays inside the track. No
    // end-of-track event is added.
    return chunk ("MTrk", body);
}

// For bytes the parser accepts; a rejected file fails the calling test here. The false given to
// readFrom keeps JUCE from adding the missing note-offs itself, so unreleased and repeated notes
// reach readMidiFileNotes() as they stand in the file.
MidiFileNotes readNotes (const Bytes& bytes)
{
    juce::MemoryInputStream input (bytes.data(), bytes.size(), false);
    juce::MidiFile midi;
    EXPECT_TRUE (midi.readFrom (input, false));
    return readMidiFileNotes (midi);
}

// Takes the bytes through parsing and detection together, without expecting the parse to succeed,
// so damaged input can be passed.
ChordDetectionResult analyseBytes (const Bytes& bytes)
{
    juce::MemoryInputStream input (bytes.data(), bytes.size(), false);
    return detectChordsInMidiStream (input, "bytes.mid");
}

std::string describe (const std::vector<TimedNote>& notes)
{
    std::string text;

    for (const auto& n : notes)
        text += "{" + std::to_string (n.startBeat) + ", " + std::to_string (n.endBeat) + ", " + std::to_string (n.noteNumber)
                + ", " + std::to_string (n.velocity) + "} ";

    return text;
}

// Messages are compared whole, so a change of wording in the program has to be made here as well.
const char* const noNotes = "There are no notes to work with.";
const char* const smpte = "That MIDI file uses SMPTE timing, which Tonvale Mistrel can't read. "
                          "Export it again with normal (bars and beats) timing.";

class MidiFileImport : public ::testing::Test
{
protected:
    // A failed write is reported but does not stop the test; the file object is returned either
    // way.
    juce::File write (const juce::String& name, const Bytes& bytes) const
    {
        auto file = folder.getChildFile (name);

        // replaceWithData deletes the file when given no bytes
        if (bytes.empty())
            EXPECT_TRUE (file.create().wasOk());
        else
            EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

        return file;
    }

    const TemporaryFolder temporary { "mistrel-midi-import-" };
    // Refers into the member above, which therefore has to be declared first.
    const juce::File& folder = temporary.folder;
};
} // namespace

//==============================================================================
TEST (MidiFileNotes, ReadingNotes)
{
    struct Case
    {
        const char* name;
        int ticksPerQuarterNote;
        std::vector<std::vector<Event>> tracks;
        // Expected in the order the reader returns them, which is track by track rather than by
        // time: the last row has beat 1 before beat 0.
        std::vector<TimedNote> mainNotes;
        std::vector<TimedNote> drumNotes;
    };

    // Beats are ticks divided by ticks per quarter note: a note-on at tick 240 of 480 starts at
    // beat 0.5 and, unreleased, ends at 1.5. In the running status row, { 60, 0 } reuses channel
    // 3's note-on status and ends note 60 at beat 1, where { 64, 70 } starts a note that nothing
    // releases. The damaged bytes differ in outcome: velocity 0xc8 is 200 and becomes 127, while
    // note number 0x85 is 133, beyond 127, and gives no note.
    const std::vector<Case> cases {
        { "a note-on without its note-off lasts one beat", 480, { { noteOn (240, 1, 60, 100) } }, { { 0.5, 1.5, 60, 100 } }, {} },
        { "a note struck twice before its note-off gives two notes",
          480,
          { { noteOn (0, 1, 60, 90), noteOn (240, 1, 60, 80), noteOff (240, 1, 60) } },
          { { 0.0, 0.5, 60, 90 }, { 0.5, 1.0, 60, 80 } },
          {} },
        { "a velocity-0 note-on ends a note and never starts one",
          480,
          { { noteOn (0, 1, 60, 100), noteOn (480, 1, 60, 0), noteOn (0, 1, 62, 0) } },
          { { 0.0, 1.0, 60, 100 } },
          {} },
        { "ticks become beats", 480, { { noteOn (960, 1, 60, 100), noteOff (240, 1, 60) } }, { { 2.0, 2.5, 60, 100 } }, {} },
        { "channel 10 is kept apart",
          480,
          { { noteOn (0, 10, 36, 120), noteOff (480, 10, 36), noteOn (0, 1, 48, 64), noteOff (960, 1, 48) } },
          { { 1.0, 3.0, 48, 64 } },
          { { 0.0, 1.0, 36, 120 } } },
        { "a release on another channel does not end the note",
          96,
          { { noteOn (0, 1, 60, 100), noteOff (48, 2, 60), noteOff (48, 1, 60) } },
          { { 0.0, 1.0, 60, 100 } },
          {} },
        { "running status", 480, { { noteOn (0, 3, 60, 100), { 480, { 60, 0 } }, { 0, { 64, 70 } } } }, { { 0.0, 1.0, 60, 100 }, { 1.0, 2.0, 64, 70 } }, {} },
        // The parser puts releases before note-ons of the same tick, so such a release cannot end the note.
        { "a release in the note-on's own tick", 480, { { noteOn (0, 1, 60, 100), noteOff (0, 1, 60) } }, { { 0.0, 1.0, 60, 100 } }, {} },
        { "a damaged velocity byte is clamped", 480, { { { 0, { 0x90, 60, 0xc8 } }, noteOff (480, 1, 60) } }, { { 0.0, 1.0, 60, 127 } }, {} },
        { "a damaged note number is no note", 480, { { { 0, { 0x90, 0x85, 100 } }, noteOff (480, 1, 60) } }, {}, {} },
        { "everything but notes is ignored",
          480,
          { { { 0, { 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20 } }, { 0, { 0xb0, 7, 100 } }, { 0, { 0xc0, 5 } }, { 0, { 0xe0, 0, 64 } }, { 0, { 0xa0, 60, 50 } }, { 0, { 0xf0, 0x03, 0x7e, 0x7f, 0xf7 } }, noteOn (0, 1, 60, 100), noteOff (480, 1, 60) } },
          { { 0.0, 1.0, 60, 100 } },
          {} },
        { "tracks are read in order, each timed from its start",
          480,
          { { noteOn (480, 1, 67, 100), noteOff (480, 1, 67) }, { noteOn (0, 2, 60, 100), noteOff (480, 2, 60) } },
          { { 1.0, 2.0, 67, 100 }, { 0.0, 1.0, 60, 100 } },
          {} },
    };

    for (const auto& c : cases)
    {
        const auto notes = readNotes (midiFile (c.ticksPerQuarterNote, c.tracks));
        EXPECT_EQ (notes.mainNotes, c.mainNotes) << c.name << "\n  got " << describe (notes.mainNotes);
        EXPECT_EQ (notes.drumNotes, c.drumNotes) << c.name << "\n  got " << describe (notes.drumNotes);
    }
}

TEST (MidiFileNotes, NoNotesWithoutTicksPerQuarterNote)
{
    // Built in memory, so the zero reaches the reader without passing through the file parser.
    // With no ticks to a quarter note, ticks cannot be turned into beats, and the user gets the
    // same message as for SMPTE timing.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);

    juce::MidiFile midi;
    midi.addTrack (track);
    midi.setTicksPerQuarterNote (0);

    const auto notes = readMidiFileNotes (midi);
    EXPECT_TRUE (notes.mainNotes.empty());
    EXPECT_EQ (detectChordsInMidiData (midi).message, smpte);
}

TEST_F (MidiFileImport, FilesThatGiveNoChords)
{
    enum class Kind
    {
        // Written to disk as given, even when empty.
        bytes,
        // Nothing is created under the name.
        missing,
        // A folder is created under the file's name.
        directory
    };

    struct Case
    {
        // Also the file's base name, which many of the expected messages quote.
        const char* name;
        Kind kind;
        Bytes bytes;
        juce::String message;
    };

    const auto validTrack = trackChunk ({ noteOn (0, 1, 60, 100), noteOff (480, 1, 60) });
    Bytes text;
    appendText (text, "These are my chords: C F G C\n");
    // A valid file padded with zeros to one byte over the limit, so it is the size that the
    // message must name.
    Bytes oversized = midiFile (480, { { noteOn (0, 1, 60, 100), noteOff (480, 1, 60) } });
    oversized.resize (maxMidiFileBytes + 1, 0);

    // The header decides several rows: a track count that the chunks don't meet makes the file
    // unreadable, whereas a count of zero with no chunks reads well and merely has no notes. The
    // division 0xe728 has its top bit set, which marks SMPTE timing. In the silent row the only
    // note-on has velocity 0, so nothing sounds.
    const std::vector<Case> cases {
        { "missing", Kind::missing, {}, "Couldn't open missing.mid." },
        { "folder", Kind::directory, {}, "Couldn't open folder.mid." },
        { "text", Kind::bytes, text, "text.mid doesn't look like a MIDI file." },
        { "empty", Kind::bytes, {}, "empty.mid doesn't look like a MIDI file." },
        { "cut-header", Kind::bytes, { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0 }, "cut-header.mid doesn't look like a MIDI file." },
        { "chunk-past-end", Kind::bytes, concat ({ header (0, 1, 480), { 'M', 'T', 'r', 'k', 0, 0, 0, 100, 0, 0x90, 60, 100 } }),
          "chunk-past-end.mid doesn't look like a MIDI file." },
        { "missing-track", Kind::bytes, concat ({ header (1, 2, 480), validTrack }), "missing-track.mid doesn't look like a MIDI file." },
        { "format0-two-tracks", Kind::bytes, concat ({ header (0, 2, 480), validTrack, validTrack }),
          "format0-two-tracks.mid doesn't look like a MIDI file." },
        { "all-tracks", Kind::bytes, concat ({ header (1, 0xffff, 480), validTrack }), "all-tracks.mid doesn't look like a MIDI file." },
        { "smpte", Kind::bytes, concat ({ header (0, 1, 0xe728), validTrack }), smpte },
        { "zero-division", Kind::bytes, concat ({ header (0, 1, 0), validTrack }), smpte },
        { "silent", Kind::bytes, midiFile (480, { { noteOn (0, 1, 60, 0), { 0, { 0xff, 0x03, 0x01, 'x' } } } }), noNotes },
        { "no-tracks", Kind::bytes, header (1, 0, 480), noNotes },
        { "oversized", Kind::bytes, oversized, "oversized.mid is too large to read. Tonvale Mistrel reads MIDI files of up to 8 MB." },
    };

    for (const auto& c : cases)
    {
        const auto name = juce::String (c.name) + ".mid";
        auto file = folder.getChildFile (name);

        if (c.kind == Kind::bytes)
        {
            file = write (name, c.bytes);
        }
        else if (c.kind == Kind::directory)
        {
            ASSERT_TRUE (file.createDirectory().wasOk());
        }

        const auto result = detectChordsInMidiFile (file);
        EXPECT_FALSE (result.ok) << c.name;
        EXPECT_EQ (result.message, c.message) << c.name;
        EXPECT_TRUE (result.chords.empty()) << c.name;
        // A failed detection still reports four bars.
        EXPECT_EQ (result.loopBars, 4) << c.name;
        EXPECT_FALSE (result.truncated) << c.name;
    }
}

TEST_F (MidiFileImport, ChordsOfAFile)
{
    // Sixteen beats at 480 ticks: each hit lasts 240 ticks and the next follows 240 later, except
    // that the first starts at once. Notes 36 and 38 alternate, with 42 on every beat.
    std::vector<Event> drums;

    for (int beat = 0; beat < 16; ++beat)
    {
        drums.push_back (noteOn (beat == 0 ? 0 : 240, 10, beat % 2 == 0 ? 36 : 38, 120));
        drums.push_back (noteOn (0, 10, 42, 90));
        drums.push_back (noteOff (240, 10, beat % 2 == 0 ? 36 : 38));
        drums.push_back (noteOff (0, 10, 42));
    }

    struct Case
    {
        const char* name;
        std::vector<std::vector<Event>> tracks;
        int loopBars;
        std::vector<DetectedChord> chords;
    };

    // A chord is given as its pitch classes, the pitch class of its bass, and its start and end in
    // beats. Notes 57, 60 and 64 become { 0, 4, 9 } over 9; their start at tick 1920 is beat 4,
    // moved to 0. The piano row lasts one beat, yet its chord fills the bar, and the nearly four
    // bars of drums neither add pitches nor lengthen the loop.
    const std::vector<Case> cases {
        { "two bars of C major",
          { { noteOn (0, 1, 60, 100), noteOn (0, 1, 64, 100), noteOn (0, 1, 67, 100), noteOff (3840, 1, 60), noteOff (0, 1, 64), noteOff (0, 1, 67) } },
          2,
          { { { 0, 4, 7 }, 0, 0.0, 8.0 } } },
        { "drums alone are analysed from their pitches",
          { { noteOn (0, 10, 60, 100), noteOn (0, 10, 64, 100), noteOn (0, 10, 67, 100), noteOff (1920, 10, 60), noteOff (0, 10, 64), noteOff (0, 10, 67) } },
          1,
          { { { 0, 4, 7 }, 0, 0.0, 4.0 } } },
        { "one piano note outweighs a whole drum track",
          { drums, { noteOn (0, 1, 62, 100), noteOff (480, 1, 62) } },
          1,
          { { { 2 }, 2, 0.0, 4.0 } } },
        { "material starting in the second bar is moved to the first",
          { { noteOn (1920, 2, 57, 100), noteOn (0, 2, 60, 100), noteOn (0, 2, 64, 100), noteOff (1920, 2, 57), noteOff (0, 2, 60), noteOff (0, 2, 64) } },
          1,
          { { { 0, 4, 9 }, 9, 0.0, 4.0 } } },
    };

    for (const auto& c : cases)
    {
        const auto file = write (juce::String (c.name).replaceCharacter (' ', '-') + ".mid", midiFile (480, c.tracks));
        const auto result = detectChordsInMidiFile (file);

        EXPECT_TRUE (result.ok) << c.name << ": " << result.message;
        EXPECT_EQ (result.loopBars, c.loopBars) << c.name;
        EXPECT_EQ (result.chords, c.chords) << c.name;
    }
}

// Damaged or extreme files must come back with a result, never a crash or a hang.
TEST (MidiFileNotes, DamagedAndExtremeInput)
{
    // 0x0fffffff is the largest delta that four bytes can hold. Two thousand of them add up to
    // about 5.4 * 10^11 ticks, far beyond 32 bits, and at one tick per beat that is also the
    // number of beats.
    std::vector<Event> farApart;

    for (int i = 0; i < 1000; ++i)
    {
        farApart.push_back (noteOn (0x0fffffff, 1, 48 + i % 24, 100));
        farApart.push_back (noteOff (0x0fffffff, 1, 48 + i % 24));
    }

    // Spreads the tracks over all sixteen channels, drums included, with starts 120 ticks apart
    // and the pitches 60, 64 and 68.
    std::vector<std::vector<Event>> manyTracks;

    for (int t = 0; t < 3000; ++t)
        manyTracks.push_back ({ noteOn ((std::uint32_t) (t % 16) * 120, 1 + t % 16, 60 + t % 3 * 4, 100), noteOff (120, 1 + t % 16, 60 + t % 3 * 4) });

    struct Case
    {
        const char* name;
        Bytes bytes;
        bool ok;
        juce::String message;
    };

    // Damage inside a track of the right length leaves a readable file without notes, hence that
    // message and not the one for a file that isn't MIDI. An unknown chunk counts towards the two
    // tracks announced, and the real track after it is still read. 0x7fff is the highest division
    // without the SMPTE bit; its note lasts exactly four beats.
    const std::vector<Case> cases {
        { "the largest delta times at one tick per beat", midiFile (1, { farApart }), true, {} },
        { "the finest time format", midiFile (0x7fff, { { noteOn (0, 1, 60, 100), noteOff (0x7fff * 4, 1, 60) } }), true, {} },
        { "thousands of tracks", midiFile (96, manyTracks), true, {} },
        { "a track cut off inside a note-on", concat ({ header (0, 1, 96), rawTrack ({ 0x00, 0x90, 60 }) }), false, noNotes },
        { "a meta event longer than its track", concat ({ header (0, 1, 96), rawTrack ({ 0x00, 0xff, 0x01, 0x7f, 'a' }) }), false, noNotes },
        { "a sysex without its end", concat ({ header (0, 1, 96), rawTrack ({ 0x00, 0xf0, 0x05, 1, 2 }) }), false, noNotes },
        { "running status before any status", concat ({ header (0, 1, 96), rawTrack ({ 0x00, 60, 100, 0x00, 0x80, 60, 0 }) }), false, noNotes },
        { "a delta time longer than four bytes", concat ({ header (0, 1, 96), rawTrack ({ 0xff, 0xff, 0xff, 0xff, 0x7f, 0x90, 60, 100 }) }), false, noNotes },
        { "an unknown chunk in place of a track",
          concat ({ header (1, 2, 96), chunk ("XFIH", { 1, 2, 3 }), trackChunk ({ noteOn (0, 1, 60, 100), noteOff (96, 1, 60) }) }),
          true,
          {} },
        { "a note struck twice in one tick and never released", midiFile (96, { { noteOn (96, 1, 60, 100), noteOn (0, 1, 60, 100) } }), true, {} },
    };

    for (const auto& c : cases)
    {
        const auto result = analyseBytes (c.bytes);
        EXPECT_EQ (result.ok, c.ok) << c.name << ": " << result.message;
        EXPECT_EQ (result.message, c.message) << c.name;

        if (result.ok)
        {
            EXPECT_FALSE (result.chords.empty()) << c.name;
            // The chords must reach the end of the loop, at four beats a bar, however extreme the
            // timing.
            EXPECT_EQ (result.chords.back().endBeat, result.loopBars * 4.0) << c.name;
        }
    }
}

TEST (MidiFileNotes, ManyUnreleasedNotes)
{
    // Fifty thousand note-ons and not one release: each repeat ends the note before it, and the
    // notes still held at the end last a beat.
    std::vector<Event> events { noteOn (0, 1, 60, 100) };

    // Two data bytes without a status: all of these run on the status of the first note-on. The
    // pitches cycle through 36 to 83, so each comes back after 48 ticks, half a beat.
    for (int i = 1; i < 50000; ++i)
        events.push_back ({ 1, { (std::uint8_t) (36 + i % 48), 100 } });

    const auto bytes = midiFile (96, { events });
    const auto notes = readNotes (bytes);

    // Stops the test on a wrong count, since the next lines index into the notes.
    ASSERT_EQ (notes.mainNotes.size(), 50000u);
    EXPECT_DOUBLE_EQ (notes.mainNotes[0].endBeat, 24.0 / 96.0); // note 60 comes round again at tick 24
    EXPECT_DOUBLE_EQ (notes.mainNotes.back().endBeat, notes.mainNotes.back().startBeat + 1.0);

    // The notes run for 49999 ticks, about 520 beats or 130 bars. Detection must still succeed and
    // report that it did not use everything.
    const auto result = analyseBytes (bytes);
    EXPECT_TRUE (result.ok) << result.message;
    EXPECT_TRUE (result.truncated);
}
