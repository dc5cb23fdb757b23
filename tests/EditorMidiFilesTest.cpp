// MIDI files in and out of the editor: the take file, files dragged onto the window, the import.
#include "editor/Palette.h"
#include "editor/TonvaleMistrelMidiFxEditor.h"
#include "tests/ComponentTestHelpers.h"
#include "tests/MessageLoop.h"
#include "tests/MidiNoteEvents.h"
#include "tests/ProcessorHarness.h"
#include "tests/ScopedEnvironmentVariable.h"
#include "tests/TemporaryHome.h"
#include "theory/TakeMidiFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace
{
using Event = MidiNoteEvent;

// Checks how MIDI files leave and enter the editor. One plain test feeds takes to makeTakeMidiFile
// and compares the resulting note events. The rest share a fixture that holds a processor harness
// and a live editor, with the temporary folder moved under a throwaway HOME. Takes are recorded
// through the harness, then written or dragged out by calling the components' mouse and file-drag
// methods directly. Files coming in are built by the same take writer, saved under that HOME and
// handed to the editor, whose status label and model show the outcome.
TimedNote note (double start, double end, int number, int velocity = 100)
{
    return { start, end, number, velocity };
}

// Three one-bar triads, C F G, as a file a user could drop.
std::vector<TimedNote> threeTriads()
{
    std::vector<TimedNote> notes;

    // Each root gets a major triad lasting its whole bar. Bar 2, for example, gives notes 55, 59
    // and 62 from beat 8 to beat 12, where the file's music ends.
    for (const auto& [bar, root] : { std::pair { 0, 48 }, { 1, 53 }, { 2, 55 } })
        for (const int interval : { 0, 4, 7 })
            notes.push_back (note (bar * 4.0, bar * 4.0 + 4.0, root + interval));

    return notes;
}

void writeFile (const juce::File& file, const juce::MidiFile& midi)
{
    // A FileOutputStream opened on an existing file appends to it, so the old file has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // ASSERT_TRUE returns from the enclosing function, which must therefore be void. A failure
    // here ends this helper but not the test that called it.
    ASSERT_TRUE (out.openedOk());
    midi.writeTo (out, 1);
}

// Points TMPDIR, where the take file is written, at a folder in the temporary HOME.
class EditorMidiFiles : public ::testing::Test
{
protected:
    juce::File temporaryFolder() const { return home.folder.getChildFile ("tmp"); }
    juce::File takeFile() const { return temporaryFolder().getChildFile ("Tonvale Mistrel Take.mid"); }

    juce::File dropFile (const juce::String& name) const
    {
        const auto file = home.folder.getChildFile (name);
        writeFile (file, makeTakeMidiFile (threeTriads(), 0.0));
        return file;
    }

    // The members from here down depend on their order, as C++ builds them top to bottom and
    // destroys them in reverse. The HOME must exist before the folder inside it, and TMPDIR must
    // point there before the processor and editor are built.
    TemporaryHome home;
    // A member rather than a step in the constructor body, so that the folder is created between
    // the HOME above and the variable below that names it.
    bool created = temporaryFolder().createDirectory().wasOk();
    ScopedEnvironmentVariable tmpdir { temporaryFolderVariable, temporaryFolder().getFullPathName() };
    ProcessorHarness host;
    TonvaleMistrelMidiFxProcessor& processor = host.processor;
    FixedDisplaySettings display { DisplaySettings::PrimaryDisplay { { 0, 0, 1920, 1040 }, 1.0 }, "96" };
    TonvaleMistrelMidiFxEditor editor { processor, display };
    // These references are looked up once and point into the editor, so they must stay declared
    // after it.
    MidiDragArea& takeArea = findById<MidiDragArea> (editor, "takeDragArea");
    juce::Label& status = findById<juce::Label> (editor, "status");

    // Records a take and drags it out of the window to a host that has not taken it yet; the area
    // stays dragging until the returned call tells it the host has.
    std::function<void()> startTakeDragOut()
    {
        // The drag-out callback outlives this function inside the take area, so the slot for the
        // host's answer is shared between that callback and the returned call. It stays empty
        // until a drag starts, and calling an empty std::function throws.
        auto whenTaken = std::make_shared<std::function<void()>>();
        takeArea.setFileDragOut ([whenTaken] (const juce::StringArray&, std::function<void()> taken) {
            *whenTaken = std::move (taken);
            // True reports that the drag has begun, which leaves the area dragging until the
            // stored call is made.
            return true;
        });

        // There must be a take before the mouse moves, since without one there is no file to drag.
        host.recordTake ({ note (0.0, 1.0, 60) }, 0.0);
        takeArea.mouseDrag (mouseAt (takeArea, { 5.0f, 5.0f }));
        EXPECT_TRUE (takeArea.isDragging());
        return [whenTaken] { (*whenTaken)(); };
    }
};
} // namespace

TEST (TakeMidiFile, TicksVelocitiesAndOrigin)
{
    // Expected ticks are beats from the origin times 960. A take started at 9.32 has its origin at
    // beat 8, so a note at beat 10 falls on 1920. A takeStart of -1 means no start rather than a
    // position: with notes at 4.5 and 5.5 the origin is 4, not -4, and the first tick is 480.
    // Velocity 0 is raised to 1 because MIDI reads a note-on of velocity 0 as a note-off.
    struct Case
    {
        const char* what;
        std::vector<TimedNote> notes;
        double takeStart;
        std::vector<Event> expected;
    };

    // Beats count from the bar line (every 4 beats) at or before the earlier of the take's start
    // and its first note, so that the melody sits on the host's grid when dropped on a bar line.
    const Case cases[] = {
        { "started on a bar line",
          { note (10.25, 11.0, 64) },
          8.0,
          { { true, 64, 100, 2160.0 }, { false, 64, 0, 2880.0 } } },
        { "started inside a bar: its bar line",
          { note (10.0, 11.0, 64), note (12.0, 12.5, 67) },
          9.32,
          { { true, 64, 100, 1920.0 }, { false, 64, 0, 2880.0 }, { true, 67, 100, 3840.0 }, { false, 67, 0, 4320.0 } } },
        { "started while stopped at beat 16, then played from 0",
          { note (0.5, 1.0, 60), note (2.0, 3.0, 62) },
          16.0,
          { { true, 60, 100, 480.0 }, { false, 60, 0, 960.0 }, { true, 62, 100, 1920.0 }, { false, 62, 0, 2880.0 } } },
        { "no start, a note before the song's start: the bar line before it",
          { note (-1.0, 0.5, 60) },
          -1.0,
          { { true, 60, 100, 2880.0 }, { false, 60, 0, 4320.0 } } },
        { "no start: the bar line before the earliest note",
          { note (5.5, 6.0, 60), note (4.5, 5.0, 62) },
          -1.0,
          { { true, 62, 100, 480.0 }, { false, 62, 0, 960.0 }, { true, 60, 100, 1440.0 }, { false, 60, 0, 1920.0 } } },
        { "velocities kept within 1..127",
          { note (0.0, 1.0, 60, 0), note (0.0, 1.0, 67, 200) },
          0.0,
          { { true, 60, 1, 0.0 }, { true, 67, 127, 0.0 }, { false, 60, 0, 960.0 }, { false, 67, 0, 960.0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto midi = makeTakeMidiFile (c.notes, c.takeStart);
        EXPECT_EQ (midi.getTimeFormat(), 960);
        const auto events = noteEventsOf (midi);
        // Stops on a mismatch, so that the loop below cannot index past the end of the shorter
        // list.
        ASSERT_EQ (events.size(), c.expected.size());

        for (size_t i = 0; i < events.size(); ++i)
        {
            EXPECT_EQ (events[i].on, c.expected[i].on) << i;
            EXPECT_EQ (events[i].note, c.expected[i].note) << i;
            EXPECT_EQ (events[i].velocity, c.expected[i].velocity) << i;
            EXPECT_DOUBLE_EQ (events[i].tick, c.expected[i].tick) << i;
        }
    }
}

TEST_F (EditorMidiFiles, TheTakeIsWrittenAsAType1FileInTheTemporaryFolder)
{
    EXPECT_EQ (findById<PreviewAndRecordControls> (editor, "previewAndRecord").writeTakeMidiFile(), juce::File()) << "no take, no file";
    EXPECT_FALSE (takeFile().exists());

    // The note starts one beat after the bar line at 8, which is why it is read back at tick 960.
    host.recordTake ({ note (9.0, 10.0, 60, 90) }, 8.0);
    const auto file = findById<PreviewAndRecordControls> (editor, "previewAndRecord").writeTakeMidiFile();
    ASSERT_EQ (file, takeFile());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    // The header checks below read bytes 0 to 13, so a shorter file must stop the test here.
    ASSERT_GT (bytes.getSize(), 14u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (data), 4), "MThd");
    // Header numbers are stored high byte first: 0x03 0xc0 is 3 * 256 + 192 = 960.
    const std::vector<int> header (data + 4, data + 14);
    EXPECT_EQ (header, (std::vector<int> { 0, 0, 0, 6, 0, 1, 0, 1, 0x03, 0xc0 })) << "length 6, type 1, one track, 960 ticks";

    juce::MidiFile readBack;

    {
        // Read and let go, as a host does with a dropped file: on Windows a file still open cannot
        // be replaced (the next drag then writes nothing and drags nothing).
        juce::FileInputStream in (file);
        ASSERT_TRUE (readBack.readFrom (in));
    }

    const auto events = noteEventsOf (readBack);
    ASSERT_EQ (events.size(), 2u);
    EXPECT_DOUBLE_EQ (events[0].tick, 960.0);
    EXPECT_EQ (events[0].velocity, 90);

    // Each drag writes the file afresh.
    host.recordTake ({ note (8.0, 8.5, 72) }, 8.0);
    ASSERT_EQ (findById<PreviewAndRecordControls> (editor, "previewAndRecord").writeTakeMidiFile(), takeFile());
    juce::FileInputStream again (takeFile());
    ASSERT_TRUE (readBack.readFrom (again));
    // Two events, not four: the second take has replaced the first in the file.
    ASSERT_EQ (noteEventsOf (readBack).size(), 2u);
    EXPECT_EQ (noteEventsOf (readBack)[0].note, 72);
}

TEST_F (EditorMidiFiles, AFolderInTheWayMeansNoFileAndNoDrag)
{
    // Creating a file beneath the take's path turns that path into a folder with something in it,
    // which the writer can neither overwrite nor clear away.
    ASSERT_TRUE (takeFile().getChildFile ("kept.txt").create().wasOk());
    host.recordTake ({ note (0.0, 1.0, 60) }, 0.0);

    EXPECT_EQ (findById<PreviewAndRecordControls> (editor, "previewAndRecord").writeTakeMidiFile(), juce::File());
    EXPECT_TRUE (takeFile().getChildFile ("kept.txt").existsAsFile());

    takeArea.mouseDrag (mouseAt (takeArea, { 5.0f, 5.0f }));
    EXPECT_FALSE (takeArea.isDragging());
}

TEST_F (EditorMidiFiles, TheDragAreaTellsWhetherThereIsATake)
{
    EXPECT_EQ (takeArea.getCaption(), "RECORD SOMETHING FIRST");
    host.recordTake ({ note (0.0, 1.0, 60) }, 0.0);
    EXPECT_EQ (takeArea.getCaption(), "DRAG TO TRACK");
}

TEST_F (EditorMidiFiles, OnlyMidiFilesAreTakenAndOnlyWhenNothingIsBeingDraggedOut)
{
    // The two dragging flags set up the state before the question is asked; interested is the
    // expected answer. The rows show that one MIDI file among others is enough, that the
    // extension's case does not matter, and that a name of just "mid" is not an extension.
    struct Case
    {
        juce::StringArray files;
        bool takeDragging, mapDragging, interested;
    };

    const Case cases[] = {
        { { "/songs/notes.txt" }, false, false, false },
        { { "/songs/notes.txt", "/songs/song.MID" }, false, false, true },
        { { "/songs/a.midi" }, false, false, true },
        { { "/songs/mid" }, false, false, false },
        { { "/songs/a.mid" }, true, false, false },
        { { "/songs/a.mid" }, false, true, false },
    };

    // The chord map's guide file is dragged out from a cell; the drag lasts until the host takes it.
    auto& chordMap = findById<PianoRollDisplay> (editor, "chordMap");
    std::function<void()> finishMapDrag;
    chordMap.setFileDragOut ([&finishMapDrag] (const juce::StringArray&, std::function<void()> finished) {
        finishMapDrag = std::move (finished);
        return true;
    });

    for (const auto& c : cases)
    {
        // An empty function stands for no take drag in this row, and is tested for below before it
        // is called.
        const auto finishTakeDrag = c.takeDragging ? startTakeDragOut() : std::function<void()>();

        if (c.mapDragging)
        {
            chordMap.mouseDown (mouseAt (chordMap, { 300.0f, 200.0f }));
            chordMap.mouseDrag (mouseAt (chordMap, { 320.0f, 200.0f }));
            // Without a started drag finishMapDrag would be empty and the call at the end of the
            // row would throw, so the test stops here instead.
            ASSERT_TRUE (chordMap.isDraggingFileOut());
        }

        EXPECT_EQ (editor.isInterestedInFileDrag (c.files), c.interested) << c.files.joinIntoString (", ");

        if (finishTakeDrag != nullptr)
        {
            finishTakeDrag();
            EXPECT_FALSE (takeArea.isDragging()) << "the host took the file";
        }

        if (c.mapDragging)
        {
            chordMap.mouseUp (mouseAt (chordMap, { 320.0f, 200.0f }));
            finishMapDrag();
        }
    }
}

TEST_F (EditorMidiFiles, TheOverlayShowsWhileAFileHovers)
{
    EXPECT_FALSE (findById<MidiDropOverlay> (editor, "dropOverlay").isVisible());
    editor.fileDragEnter ({ "/songs/a.mid" }, 10, 10);
    EXPECT_TRUE (findById<MidiDropOverlay> (editor, "dropOverlay").isVisible());
    editor.fileDragExit ({ "/songs/a.mid" });
    EXPECT_FALSE (findById<MidiDropOverlay> (editor, "dropOverlay").isVisible());

    // This time no exit comes before the drop, so the drop itself has to hide the overlay, even
    // though it brings no MIDI file.
    editor.fileDragEnter ({ "/songs/a.mid" }, 10, 10);
    editor.filesDropped ({ home.folder.getChildFile ("missing.txt").getFullPathName() }, 10, 10);
    EXPECT_FALSE (findById<MidiDropOverlay> (editor, "dropOverlay").isVisible());
}

TEST_F (EditorMidiFiles, ADropImportsTheFirstMidiFileOnly)
{
    const auto notes = home.folder.getChildFile ("notes.txt");
    ASSERT_TRUE (notes.replaceWithText ("not music"));
    const auto second = dropFile ("second.mid");
    const auto third = dropFile ("third.mid");

    // The text file comes first to show that it is skipped rather than ending the search.
    editor.filesDropped ({ notes.getFullPathName(), second.getFullPathName(), third.getFullPathName() }, 10, 10);

    // The three triads fill three bars, yet the loop comes out at four.
    EXPECT_EQ (status.getText(), "Imported 3 chords over 4 bars from second.mid");
    EXPECT_EQ (status.findColour (juce::Label::textColourId), Palette::accentLight);
    EXPECT_TRUE (processor.getModel().isCustomMode());
    EXPECT_EQ (processor.getModel().getCustomChordCount(), 3);
    EXPECT_EQ (processor.getModel().getSelection().loopBars, 4);
    EXPECT_EQ (findButton (editor, "4 BARS").findColour (juce::TextButton::buttonColourId), Palette::accent) << "the browser shows it at once";
}

TEST_F (EditorMidiFiles, ADropWhileDraggingOutIsIgnored)
{
    const int before = processor.getModel().getSelection().patternIndex;
    // The returned call is dropped on purpose, which keeps the area dragging through the drop
    // below.
    startTakeDragOut(); // the host never takes it here
    editor.filesDropped ({ dropFile ("song.mid").getFullPathName() }, 10, 10);

    EXPECT_FALSE (processor.getModel().isCustomMode());
    EXPECT_EQ (processor.getModel().getSelection().patternIndex, before);
    EXPECT_TRUE (status.getText().isEmpty());
}

TEST_F (EditorMidiFiles, AFailedImportShowsItsMessageAsAnError)
{
    const auto empty = home.folder.getChildFile ("empty.mid");
    // An empty note list still makes a readable MIDI file, so the import fails for want of notes
    // and not because of a broken file.
    writeFile (empty, makeTakeMidiFile ({}, 0.0));

    findById<CustomChordControls> (editor, "customChords").importMidiFile (empty);
    EXPECT_EQ (status.getText(), "There are no notes in empty.mid.");
    EXPECT_EQ (status.findColour (juce::Label::textColourId).getARGB(), 0xfff87171u);
    EXPECT_FALSE (processor.getModel().isCustomMode());
}

TEST_F (EditorMidiFiles, ADragTheSystemRefusesLeavesDropsWorking)
{
    // With no window under the mouse the system refuses the drag and never calls back.
    host.recordTake ({ note (0.0, 1.0, 60) }, 0.0);
    takeArea.mouseDrag (mouseAt (takeArea, { 5.0f, 5.0f }));

#if JUCE_WINDOWS
    // Windows runs the drag on a thread of its own and answers on the message thread when it ends,
    // which under a loaded Wine can take seconds.
    runMessagesUntil ([this] { return ! takeArea.isDragging(); });
#endif

    // The file is written before the system is asked to drag it, so it remains after the refusal.
    EXPECT_TRUE (takeFile().existsAsFile());
    EXPECT_FALSE (takeArea.isDragging());
    // An area left marked as dragging would make the editor turn away every later drop.
    EXPECT_TRUE (editor.isInterestedInFileDrag ({ "/songs/a.mid" }));
}
