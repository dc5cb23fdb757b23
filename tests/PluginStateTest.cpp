/*
 * Checks what the processor writes through getStateInformation and how setStateInformation reads
 * it back. The helpers turn a processor into bytes, and bytes or XML text into a restored
 * processor; configure moves one away from its defaults so that a field lost on the way shows. The
 * tests go from the exact saved text, through a save and restore cycle and the pattern rotation,
 * to single odd documents, refused blocks and the size limits. Where the rows of a table share one
 * processor, each depends on the state it starts from, so the calls before a restore matter as
 * much as the checks after it.
 */
#include "processor/storage/UntrustedXml.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "tests/CustomChordNotes.h"
#include "tests/NestedElements.h"
#include "tests/StateBlock.h"
#include "tests/TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace
{
using Processor = TonvaleMistrelMidiFxProcessor;

// The pattern a new processor has selected: the first row of SavesTheExactBlock expects this id
// from an instance that nobody touched.
const juce::String defaultId { "167A_natural_minor_Emotional-Uplifting" };
// Compared character for character, so the single space between the declaration and the root
// element counts.
const juce::String header { "<?xml version=\"1.0\" encoding=\"UTF-8\"?> " };

juce::MemoryBlock save (Processor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// The bytes of a saved block, for comparisons that print readably.
std::string savedBytes (Processor& processor)
{
    // The length goes to the string constructor because the block holds zero bytes, in its length
    // field and at its end; a constructor that stops at the first zero would compare only the
    // start.
    const auto block = save (processor);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

void restore (Processor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

// Takes bare XML and lets makeStateBlock put the block layout around it, so a row can state a
// document without caring about magic, length or terminator.
void restoreText (Processor& processor, const juce::String& text)
{
    restore (processor, makeStateBlock (text));
}

// Selections are made and reported by catalogue position, while the saved state names the pattern
// by id; looking the position up keeps the tests independent of the catalogue's order. An id that
// is not there gives -1.
int indexOf (const Processor& processor, const juce::String& id)
{
    for (size_t i = 0; i < processor.getModel().getCatalogue().size(); ++i)
        if (processor.getModel().getCatalogue()[i].id == id)
            return (int) i;

    return -1;
}

// The text of a block that must be laid out as the wrapper lays it out: magic, length, text, zero.
juce::String checkedText (const juce::MemoryBlock& block)
{
    // Nine bytes are not text: four of magic, four of length and the closing zero. A text of 100
    // bytes therefore makes a block of 109 with 100 in its length field. The checks are EXPECT and
    // not ASSERT because a fatal GoogleTest assertion returns without a value and so cannot stand
    // in a function that returns one.
    const auto* bytes = static_cast<const char*> (block.getData());
    EXPECT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    // The length is stored little-endian whatever the machine, and counts the text without its
    // closing zero.
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    return juce::String::fromUTF8 (bytes + 8, (int) block.getSize() - 9);
}

// Everything the state holds, away from its defaults.
void configure (Processor& processor)
{
    // Key 5 and 4 bars both differ from a new instance, which has key 0 and 2 bars.
    processor.getModel().selectPattern (indexOf (processor, defaultId), 5, 4);
    processor.getSnapper().setSnapMode (SnapMode::key);
    processor.getSnapper().setBypassed (true);
    processor.getSnapper().setSpreadVoicing (false);
    processor.getPiano().setSoundOn (false);

    // The custom chords, their lengths and key, and timing overrides of other patterns, put in place
    // the one way the model takes all of them: as a restored state.
    SavedPluginState state;
    // Fills the struct with the present state first, so that the restore below puts back the
    // selection made above and changes only what is assigned in between.
    processor.getModel().save (state);
    auto& custom = state.customChords;
    // The third chord has no notes and the root -1, which covers an empty slot between the saved
    // fields: it must be written and come back as a chord, not be skipped.
    putChordsWithRoots (custom, { { { 0, 4, 7 }, 0 }, { { 2, 5, 9 }, 2 }, { {}, -1 } });
    custom.rememberedKeyScale = { 5, 7, 9, 10, 0, 2, 4 };
    // A tonic is only read together with a scale, so the two have to be set as a pair.
    custom.rememberedKeyTonic = 5;
    // One length for each of the three chords, as any other number would make a restore drop them
    // all. They add up to 16 beats, which the round trip test expects as the loop length.
    custom.durationsBeats = { 2.0, 1.5, 12.5 };
    custom.timingDragged = true;
    // Must stay below the number of chords, here 3; an offset of 3 or more would be restored as 0.
    custom.rotationOffset = 2;
    // Given with "b" before "a" on purpose: the saved text lists them in order of id, so the bytes
    // do not depend on the order of insertion.
    state.chordTimingOverrides = { { "b", { 480, 288, 384, 384 } }, { "a", { 100 } } };
    state.useCustomProgression = true;
    processor.getModel().restore (state);
}

// A well-formed state that sets the snap mode to ROOT, padded with a comment to the given length.
juce::String paddedTo (size_t bytes)
{
    // The two fixed parts take 20 and 7 bytes, so 30 bytes leave three x. The length must be at
    // least 27, as the unsigned subtraction wraps round below that. The filler is plain ASCII
    // without hyphens, so one character is one byte and the comment cannot end early.
    const std::string open { "<S snapMode=\"2\"><!--" }, close { "--></S>" };
    return open + std::string (bytes - open.size() - close.size(), 'x') + close;
}

class PluginState : public ::testing::Test
{
protected:
    // Declared before the processor so that it is constructed first and destroyed last. Processors
    // local to a test body also live entirely within its lifetime, because the fixture outlives
    // the body.
    TemporaryHome home;
    Processor processor;
};
} // namespace

// Each row gives the bytes a state was saved as before the pattern rotation was part of it; the
// block now holds exactly those bytes with the rotation added as the root's last attribute.
TEST_F (PluginState, SavesTheExactBlock)
{
    struct Case
    {
        const char* what;
        std::function<void (Processor&)> setUp;
        juce::String withoutRotation;
        // The signed number of steps taken, which is saved as it is and not reduced by the number
        // of chords: four steps on three chords are written as 4, not 1.
        int rotation;
    };

    // Inserts the attribute right behind the closing quote of useCustomProgression. The search for
    // that quote starts after the opening one, so the end found is that of the value, whether the
    // root goes on with "/>" or with ">" and children.
    const auto withRotation = [] (const juce::String& text, int rotation) {
        const auto key = juce::String ("useCustomProgression=\"");
        const int end = text.indexOf (text.indexOf (key) + key.length(), "\"") + 1;
        return text.substring (0, end) + " patternRotation=\"" + juce::String (rotation) + "\"" + text.substring (end);
    };

    // Leaves the start tag open, so a row can still add useCustomProgression and then choose
    // between an empty element and one with children.
    const auto rootWith = [] (const char* switches) {
        return header + "<TonvaleMistrelState patternId=\"" + defaultId + "\" " + switches;
    };
    // The values of an untouched instance. The loop length is 2 here, although a document that
    // lacks loopBars restores 4; a new instance and an empty state are not the same thing.
    const auto freshRoot = rootWith ("keyOffset=\"0\" loopBars=\"2\" internalSound=\"1\" bypassed=\"0\" spreadVoicing=\"1\" snapMode=\"0\" ");
    // The text for what configure sets. Lengths are written with six decimals, numbers in a list
    // are joined by commas without blanks, and the chord without notes keeps its Slot element,
    // since slots are matched to chords by position.
    const auto everything = rootWith ("keyOffset=\"5\" loopBars=\"4\" internalSound=\"0\" bypassed=\"1\" spreadVoicing=\"0\" snapMode=\"1\" "
                                      "useCustomProgression=\"1\">")
                            + "<CustomChords count=\"3\" rotationOffset=\"2\" timingDragged=\"1\" durationsBeats=\"2.000000,1.500000,12.500000\" "
                              "rememberedKeyScale=\"5,7,9,10,0,2,4\" rememberedKeyTonic=\"5\">"
                              "<Slot notes=\"0,4,7\" root=\"0\"/><Slot notes=\"2,5,9\" root=\"2\"/><Slot notes=\"\" root=\"-1\"/>"
                              "</CustomChords>"
                              "<ChordTimingOverrides><Pattern id=\"a\" durations=\"100\"/><Pattern id=\"b\" durations=\"480,288,384,384\"/>"
                              "</ChordTimingOverrides></TonvaleMistrelState>";

    // Two lengths for one chord. The expected text leaves durationsBeats out but still has
    // timingDragged="1", and with no scale set, both attributes of the remembered key are missing
    // too.
    const auto unmatchedLengths = [] (Processor& p) {
        changeCustomChords (p, [] (SavedCustomChords& custom) {
            putChordsWithRoots (custom, { { { 1 }, 1 } });
            custom.durationsBeats = { 1.0, 2.0 };
            custom.timingDragged = true;
        });
        p.getModel().setUseCustomProgression (true);
    };

    // The row without custom chords only calls clearCustomChords and still expects
    // useCustomProgression="1", so that call is expected to leave the model in custom mode.
    const Case cases[] = {
        { "a fresh instance", [] (Processor&) {}, freshRoot + "useCustomProgression=\"0\"/>", 0 },
        { "everything set", configure, everything, 0 },
        { "lengths that do not match the chords, no key", unmatchedLengths,
          freshRoot + "useCustomProgression=\"1\"><CustomChords count=\"1\" rotationOffset=\"0\" timingDragged=\"1\">"
                      "<Slot notes=\"1\" root=\"1\"/></CustomChords></TonvaleMistrelState>",
          0 },
        { "no custom chords writes no CustomChords, even in custom mode", [] (Processor& p) { p.getModel().clearCustomChords(); },
          freshRoot + "useCustomProgression=\"1\"/>", 0 },
        { "the pattern rotated and a boundary dragged", [] (Processor& p) {
             // Four steps on a pattern of three chords give the order of a single step, so the
             // lengths at 2 bars change from 4, 2, 2 beats to 2, 2, 4.
             p.getModel().rotateProgression (1);
             p.getModel().rotateProgression (1);
             p.getModel().rotateProgression (1);
             p.getModel().rotateProgression (1);
             // Overrides are stored as ticks with 1536 to the whole loop, which makes 192 to the
             // beat at 2 bars. Moving the first boundary from beat 2 to 1.5 gives 288 ticks, the
             // second chord grows to 768 - 288 = 480, and the third keeps 768.
             p.getModel().movePatternChordBoundary (0, 1.5);
         },
          freshRoot + "useCustomProgression=\"0\"><ChordTimingOverrides><Pattern id=\"" + defaultId + "\" durations=\"288,480,768\"/>"
                                                                                                      "</ChordTimingOverrides></TonvaleMistrelState>",
          4 },
        { "rotated backwards", [] (Processor& p) { p.getModel().rotateProgression (-1); }, freshRoot + "useCustomProgression=\"0\"/>", -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new instance for each row, because every expected text is complete and would show
        // anything left behind by the row before.
        Processor fresh;
        c.setUp (fresh);
        EXPECT_EQ (checkedText (save (fresh)), withRotation (c.withoutRotation, c.rotation));
    }
}

TEST_F (PluginState, SaveRestoreSaveGivesTheSameBytes)
{
    configure (processor);
    const auto first = save (processor);

    Processor restored;
    restore (restored, first);
    // Comparing the bytes covers every saved field at once. The checks that follow look at the
    // live objects, which would catch a value that is saved again correctly but never put to use.
    EXPECT_EQ (savedBytes (restored), savedBytes (processor));

    EXPECT_EQ (restored.getModel().getSelection().patternIndex, indexOf (restored, defaultId));
    EXPECT_EQ (restored.getModel().getSelection().keyOffset, 5);
    EXPECT_EQ (restored.getModel().getSelection().loopBars, 4);
    EXPECT_EQ (restored.getModel().getPatternRotation(), 0);
    EXPECT_EQ (restored.getSnapper().getSnapMode(), SnapMode::key);
    EXPECT_TRUE (restored.getSnapper().isBypassed());
    EXPECT_FALSE (restored.getSnapper().isSpreadVoicing());
    EXPECT_FALSE (restored.getPiano().isSoundOn());
    EXPECT_TRUE (restored.getModel().isCustomMode());
    EXPECT_EQ (restored.getModel().getCustomChordCount(), 3);
    EXPECT_EQ (restored.getModel().getCustomChordNotes (1), (std::vector<int> { 2, 5, 9 }));
    EXPECT_EQ (restored.getModel().getCustomChordRoot (1), 2);
    EXPECT_EQ (restored.getModel().getCustomChordRoot (2), -1);
    // Switching custom mode on resets the offset; the restore puts the saved one back.
    EXPECT_EQ (restored.getModel().getCustomRotationOffset(), 2);
    EXPECT_EQ (restored.getModel().getCustomChords().durationsBeats, (std::vector<double> { 2.0, 1.5, 12.5 }));
    EXPECT_TRUE (restored.getModel().getCustomChords().timingDragged);
    EXPECT_EQ (restored.getModel().getCustomChords().rememberedKeyScale, (std::vector<int> { 5, 7, 9, 10, 0, 2, 4 }));
    EXPECT_EQ (restored.getModel().getCustomChords().rememberedKeyTonic, 5);
    EXPECT_EQ (restored.getModel().getChordTimingOverrides(), processor.getModel().getChordTimingOverrides());

    // The timeline is derived from the restored chords and lengths, so equal segments show that
    // the restore also rebuilt it and did not merely store the numbers.
    const auto timeline = restored.getModel().getChordTimelineCopy();
    EXPECT_EQ (timeline.segments, processor.getModel().getChordTimelineCopy().segments);
    // In custom mode the loop is as long as its chords together: 2 + 1.5 + 12.5 beats.
    EXPECT_EQ (timeline.loopLengthBeats, 16.0);
    // The key comes from the remembered tonic, which configure sets to 5.
    EXPECT_EQ (restored.getModel().getScaleSnapshot().keyPitchClass, 5);
}

// A project saved with the pattern rotated and a boundary dragged opens with the chords in the same
// order and the dragged lengths on the same chords.
TEST_F (PluginState, RotationAndDraggedTimingOfTheSelectedPatternComeBack)
{
    struct Case
    {
        int rotation;
        // The whole loop is 1536 ticks, 192 to the beat at 2 bars. With rotation 1 the order is 2,
        // 2, 4 beats; moving the first boundary from 2 to 3 gives 3 * 192 = 576, leaves 192 for
        // the second chord and 768 for the third. Rotations -1 and 5 both begin with the last
        // chord, hence 2, 4, 2 beats and the same ticks.
        std::vector<int> ticks;
    };

    // The default pattern at 2 bars: 4 + 2 + 2 beats, in the order the rotation gives; the first
    // boundary dragged to beat 3.
    const Case cases[] = {
        { 0, { 576, 576, 384 } },
        { 1, { 576, 192, 768 } },
        { -1, { 576, 576, 384 } },
        { 5, { 576, 576, 384 } },
    };

    Processor saved;
    Processor restored;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rotation);
        // Both processors serve all rows. The expected values need each row to begin at rotation 0
        // with the pattern's own lengths, and selecting the pattern again is what brings that
        // about.
        saved.getModel().selectPattern (saved.getModel().getSelection().patternIndex, 0, 2);

        // Counts towards the target from either side, so -1 takes one step back and 0 takes none.
        for (int step = 0; step != c.rotation; step += c.rotation > 0 ? 1 : -1)
            saved.getModel().rotateProgression (c.rotation > 0 ? 1 : -1);

        saved.getModel().movePatternChordBoundary (0, 3.0);
        ASSERT_EQ (saved.getModel().getChordTimingOverrides().at (defaultId), c.ticks);

        // Moves the second processor to another selection with a loop of 4 bars, so the checks
        // cannot pass on what the previous row left there.
        restored.getModel().selectPattern (0, 0, 4);
        restore (restored, save (saved));

        EXPECT_EQ (restored.getModel().getSelection().patternIndex, saved.getModel().getSelection().patternIndex);
        EXPECT_EQ (restored.getModel().getPatternRotation(), c.rotation);
        EXPECT_EQ (restored.getModel().getChordTimingOverrides(), saved.getModel().getChordTimingOverrides());
        const auto timeline = restored.getModel().getChordTimelineCopy();
        ASSERT_EQ (timeline.segments.size(), 3u);
        // Beat 3 is where the boundary was dragged to, so the saved ticks were read back against
        // the same loop length and chord order.
        EXPECT_EQ (timeline.segments[0].endBeat, 3.0);
        EXPECT_EQ (timeline.segments, saved.getModel().getChordTimelineCopy().segments);
    }
}

// Each row restores a document into an instance whose default pattern is rotated by one step.
TEST_F (PluginState, RestoresThePatternRotation)
{
    struct Case
    {
        const char* what;
        juce::String attributes;
        // Values far out of range are reduced by the three chords: 1000003 leaves 1, and -1000001
        // leaves -2, which is the same order as 1. The value beyond int agrees with the largest
        // int, 2147483647, which leaves 1 as well, while 99999999999 itself is divisible by 3.
        int expectedRotation;
        // The roots show the order that is really in force: 5 steps leave 2, so the third chord,
        // root 10, comes first, and -4 steps lead to the same place. The custom mode row expects
        // none, because its document brings no custom chords to fill the timeline.
        std::vector<int> expectedRoots;
    };

    // The default pattern's chords have the roots 0, 8 and 10.
    const Case cases[] = {
        { "one step", "patternId=\"" + defaultId + "\" patternRotation=\"1\"", 1, { 8, 10, 0 } },
        { "the steps taken, not reduced", "patternId=\"" + defaultId + "\" patternRotation=\"5\"", 5, { 10, 0, 8 } },
        { "backwards", "patternId=\"" + defaultId + "\" patternRotation=\"-4\"", -4, { 10, 0, 8 } },
        { "a state without it restores 0", "patternId=\"" + defaultId + "\"", 0, { 0, 8, 10 } },
        { "beyond the stepper's range: reduced by the chord count", "patternId=\"" + defaultId + "\" patternRotation=\"1000003\"", 1, { 8, 10, 0 } },
        { "beyond it backwards", "patternId=\"" + defaultId + "\" patternRotation=\"-1000001\"", 1, { 8, 10, 0 } },
        { "beyond int", "patternId=\"" + defaultId + "\" patternRotation=\"99999999999\"", 1, { 8, 10, 0 } },
        { "a pattern the catalogue lacks keeps the rotation", "patternId=\"nope\" patternRotation=\"2\"", 1, { 8, 10, 0 } },
        { "custom mode keeps it for the pattern", "patternId=\"" + defaultId + "\" useCustomProgression=\"1\" patternRotation=\"2\"", 2, {} },
    };

    Processor fresh;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // One instance serves all rows, so pattern, mode and rotation are put back each time. The
        // step to rotation 1 is what separates the outcomes: a missing attribute must turn it into
        // 0, while an unknown pattern must leave it at 1 instead of taking the 2 from the
        // document.
        fresh.getModel().selectPattern (indexOf (fresh, defaultId), 0, 2);
        fresh.getModel().setUseCustomProgression (false);
        fresh.getModel().rotateProgression (1);
        restoreText (fresh, "<TonvaleMistrelState loopBars=\"2\" " + c.attributes + "/>");
        EXPECT_EQ (fresh.getModel().getPatternRotation(), c.expectedRotation);

        std::vector<int> roots;

        for (const auto& segment : fresh.getModel().getChordTimelineCopy().segments)
            roots.push_back (segment.rootPitchClass);

        EXPECT_EQ (roots, c.expectedRoots);
    }
}

// Each row restores one document into a fresh instance (the default pattern, key 0, 2 bars).
TEST_F (PluginState, RestoresEdgeCasesAndReplacesOutOfRangeValues)
{
    struct Case
    {
        const char* what;
        juce::String xml;
        std::function<void (Processor&)> check;
    };

    const auto withId = [] (const juce::String& attributes, const juce::String& children = {}) {
        return "<TonvaleMistrelState patternId=\"" + defaultId + "\" " + attributes + ">" + children + "</TonvaleMistrelState>";
    };
    // The root is called X here and S in other rows, and both are restored: the reader goes by
    // attributes and child elements, not by the name of the root.
    const auto chords = [] (const juce::String& attributes, const juce::String& slots = {}) {
        return "<X useCustomProgression=\"1\"><CustomChords " + attributes + ">" + slots + "</CustomChords></X>";
    };
    const auto notesOf = [] (Processor& p, int slot) { return p.getModel().getCustomChordNotes (slot); };
    using Ints = std::vector<int>;

    // Child elements are likewise taken by position or attribute and not by tag. An override
    // without an id is stored under the empty id, as the element named Other shows. For the total
    // of an override the bound is int: 2000000000 fits, while twice that, 4000000000, exceeds
    // 2147483647 and drops the entry.
    const Case cases[] = {
        { "missing attributes take their defaults", "<TonvaleMistrelState/>", [] (Processor& p) {
             // A new instance has 2 bars, so 4 shows that the default was applied and not that the
             // old value was left alone.
             EXPECT_EQ (p.getModel().getSelection().loopBars, 4);
             EXPECT_TRUE (p.getPiano().isSoundOn());
             EXPECT_TRUE (p.getSnapper().isSpreadVoicing());
             EXPECT_FALSE (p.getSnapper().isBypassed());
             EXPECT_FALSE (p.getModel().isCustomMode());
             EXPECT_EQ (p.getModel().getCustomChordCount(), 0);
         } },
        { "a pattern id the catalogue lacks keeps pattern and key but applies the loop length", "<TonvaleMistrelState patternId=\"nope\" keyOffset=\"7\" loopBars=\"8\"/>", [] (Processor& p) {
             EXPECT_EQ (p.getModel().getSelection().patternIndex, indexOf (p, defaultId));
             // Pattern and key are taken together or not at all: the 7 in the document is ignored
             // because its pattern is unknown.
             EXPECT_EQ (p.getModel().getSelection().keyOffset, 0);
             EXPECT_EQ (p.getModel().getSelection().loopBars, 8);
             // A bar has four beats, so 8 bars make 32.
             EXPECT_EQ (p.getModel().getChordTimelineCopy().loopLengthBeats, 32.0);
         } },
        { "a known id selects it in the saved key", withId ("keyOffset=\"3\" loopBars=\"1\""), [] (Processor& p) {
             EXPECT_EQ (p.getModel().getSelection().keyOffset, 3);
             // The first chord of the default pattern has the root 0 in key 0, so in key 3 it
             // moves to 3.
             EXPECT_EQ (p.getModel().getChordTimelineCopy().segments.front().rootPitchClass, 3);
             EXPECT_EQ (p.getModel().getChordTimelineCopy().loopLengthBeats, 4.0);
         } },
        { "bools read as juce::var reads them", "<S internalSound=\"no\" bypassed=\" YES \" spreadVoicing=\"0\" useCustomProgression=\"true\"/>", [] (Processor& p) {
             // A juce::var string is true when it starts with a non-zero number or, without regard
             // to case and outer blanks, reads "true" or "yes"; anything else, such as "no", is
             // false.
             EXPECT_FALSE (p.getPiano().isSoundOn());
             EXPECT_TRUE (p.getSnapper().isBypassed());
             EXPECT_FALSE (p.getSnapper().isSpreadVoicing());
             EXPECT_TRUE (p.getModel().isCustomMode());
         } },
        { "snap mode 7 clamps to 2", "<S snapMode=\"7\"/>", [] (Processor& p) { EXPECT_EQ (p.getSnapper().getSnapMode(), SnapMode::root); } },
        { "snap mode -1 clamps to 0", "<S snapMode=\"-1\"/>", [] (Processor& p) { EXPECT_EQ (p.getSnapper().getSnapMode(), SnapMode::chords); } },
        { "snap mode beyond int clamps to 2", "<S snapMode=\"99999999999\"/>", [] (Processor& p) { EXPECT_EQ (p.getSnapper().getSnapMode(), SnapMode::root); } },
        { "count 4 with two slots gives two chords without notes", chords ("count=\"4\"", "<Slot notes=\"0,4,7\" root=\"0\"/><Any notes=\"2\"/>"), [=] (Processor& p) {
             EXPECT_EQ (p.getModel().getCustomChordCount(), 4);
             EXPECT_EQ (notesOf (p, 0), (Ints { 0, 4, 7 }));
             EXPECT_EQ (notesOf (p, 1), (Ints { 2 }));
             // A slot without a root attribute gets -1, the value for no root.
             EXPECT_EQ (p.getModel().getCustomChordRoot (1), -1);
             EXPECT_TRUE (notesOf (p, 3).empty());
             EXPECT_EQ (p.getModel().getChordTimelineCopy().segments.size(), 4u);
         } },
        { "count 12 clamps to 8", chords ("count=\"12\""), [] (Processor& p) { EXPECT_EQ (p.getModel().getCustomChordCount(), 8); } },
        { "count -3 clamps to 0", chords ("count=\"-3\"", "<Slot notes=\"1\"/>"), [=] (Processor& p) {
             EXPECT_EQ (p.getModel().getCustomChordCount(), 0);
             // The document does have a Slot with a note, but the clamped count decides how many
             // are kept.
             EXPECT_TRUE (notesOf (p, 0).empty());
         } },
        { "blanks around numbers and empty tokens", chords ("count=\"1\"", "<Slot notes=\" 7, 4 ,,0,\" root=\" 4\"/>"), [=] (Processor& p) {
             EXPECT_EQ (notesOf (p, 0), (Ints { 7, 4, 0 })); // stored order
             EXPECT_EQ (p.getModel().getCustomChordRoot (0), 4);
         } },
        { "pitch classes outside 0..11 and repeats are dropped", chords ("count=\"1\"", "<Slot notes=\"12,4,-1,4,0,99999999999\"/>"), [=] (Processor& p) { EXPECT_EQ (notesOf (p, 0), (Ints { 4, 0 })); } },
        { "roots outside -1..11 become -1", chords ("count=\"2\"", "<Slot notes=\"0\" root=\"12\"/><Slot notes=\"0\" root=\"-2\"/>"), [] (Processor& p) {
             EXPECT_EQ (p.getModel().getCustomChordRoot (0), -1);
             EXPECT_EQ (p.getModel().getCustomChordRoot (1), -1);
         } },
        { "a rotation offset within the count is kept", chords ("count=\"3\" rotationOffset=\"2\""), [] (Processor& p) { EXPECT_EQ (p.getModel().getCustomRotationOffset(), 2); } },
        { "a rotation offset beyond the count becomes 0", chords ("count=\"2\" rotationOffset=\"2\""), [] (Processor& p) { EXPECT_EQ (p.getModel().getCustomRotationOffset(), 0); } },
        { "a negative rotation offset becomes 0", chords ("count=\"2\" rotationOffset=\"-1\""), [] (Processor& p) { EXPECT_EQ (p.getModel().getCustomRotationOffset(), 0); } },
        { "lengths without durationsBeats keep the timing flag", chords ("count=\"2\" timingDragged=\"1\""), [] (Processor& p) {
             // No list at all is a legal state, the one saved when lengths and chords do not
             // match, so the flag survives. A list that is present but unusable, as in the rows
             // below, clears both.
             EXPECT_TRUE (p.getModel().getCustomChords().timingDragged);
             EXPECT_TRUE (p.getModel().getCustomChords().durationsBeats.empty());
         } },
        { "as many lengths as chords are kept", chords ("count=\"2\" timingDragged=\"1\" durationsBeats=\"3.000000, 5.5\""), [] (Processor& p) {
             EXPECT_TRUE (p.getModel().getCustomChords().timingDragged);
             EXPECT_EQ (p.getModel().getCustomChords().durationsBeats, (std::vector<double> { 3.0, 5.5 }));
             EXPECT_EQ (p.getModel().getChordTimelineCopy().loopLengthBeats, 8.5);
         } },
        { "a different number of lengths restores none", chords ("count=\"2\" timingDragged=\"1\" durationsBeats=\"2.000000\""), [] (Processor& p) {
             // The flag falls together with the lengths, so the model is not told of dragged
             // timing that it no longer has.
             EXPECT_FALSE (p.getModel().getCustomChords().timingDragged);
             EXPECT_TRUE (p.getModel().getCustomChords().durationsBeats.empty());
         } },
        { "a length that is not a number restores none", chords ("count=\"2\" timingDragged=\"1\" durationsBeats=\"1,nan\""), [] (Processor& p) {
             EXPECT_FALSE (p.getModel().getCustomChords().timingDragged);
             EXPECT_TRUE (p.getModel().getCustomChords().durationsBeats.empty());
         } },
        { "an infinite length restores none", chords ("count=\"1\" timingDragged=\"1\" durationsBeats=\"inf\""), [] (Processor& p) { EXPECT_TRUE (p.getModel().getCustomChords().durationsBeats.empty()); } },
        { "an exponent that overflows restores none", chords ("count=\"1\" timingDragged=\"1\" durationsBeats=\"1e99999999999\""), [] (Processor& p) { EXPECT_TRUE (p.getModel().getCustomChords().durationsBeats.empty()); } },
        { "a zero length restores none", chords ("count=\"2\" timingDragged=\"1\" durationsBeats=\"0,4\""), [] (Processor& p) { EXPECT_TRUE (p.getModel().getCustomChords().durationsBeats.empty()); } },
        { "a negative length restores none", chords ("count=\"2\" timingDragged=\"1\" durationsBeats=\"-1,4\""), [] (Processor& p) { EXPECT_TRUE (p.getModel().getCustomChords().durationsBeats.empty()); } },
        { "a length too long to save as text restores none", chords ("count=\"1\" timingDragged=\"1\" durationsBeats=\"1e300\""), [] (Processor& p) { EXPECT_TRUE (p.getModel().getCustomChords().durationsBeats.empty()); } },
        { "the remembered key", chords ("count=\"1\" rememberedKeyScale=\"9,11,1,2,4,6,8\" rememberedKeyTonic=\"9\""), [] (Processor& p) {
             EXPECT_EQ (p.getModel().getCustomChords().rememberedKeyScale, (Ints { 9, 11, 1, 2, 4, 6, 8 }));
             EXPECT_EQ (p.getModel().getCustomChords().rememberedKeyTonic, 9);
             EXPECT_EQ (p.getModel().getScaleSnapshot().keyPitchClass, 9);
         } },
        { "a tonic without a scale is not read", chords ("count=\"1\" rememberedKeyTonic=\"9\""), [] (Processor& p) { EXPECT_EQ (p.getModel().getCustomChords().rememberedKeyTonic, -1); } },
        { "a remembered key out of range", chords ("count=\"1\" rememberedKeyScale=\"0,2,13,2\" rememberedKeyTonic=\"12\""), [] (Processor& p) {
             // Out of 0, 2, 13, 2 the third is no pitch class and the fourth is a repeat; the
             // order of the rest is kept.
             EXPECT_EQ (p.getModel().getCustomChords().rememberedKeyScale, (Ints { 0, 2 }));
             EXPECT_EQ (p.getModel().getCustomChords().rememberedKeyTonic, -1);
         } },
        { "a scale with no valid entry has no tonic", chords ("count=\"1\" rememberedKeyScale=\"12,13\" rememberedKeyTonic=\"3\""), [] (Processor& p) {
             EXPECT_TRUE (p.getModel().getCustomChords().rememberedKeyScale.empty());
             // The tonic 3 would be valid by itself, but no scale is left for it to belong to.
             EXPECT_EQ (p.getModel().getCustomChords().rememberedKeyTonic, -1);
         } },
        { "key offset 12 takes the default", withId ("keyOffset=\"12\""), [] (Processor& p) { EXPECT_EQ (p.getModel().getSelection().keyOffset, 0); } },
        { "key offset -1 takes the default", withId ("keyOffset=\"-1\" loopBars=\"2\""), [] (Processor& p) {
             EXPECT_EQ (p.getModel().getSelection().keyOffset, 0);
             EXPECT_EQ (p.getModel().getChordTimelineCopy().segments.front().rootPitchClass, 0);
         } },
        { "loop length 3 takes the default", withId ("loopBars=\"3\""), [] (Processor& p) {
             EXPECT_EQ (p.getModel().getSelection().loopBars, 4);
             EXPECT_EQ (p.getModel().getChordTimelineCopy().loopLengthBeats, 16.0);
         } },
        { "loop length 0 takes the default", "<S loopBars=\"0\"/>", [] (Processor& p) { EXPECT_EQ (p.getModel().getSelection().loopBars, 4); } },
        { "two overrides of one pattern: the later wins; one without numbers is dropped", withId ("", "<ChordTimingOverrides><Pattern id=\"p\" durations=\"1,2\"/><Pattern id=\"p\" durations=\"3, 4\"/>"
                                                                                                      "<Pattern id=\"q\" durations=\" , \"/><Other durations=\"5\"/></ChordTimingOverrides>"),
          [] (Processor& p) { EXPECT_EQ (p.getModel().getChordTimingOverrides(), (ChordTimingOverrides { { "", { 5 } }, { "p", { 3, 4 } } })); } },
        { "overrides with a length of 0 or less, or a total beyond int, are dropped", withId ("", "<ChordTimingOverrides><Pattern id=\"z\" durations=\"0,384\"/><Pattern id=\"n\" durations=\"-5\"/>"
                                                                                                  "<Pattern id=\"h\" durations=\"2000000000,2000000000\"/><Pattern id=\"k\" durations=\"2000000000\"/>"
                                                                                                  "</ChordTimingOverrides>"),
          [] (Processor& p) { EXPECT_EQ (p.getModel().getChordTimingOverrides(), (ChordTimingOverrides { { "k", { 2000000000 } } })); } },
        { "the saved override of the selected pattern is in force", withId ("loopBars=\"4\"", "<ChordTimingOverrides><Pattern id=\"" + defaultId + "\" durations=\"1000,268,268\"/></ChordTimingOverrides>"), [] (Processor& p) {
             const auto timeline = p.getModel().getChordTimelineCopy();
             ASSERT_EQ (timeline.segments.size(), 3u);
             // The three lengths add up to 1536 ticks over 16 beats, which makes 96 to the beat,
             // so the first chord ends at about 10.417.
             EXPECT_NEAR (timeline.segments[0].endBeat, 1000.0 / 96.0, 1e-9);
         } },
        { "text before the first child element is not a chord", chords ("count=\"1\"", "words<Slot notes=\"5\"/>"), [=] (Processor& p) { EXPECT_EQ (notesOf (p, 0), (Ints { 5 })); } },
        { "a processing instruction followed by text, once a hang", "<S snapMode=\"2\"><?p?>text=\"\"/></S>", [] (Processor& p) { EXPECT_EQ (p.getSnapper().getSnapMode(), SnapMode::root); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Processor fresh;
        restoreText (fresh, c.xml);
        c.check (fresh);
    }
}

TEST_F (PluginState, TakesTheTextUpToTheLengthFieldOrTheEndOfTheData)
{
    const juce::String text { "<S snapMode=\"2\"/>" };

    // The length field claims far more than the block holds and there is no closing zero, so the
    // end of the data has to end the text.
    restore (processor, makeStateBlock (text, 1000000, false));
    EXPECT_EQ (processor.getSnapper().getSnapMode(), SnapMode::root);

    // A length field that cuts the text short leaves a broken document: nothing changes.
    restore (processor, makeStateBlock ("<S snapMode=\"1\"/><!-- padding -->", 10));
    // Ten bytes leave only "<S snapMod". The mode stays at ROOT from the restore above; a 1 taken
    // from the full text would have shown as another mode.
    EXPECT_EQ (processor.getSnapper().getSnapMode(), SnapMode::root);
}

TEST_F (PluginState, BadBlocksChangeNothing)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
    };

    // Differs from what configure sets in snap mode, loop length and chord count, so the damaged
    // copies made from it would show if they were applied even in part.
    const auto valid = makeStateBlock ("<TonvaleMistrelState snapMode=\"2\" loopBars=\"8\"><CustomChords count=\"2\"/></TonvaleMistrelState>");
    // Copies one byte from the start of each int, which on a little-endian machine is its low
    // byte, so values up to 0xff can be written without casts.
    const auto raw = [] (std::initializer_list<int> bytes) {
        juce::MemoryBlock block;

        for (int b : bytes)
            block.append (&b, 1);

        return block;
    };
    // The outer element counts as a level too, so the document is one deeper than the number
    // given.
    const auto nested = [] (int depth) { return "<S snapMode=\"2\">" + juce::String (nestedElements (depth)) + "</S>"; };

    juce::MemoryBlock cutUtf8;
    {
        // Ends inside a three-byte sequence, without the terminating zero: the decoder must not read on.
        const char text[] = "<S snapMode=\"2\xE2";
        // Makes the header alone, with the length of text still to come, and appends the raw bytes
        // afterwards, so the broken sequence never passes through a juce::String. The length is
        // 15, as the literal's own zero is left out.
        cutUtf8 = makeStateBlock ({}, (int) sizeof (text) - 1, false);
        cutUtf8.append (text, sizeof (text) - 1);
    }

    // The refused documents that set a snap mode ask for 2, while configure leaves it at key, so
    // one that got through would change the saved bytes. The block cut in half keeps its header,
    // but its length field points past the end and the text breaks off.
    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", raw ({ 'V', 'C', '2', '!', 0, 0, 0, 0 }) },
        { "another magic", [&] { auto b = valid; static_cast<char*> (b.getData())[2] = '3'; return b; }() },
        { "length 0", makeStateBlock ("<S snapMode=\"2\"/>", 0) },
        { "negative length", makeStateBlock ("<S snapMode=\"2\"/>", -5) },
        { "garbage", raw ({ 0x13, 0x37, 0xff, 0x00, 0x42, 0x42, 0x42, 0x42, 0x10, 0x20, 0x30 }) },
        { "cut in the middle of the text", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) },
        { "not XML", makeStateBlock ("hello there") },
        { "unmatched tags", makeStateBlock ("<S snapMode=\"2\"><a></b></S>") },
        { "unterminated attribute", makeStateBlock ("<S snapMode=\"2/>") },
        { "cut-off multi-byte text", cutUtf8 },
        { "document type declaration with entities", makeStateBlock ("<!DOCTYPE S [<!ENTITY x \"&x;&x;\">]><S snapMode=\"&x;\"/>") },
        { "undeclared reference", makeStateBlock ("<S snapMode=\"2\">&<a><a>;</S>") },
        { "numeric reference swallowing a close tag", makeStateBlock ("<S snapMode=\"2\"><a>&#1</a><a>&#1</a></S>") },
        { "nested too deeply", makeStateBlock (nested (100)) },
        { "nested very deeply", makeStateBlock (nested (200000)) },
        { "well-formed, one byte longer than a state may be", makeStateBlock (paddedTo (maxStateXmlBytes + 1)) },
        { "well-formed, far longer, without a terminating zero", makeStateBlock (paddedTo (22 * 1024 * 1024), std::nullopt, false) },
    };

    configure (processor);
    const auto before = savedBytes (processor);
    // Checked beside the bytes, so a refused block must leave the timeline alone and not merely
    // end up with the same state.
    const int generation = processor.getModel().getTimelineGeneration();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());
        EXPECT_EQ (savedBytes (processor), before);
        EXPECT_EQ (processor.getModel().getTimelineGeneration(), generation);
    }

    // A size without data: the pointer has to be tested before the size is relied on.
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (savedBytes (processor), before);

    // Nesting up to the limit still restores, and so does text up to the longest a state may be.
    restore (processor, makeStateBlock (nested (maxXmlNesting - 1)));
    EXPECT_EQ (processor.getSnapper().getSnapMode(), SnapMode::root);

    // The restore above has already set ROOT. Going back to key first makes the next check depend
    // on the longest text really being accepted.
    configure (processor);
    restore (processor, makeStateBlock (paddedTo (maxStateXmlBytes)));
    EXPECT_EQ (processor.getSnapper().getSnapMode(), SnapMode::root);
}

// The longest state the plug-in writes, with the timing of every catalogue pattern dragged and eight
// custom chords of twelve notes, lies far within what a restore reads, and comes back whole.
TEST_F (PluginState, TheLongestStateItWritesRestores)
{
    SavedPluginState state;
    processor.getModel().save (state);

    // Spreads the 1536 ticks of a loop evenly, for example 512 for each of three chords; the
    // remainder of the division is of no concern here. The lower bound of 1 avoids dividing by
    // zero for a pattern without chords.
    for (const auto& pattern : processor.getModel().getCatalogue())
        state.chordTimingOverrides[pattern.id] = std::vector<int> ((size_t) pattern.chordCount, 1536 / juce::jmax (1, pattern.chordCount));

    auto& custom = state.customChords;
    custom.count = savedCustomChordSlots;

    for (int i = 0; i < savedCustomChordSlots; ++i)
    {
        // All twelve pitch classes, the most a slot can hold since repeats are dropped. They are
        // saved in the stored order.
        custom.notes[(size_t) i] = { 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
        custom.roots[(size_t) i] = 11;
    }

    // Six decimals are what the saved text has, so this long number comes back from it unchanged
    // and the bytes can be compared.
    custom.durationsBeats.assign ((size_t) savedCustomChordSlots, 123456.123456);
    custom.rememberedKeyScale = { 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
    custom.rememberedKeyTonic = 11;
    // The highest offset that is still below the eight chords and so is not replaced by 0.
    custom.rotationOffset = 7;
    processor.getModel().restore (state);

    const auto block = save (processor);
    // The margin of four leaves room for the catalogue to grow before a state that was written
    // could be refused on reading.
    EXPECT_LT (block.getSize(), maxStateXmlBytes / 4);

    Processor fresh;
    restore (fresh, block);
    EXPECT_EQ (savedBytes (fresh), savedBytes (processor));
    // Compared with the struct filled above and not with the first processor, so an override
    // dropped by either of the two restores is noticed.
    EXPECT_EQ (fresh.getModel().getChordTimingOverrides().size(), state.chordTimingOverrides.size());
}
