// What the editor's wired controls do to the processor, and how the refresh shows the
// processor's state on them.
#include "editor/Palette.h"
#include "editor/PatternBrowserModes.h"
#include "editor/TonvaleMistrelMidiFxEditor.h"
#include "tests/ComponentTestHelpers.h"
#include "tests/HostTransport.h"
#include "tests/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Both colours have to match, so a button with just one of them changed counts as not lit. A false
// result does not prove the unlit look; unlitText checks that one separately.
bool isLit (const juce::TextButton& button)
{
    return button.findColour (juce::TextButton::buttonColourId) == Palette::accent
           && button.findColour (juce::TextButton::textColourOffId) == Palette::background;
}

// The unlit look is a transparent background, checked here with a non-fatal EXPECT, so the text
// colour comes back even when that check fails. The caller compares the result itself, because the
// unlit text is textSecondary on the header and spread toggles but textPrimary on the snap,
// preview and record buttons.
juce::Colour unlitText (const juce::TextButton& button)
{
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), juce::Colours::transparentBlack);
    return button.findColour (juce::TextButton::textColourOffId);
}

// The snap buttons as they stand on screen: CHORDS, ROOT, KEY.
juce::TextButton& snapButton (juce::Component& editor, size_t i)
{
    // The order has to match modeForButton in the snap test, which pairs button and mode by index.
    // The index is not checked, so it must be below 3.
    const char* const ids[] = { "snapChords", "snapRoot", "snapKey" };
    return findById<juce::TextButton> (editor, ids[i]);
}

// GoogleTest builds a fresh fixture for each test, so no processor state carries over from one to
// the next. The editor is built from the processor and the display settings, so it is declared
// last: members are constructed in this order and destroyed in reverse.
class EditorControls : public ::testing::Test
{
protected:
    ProcessorHarness host;
    TonvaleMistrelMidiFxProcessor& processor = host.processor;
    // A fixed primary display of 1920 x 1040 at scale 1.0, with a text scale of 96, gives the
    // editor the same display values whatever monitor the tests run on.
    FixedDisplaySettings display { DisplaySettings::PrimaryDisplay { { 0, 0, 1920, 1040 }, 1.0 }, "96" };
    TonvaleMistrelMidiFxEditor editor { processor, display };
};
} // namespace

// Handlers are called directly through onClick, so no message loop is needed. Each round checks
// the processor's flag straight after the click and the button's colours only after a refresh.
TEST_F (EditorControls, HeaderAndSpreadTogglesFlipTheProcessorAndRelightOnRefresh)
{
    struct Case
    {
        const char* name;
        juce::TextButton& button;
        std::function<void (bool)> setFlag;
        std::function<bool()> getFlag;
        // MAP is the inverted row: its flag is the bypass, so the button is lit while the flag is
        // false. The other two are lit while their flag is true.
        bool litWhenFlagIs;
    };

    auto& snapper = processor.getSnapper();
    const Case cases[] = {
        { "PIANO", findById<juce::TextButton> (editor, "piano"), [this] (bool on) { processor.getPiano().setSoundOn (on); }, [this] { return processor.getPiano().isSoundOn(); }, true },
        { "MAP", findById<juce::TextButton> (editor, "map"), [&snapper] (bool on) { snapper.setBypassed (on); }, [&snapper] { return snapper.isBypassed(); }, false },
        { "SPREAD VOICING", findById<juce::TextButton> (editor, "spreadVoicing"), [&snapper] (bool on) { snapper.setSpreadVoicing (on); }, [&snapper] { return snapper.isSpreadVoicing(); }, true },
    };

    for (const auto& c : cases)
    {
        // Three rounds cover switching on, off and on again. For MAP, the round with state true
        // starts with the bypass off, the click turns it on, and the button must then be unlit
        // with textSecondary text.
        for (const bool state : { true, false, true })
        {
            // Starting from the opposite value makes the click responsible for reaching the state.
            // It matters most in the first round, which would otherwise depend on the flag's
            // default; later rounds only set again what the round before left.
            c.setFlag (! state);
            c.button.onClick();
            EXPECT_EQ (c.getFlag(), state) << c.name;

            editor.refreshFromProcessor();

            if (state == c.litWhenFlagIs)
            {
                EXPECT_TRUE (isLit (c.button)) << c.name;
            }
            else
            {
                EXPECT_EQ (unlitText (c.button), Palette::textSecondary) << c.name;
            }
        }
    }
}

// There is no refresh in this test: the click handler has to set the mode and recolour the whole
// group itself. A handler that left the lighting to the next refresh would fail here.
TEST_F (EditorControls, SnapButtonsSetTheModeAndRelightAtOnce)
{
    const SnapMode modeForButton[] = { SnapMode::chords, SnapMode::root, SnapMode::key };

    for (size_t i = 0; i < 3; ++i)
    {
        snapButton (editor, i).onClick();
        EXPECT_EQ (processor.getSnapper().getSnapMode(), modeForButton[i]) << i;

        // All three buttons are checked after each click, since choosing one mode has to put out
        // the button of the mode before. After ROOT is clicked, for example, CHORDS and KEY must
        // both be unlit with textPrimary text.
        for (size_t j = 0; j < 3; ++j)
        {
            if (j == i)
            {
                EXPECT_TRUE (isLit (snapButton (editor, j))) << i << " " << j;
            }
            else
            {
                EXPECT_EQ (unlitText (snapButton (editor, j)), Palette::textPrimary) << i << " " << j;
            }
        }
    }
}

TEST_F (EditorControls, KeySnapIsUnavailableWithoutAScale)
{
    auto& keyButton = findById<juce::TextButton> (editor, "snapKey");
    // KEY is chosen before the scale goes away, so the test can tell the button being disabled
    // from the mode being changed. Losing the scale must do only the first: the button stays lit.
    keyButton.onClick();

    host.useSingleChord ({ 0, 4, 7 }, 0); // chords built from nothing: no key behind them
    editor.refreshFromProcessor();
    EXPECT_FALSE (keyButton.isEnabled());
    EXPECT_TRUE (keyButton.getTooltip().startsWith ("No key to snap to yet"));
    EXPECT_TRUE (isLit (keyButton)) << "the mode is still KEY";

    // The same chord again, now with a scale behind it: the seven pitch classes of C major. That
    // alone must enable the button and bring back its normal tooltip.
    host.useSingleChord ({ 0, 4, 7 }, 0, { 0, 2, 4, 5, 7, 9, 11 }, 0);
    editor.refreshFromProcessor();
    EXPECT_TRUE (keyButton.isEnabled());
    EXPECT_EQ (keyButton.getTooltip(), "Snap to the whole scale/key, not just the chord");
}

TEST_F (EditorControls, SteppersShiftTheSnapAndRotateTheProgression)
{
    // Two steps up and one down leave a shift of 1. A stepper that ignored the direction would
    // give 3, and one that only kept the last press would give -1.
    clickStepper (findById<StepperControl> (editor, "shiftStepper"), 1);
    clickStepper (findById<StepperControl> (editor, "shiftStepper"), 1);
    clickStepper (findById<StepperControl> (editor, "shiftStepper"), -1);
    EXPECT_EQ (processor.getSnapper().getShift(), 1);

    host.useChords ({ { { 0, 4, 7 }, 0 }, { { 5, 9, 0 }, 5 }, { { 7, 11, 2 }, 7 } });
    clickStepper (findById<StepperControl> (editor, "rotateStepper"), 1); // right arrow: the last chord comes first
    // The offset is the index of the chord that now comes first. With three chords, one step right
    // from 0 wraps to 2, so the chord stored third, { 7, 11, 2 }, is read at position 0.
    EXPECT_EQ (processor.getModel().getCustomRotationOffset(), 2);
    EXPECT_EQ (processor.getModel().getCustomChordNotes (0), (std::vector<int> { 7, 11, 2 }));

    editor.refreshFromProcessor();
    EXPECT_EQ (findById<StepperControl> (editor, "shiftStepper").getValue(), 1);
    EXPECT_EQ (findById<StepperControl> (editor, "rotateStepper").getValue(), 2);
}

// Each row presses the rotate stepper's arrows in turn (-1 the left arrow, +1 the right one) and
// lists the number the refresh shows after each press.
TEST_F (EditorControls, RotateStepperShowsTheRotation)
{
    struct Case
    {
        const char* what;
        std::function<void()> setUp;
        std::vector<int> presses;
        std::vector<int> shown;
    };

    const std::vector<std::pair<std::vector<int>, int>> threeChords { { { 0, 4, 7 }, 0 }, { { 5, 9, 0 }, 5 }, { { 7, 11, 2 }, 7 } };
    // The left arrow raises the number and the right arrow lowers it. A catalogue pattern's count
    // does not wrap at its three chords: five presses left reach 5 and seven right end at -2.
    // Custom chords show an offset that wraps within the progression, so two presses right from 0
    // give 2 and then 1, and one left gives 2 again.
    const Case cases[] = {
        { "a three-chord pattern counts the steps taken", [] {}, { -1, -1, -1, -1, -1, 1, 1, 1, 1, 1, 1, 1 }, { 1, 2, 3, 4, 5, 4, 3, 2, 1, 0, -1, -2 } },
        { "the count stops at its bound instead of overflowing", [&] { processor.getModel().setPatternRotation (maxPatternRotationSteps - 1); }, { -1, -1, 1 }, { maxPatternRotationSteps, maxPatternRotationSteps, maxPatternRotationSteps - 1 } },
        { "a single custom chord does not rotate", [&] { host.useChords ({ threeChords[0] }); }, { 1, -1 }, { 0, 0 } },
        { "custom chords show their offset", [&] { host.useChords (threeChords); }, { 1, 1, -1 }, { 2, 1, 2 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A row may leave custom chords behind, so a catalogue pattern is selected again before
        // the next one. This has to come before setUp, which for the last two rows switches to
        // custom chords; the other way round it would undo them.
        processor.getModel().selectPattern (processor.getModel().getSelection().patternIndex, 0, 2);
        c.setUp();
        std::vector<int> shown;

        for (int press : c.presses)
        {
            clickStepper (findById<StepperControl> (editor, "rotateStepper"), press);
            editor.refreshFromProcessor();
            // The number is read after every press and not just at the end, so a count that
            // overshoots its bound and comes back is caught too.
            shown.push_back (findById<StepperControl> (editor, "rotateStepper").getValue());
        }

        EXPECT_EQ (shown, c.shown);
    }
}

TEST_F (EditorControls, KeyStepperWrapsAroundTheOctave)
{
    // The key box's item IDs run from 1 to 12, so a step down from 1 gives 12 and a step up from
    // 12 gives 1. ID 0 means that nothing is selected, and a step then leaves it so instead of
    // choosing a key.
    const struct
    {
        int from, step, to;
    } cases[] = { { 1, -1, 12 }, { 12, 1, 1 }, { 5, 1, 6 }, { 5, -1, 4 }, { 0, 1, 0 } };

    for (const auto& c : cases)
    {
        // Setting the box without a notification keeps its change handler out of the set-up, so
        // what is checked afterwards comes from the stepper alone.
        findById<juce::ComboBox> (editor, "keyBox").setSelectedId (c.from, juce::dontSendNotification);
        clickStepper (findById<StepperControl> (editor, "keyStepper"), c.step);
        EXPECT_EQ (findById<juce::ComboBox> (editor, "keyBox").getSelectedId(), c.to) << c.from << " " << c.step;
    }
}

TEST_F (EditorControls, LoopButtonsLightTheirLengthAndResizeACustomProgression)
{
    host.useChords ({ { { 0, 4, 7 }, 0 }, { { 5, 9, 0 }, 5 } });
    const int bars[] = { 1, 2, 4, 8 };

    for (size_t i = 0; i < 4; ++i)
    {
        loopButton (editor, i).onClick();
        EXPECT_EQ (processor.getModel().getSelection().loopBars, bars[i]);

        // Comparing isLit with i == j demands exactly one lit button after each click, again
        // without a refresh.
        for (size_t j = 0; j < 4; ++j)
            EXPECT_EQ (isLit (loopButton (editor, j)), i == j) << i << " " << j;
    }

    processor.getModel().setLoopBars (3); // no such button: none lit
    // The length was set on the model directly, past the buttons' handlers, so only a refresh can
    // bring it to the screen.
    editor.refreshFromProcessor();

    for (size_t i = 0; i < 4; ++i)
        EXPECT_FALSE (isLit (loopButton (editor, i))) << i;
}

TEST_F (EditorControls, ChordEditingButtonsFollowTheProgression)
{
    struct Case
    {
        const char* what;
        std::function<void()> setUp;
        bool add, remove, clear, save;
    };

    const std::vector<int> chord { 0, 4, 7 };
    // An empty progression can only be added to, and eight chords is the most it takes, so adding
    // is then disabled. The single-chord row is last on purpose: the clicks after the loop start
    // from the chord it leaves.
    const Case cases[] = {
        { "custom, empty", [&] { host.useChords ({}); }, true, false, false, false },
        { "custom, eight chords",
          [&] { host.useChords (std::vector<std::pair<std::vector<int>, int>> (8, { chord, 0 })); },
          false, true, true, true },
        { "custom, one chord", [&] { host.useChords ({ { chord, 0 } }); }, true, true, true, true },
    };

    for (const auto& c : cases)
    {
        c.setUp();
        editor.refreshFromProcessor();
        EXPECT_EQ (findById<juce::TextButton> (editor, "addChord").isEnabled(), c.add) << c.what;
        EXPECT_EQ (findById<juce::TextButton> (editor, "removeChord").isEnabled(), c.remove) << c.what;
        EXPECT_EQ (findById<juce::TextButton> (editor, "clearChords").isEnabled(), c.clear) << c.what;
        EXPECT_EQ (findById<juce::TextButton> (editor, "saveChords").isEnabled(), c.save) << c.what;
    }

    // Clearing empties the progression but stays in custom mode; it does not fall back to a
    // catalogue pattern. Adding then takes the count from 0 to 1, and removing brings it back to
    // 0.
    findById<juce::TextButton> (editor, "clearChords").onClick();
    EXPECT_TRUE (processor.getModel().isCustomMode());
    EXPECT_EQ (processor.getModel().getCustomChordCount(), 0);

    findById<juce::TextButton> (editor, "addChord").onClick();
    EXPECT_EQ (processor.getModel().getCustomChordCount(), 1);
    findById<juce::TextButton> (editor, "removeChord").onClick();
    EXPECT_EQ (processor.getModel().getCustomChordCount(), 0);
}

TEST_F (EditorControls, HelpButtonOpensTheOverlayAndEscapeClosesIt)
{
    auto& help = findById<HelpOverlay> (editor, "helpOverlay");
    // Leaving the guide on a later page first shows that the help button resets it to page 0 and
    // doesn't merely make it visible.
    help.showPage (3);
    findById<juce::TextButton> (editor, "help").onClick();
    EXPECT_TRUE (help.isVisible());
    EXPECT_EQ (help.getCurrentPage(), 0);
    EXPECT_EQ (topmostChild (findById (editor, "content")), &help);

    // The true result means the overlay consumed the key, so it isn't passed on to other
    // components.
    EXPECT_TRUE (help.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (help.isVisible());
}

TEST_F (EditorControls, StatusMessagesClearTwelveSecondsAfterTheirOwnTime)
{
    auto& custom = findById<CustomChordControls> (editor, "customChords");
    auto& status = findById<juce::Label> (editor, "status");
    // A millisecond counter about to wrap round: the timeout still counts across the wrap.
    juce::uint32 now = 0xfffff000u;
    // The lambda holds now by reference, so adding to the variable moves the controls' clock. It
    // starts 4096 ms before the 32-bit wrap: after 3000 ms it is 1096 ms short of it, and the next
    // 11000 ms carry it round to 9904. Unsigned subtraction still gives 11000 ms elapsed.
    custom.setClock ([&now] { return now; });

    custom.showStatus ("There are no notes to work with.", true);
    EXPECT_EQ (status.getText(), "There are no notes to work with.");
    EXPECT_EQ (status.findColour (juce::Label::textColourId).getARGB(), 0xfff87171u);

    now += 3000;
    custom.showStatus ("Listening", false);
    EXPECT_EQ (status.findColour (juce::Label::textColourId), Palette::accentLight);

    now += 11000;
    editor.timerCallback();
    EXPECT_EQ (status.getText(), "Listening") << "twelve seconds from the second message, not the first";

    // That makes 12100 ms since the second message, just past the twelve seconds, so this tick
    // clears the line.
    now += 1100;
    editor.timerCallback();
    EXPECT_TRUE (status.getText().isEmpty());

    custom.showStatus ("Again", false);
    now += 11000;
    editor.timerCallback();
    EXPECT_EQ (status.getText(), "Again") << "a cleared line times the next message afresh";
}

TEST_F (EditorControls, PreviewAndRecordButtonsToggleAndShowTheirState)
{
    // The preview steps below rest on there being chords to play, so an empty timeline ends the
    // test here instead of failing later with a less clear message.
    ASSERT_FALSE (processor.getModel().getChordTimelineCopy().segments.empty()) << "the default pattern gives the preview chords";

    // A click changes the processor at once, while the button's colours are checked only after a
    // refresh. The buttons are looked up by component ID, since the record button's caption
    // changes while it records.
    findById<juce::TextButton> (editor, "previewMap").onClick();
    EXPECT_TRUE (processor.getPreview().isOn());
    editor.refreshFromProcessor();
    EXPECT_EQ (findById<juce::TextButton> (editor, "previewMap").findColour (juce::TextButton::buttonColourId).getARGB(), 0xfff97316u);
    EXPECT_EQ (findById<juce::TextButton> (editor, "previewMap").findColour (juce::TextButton::textColourOffId), Palette::background);

    findById<juce::TextButton> (editor, "previewMap").onClick();
    EXPECT_FALSE (processor.getPreview().isOn());
    editor.refreshFromProcessor();
    EXPECT_EQ (unlitText (findById<juce::TextButton> (editor, "previewMap")), Palette::textPrimary);

    findById<juce::TextButton> (editor, "recordMelody").onClick();
    EXPECT_TRUE (processor.getTakeRecorder().isRecording());
    editor.refreshFromProcessor();
    EXPECT_EQ (findById<juce::TextButton> (editor, "recordMelody").getButtonText(), "STOP RECORDING");
    EXPECT_EQ (findById<juce::TextButton> (editor, "recordMelody").findColour (juce::TextButton::buttonColourId).getARGB(), 0xffdc2626u);
    EXPECT_EQ (findById<juce::TextButton> (editor, "recordMelody").findColour (juce::TextButton::textColourOffId), juce::Colours::white);

    findById<juce::TextButton> (editor, "recordMelody").onClick();
    EXPECT_FALSE (processor.getTakeRecorder().isRecording());
    editor.refreshFromProcessor();
    EXPECT_EQ (findById<juce::TextButton> (editor, "recordMelody").getButtonText(), "RECORD MELODY");
    EXPECT_EQ (unlitText (findById<juce::TextButton> (editor, "recordMelody")), Palette::textPrimary);
}

TEST_F (EditorControls, LearnListensThenReportsWhatItHeard)
{
    const int loopBarsBefore = processor.getModel().getSelection().loopBars;

    findById<juce::TextButton> (editor, "learn").onClick();
    // The click starts the capture and writes the status line itself; the button's own caption and
    // colour are checked after the timer tick that follows.
    EXPECT_TRUE (processor.getLearnCapture().isCapturing());
    EXPECT_TRUE (findById<juce::Label> (editor, "status").getText().startsWith ("Listening - play your chords"));
    EXPECT_EQ (findById<juce::Label> (editor, "status").findColour (juce::Label::textColourId), Palette::accentLight);

    editor.timerCallback();
    EXPECT_EQ (findById<juce::TextButton> (editor, "learn").getButtonText(), "LISTENING");
    EXPECT_EQ (findById<juce::TextButton> (editor, "learn").findColour (juce::TextButton::buttonColourId).getARGB(), 0xfff97316u);

    // Nothing was played: the next tick shows the failure in the error colour and leaves the loop
    // length alone.
    findById<juce::TextButton> (editor, "learn").onClick();
    EXPECT_FALSE (processor.getLearnCapture().isCapturing());
    editor.timerCallback();
    EXPECT_EQ (findById<juce::TextButton> (editor, "learn").getButtonText(), "LEARN");
    // The failure's wording is left open: the line only has to be something other than the
    // listening message, not empty, and in the error colour.
    EXPECT_FALSE (findById<juce::Label> (editor, "status").getText().startsWith ("Listening"));
    EXPECT_FALSE (findById<juce::Label> (editor, "status").getText().isEmpty());
    EXPECT_EQ (findById<juce::Label> (editor, "status").findColour (juce::Label::textColourId).getARGB(), 0xfff87171u);
    EXPECT_EQ (processor.getModel().getSelection().loopBars, loopBarsBefore);
}

// A recording too long to keep every note, with the editor's timer not running while it plays: the
// next tick says so on the status line, once. A learn pass ended in the same tick shows what it
// found first, on the same line.
TEST (EditorStatusLine, SaysSoWhenARecordingIsFull)
{
    const juce::String learnFull { "LEARN is full - it learns from the notes played up to that point, and the rest weren't heard." };

    // When startsWith and endsWith hold the same sentence, the line opens and closes with the
    // notice. In the row that ends the pass, the import result has to come first and the notice
    // follows it after a full stop.
    const struct
    {
        const char* what;
        const char* button;
        bool pressedAgain;
        juce::String startsWith;
        juce::String endsWith;
    } cases[] = {
        { "LEARN still listening", "learn", false, learnFull, learnFull },
        { "LEARN ended", "learn", true, "Imported ", ". " + learnFull },
        { "RECORD MELODY", "recordMelody", false, "Your take is full - it keeps the notes played up to that point, and the rest weren't recorded.",
          " and the rest weren't recorded." },
    };

    for (const auto& c : cases)
    {
        // Each row builds its own processor, transport and editor, so a full recorder or a notice
        // already given in one row cannot affect the next.
        ProcessorHarness harness { HostTransport::sampleRate, HostTransport::blockSamples };
        HostTransport host { harness };
        FixedDisplaySettings display { DisplaySettings::PrimaryDisplay { { 0, 0, 1920, 1040 }, 1.0 }, "96" };
        TonvaleMistrelMidiFxEditor editor { harness.processor, display };
        auto& button = findById<juce::TextButton> (editor, c.button);

        button.onClick();
        // A hundred notes more than the recorder keeps guarantee that it overflows. They have to
        // be played after the click, because that is what starts the recording.
        host.playDenseNotes ((int) NoteRecorder::maxNotes + 100);

        // Ending the pass before the tick leaves that single tick with both the result and the
        // notice to report.
        if (c.pressedAgain)
            button.onClick();

        editor.timerCallback();

        const auto& status = findById<juce::Label> (editor, "status");
        EXPECT_TRUE (status.getText().startsWith (c.startsWith)) << c.what << ": " << status.getText();
        EXPECT_TRUE (status.getText().endsWith (c.endsWith)) << c.what << ": " << status.getText();
        EXPECT_EQ (status.findColour (juce::Label::textColourId).getARGB(), 0xfff87171u) << c.what;

        // The whole line is seen: it fits the status line at the narrowest the label squeezes text.
        const auto font = status.getLookAndFeel().getLabelFont (const_cast<juce::Label&> (status));
        // A label squeezes its text horizontally down to its minimum scale before cutting it
        // short. The text's natural width times that scale is therefore the least room it needs,
        // and it must not exceed the label's width.
        EXPECT_LE (font.getStringWidthFloat (status.getText()) * status.getMinimumHorizontalScale(), (float) status.getWidth()) << c.what;

        // Another message takes the line's place and a further tick follows. If the notice were
        // posted on every tick while the recorder is full, it would overwrite this text.
        findById<CustomChordControls> (editor, "customChords").showStatus ("Something else", false);
        editor.timerCallback();
        EXPECT_EQ (findById<juce::Label> (editor, "status").getText(), "Something else") << c.what << ": said once";
    }
}

TEST_F (EditorControls, UpdateNoticeAppearsWhenANewerVersionIsKnown)
{
    editor.refreshFromProcessor();
    EXPECT_FALSE (findById<juce::HyperlinkButton> (editor, "updateLink").isVisible());

    reportNewerVersion (processor, "1.4.0");
    editor.refreshFromProcessor();
    EXPECT_TRUE (findById<juce::HyperlinkButton> (editor, "updateLink").isVisible());
    EXPECT_EQ (findById<juce::HyperlinkButton> (editor, "updateLink").getButtonText(), "Version 1.4.0 is available - click to get it");
    // Passing true keeps any query parameters in the string, so the link is compared whole with
    // the configured address.
    EXPECT_EQ (findById<juce::HyperlinkButton> (editor, "updateLink").getURL().toString (true), MISTREL_PRODUCT_PAGE_URL) << "the build's setting";
}

TEST_F (EditorControls, LoopAndKeyChangesReapplyTheShownPatternInPatternMode)
{
    // The window opens on the processor's pattern.
    const int shown = processor.getModel().getSelection().patternIndex;
    // The index is checked before it is cast to size_t: a negative one would turn into a huge
    // subscript into the catalogue.
    ASSERT_GE (shown, 0);
    ASSERT_EQ (findById<juce::ComboBox> (editor, "patternBox").getText(), makePatternItemText (processor.getModel().getCatalogue()[(size_t) shown]));

    // IDs start at 1 and key offsets at 0, so ID 3 is offset 2. With no notification the box's
    // handler does not run, which shows that the loop button's click reads the key box itself.
    findById<juce::ComboBox> (editor, "keyBox").setSelectedId (3, juce::dontSendNotification); // D
    findButton (editor, "8 BARS").onClick();
    EXPECT_EQ (processor.getModel().getSelection().loopBars, 8);
    EXPECT_EQ (processor.getModel().getSelection().keyOffset, 2);
    EXPECT_EQ (processor.getModel().getSelection().patternIndex, shown);

    findById<juce::ComboBox> (editor, "keyBox").setSelectedId (10, juce::dontSendNotification); // A
    findById<juce::ComboBox> (editor, "keyBox").onChange();
    EXPECT_EQ (processor.getModel().getSelection().keyOffset, 9);
    EXPECT_EQ (processor.getModel().getSelection().loopBars, 8);

    // Without a chosen key the processor keeps its own.
    findById<juce::ComboBox> (editor, "keyBox").setSelectedId (0, juce::dontSendNotification);
    // ID 0 must not be turned into an offset of -1. The click applies the new length and keeps the
    // offset of 9 set before.
    findButton (editor, "1 BAR").onClick();
    EXPECT_EQ (processor.getModel().getSelection().loopBars, 1);
    EXPECT_EQ (processor.getModel().getSelection().keyOffset, 9);
}

// The star can favour only a pattern of the catalogue: while custom chords play it is disabled, and
// drawn so, at half strength like the captions of the other disabled controls.
TEST_F (EditorControls, FavouriteStarIsDrawnDisabledWhileCustomChordsPlay)
{
    auto* star = findControl (editor, "favoriteStar");
    ASSERT_NE (star, nullptr);
    // At its design size the editor is drawn at scale 1, so a pixel in the pictures below is one
    // design unit.
    editor.setSize (940, 880);
    const auto area = editor.getLocalArea (star, star->getLocalBounds());

    const struct
    {
        const char* mode;
        std::function<void()> enter;
        bool enabled;
    } modes[] = {
        { "pattern", [] {}, true },
        { "custom", [this] { host.useSingleChord ({ 0, 4, 7 }, 0); }, false },
    };

    std::vector<juce::Image> pictures;

    // The order of the modes matters: pictures[0] is the enabled star and pictures[1] the disabled
    // one. Both are cut from the same area of the editor, so they include the card behind the star
    // and their pixels correspond.
    for (const auto& m : modes)
    {
        m.enter();
        editor.refreshFromProcessor();
        EXPECT_EQ (star->isEnabled(), m.enabled) << m.mode;
        pictures.push_back (editor.createComponentSnapshot (area, true, 1.0f));

        // Four times the size, with its neighbours, for a person to look at.
        writeSnapshot (editor.createComponentSnapshot (area.expanded (40, 6), true, 4.0f), juce::String ("star-") + m.mode + "-mode.png");
    }

    // The top stroke of the outline over the card: the disabled one lies halfway to the card.
    const auto card = pictures[0].getPixelAt (3, 27);
    const auto enabledStroke = pictures[0].getPixelAt (11, 7);
    const auto disabledStroke = pictures[1].getPixelAt (11, 7);
    // The stroke must stand out from the card by more than 0.2, or the next check would prove
    // nothing. A stroke drawn at full strength then lies at least 0.1 from the midpoint, outside
    // the tolerance of 0.06. With a card at 0.1 and a stroke at 0.9, the disabled stroke must be
    // between 0.44 and 0.56.
    ASSERT_GT (enabledStroke.getBrightness(), card.getBrightness() + 0.2f);
    EXPECT_NEAR (disabledStroke.getBrightness(), (enabledStroke.getBrightness() + card.getBrightness()) / 2.0f, 0.06f);
}
