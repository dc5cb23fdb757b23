#include "tests/HostTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

namespace
{
struct TakeFixture
{
    TakeFixture()
    {
        // C major for one bar: 61 snaps to 60, 65 to 64.
        harness.useSingleChord ({ 0, 4, 7 }, 0);
        host.loopEnd = 16.0; // the host cycles bars 1 to 4
    }

    ProcessorHarness harness { HostTransport::sampleRate, HostTransport::blockSamples };
    HostTransport host { harness };
    TonvaleMistrelMidiFxProcessor& processor = harness.processor;
};

TimedNote note (double start, double end, int number, int velocity = 100)
{
    return { start, end, number, velocity };
}

std::string describe (const std::vector<TimedNote>& notes)
{
    std::string text;

    for (const auto& n : notes)
        text += "{" + std::to_string (n.startBeat) + ", " + std::to_string (n.endBeat) + ", "
                + std::to_string (n.noteNumber) + ", " + std::to_string (n.velocity) + "} ";

    return text;
}
} // namespace

TEST (TakeRecording, RecordsTheSnappedNotesFromWhereRecordWasPressedToTheLoopPoint)
{
    TakeFixture f;
    auto& p = f.processor;

    f.host.playUntil (5.0); // during bar 2
    p.getTakeRecorder().setRecording (true);

    f.host.playUntil (6.0);
    f.host.block (HostTransport::noteOn ({ 61 }));
    f.host.playUntil (7.0);
    f.host.block (HostTransport::noteOff ({ 61 }));
    f.host.playUntil (10.0);
    f.host.block (HostTransport::noteOn ({ 65 })); // still held at the loop point

    while (f.host.ppq >= 10.0)
        f.host.block();

    // The block that jumps back ends the take; what it plays is not recorded.
    ASSERT_EQ (f.host.ppq, 0.0);
    f.host.block (HostTransport::noteOn ({ 67 }));
    EXPECT_FALSE (p.getTakeRecorder().isRecording());

    const std::vector<TimedNote> expected { note (6.0, 7.0, 60), note (10.0, 16.0, 64) };
    EXPECT_EQ (p.getTakeRecorder().getNotes(), expected) << describe (p.getTakeRecorder().getNotes());
    EXPECT_EQ (p.getTakeRecorder().getStartPpq(), 5.0);

    // The next pass of the loop adds nothing, and the start stays where the recording began.
    f.host.block (HostTransport::noteOff ({ 65, 67 }));
    f.host.block (HostTransport::noteOn ({ 60 }));
    f.host.blocks (64);
    f.host.block (HostTransport::noteOff ({ 60 }));
    EXPECT_EQ (p.getTakeRecorder().getNotes(), expected);
    EXPECT_EQ (p.getTakeRecorder().getStartPpq(), 5.0);
}

TEST (TakeRecording, EndsByItselfAtALoopOrAStopAndClosesHeldNotesAtTheLastBlockEnd)
{
    struct Case
    {
        const char* name;
        std::function<void (HostTransport&)> end;
    };

    const Case cases[] = {
        { "loop back", [] (HostTransport& host) { host.ppq = 2.0; host.block(); } },
        { "loop back by 0.002 beats", [] (HostTransport& host) { host.ppq -= HostTransport::blockBeats + 0.002; host.block(); } },
        { "transport stop", [] (HostTransport& host) { host.playing = false; host.block(); } },
    };

    for (const auto& c : cases)
    {
        TakeFixture f;
        f.host.ppq = 4.0;
        f.processor.getTakeRecorder().setRecording (true);
        f.host.block (HostTransport::noteOn ({ 60 }));
        f.host.blocks (63);
        f.host.block (HostTransport::noteOn ({ 72 })); // too short to keep: 1/64 beat
        ASSERT_EQ (f.host.ppq, 5.0 + HostTransport::blockBeats);

        c.end (f.host);
        EXPECT_FALSE (f.processor.getTakeRecorder().isRecording()) << c.name;

        const std::vector<TimedNote> expected { note (4.0, 5.0 + HostTransport::blockBeats, 60) };
        EXPECT_EQ (f.processor.getTakeRecorder().getNotes(), expected) << c.name << ": " << describe (f.processor.getTakeRecorder().getNotes());
    }
}

TEST (TakeRecording, ANoteStruckAgainClosesTheEarlierOne)
{
    TakeFixture f;
    auto& p = f.processor;
    p.getSnapper().setSpreadVoicing (false); // both keys sound 60
    p.getTakeRecorder().setRecording (true);

    f.host.block (HostTransport::noteOn ({ 60 }));
    f.host.blocks (31);
    f.host.block (HostTransport::noteOn ({ 61 })); // at beat 0.5
    f.host.blocks (31);
    f.host.block (HostTransport::noteOff ({ 60 })); // 61 still holds 60: nothing is sent
    f.host.blocks (31);
    f.host.block (HostTransport::noteOff ({ 61 })); // at beat 1.5

    const std::vector<TimedNote> expected { note (0.0, 0.5, 60), note (0.5, 1.5, 60) };
    EXPECT_EQ (p.getTakeRecorder().getNotes(), expected) << describe (p.getTakeRecorder().getNotes());
}

TEST (TakeRecording, PreviewNotesAreRecordedAndAuditionNotesAreNot)
{
    TakeFixture f;
    auto& p = f.processor;
    p.getTakeRecorder().setRecording (true);
    p.startPreview();
    p.getAudition().queue (90);

    bool auditionSounded = false;
    bool previewSounded = false;

    for (int i = 0; i < 64 * 6; ++i) // a chord change at beat 4 closes the preview's first chord
    {
        for (const auto& m : f.host.block())
        {
            auditionSounded = auditionSounded || (m.isNoteOn() && m.getNoteNumber() == 90);
            previewSounded = previewSounded || (m.isNoteOn() && m.getNoteNumber() != 90);
        }
    }

    ASSERT_TRUE (auditionSounded);
    ASSERT_TRUE (previewSounded);

    const auto take = p.getTakeRecorder().getNotes();
    ASSERT_FALSE (take.empty());

    for (const auto& n : take)
    {
        EXPECT_NE (n.noteNumber, 90);
        EXPECT_TRUE (n.noteNumber % 12 == 0 || n.noteNumber % 12 == 4 || n.noteNumber % 12 == 7) << n.noteNumber;
        EXPECT_GT (n.endBeat, n.startBeat);
    }
}

TEST (TakeRecording, WithoutAHostPositionNothingIsRecorded)
{
    TakeFixture f;
    f.processor.getTakeRecorder().setRecording (true);
    f.harness.playHead.hasInfo = false;

    f.harness.run (HostTransport::noteOn ({ 60 }));
    f.harness.run();
    f.harness.run (HostTransport::noteOff ({ 60 }));

    EXPECT_TRUE (f.processor.getTakeRecorder().getNotes().empty());
    EXPECT_EQ (f.processor.getTakeRecorder().getStartPpq(), -1.0);
    EXPECT_TRUE (f.processor.getTakeRecorder().isRecording());
}

TEST (TakeRecording, SwitchingOffKeepsTheTakeAndARestartOrClearEmptiesIt)
{
    TakeFixture f;
    auto& p = f.processor;
    f.host.ppq = 2.0;
    p.getTakeRecorder().setRecording (true);

    f.host.block (HostTransport::noteOn ({ 60 }));
    f.host.blocks (31);
    f.host.block (HostTransport::noteOff ({ 60 }));
    f.host.block (HostTransport::noteOn ({ 64 }));
    f.host.blocks (31);

    // Switching off writes nothing of the note that is still held.
    p.getTakeRecorder().setRecording (false);
    f.host.block (HostTransport::noteOff ({ 64 }));
    const std::vector<TimedNote> expected { note (2.0, 2.5, 60) };
    EXPECT_EQ (p.getTakeRecorder().getNotes(), expected) << describe (p.getTakeRecorder().getNotes());
    EXPECT_EQ (p.getTakeRecorder().getStartPpq(), 2.0);

    // Recording again starts from an empty take at the new position.
    p.getTakeRecorder().setRecording (true);
    EXPECT_TRUE (p.getTakeRecorder().getNotes().empty());
    const auto restart = f.host.ppq;
    f.host.block (HostTransport::noteOn ({ 67 }));
    f.host.block (HostTransport::noteOff ({ 67 }));
    EXPECT_EQ (p.getTakeRecorder().getStartPpq(), restart);
    ASSERT_EQ (p.getTakeRecorder().getNotes().size(), 1u);

    p.getTakeRecorder().clear();
    EXPECT_TRUE (p.getTakeRecorder().getNotes().empty());
}

// A key released while the audition still sounds its note: the output keeps the note for the
// audition, and the take ends it where the key let go.
TEST (TakeRecording, AKeyReleasedWhileTheAuditionSoundsItsNoteEndsThereInTheTake)
{
    TakeFixture f;
    auto& p = f.processor;
    p.getTakeRecorder().setRecording (true);

    f.host.block (HostTransport::noteOn ({ 61 })); // sounds 60
    f.host.blocks (31);
    p.getAudition().queue (60);
    EXPECT_EQ (describe (f.host.block(), f.harness.lastSamplePositions), "-60 +60 ");
    f.host.blocks (31);
    EXPECT_TRUE (f.host.block (HostTransport::noteOff ({ 61 })).empty()) << "the audition still holds 60"; // at beat 1

    bool ended = false;

    for (int i = 0; i < 128 && ! ended; ++i)
        for (const auto& m : f.host.block())
            ended = ended || (m.isNoteOff() && m.getNoteNumber() == 60);

    EXPECT_TRUE (ended) << "the audition's end ends the note";
    EXPECT_EQ (p.getTakeRecorder().getNotes(), (std::vector<TimedNote> { note (0.0, 1.0, 60) })) << describe (p.getTakeRecorder().getNotes());
}

// Dense playing for a long pass, with nothing collecting what the recorders keep while it plays (an
// offline render, a message thread that is busy elsewhere): every note is kept, each exactly as long
// as it was played. A pass beyond what a recording keeps leaves out the notes after the limit, ends
// no note late, and says so once.
TEST (RecordingLimits, ALongDensePassIsKeptWholeWithNobodyCollecting)
{
    const struct
    {
        const char* name;
        bool learn;
        int notes;
        size_t keptAtLeast;
        bool full;
    } cases[] = {
        { "a take of 10,000 notes", false, 10000, 10000, false },
        { "a LEARN pass of 10,000 notes", true, 10000, 10000, false },
        { "a take beyond the limit", false, (int) NoteRecorder::maxNotes + 1000, NoteRecorder::maxNotes - 4, true },
        { "a LEARN pass beyond the limit", true, (int) NoteRecorder::maxNotes + 1000, NoteRecorder::maxNotes - 4, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness harness { HostTransport::sampleRate, HostTransport::blockSamples };
        HostTransport host { harness };
        auto& p = harness.processor;
        p.getSnapper().setBypassed (true); // the take holds the notes as played

        if (c.learn)
            p.getLearnCapture().setLearning (true);
        else
            p.getTakeRecorder().setRecording (true);

        host.ppq = 2.0;
        auto played = host.playDenseNotes (c.notes);
        std::vector<TimedNote> kept;

        if (c.learn)
        {
            p.getLearnCapture().setLearning (false);
            kept = p.getLearnCapture().takeFinishedNotes().value_or (std::vector<TimedNote> {});

            // The capture counts its beats from the first note played.
            for (auto& n : played)
            {
                n.startBeat -= 2.0;
                n.endBeat -= 2.0;
            }
        }
        else
        {
            p.getTakeRecorder().setRecording (false);
            kept = p.getTakeRecorder().getNotes();
        }

        EXPECT_GE (kept.size(), c.keptAtLeast);
        EXPECT_LE (kept.size(), played.size());

        // The notes kept are the first ones played, each as long as it was played.
        const auto byOnset = [] (const TimedNote& a, const TimedNote& b) { return std::tie (a.startBeat, a.noteNumber) < std::tie (b.startBeat, b.noteNumber); };
        std::sort (kept.begin(), kept.end(), byOnset);
        std::sort (played.begin(), played.end(), byOnset);
        const auto mismatch = std::mismatch (kept.begin(), kept.end(), played.begin(), played.end());

        if (mismatch.first != kept.end() && mismatch.second != played.end())
            ADD_FAILURE() << "kept " << describe ({ *mismatch.first }) << "where " << describe ({ *mismatch.second }) << "was played";

        const auto notice = c.learn ? p.getLearnCapture().takeLimitNotice() : p.getTakeRecorder().takeLimitNotice();
        EXPECT_EQ (notice.isNotEmpty(), c.full) << notice;
    }
}
