/*
 * Checks how detected chords replace the model's custom progression, and what the user is told
 * about it. One group of tests hands ready-made detection results to applyDetectedChords; the
 * other writes small MIDI files to a temporary folder and runs them through importMidiFile. A
 * successful import switches to custom mode with the detected notes, roots, lengths and loop size.
 * After a failed one, snapshots of the model taken before and after must be equal, and the message
 * has to match word for word.
 */
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "tests/CustomChordNotes.h"
#include "tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace
{
// Serves both as a hand-made failure reason and as the text expected from a real SMPTE file, so it
// must match the importer's wording exactly.
const char* const smpteMessage = "That MIDI file uses SMPTE timing, which Tonvale Mistrel can't read. "
                                 "Export it again with normal (bars and beats) timing.";

// Start and end are positions in beats, not a start and a length: 4 and 6 describe a chord of 2
// beats.
DetectedChord chord (std::vector<int> pitchClasses, int root, double start, double end)
{
    return { std::move (pitchClasses), root, start, end };
}

// The loop length is given separately and isn't checked against the chord ends, which lets a test
// build results with unusual loop sizes.
ChordDetectionResult detected (std::vector<DetectedChord> chords, int loopBars, bool truncated = false)
{
    ChordDetectionResult result;
    result.ok = true;
    result.chords = std::move (chords);
    result.loopBars = loopBars;
    result.truncated = truncated;
    return result;
}

// Passing true for ok builds the odd result that claims success but holds no chords, which the
// model must still turn down.
ChordDetectionResult failed (const juce::String& message, bool ok = false)
{
    ChordDetectionResult result;
    result.ok = ok;
    result.message = message;
    return result;
}

// What an import must leave alone when it fails.
struct ModelState
{
    bool custom;
    int loopBars;
    int count;
    // Of the notes and roots only slot 0 is sampled; the count and the lengths stand in for the
    // other slots.
    std::vector<int> firstSlot;
    int firstRoot;
    int rotation;
    std::vector<int> scale;
    std::vector<double> lengths;

    static ModelState of (TonvaleMistrelMidiFxProcessor& p)
    {
        const auto& model = p.getModel();
        // Held by value, so the snapshot keeps the old state while the import works on the model.
        const auto custom = model.getCustomChords();
        // The values are matched to the fields by position, so this order has to follow the
        // declarations above.
        return { model.isCustomMode(), model.getSelection().loopBars, custom.count, custom.notes[0], custom.roots[0],
                 custom.rotationOffset, custom.rememberedKeyScale, custom.durationsBeats };
    }

    // A new field has to be added to both lists here as well as to the snapshot, or a change in it
    // would go unnoticed.
    bool operator== (const ModelState& o) const
    {
        return std::tie (custom, loopBars, count, firstSlot, firstRoot, rotation, scale, lengths)
               == std::tie (o.custom, o.loopBars, o.count, o.firstSlot, o.firstRoot, o.rotation, o.scale, o.lengths);
    }
};

// A progression with a remembered key, forked from the default pattern and rotated, so that an
// import has something to replace.
void prepareForkedProgression (TonvaleMistrelMidiFxProcessor& p)
{
    // In pattern mode this call does the forking, which also fills in the remembered key.
    p.getModel().addCustomChord();
    p.getModel().rotateCustomChords (1);
    // ASSERT macros need a function that returns void, and a failure ends only this helper, not
    // the test that called it.
    ASSERT_TRUE (p.getModel().isCustomMode());
    ASSERT_FALSE (p.getModel().getCustomChords().rememberedKeyScale.empty());
}

using NoteSpec = std::tuple<double, double, int>; // start beat, end beat, note number

class MidiImport : public testing::Test
{
protected:
    // Builds a one-track file from beats and note numbers. At 480 ticks to the quarter note, beat
    // 4 lands on tick 1920. Setting smpte changes only the header; a velocity of 0 turns the
    // note-ons into what MIDI treats as note-offs.
    juce::File writeMidi (const juce::String& name, const std::vector<NoteSpec>& notes, bool smpte = false, int velocity = 100) const
    {
        constexpr int ticksPerQuarterNote = 480;
        juce::MidiMessageSequence track;

        for (const auto& [start, end, number] : notes)
        {
            // The cast selects the overload that takes a velocity from 0 to 127 rather than the
            // one taking a float from 0 to 1. The tick position is added to the message's own
            // time, which is zero for a new message.
            track.addEvent (juce::MidiMessage::noteOn (1, number, (juce::uint8) velocity), start * ticksPerQuarterNote);
            track.addEvent (juce::MidiMessage::noteOff (1, number, (juce::uint8) 0), end * ticksPerQuarterNote);
        }

        track.updateMatchedPairs();

        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (ticksPerQuarterNote);
        // The track is copied here, so its events must be complete by now.
        midi.addTrack (track);

        // Written to memory first so that the header can be changed before anything reaches the
        // disk.
        juce::MemoryOutputStream bytes;
        EXPECT_TRUE (midi.writeTo (bytes));
        auto data = bytes.getMemoryBlock();

        // 25 frames per second, 40 ticks per frame, patched into the header's division field
        // (the framework's own SMPTE writer shifts a negative value).
        if (smpte)
        {
            // The division follows the 4-byte tag, 4-byte length, 2-byte format and 2-byte track
            // count, hence offset 12. 0xe7 is -25 as a signed byte, and its set top bit is what
            // marks SMPTE timing; 0x28 is 40.
            data[12] = (char) 0xe7;
            data[13] = (char) 0x28;
        }

        auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
        return file;
    }

    juce::File writeText (const juce::String& name, const juce::String& text) const
    {
        auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // The third lies 4 semitones above the root, or 3 in minor, and the fifth 7: root 53 gives 53,
    // 57, 60, or 53, 56, 60 in minor.
    static std::vector<NoteSpec> triad (double start, double end, int rootNote, bool minor = false)
    {
        return { { start, end, rootNote }, { start, end, rootNote + (minor ? 3 : 4) }, { start, end, rootNote + 7 } };
    }

    static std::vector<NoteSpec> join (std::initializer_list<std::vector<NoteSpec>> parts)
    {
        std::vector<NoteSpec> all;

        for (const auto& p : parts)
            all.insert (all.end(), p.begin(), p.end());

        return all;
    }

    const TemporaryFolder temporary { "mistrel-detected-chords-" };
    // Refers into the member above, which must therefore stay declared before it.
    const juce::File& folder = temporary.folder;
    TonvaleMistrelMidiFxProcessor processor;
};
} // namespace

//==============================================================================
TEST (ApplyDetectedChords, Messages)
{
    struct Case
    {
        const char* name;
        ChordDetectionResult detection;
        const char* source;
        bool ok;
        const char* message;
    };

    // Eight one-bar chords that fill 32 beats, the longest loop used here.
    const std::vector<DetectedChord> eight { chord ({ 0 }, 0, 0, 4), chord ({ 2 }, 2, 4, 8), chord ({ 4 }, 4, 8, 12), chord ({ 5 }, 5, 12, 16),
                                             chord ({ 7 }, 7, 16, 20), chord ({ 9 }, 9, 20, 24), chord ({ 11 }, 11, 24, 28), chord ({ 0 }, 0, 28, 32) };

    // Covers the singular and plural wording, the note about a cut, and the failures. The "no
    // notes" reason is reworded to name the source, other reasons pass through unchanged, and an
    // empty one gets a general sentence. The last case has a usable chord but is refused for its
    // 3-bar loop.
    const Case cases[] = {
        { "one chord, one bar", detected ({ chord ({ 0, 4, 7 }, 0, 0, 4) }, 1), "your playing", true, "Imported 1 chord over 1 bar from your playing" },
        { "four chords, four bars", detected ({ chord ({ 0, 4, 7 }, 0, 0, 4), chord ({ 0, 5, 9 }, 5, 4, 8), chord ({ 2, 7, 11 }, 7, 8, 12), chord ({ 0, 4, 7 }, 0, 12, 16) }, 4), "verse.mid", true, "Imported 4 chords over 4 bars from verse.mid" },
        { "truncated", detected (eight, 8, true), "song.mid", true, "Imported 8 chords over 8 bars from song.mid (used its first 8 bars)" },
        { "no notes", failed ("There are no notes to work with."), "your playing", false, "There are no notes in your playing." },
        { "file error passed on", failed ("Couldn't open a.mid."), "a.mid", false, "Couldn't open a.mid." },
        { "SMPTE passed on", failed (smpteMessage), "b.mid", false, smpteMessage },
        { "failure without a reason", failed (""), "c.mid", false, "Couldn't find any chords in c.mid." },
        { "ok without chords", failed ("", true), "d.mid", false, "Couldn't find any chords in d.mid." },
        { "a loop length the detection never gives", detected ({ chord ({ 0, 4, 7 }, 0, 0, 12) }, 3), "e.mid", false, "Couldn't find any chords in e.mid." },
    };

    for (const auto& c : cases)
    {
        // A new processor for each case keeps one import from colouring the next snapshot.
        TonvaleMistrelMidiFxProcessor p;
        const auto before = ModelState::of (p);
        const auto result = p.getModel().applyDetectedChords (c.detection, c.source);

        EXPECT_EQ (result.ok, c.ok) << c.name;
        EXPECT_EQ (result.message, c.message) << c.name;

        if (c.ok)
        {
            EXPECT_EQ (result.chordCount, (int) c.detection.chords.size()) << c.name;
            EXPECT_EQ (result.loopBars, c.detection.loopBars) << c.name;
            EXPECT_EQ (result.truncated, c.detection.truncated) << c.name;
        }
        else
        {
            EXPECT_EQ (result.chordCount, 0) << c.name;
            // Failures report 4 bars whatever the detection held; the refused 3-bar result doesn't
            // pass its 3 on.
            EXPECT_EQ (result.loopBars, 4) << c.name;
            EXPECT_FALSE (result.truncated) << c.name;
            EXPECT_TRUE (ModelState::of (p) == before) << c.name << ": a failed import changes nothing";
        }
    }
}

TEST (ApplyDetectedChords, ReplacesTheCustomProgressionAndSwitchesToIt)
{
    TonvaleMistrelMidiFxProcessor p;
    prepareForkedProgression (p);
    // Fills a slot beyond the three chords about to arrive, so the loop over the remaining slots
    // would notice old notes left behind.
    p.getModel().setCustomChordNotes (6, { 1, 2 });

    const auto result = p.getModel().applyDetectedChords (detected ({ chord ({ 0, 4, 7 }, 0, 0, 4), chord ({ 2, 5, 9 }, 2, 4, 6), chord ({ 2, 7, 11 }, 7, 6, 8) }, 2), "x.mid");
    ASSERT_TRUE (result.ok);

    EXPECT_TRUE (p.getModel().isCustomMode());
    EXPECT_EQ (p.getModel().getSelection().loopBars, 2);
    EXPECT_EQ (p.getModel().getCustomChordCount(), 3);
    EXPECT_EQ (p.getModel().getCustomRotationOffset(), 0);
    EXPECT_TRUE (p.getModel().getCustomChords().rememberedKeyScale.empty());
    EXPECT_EQ (p.getModel().getCustomChords().rememberedKeyTonic, -1);
    EXPECT_TRUE (p.getModel().getCustomChords().timingDragged);
    // Each length is end minus start: 0 to 4, 4 to 6 and 6 to 8 give 4, 2 and 2, together the 8
    // beats of two bars.
    EXPECT_EQ (p.getModel().getCustomChords().durationsBeats, (std::vector<double> { 4.0, 2.0, 2.0 }));
    EXPECT_EQ (p.getModel().getCustomChordNotes (1), (std::vector<int> { 2, 5, 9 }));
    EXPECT_EQ (p.getModel().getCustomChordRoot (2), 7);

    for (int slot = 3; slot < maxCustomChords; ++slot)
    {
        EXPECT_TRUE (p.getModel().getCustomChordNotes (slot).empty()) << slot;
        EXPECT_EQ (p.getModel().getCustomChordRoot (slot), -1) << slot;
    }

    // The timeline follows at once, with the detected boundaries.
    const auto timeline = p.getModel().getChordTimelineCopy();
    // Has to stop the test on a mismatch, because the segments are indexed below.
    ASSERT_EQ (timeline.segments.size(), 3u);
    EXPECT_EQ (timeline.loopLengthBeats, 8.0);
    EXPECT_EQ (timeline.segments[1].startBeat, 4.0);
    EXPECT_EQ (timeline.segments[2].startBeat, 6.0);
    EXPECT_EQ (timeline.segments[2].rootPitchClass, 7);

    // The lengths count as dragged: "+ CHORD" splits the last one.
    ASSERT_TRUE (p.getModel().addCustomChord());
    EXPECT_EQ (p.getModel().getCustomChords().durationsBeats, (std::vector<double> { 4.0, 2.0, 1.0, 1.0 }));
}

TEST (ApplyDetectedChords, ImportingWhileAPatternIsShownSwitchesToCustomModeWithoutRotation)
{
    TonvaleMistrelMidiFxProcessor p;
    ASSERT_FALSE (p.getModel().isCustomMode());
    // Plants an old rotation while the pattern is showing. If the import kept it, the new
    // progression would start out marked as rotated.
    changeCustomChords (p, [] (SavedCustomChords& custom) { custom.rotationOffset = 3; });

    ASSERT_TRUE (p.getModel().applyDetectedChords (detected ({ chord ({ 0, 4, 7 }, 0, 0, 4) }, 1), "x.mid").ok);
    EXPECT_TRUE (p.getModel().isCustomMode());
    EXPECT_EQ (p.getModel().getCustomRotationOffset(), 0);
}

TEST (ApplyDetectedChords, OutOfRangePitchClassesFromAHandMadeResultAreLeftOut)
{
    TonvaleMistrelMidiFxProcessor p;
    ASSERT_TRUE (p.getModel().applyDetectedChords (detected ({ chord ({ 7, -1, 4, 12, 0, 4 }, 15, 0, 4) }, 1), "x.mid").ok);
    // -1 and 12 fall outside 0 to 11 and are dropped, the second 4 is merged, and the rest is
    // sorted. The root of 15 becomes unknown; it isn't wrapped round to 3.
    EXPECT_EQ (p.getModel().getCustomChordNotes (0), (std::vector<int> { 0, 4, 7 }));
    EXPECT_EQ (p.getModel().getCustomChordRoot (0), -1);
}

//==============================================================================
TEST_F (MidiImport, FilesGiveTheStatusLineTheirMessage)
{
    struct Case
    {
        juce::String name;
        // A function rather than a finished file, so that each file is written only when its case
        // runs. The lambdas capture the fixture by reference and are used while it is still alive.
        std::function<juce::File()> make;
        bool ok;
        juce::String message;
        int loopBars;
    };

    // Three bars of chords are reported as a 4-bar loop. Ten bars are cut to 8, which is 32 beats,
    // so the second chord, starting at beat 20, is still counted. The failures range from a file
    // that doesn't exist to one whose note-ons all have velocity 0.
    const std::vector<Case> cases {
        { "three bars", [&] { return writeMidi ("three.mid", join ({ triad (0, 4, 48), triad (4, 8, 53), triad (8, 12, 55) })); }, true, "Imported 3 chords over 4 bars from three.mid", 4 },
        { "C F G C", [&] { return writeMidi ("cfgc.mid", join ({ triad (0, 4, 60), triad (4, 8, 65), triad (8, 12, 67), triad (12, 16, 72) })); }, true, "Imported 4 chords over 4 bars from cfgc.mid", 4 },
        { "ten bars", [&] { return writeMidi ("long song.mid", join ({ triad (0, 20, 48), triad (20, 40, 53, true) })); }, true, "Imported 2 chords over 8 bars from long song.mid (used its first 8 bars)", 8 },
        { "missing", [&] { return folder.getChildFile ("missing.mid"); }, false, "Couldn't open missing.mid.", 4 },
        { "text", [&] { return writeText ("notes.mid", "C F G C"); }, false, "notes.mid doesn't look like a MIDI file.", 4 },
        { "SMPTE", [&] { return writeMidi ("film.mid", triad (0, 4, 60), true); }, false, smpteMessage, 4 },
        { "no notes", [&] { return writeMidi ("silence.mid", {}); }, false, "There are no notes in silence.mid.", 4 },
        { "velocity-0 note-ons only", [&] { return writeMidi ("ghosts.mid", triad (0, 4, 60), false, 0); }, false, "There are no notes in ghosts.mid.", 4 },
    };

    for (const auto& c : cases)
    {
        TonvaleMistrelMidiFxProcessor p;
        const auto before = ModelState::of (p);
        const auto result = p.getModel().importMidiFile (c.make());

        EXPECT_EQ (result.ok, c.ok) << c.name;
        EXPECT_EQ (result.message, c.message) << c.name;
        EXPECT_EQ (result.loopBars, c.loopBars) << c.name;

        if (c.ok)
        {
            EXPECT_TRUE (p.getModel().isCustomMode()) << c.name;
            EXPECT_EQ (p.getModel().getSelection().loopBars, c.loopBars) << c.name;
        }
        else
        {
            EXPECT_TRUE (ModelState::of (p) == before) << c.name << ": a failed import changes nothing";
        }
    }
}

// The files are played from the root up, but the slots hold ascending pitch classes: 65, 69, 72
// reduce to 5, 9, 0 and are stored as 0, 5, 9 with root 5. The closing triad on 72 gives the same
// chord as the first on 60, an octave lower.
TEST_F (MidiImport, TheChordsOfCFGCInRootPosition)
{
    const auto file = writeMidi ("cfgc.mid", join ({ triad (0, 4, 60), triad (4, 8, 65), triad (8, 12, 67), triad (12, 16, 72) }));
    ASSERT_TRUE (processor.getModel().importMidiFile (file).ok);

    const std::vector<std::pair<std::vector<int>, int>> expected { { { 0, 4, 7 }, 0 }, { { 0, 5, 9 }, 5 }, { { 2, 7, 11 }, 7 }, { { 0, 4, 7 }, 0 } };
    ASSERT_EQ (processor.getModel().getCustomChordCount(), 4);

    for (int slot = 0; slot < 4; ++slot)
    {
        EXPECT_EQ (processor.getModel().getCustomChordNotes (slot), expected[(size_t) slot].first) << slot;
        EXPECT_EQ (processor.getModel().getCustomChordRoot (slot), expected[(size_t) slot].second) << slot;
    }

    // The outer C chords stay separate entries, and each chord keeps its full bar of 4 beats.
    EXPECT_EQ (processor.getModel().getCustomChords().durationsBeats, (std::vector<double> { 4.0, 4.0, 4.0, 4.0 }));
}
