// Editing on the chord map: clicks on cells build custom chords (forking a shown pattern), boundary
// drags and double-clicks change the chord lengths, and other drags export the chord-map guide, a
// MIDI file whose contents are checked here byte for byte and event for event.
#include "editor/PianoRollDisplay.h"
#include "tests/ComponentTestHelpers.h"
#include "tests/MidiNoteEvents.h"
#include "tests/ProcessorHarness.h"
#include "tests/ScopedEnvironmentVariable.h"
#include "tests/TemporaryHome.h"
#include "theory/ChordMapGuideMidiFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace
{
using Chords = std::vector<std::pair<std::vector<int>, int>>;

// The map writes its export under exactly this name, and guideFile() looks for it there, so a
// renamed export makes the tests that expect the file fail.
const juce::String guideFileName = "Tonvale Mistrel Chord Map Guide.mid";

using GuideEvent = MidiNoteEvent;

// Ticks are compared as doubles without a tolerance, which works because the expected ticks are
// whole numbers. The notes keep their file order, so a caller that reads front() as the lowest
// note also checks that the writer goes upwards.
std::vector<int> notesOnAt (const std::vector<GuideEvent>& events, double tick)
{
    std::vector<int> notes;

    for (const auto& e : events)
        if (e.on && e.tick == tick)
            notes.push_back (e.note);

    return notes;
}

// The ticks at which chords start, in file order.
std::vector<double> chordStartTicks (const std::vector<GuideEvent>& events)
{
    // Only neighbouring repeats are merged: note-ons at 0, 0, 0, 3840 give {0, 3840}, while a file
    // that went back to an earlier tick would list that tick a second time and fail the
    // comparison. Note-offs in between are ignored.
    std::vector<double> ticks;

    for (const auto& e : events)
        if (e.on && (ticks.empty() || ticks.back() != e.tick))
            ticks.push_back (e.tick);

    return ticks;
}

// Pitch classes 0, 4 and 7 in eight octaves from note 24: 3 x 8 = 24 notes, the last being 24 + 7
// x 12 + 7 = 115.
const std::vector<int> cMajorGuideNotes { 24, 28, 31, 36, 40, 43, 48, 52, 55, 60, 64, 67,
                                          72, 76, 79, 84, 88, 91, 96, 100, 103, 108, 112, 115 };
const std::vector<int> cMajorScale { 0, 2, 4, 5, 7, 9, 11 };

// The loop ends where the last segment ends, so the segments must be given in time order. With no
// segments the length is 0, since back() on an empty vector is undefined.
ChordTimeline timelineOf (const std::vector<ChordSegment>& segments)
{
    ChordTimeline timeline;
    timeline.segments = segments;
    timeline.loopLengthBeats = segments.empty() ? 0.0 : segments.back().endBeat;
    return timeline;
}

// Drives the map by calling its mouse handlers directly, then reads the outcome from the
// processor's model, from the notes it plays or from the recorded file drags. The system's drag
// and the clock are replaced, so no test waits for real time or needs a desktop.
class PianoRollEditing : public ::testing::Test
{
protected:
    PianoRollEditing() = default;

    // Only the host differs here. The other members keep their default initialisers, and the
    // display still gets the processor of this host because host is declared before it.
    explicit PianoRollEditing (std::vector<ProgressionPattern> catalogue)
        : host (std::move (catalogue))
    {
    }

    void SetUp() override
    {
        // The literal coordinates in the tests hold for this size only: the grid then spans x 43
        // to 905, 862 px for the whole loop.
        display.setSize (912, 430);

        // The system's file drag needs a user at the mouse; this one records what would be dragged.
        display.setFileDragOut ([this] (const juce::StringArray& files, std::function<void()> finished) {
            // The paths are kept even when the drag is then refused, so a test can tell a refused
            // export from one that was not attempted.
            startedDrags.push_back (files);
            // Holding the callback back keeps the drag running until a test calls finishDrag(),
            // which stands for the system reporting the end of the drag.
            finishDrag = std::move (finished);
            return dragCanStart;
        });
        // The lambda reads the member each time it is called, so adding to now in the middle of a
        // test moves the map's time on.
        display.setClock ([this] { return now; });
    }

    // This must name the same folder that the environment variable below points at, because the
    // map picks the folder by itself.
    juce::File guideFile() const { return home.folder.getChildFile ("tmp").getChildFile (guideFileName); }

    // The middle of a note's row in a chord's column of the displayed timeline.
    juce::Point<float> pointOf (int chord, int note) const
    {
        // The layout is fetched anew on each call, since a click or new chords can change the
        // displayed timeline and with it the columns.
        const auto layout = display.getLayout();
        const auto& geometry = layout.getGeometry();
        const auto& timeline = layout.getDisplayedTimeline();
        // at() throws for a column that isn't shown. The case with an empty progression still asks
        // for chord 0, so it also relies on the map displaying one column when there are no
        // chords.
        const auto& segment = timeline.segments.at ((size_t) chord);
        const float start = geometry.xOfBeat (segment.startBeat, timeline.loopLengthBeats);
        const float end = geometry.xOfBeat (segment.endBeat, timeline.loopLengthBeats);
        return { (start + end) * 0.5f, geometry.rowTop (note) + geometry.rowHeight * 0.5f };
    }

    // The result depends on the loop length: beat 4 of 8 is 43 + 862 x 4/8 = 474. Moving an inner
    // boundary leaves the total unchanged, so points computed before and during a boundary drag
    // stay comparable.
    float xOfBeat (double beat) const
    {
        const auto layout = display.getLayout();
        return layout.getGeometry().xOfBeat (beat, layout.getDisplayedTimeline().loopLengthBeats);
    }

    void press (juce::Point<float> position) { display.mouseDown (mouseAt (display, position)); }
    void drag (juce::Point<float> position) { display.mouseDrag (mouseAt (display, position)); }
    void release (juce::Point<float> position) { display.mouseUp (mouseAt (display, position)); }

    // Both events share one point, so the distance between them is 0 and the release counts as a
    // click wherever the map accepts one.
    void click (juce::Point<float> position)
    {
        press (position);
        release (position);
    }

    // Needs one length per chord. The chords go in first because the lengths are stored for the
    // chords already in place; the final true is the flag that the model keeps as timingDragged.
    void useChordsOfLengths (const Chords& chords, std::vector<double> lengths)
    {
        host.useChords (chords);
        setStoredChordLengths (processor, std::move (lengths), true);
    }

    // Reads the model rather than the display, so a boundary that has moved on screen but has not
    // been sent yet still shows its old lengths. Whole and half beats are exact in a double, which
    // lets the tests compare with ==.
    std::vector<double> liveLengths() const
    {
        std::vector<double> lengths;

        for (const auto& segment : processor.getModel().getChordTimelineCopy().segments)
            lengths.push_back (segment.endBeat - segment.startBeat);

        return lengths;
    }

    // The notes sent to the audition since the last call: one block long enough for every queued
    // note to start and end in it, so that no voice is left sounding for the next call.
    std::vector<int> takeAuditions()
    {
        // Calling this also empties the queue, so a test can call it once just to discard what its
        // set-up caused and again to see what the click caused.
        std::vector<int> notes;

        for (const auto& message : host.run ({}, 48000))
            if (message.isNoteOn())
                notes.push_back (message.getNoteNumber());

        return notes;
    }

    // Pairs each slot's pitch classes with its root. A slot that has lost its last note is still
    // counted and reads as { {}, -1 }.
    Chords customChords() const
    {
        Chords chords;

        for (int slot = 0; slot < processor.getModel().getCustomChordCount(); ++slot)
            chords.push_back ({ processor.getModel().getCustomChordNotes (slot), processor.getModel().getCustomChordRoot (slot) });

        return chords;
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the folder exists before the variable names it, the variable is set before the
    // processor and the map are built, and the map goes before the processor it points to.
    TemporaryHome home;
    // The value is not read again; the member exists so that the folder is created at this point
    // of the construction, ahead of the variable that refers to it.
    bool temporaryFolderMade = home.folder.getChildFile ("tmp").createDirectory().wasOk();
    ScopedEnvironmentVariable temporaryFolder { temporaryFolderVariable, home.folder.getChildFile ("tmp").getFullPathName() };
    ProcessorHarness host;
    TonvaleMistrelMidiFxProcessor& processor = host.processor;
    // Holds a plain pointer to the processor, so it must stay below host in this list.
    PianoRollDisplay display { &processor };
    juce::uint32 now = 1000000; // the map's clock, in milliseconds

    std::vector<juce::StringArray> startedDrags;
    // Empty until the first drag is recorded, and calling an empty std::function throws, hence the
    // check before its use.
    std::function<void()> finishDrag;
    // What the replaced system drag answers. It has to be changed before the drag event that
    // passes 5 px, because the answer is read at that moment.
    bool dragCanStart = true;
};

// A processor whose catalogue holds no pattern: nothing is selected and the live timeline is empty.
class PianoRollEditingWithoutCatalogue : public PianoRollEditing
{
protected:
    // The vector type is spelled out so that the braces can only mean an empty catalogue and not a
    // default-built fixture.
    PianoRollEditingWithoutCatalogue()
        : PianoRollEditing (std::vector<ProgressionPattern> {})
    {
    }
};

// The default pattern: C minor add9 {0 2 3 7} root C over beats 0-4, {0 2 3 8} root G# over 4-6 and
// {2 3 5 10} root A# over 6-8. At 912 x 430 the grid runs from x 43 to 905 and y 20 to 424, rows
// 404/24 high, so the boundaries sit at x 474 (beat 4) and 689.5 (beat 6).
} // namespace

//==============================================================================
TEST_F (PianoRollEditing, ClicksInCustomModeAddAndRemoveNotes)
{
    struct Case
    {
        const char* what;
        Chords before;
        int chord;
        int note; // the clicked row
        Chords after;
        // The note-ons expected from the click. An added note sounds at its pitch in the voiced
        // chord, which may differ from the clicked row: row 52 is heard as 64 in the first case.
        // Removing a note plays nothing.
        std::vector<int> auditioned;
    };

    // The row counts only by its pitch class: 67 % 12 = 7 takes G out of {0, 4, 7}. The root stays
    // while other notes change, becomes -1 when the last note goes, and is the clicked pitch class
    // when a chord is begun, as with 57 % 12 = 9.
    const Case cases[] = {
        { "E into {C G} makes C major, heard as the map voices it: 48 52 55 raised to 60 64 67",
          { { { 0, 7 }, 0 } },
          0,
          52,
          { { { 0, 4, 7 }, 0 } },
          { 64 } },
        { "D into C major is voiced 60 62 64 67",
          { { { 0, 4, 7 }, 0 } },
          0,
          50,
          { { { 0, 2, 4, 7 }, 0 } },
          { 62 } },
        { "the only note again empties the chord, which stays, silently",
          { { { 4 }, 4 } },
          0,
          64,
          { { {}, -1 } },
          {} },
        { "a note out of a triad",
          { { { 0, 4, 7 }, 0 } },
          0,
          67,
          { { { 0, 4 }, 0 } },
          {} },
        { "the first chord of an empty progression",
          {},
          0,
          57,
          { { { 9 }, 9 } },
          { 57 } },
        { "only the clicked chord changes: E into F major, voiced 53 57 60 64",
          { { { 0, 4, 7 }, 0 }, { { 0, 5, 9 }, 5 }, { { 2, 7, 11 }, 7 } },
          1,
          52,
          { { { 0, 4, 7 }, 0 }, { { 0, 4, 5, 9 }, 5 }, { { 2, 7, 11 }, 7 } },
          { 64 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        host.useChords (c.before);
        // Drops anything the previous case or the new chords left to play, so the later call
        // reports this click alone.
        takeAuditions();

        click (pointOf (c.chord, c.note));

        EXPECT_EQ (customChords(), c.after);
        EXPECT_TRUE (processor.getModel().isCustomMode());
        EXPECT_EQ (takeAuditions(), c.auditioned);

        // The press is spent: another release there without a press toggles nothing.
        release (pointOf (c.chord, c.note));
        EXPECT_EQ (customChords(), c.after);
    }
}

// A pattern isn't edited in place. The click copies all its chords to the custom slots, applies
// the change to the copy and switches to custom mode.
TEST_F (PianoRollEditing, AClickOnAShownPatternForksItIntoCustomChords)
{
    // Taken before the click, because afterwards the model's timeline is that of the custom
    // chords.
    const auto pattern = processor.getModel().getChordTimelineCopy();
    // The checks below index three segments, so a different default pattern has to stop the test
    // here.
    ASSERT_EQ (pattern.segments.size(), 3u);
    ASSERT_EQ (pattern.segments[1].pitchClasses, (std::vector<int> { 0, 2, 3, 8 }));
    ASSERT_EQ (pattern.segments[1].rootPitchClass, 8);

    // G into the G# chord: voiced from G#2 as 56 60 62 63 67, too high to move up.
    click (pointOf (1, 55));

    EXPECT_TRUE (processor.getModel().isCustomMode());
    // Row 55 is pitch class 7 (55 % 12), which joins only the second chord. The neighbours keep
    // their notes, and the roots 0, 8 and 10 come along instead of being derived again.
    EXPECT_EQ (customChords(), (Chords { { pattern.segments[0].pitchClasses, 0 }, { { 0, 2, 3, 7, 8 }, 8 }, { pattern.segments[2].pitchClasses, 10 } }));
    EXPECT_EQ (takeAuditions(), (std::vector<int> { 67 }));

    const auto custom = processor.getModel().getChordTimelineCopy();
    ASSERT_EQ (custom.segments.size(), 3u);

    // The fork must carry the uneven lengths of 4, 2 and 2 beats too; otherwise adding one note
    // would also shift the chord changes.
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (custom.segments[i].startBeat, pattern.segments[i].startBeat) << i;
        EXPECT_EQ (custom.segments[i].endBeat, pattern.segments[i].endBeat) << i;
    }
}

TEST_F (PianoRollEditing, ClicksThatChangeNothing)
{
    render (display); // places the hand button, which lies over cells of the last chord

    struct Case
    {
        const char* what;
        // Press and release are separate because the distance between them decides: (3, 4) is
        // exactly 5 px, which is already too far for a click.
        juce::Point<float> pressAt;
        juce::Point<float> releaseAt;
        SnapMode snapMode;
    };

    const Case cases[] = {
        { "on the key strip", { 20.0f, 100.0f }, { 20.0f, 100.0f }, SnapMode::chords },
        { "below the grid", { 100.0f, 426.0f }, { 100.0f, 426.0f }, SnapMode::chords },
        { "on the hand button over a cell", { 880.0f, 400.0f }, { 880.0f, 400.0f }, SnapMode::chords },
        { "released 5 px away", { 100.0f, 100.0f }, { 103.0f, 104.0f }, SnapMode::chords },
        { "on the folded KEY view", { 100.0f, 100.0f }, { 100.0f, 100.0f }, SnapMode::key },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.getSnapper().setSnapMode (c.snapMode);

        press (c.pressAt);
        release (c.releaseAt);

        EXPECT_FALSE (processor.getModel().isCustomMode());
        // The count tells more than the mode alone: an accepted click on the pattern would have
        // left three custom chords here.
        EXPECT_EQ (processor.getModel().getCustomChordCount(), 0);
        EXPECT_TRUE (takeAuditions().empty());
    }

    // Just inside the 5 px a release is still a click.
    processor.getSnapper().setSnapMode (SnapMode::chords);
    // The offset (3, 3.9) is about 4.92 px long. The snap mode had to go back to chords first, as
    // the last case left the folded view on.
    press ({ 100.0f, 100.0f });
    release ({ 103.0f, 103.9f });
    EXPECT_TRUE (processor.getModel().isCustomMode());
}

TEST_F (PianoRollEditingWithoutCatalogue, WithoutAPatternTheClickedCustomChordIsEdited)
{
    // Pattern mode with no pattern and no live timeline: the map shows the custom chords.
    setCustomChordsWithRoots (processor, { { { 0, 4, 7 }, 0 }, { { 5, 9, 0 }, 5 } });
    // These four checks pin down the unusual state: the layout counts no live chords, yet it
    // displays two columns from the custom slots. Without that, the click below would not test the
    // fallback.
    ASSERT_FALSE (processor.getModel().isCustomMode());
    ASSERT_TRUE (processor.getModel().getChordTimelineCopy().segments.empty());
    ASSERT_EQ (display.getLayout().getChordCount(), 0);
    ASSERT_EQ (display.getLayout().getDisplayedTimeline().segments.size(), 2u);

    // Row 52 is pitch class 4, added to the second chord. The edit also turns custom mode on,
    // although the chords were already custom ones.
    click (pointOf (1, 52));

    EXPECT_EQ (customChords(), (Chords { { { 0, 4, 7 }, 0 }, { { 0, 4, 5, 9 }, 5 } }));
    EXPECT_TRUE (processor.getModel().isCustomMode());
}

//==============================================================================
TEST_F (PianoRollEditing, PointerOverBoundariesAndTheHandButton)
{
    // The hand button gets its place when the map is painted, so the cases around x 880 need one
    // paint first.
    render (display);

    struct Case
    {
        const char* what;
        juce::Point<float> position;
        // Index of the boundary under the pointer, or -1 for none; boundary 0 lies between the
        // first and the second chord.
        int boundary;
        bool overHand;
        juce::MouseCursor::StandardCursorType cursor;
    };

    // Only the horizontal distance counts for a boundary, up to and including 5 px: 479 - 474 = 5
    // hits, even at y 5 above the grid, while 479.1 misses. The hand button includes its left and
    // top edges but not its right one at x 904.
    const Case cases[] = {
        { "on the first boundary", { 474.0f, 200.0f }, 0, false, juce::MouseCursor::LeftRightResizeCursor },
        { "5 px off, any height", { 479.0f, 5.0f }, 0, false, juce::MouseCursor::LeftRightResizeCursor },
        { "the second boundary", { 685.0f, 300.0f }, 1, false, juce::MouseCursor::LeftRightResizeCursor },
        { "just over 5 px off", { 479.1f, 200.0f }, -1, false, juce::MouseCursor::PointingHandCursor },
        { "the hand button's top-left corner", { 874.0f, 392.0f }, -1, true, juce::MouseCursor::DraggingHandCursor },
        { "the hand button's right edge is outside", { 904.0f, 400.0f }, -1, false, juce::MouseCursor::PointingHandCursor },
        { "a cell", { 300.0f, 200.0f }, -1, false, juce::MouseCursor::PointingHandCursor },
    };

    for (const auto& c : cases)
    {
        // Start from a different state so that every case is a change.
        display.mouseMove (mouseAt (display, { 474.0f, 100.0f }));
        display.mouseMove (mouseAt (display, { 880.0f, 400.0f }));

        display.mouseMove (mouseAt (display, c.position));
        EXPECT_EQ (display.getHoveredBoundary(), c.boundary) << c.what;
        EXPECT_EQ (display.isHandHovered(), c.overHand) << c.what;
        EXPECT_TRUE (display.getMouseCursor() == c.cursor) << c.what;
    }

    display.mouseMove (mouseAt (display, { 474.0f, 100.0f }));
    display.mouseExit (mouseAt (display, { 474.0f, 100.0f }));
    // Leaving the map has to clear the hover, or the boundary would stay marked with the pointer
    // elsewhere.
    EXPECT_EQ (display.getHoveredBoundary(), -1);
    EXPECT_TRUE (display.getMouseCursor() == juce::MouseCursor::PointingHandCursor);

    // Leaving with nothing hovered leaves the cursor alone.
    display.setMouseCursor (juce::MouseCursor::CrosshairCursor);
    display.mouseExit (mouseAt (display, { 300.0f, 100.0f }));
    // The crosshair is a cursor the map did not choose in these tests, so it survives only if the
    // exit really skips setting one.
    EXPECT_TRUE (display.getMouseCursor() == juce::MouseCursor::CrosshairCursor);
}

TEST_F (PianoRollEditing, TheFirstOfTwoNearbyBoundariesWins)
{
    // On a 100 px map a half-beat chord is 3 px wide: boundaries at x 68 and 71.1.
    display.setSize (100, 430);
    useChordsOfLengths ({ { { 0 }, 0 }, { { 2 }, 2 }, { { 4 }, 4 } }, { 4.0, 0.5, 3.5 });

    // x 72 is 4 px from the boundary at 68 and about 0.9 px from the one at 71.1. Both are within
    // 5 px, and the earlier one is taken although the later is nearer.
    display.mouseMove (mouseAt (display, { 72.0f, 100.0f }));
    EXPECT_EQ (display.getHoveredBoundary(), 0);
}

TEST_F (PianoRollEditing, APressNearABoundaryDragsItAndTheReleaseLandsOnAHalfBeat)
{
    // 3.75 is deliberately off the half-beat grid, so that a press and release on the spot still
    // shows the rounding.
    useChordsOfLengths ({ { { 0, 4, 7 }, 0 }, { { 0, 5, 9 }, 5 } }, { 3.75, 4.25 });
    const float boundary = xOfBeat (3.75);

    press ({ boundary + 3.0f, 200.0f });

    EXPECT_EQ (display.getDraggedBoundary(), 0);
    // The preview is silenced from the press on, before the boundary has moved at all.
    EXPECT_TRUE (processor.getPreview().isSuppressed());

    // Released where it was pressed: beat 3.78, which lands on 4.
    release ({ boundary + 3.0f, 200.0f });

    // 3.78 beats are 7.56 half beats, rounded to 8 and so to beat 4. The second chord takes up the
    // difference and the loop stays 8 beats long.
    EXPECT_EQ (liveLengths(), (std::vector<double> { 4.0, 4.0 }));
    EXPECT_FALSE (processor.getPreview().isSuppressed());
    EXPECT_EQ (display.getDraggedBoundary(), -1);
    EXPECT_EQ (customChords(), (Chords { { { 0, 4, 7 }, 0 }, { { 0, 5, 9 }, 5 } })) << "no note was toggled";
    EXPECT_TRUE (takeAuditions().empty());
}

TEST_F (PianoRollEditing, AMapClosedDuringABoundaryDragLetsThePreviewPlayAgain)
{
    // The host closes the window while the boundary is held: no release ever reaches the map.
    useChordsOfLengths ({ { { 0 }, 0 }, { { 7 }, 7 } }, { 4.0, 4.0 });
    // A second map on the same processor, held by pointer so that it can be destroyed in mid-drag.
    // It has the fixture's size, so xOfBeat(), which asks the fixture's map, gives valid points
    // for it too.
    auto closing = std::make_unique<PianoRollDisplay> (&processor);
    closing->setSize (912, 430);
    closing->mouseDown (mouseAt (*closing, { xOfBeat (4.0), 100.0f }));
    closing->mouseDrag (mouseAt (*closing, { xOfBeat (2.0), 100.0f }));
    ASSERT_EQ (closing->getDraggedBoundary(), 0);
    ASSERT_TRUE (processor.getPreview().isSuppressed());

    // The destructor has to lift the suppression, because the processor outlives the map and would
    // otherwise keep its preview silent.
    closing.reset();

    EXPECT_FALSE (processor.getPreview().isSuppressed());
    EXPECT_EQ (liveLengths(), (std::vector<double> { 2.0, 6.0 })) << "the move already sent stays";
}

TEST_F (PianoRollEditing, ABoundaryDragSendsAtMostOneMovePer80Ms)
{
    useChordsOfLengths ({ { { 0 }, 0 }, { { 7 }, 7 } }, { 4.0, 4.0 });
    press ({ xOfBeat (4.0), 100.0f });
    ASSERT_EQ (display.getDraggedBoundary(), 0);

    drag ({ xOfBeat (2.0), 100.0f });
    EXPECT_EQ (liveLengths(), (std::vector<double> { 2.0, 6.0 })) << "the first move goes out at once";

    // A move was just sent: this one waits.
    now += 79;
    drag ({ xOfBeat (6.0), 100.0f });
    // At 79 ms the move is held back, so the model keeps the lengths of the first one.
    EXPECT_EQ (liveLengths(), (std::vector<double> { 2.0, 6.0 }));

    // 80 ms after the last move the next one goes out.
    now += 1;
    drag ({ xOfBeat (6.0), 100.0f });
    // The wait runs from the last move sent, not from the last drag event: the one held back at 79
    // ms did not restart it, so 79 + 1 = 80 is enough.
    EXPECT_EQ (liveLengths(), (std::vector<double> { 6.0, 2.0 }));

    // The release is sent whatever the time.
    now += 10;
    drag ({ xOfBeat (3.0), 100.0f });
    EXPECT_EQ (liveLengths(), (std::vector<double> { 6.0, 2.0 }));
    release ({ xOfBeat (3.0), 100.0f });
    // Without this final send the model would stay at beat 6, the last move that got through,
    // instead of beat 3 where the mouse was let go.
    EXPECT_EQ (liveLengths(), (std::vector<double> { 3.0, 5.0 }));
    EXPECT_TRUE (startedDrags.empty()) << "a boundary drag exports nothing";
}

TEST_F (PianoRollEditing, BoundaryDragsMoveThePatternOrTheCustomChords)
{
    // The pattern's first boundary, from beat 4 to 3: its chords become 3, 3 and 2 beats.
    press ({ xOfBeat (4.0), 100.0f });
    // There is no drag event in between; the release alone applies the new position. Only the two
    // chords that meet at the boundary change length.
    release ({ xOfBeat (3.0), 100.0f });
    // Unlike a click on a cell, moving a boundary leaves the pattern in place and doesn't fork it.
    EXPECT_FALSE (processor.getModel().isCustomMode());
    EXPECT_EQ (liveLengths(), (std::vector<double> { 3.0, 3.0, 2.0 }));

    useChordsOfLengths ({ { { 0 }, 0 }, { { 5 }, 5 }, { { 7 }, 7 } }, { 4.0, 2.0, 2.0 });
    press ({ xOfBeat (6.0), 100.0f });
    release ({ xOfBeat (7.0), 100.0f });
    // Beat 6 is the second boundary here: moved to 7, it makes the middle chord 3 beats and the
    // last one 1.
    EXPECT_EQ (liveLengths(), (std::vector<double> { 4.0, 3.0, 1.0 }));
}

TEST_F (PianoRollEditing, ADoubleClickOnABoundaryResetsTheTiming)
{
    struct Case
    {
        const char* what;
        bool custom;
        float x;
        std::vector<double> expected;
    };

    // x 689.5 is beat 6, the second boundary, while the set-up moved the first. The reset
    // therefore restores the whole timing and not just the boundary that was hit. The pattern
    // cases come first because nothing in the loop leaves custom mode again.
    const Case cases[] = {
        { "pattern, on a boundary", false, 689.5f, { 4.0, 2.0, 2.0 } },
        { "pattern, away from boundaries", false, 300.0f, { 3.0, 3.0, 2.0 } },
        { "custom, on a boundary", true, 689.5f, { 4.0, 2.0, 2.0 } },
        { "custom, away from boundaries", true, 300.0f, { 3.0, 3.0, 2.0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (c.custom)
            useChordsOfLengths ({ { { 0 }, 0 }, { { 5 }, 5 }, { { 7 }, 7 } }, { 3.0, 3.0, 2.0 });
        else
            processor.getModel().movePatternChordBoundary (0, 3.0);

        // Confirms the moved start, so that a set-up without effect can't pass as a successful
        // reset.
        ASSERT_EQ (liveLengths(), (std::vector<double> { 3.0, 3.0, 2.0 }));

        display.mouseDoubleClick (mouseAt (display, { c.x, 100.0f }));
        EXPECT_EQ (liveLengths(), c.expected);
        EXPECT_EQ (processor.getModel().isCustomMode(), c.custom);
    }
}

TEST_F (PianoRollEditing, TheFoldedKeyViewHasNoBoundariesToDrag)
{
    processor.getSnapper().setSnapMode (SnapMode::key);
    ASSERT_TRUE (display.getLayout().isKeyCollapsed());

    processor.getModel().movePatternChordBoundary (0, 3.0);
    // 43 + 862 x 3/8 = 366.25, where the unfolded map would have its first boundary after the move
    // above.
    const float boundaryX = 366.25f; // beat 3 of 8

    click ({ boundaryX, 100.0f });
    display.mouseDoubleClick (mouseAt (display, { boundaryX, 100.0f }));
    press ({ boundaryX, 100.0f });

    EXPECT_EQ (display.getDraggedBoundary(), -1);
    EXPECT_FALSE (processor.getPreview().isSuppressed());
    // Ends the open press before the lengths are read, which shows that the release sends no move
    // either.
    release ({ boundaryX, 100.0f });
    EXPECT_EQ (liveLengths(), (std::vector<double> { 3.0, 3.0, 2.0 }));
    EXPECT_FALSE (processor.getModel().isCustomMode());
}

//==============================================================================
TEST_F (PianoRollEditing, DragsAwayFromBoundariesExportTheGuideOnce)
{
    render (display);

    struct Case
    {
        const char* what;
        juce::Point<float> start;
    };

    const Case cases[] = {
        { "from the hand button", { 889.0f, 407.0f } },
        { "from a grid cell", { 300.0f, 200.0f } },
        { "from the key strip", { 20.0f, 200.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case must produce its own record and its own file, so what the previous case left
        // is cleared first.
        startedDrags.clear();
        guideFile().deleteFile();

        press (c.start);
        // About 4.92 px from the press, still short of a drag; the next event at (3, 4) is exactly
        // 5 px and starts one. The limit is the same one at which a release stops being a click.
        drag (c.start + juce::Point<float> (3.0f, 3.9f));
        EXPECT_TRUE (startedDrags.empty()) << "under 5 px";
        EXPECT_FALSE (guideFile().exists());

        drag (c.start + juce::Point<float> (3.0f, 4.0f));
        ASSERT_EQ (startedDrags.size(), 1u);
        EXPECT_EQ (startedDrags[0], juce::StringArray (guideFile().getFullPathName()));
        EXPECT_TRUE (guideFile().existsAsFile());
        // Stays true until the system's callback arrives, not merely until the mouse is released.
        EXPECT_TRUE (display.isDraggingFileOut());

        drag (c.start + juce::Point<float> (30.0f, 30.0f));
        EXPECT_EQ (startedDrags.size(), 1u) << "one export per drag";

        // Released back where it started: still not a click while the drag runs.
        release (c.start);
        EXPECT_FALSE (processor.getModel().isCustomMode());
        EXPECT_TRUE (takeAuditions().empty());

        ASSERT_NE (finishDrag, nullptr);
        // Ends the drag as the system would. The callback is what clears the flag, and the next
        // case needs it cleared to start a drag of its own.
        finishDrag();
        EXPECT_FALSE (display.isDraggingFileOut());
    }
}

TEST_F (PianoRollEditing, NoDragStartsWithoutAGuideFile)
{
    struct Case
    {
        const char* what;
        std::function<void()> setUp;
    };

    const Case cases[] = {
        { "no chords", [this] { host.useChords ({}); } },
        { "a folder with files where the guide goes", [this] {
             host.useSingleChord ({ 0, 4, 7 }, 0);
             // create() also makes the missing parent folder, so a folder with a file inside now
             // takes the guide's own path. The chord set above it ensures that missing chords
             // aren't the reason for the refusal.
             guideFile().getChildFile ("kept.txt").create();
         } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.setUp();

        press ({ 300.0f, 200.0f });
        drag ({ 320.0f, 200.0f });
        release ({ 320.0f, 200.0f });

        EXPECT_TRUE (startedDrags.empty());
        EXPECT_FALSE (display.isDraggingFileOut());
        // In the second case something does exist at this path, but it is a folder, so
        // existsAsFile() is false in both.
        EXPECT_FALSE (guideFile().existsAsFile());
    }

    EXPECT_TRUE (guideFile().getChildFile ("kept.txt").existsAsFile()) << "the user's folder is left alone";
}

TEST_F (PianoRollEditing, ADragTheSystemRefusesDoesNotLockTheMap)
{
    dragCanStart = false;
    press ({ 300.0f, 200.0f });
    drag ({ 320.0f, 200.0f });
    ASSERT_EQ (startedDrags.size(), 1u);
    // The refusal has to end the drag at once, since no callback will come to do it; while the
    // flag is set, a release isn't taken as a click.
    EXPECT_FALSE (display.isDraggingFileOut());
    release ({ 320.0f, 200.0f });

    // The next click edits again.
    click ({ 300.0f, 200.0f });
    EXPECT_TRUE (processor.getModel().isCustomMode());
}

//==============================================================================
TEST (ChordMapGuide, NotesAndRepetitionsPerSnapMode)
{
    struct Case
    {
        const char* what;
        std::vector<ChordSegment> segments;
        SnapMode snapMode;
        std::vector<int> scale;
        int key;
        std::vector<double> chordStarts; // ticks at which note-ons happen
        // The end of the last repetition, as 960 ticks per beat: three loops of 6 beats end at 18
        // x 960 = 17280.
        double lastTick;
        std::vector<int> firstChordNotes;
    };

    std::vector<int> keyNotes;

    // Notes 24 to 119 are eight octaves, so the seven scale notes give 8 x 7 = 56. Since the key
    // is C, note % 12 can be looked up in the scale directly.
    for (int note = 24; note <= 119; ++note)
        if (std::find (cMajorScale.begin(), cMajorScale.end(), note % 12) != cMajorScale.end())
            keyNotes.push_back (note);

    ASSERT_EQ (keyNotes.size(), 56u);

    // Short loops are repeated until 16 beats are covered: 4 beats four times, 6 beats three
    // times, 8 beats twice; 16 and 32 beats are written once. In the half-beat case the second
    // chord starts at 1.5 x 960 = 1440 and again at 7680 + 1440 = 9120.
    const Case cases[] = {
        { "a 4-beat loop is written 4 times", { { 0.0, 4.0, { 0, 4, 7 }, 0 } }, SnapMode::chords, {}, -1, { 0.0, 3840.0, 7680.0, 11520.0 }, 15360.0, cMajorGuideNotes },
        { "a 6-beat loop 3 times", { { 0.0, 6.0, { 0, 4, 7 }, 0 } }, SnapMode::chords, {}, -1, { 0.0, 5760.0, 11520.0 }, 17280.0, cMajorGuideNotes },
        { "a 16-beat loop once", { { 0.0, 16.0, { 0, 4, 7 }, 0 } }, SnapMode::chords, {}, -1, { 0.0 }, 15360.0, cMajorGuideNotes },
        { "a 32-beat loop once", { { 0.0, 16.0, { 0, 4, 7 }, 0 }, { 16.0, 32.0, { 5, 9, 0 }, 5 } }, SnapMode::chords, {}, -1, { 0.0, 15360.0 }, 30720.0, cMajorGuideNotes },
        { "half-beat chord lengths", { { 0.0, 1.5, { 0, 4, 7 }, 0 }, { 1.5, 8.0, { 5, 9, 0 }, 5 } }, SnapMode::chords, {}, -1, { 0.0, 1440.0, 7680.0, 9120.0 }, 15360.0, cMajorGuideNotes },
        { "KEY: every chord is the scale", { { 0.0, 8.0, { 0, 4, 7 }, 0 }, { 8.0, 16.0, { 5, 9, 0 }, 5 } }, SnapMode::key, cMajorScale, 0, { 0.0, 7680.0 }, 15360.0, keyNotes },
        { "KEY without a scale keeps the chord", { { 0.0, 16.0, { 0, 4, 7 }, 0 } }, SnapMode::key, {}, -1, { 0.0 }, 15360.0, cMajorGuideNotes },
        { "ROOT: the roots only", { { 0.0, 16.0, { 0, 4, 7 }, 0 } }, SnapMode::root, {}, -1, { 0.0 }, 15360.0, { 24, 36, 48, 60, 72, 84, 96, 108 } },
        { "a chord without a root starts at A0", { { 0.0, 16.0, { 9 }, -1 } }, SnapMode::chords, {}, -1, { 0.0 }, 15360.0, { 21, 33, 45, 57, 69, 81, 93, 105, 117 } },
        { "an empty chord adds nothing", { { 0.0, 2.0, {}, -1 }, { 2.0, 4.0, { 0, 4, 7 }, 0 } }, SnapMode::chords, {}, -1, { 1920.0, 5760.0, 9600.0, 13440.0 }, 15360.0, cMajorGuideNotes },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto midi = makeChordMapGuideMidiFile (timelineOf (c.segments), c.snapMode, c.scale, c.key);
        EXPECT_EQ (midi.getTimeFormat(), 960);
        ASSERT_EQ (midi.getNumTracks(), 1);
        const auto events = noteEventsOf (midi);
        ASSERT_FALSE (events.empty());

        EXPECT_EQ (chordStartTicks (events), c.chordStarts);
        // The first start is used instead of tick 0, because the progression that begins with an
        // empty chord has its first note at 2 x 960 = 1920.
        EXPECT_EQ (notesOnAt (events, c.chordStarts.front()), c.firstChordNotes);
        EXPECT_EQ (events.back().tick, c.lastTick);

        // Every note-on has velocity 100 and its note-off at the end of its chord.
        size_t ons = 0;
        size_t offs = 0;

        for (const auto& e : events)
        {
            (e.on ? ons : offs) += 1;

            if (e.on)
            {
                EXPECT_EQ (e.velocity, 100);
            }
        }

        EXPECT_EQ (ons, offs);
    }
}

// The order within one tick matters for the shared notes: a note-off written after the new note-on
// of the same pitch would cut the new note short.
TEST (ChordMapGuide, AtAChordChangeTheOldNotesStopBeforeTheNewOnesStart)
{
    // C major then A minor share C, E: each shared note ends and starts again at tick 1920.
    const auto midi = makeChordMapGuideMidiFile (timelineOf ({ { 0.0, 2.0, { 0, 4, 7 }, 0 }, { 2.0, 4.0, { 9, 0, 4 }, 9 } }), SnapMode::chords, {}, -1);
    const auto events = noteEventsOf (midi);

    bool onSeenAtChange = false;
    int offsAtChange = 0;

    for (const auto& e : events)
    {
        if (e.tick != 1920.0)
            continue;

        if (e.on)
            onSeenAtChange = true;
        else
        {
            EXPECT_FALSE (onSeenAtChange) << "note-off of " << e.note << " after a note-on";
            ++offsAtChange;
        }
    }

    // Three notes in eight octaves of C major, each of them stopped at this tick, including the
    // ones that the next chord plays again.
    EXPECT_EQ (offsAtChange, 24);
    EXPECT_TRUE (onSeenAtChange);
}

TEST (ChordMapGuide, NothingToWriteWithoutChordsOrLoop)
{
    // A file without tracks is how the function reports that there is nothing to write, so callers
    // have to check the track count.
    EXPECT_EQ (makeChordMapGuideMidiFile (ChordTimeline(), SnapMode::chords, {}, -1).getNumTracks(), 0);

    auto noLoop = timelineOf ({ { 0.0, 4.0, { 0 }, 0 } });
    // Overrides the length that timelineOf() took from the segment: chords are present, but no
    // number of repetitions of a 0-beat loop could fill 16 beats.
    noLoop.loopLengthBeats = 0.0;
    EXPECT_EQ (makeChordMapGuideMidiFile (noLoop, SnapMode::chords, {}, -1).getNumTracks(), 0);
}

//==============================================================================
TEST_F (PianoRollEditing, TheGuideFileBytes)
{
    // One chord of C only, 16 beats: the eight Cs from C1, on at 0 and off at tick 15360.
    host.useSingleChord ({ 0 }, 0);
    // The stored flag is passed back unchanged, so this call alters the length and nothing else
    // about the chord.
    setStoredChordLengths (processor, { 16.0 }, processor.getModel().getCustomChords().timingDragged);
    // The guide has to replace an older file completely; text left over from it would show up in
    // the comparison of the bytes.
    ASSERT_TRUE (guideFile().replaceWithText ("an older guide"));

    const auto file = display.writeChordMapMidiFile();
    ASSERT_EQ (file, guideFile());

    // Format 1 with one track and 0x03c0 = 960 ticks per beat. The track length is 55: 4 + 7 x 3 =
    // 25 bytes of note-ons, 5 + 7 x 3 = 26 of note-offs and 4 for the end of the track.
    std::vector<int> expected { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x03, 0xc0, 'M', 'T', 'r', 'k', 0, 0, 0, 55 };
    const std::vector<int> cs { 24, 36, 48, 60, 72, 84, 96, 108 };

    // Note-ons with running status, then the delta 15360 = 0xf8 0x00 and the note-offs.
    expected.insert (expected.end(), { 0x00, 0x90, cs[0], 100 });

    for (size_t i = 1; i < cs.size(); ++i)
        expected.insert (expected.end(), { 0x00, cs[i], 100 });

    // Two bytes of delta, then a new status byte, since running status can't carry over from 0x90
    // to 0x80. The following note-offs have a delta of 0 and leave the status out again.
    expected.insert (expected.end(), { 0xf8, 0x00, 0x80, cs[0], 0 });

    for (size_t i = 1; i < cs.size(); ++i)
        expected.insert (expected.end(), { 0x00, cs[i], 0 });

    expected.insert (expected.end(), { 0x00, 0xff, 0x2f, 0x00 });

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    // The bytes are read as unsigned and widened to int, so values such as 0xf8 compare as 248 and
    // a failure prints numbers instead of characters.
    EXPECT_EQ (std::vector<int> (data, data + bytes.getSize()), expected);
}

TEST_F (PianoRollEditing, TheGuideFollowsTheLiveChordsEvenInTheFoldedKeyView)
{
    // The default pattern in KEY snapping: the map shows one scale column, the guide still has one
    // span per chord, each holding the C minor scale from C1, over two loops of 8 beats.
    processor.getSnapper().setSnapMode (SnapMode::key);
    ASSERT_TRUE (display.getLayout().isKeyCollapsed());

    const auto file = display.writeChordMapMidiFile();
    ASSERT_TRUE (file.existsAsFile());

    // Reads the file back from disk, so the check covers what was written and not just the
    // sequence in memory.
    juce::FileInputStream in (file);
    juce::MidiFile readBack;
    ASSERT_TRUE (readBack.readFrom (in));
    EXPECT_EQ (readBack.getTimeFormat(), 960);
    const auto events = noteEventsOf (readBack);

    // The chords start at beats 0, 4 and 6, which are ticks 0, 3840 and 5760; the second loop adds
    // 8 x 960 = 7680 to each.
    EXPECT_EQ (chordStartTicks (events), (std::vector<double> { 0.0, 3840.0, 5760.0, 7680.0, 11520.0, 13440.0 }));

    for (const double tick : chordStartTicks (events))
    {
        const auto notes = notesOnAt (events, tick);
        ASSERT_EQ (notes.size(), 56u) << tick;
        EXPECT_EQ (notes.front(), 24);
        // The highest scale note below 120 is A#, 108 + 10 = 118, because C minor has no B.
        EXPECT_EQ (notes.back(), 118);
    }

    EXPECT_EQ (events.back().tick, 15360.0);
}

// The counterpart of the folder holding kept.txt: an empty folder at the guide's path contains
// nothing to lose and gives way to the file.
TEST_F (PianoRollEditing, TheGuideReplacesAnEmptyFolderOfItsName)
{
    ASSERT_TRUE (guideFile().createDirectory().wasOk());
    EXPECT_EQ (display.writeChordMapMidiFile(), guideFile());
    EXPECT_TRUE (guideFile().existsAsFile());

    host.useChords ({});
    // A default juce::File is the sign that no guide was written. The file from the earlier call
    // is not returned in its place.
    EXPECT_EQ (display.writeChordMapMidiFile(), juce::File()) << "no chords, no file";
}
