// The editor as a screen reader meets it, through the accessibility handlers JUCE gives the
// platform's reader: what each control is called, whether a lit button reads as checked, and which
// status lines are read out. The window lies on the desktop, where JUCE gives controls handlers.
#include "editor/TonvaleMistrelMidiFxEditor.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "tests/ComponentTestHelpers.h"
#include "tests/HostTransport.h"
#include "tests/MessageLoop.h"
#include "tests/ProcessorHarness.h"
#include "tests/TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace
{
using Priority = juce::AccessibilityHandler::AnnouncementPriority;

// Google Test builds a fresh fixture for each test, so a toggle or recorded announcement from one
// test never reaches the next. The members carry the set-up and the constructor body finishes it;
// the tests then reach controls by name through handlerOf and read announced for what was spoken.
class ScreenReader : public ::testing::Test
{
protected:
    ScreenReader()
    {
        // Two chords, C E G on root 0 and F A C on root 5, with the seven notes of C major. This
        // comes before the refresh below, so the controls already show these chords when a test
        // first reads them.
        host.useChords ({ { { 0, 4, 7 }, 0 }, { { 5, 9, 0 }, 5 } }, { 0, 2, 4, 5, 7, 9, 11 }, 0);
        editor.refreshFromProcessor();
        editor.addToDesktop (0);
        editor.setVisible (true);
        runPendingMessages();

        // Replaces the announcer with one that records, so a test can count the announcements and
        // compare their text and priority. It goes in after the first refresh, so announced holds
        // only what is spoken from here on.
        findById<CustomChordControls> (editor, "customChords").setAnnouncer ([this] (const juce::String& text, Priority priority) {
            announced.emplace_back (text, priority);
        });
    }

    // This body runs before any member is destroyed, so the editor, processor and temporary home
    // still exist while the window is taken down.
    ~ScreenReader() override
    {
        // A test may end with something modal still open. Cancelling finishes through the message
        // queue, so the messages are run here, while the editor is still there to receive them.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        runPendingMessages();
        editor.removeFromDesktop();
    }

    // Throws when the control or its handler is absent, so the test fails with the control's name
    // instead of dereferencing null. The tests look the handler up afresh for each check, as JUCE
    // may replace a component's handler.
    juce::AccessibilityHandler& handlerOf (const juce::String& name)
    {
        auto* control = findControl (editor, name);

        if (control == nullptr || control->getAccessibilityHandler() == nullptr)
            throw std::runtime_error ("no accessible control " + name.toStdString());

        return *control->getAccessibilityHandler();
    }

    // Members are built in the order declared and destroyed in reverse. The home must come first
    // so that it is in place before the processor and editor are made and goes only after both.
    TemporaryHome home; // no saved chord sets
    ProcessorHarness host;
    TonvaleMistrelMidiFxProcessor& processor = host.processor;
    // Fixed figures handed to the editor, so the test machine's own screen does not supply them.
    // The editor takes this object in its constructor, so it must be declared first.
    FixedDisplaySettings display { DisplaySettings::PrimaryDisplay { { 0, 0, 1920, 1062 }, 1.0 }, "96" };
    TonvaleMistrelMidiFxEditor editor { processor, display };
    std::vector<std::pair<juce::String, Priority>> announced;
};
} // namespace

// Every control is read by its caption or purpose, never by a value or a glyph; every button that
// lights is a toggle, checked while lit.
TEST_F (ScreenReader, EveryControlIsCalledByItsCaptionAndALitButtonIsChecked)
{
    struct Case
    {
        const char* control;
        juce::String title;
        juce::AccessibilityRole role;
        // False and none differ: "piano" must be checkable but unchecked, while "help" must not be
        // checkable at all.
        std::optional<bool> checked; // none: not checkable
    };

    const auto button = juce::AccessibilityRole::button;
    const auto comboBox = juce::AccessibilityRole::comboBox;
    const auto other = juce::AccessibilityRole::unspecified;

    const Case cases[] = {
        { "map", "MAP", button, true },
        { "piano", "PIANO", button, false }, // the harness switches the piano off
        { "help", "Help", button, {} },
        { "modeBox", "Mode", comboBox, {} },
        { "keyBox", "Key", comboBox, {} },
        { "chordCount2", "2", button, false },
        { "TRIADS", "TRIADS", button, false },
        { "descriptorBox", "Descriptor", comboBox, {} },
        { "1 BAR", "1 BAR", button, false },
        { "2 BARS", "2 BARS", button, true },
        { "patternBox", "Matching patterns", comboBox, {} },
        { "previewMap", "PREVIEW MAP", button, false },
        { "snapChords", "CHORDS", button, true },
        { "snapRoot", "ROOT", button, false },
        { "snapKey", "KEY", button, false },
        { "spreadVoicing", "SPREAD VOICING", button, true },
        { "recordMelody", "RECORD MELODY", button, false },
        { "learn", "LEARN", button, false },
        { "importMidi", "IMPORT MIDI", button, {} },
        { "addChord", "+ CHORD", button, {} },
        { "savedChordsBox", "Saved custom chords", comboBox, {} },
        { "deleteChordSet", "Delete saved set", button, {} },
        { "saveChords", "SAVE", button, {} },
        { "keyStepper", "Key down or up", other, {} },
        { "patternStepper", "Previous or next pattern", other, {} },
        { "favoriteStar", "Favorite", other, {} },
        { "rotateStepper", "Rotate", other, {} },
        { "shiftStepper", "Shift", other, {} },
        { "takeDragArea", "Your recording", other, {} },
        { "chordMap", "Chord map preview", other, {} },
    };

    for (const auto& c : cases)
    {
        auto& handler = handlerOf (c.control);
        const auto state = handler.getCurrentState();
        EXPECT_EQ (handler.getTitle(), c.title) << c.control;
        EXPECT_EQ (handler.getRole(), c.role) << c.control;
        // One optional drives both checks. For "map" it holds true, so checkable and checked are
        // expected; for "help" it is empty, so checkable is expected false and value_or makes
        // checked false too.
        EXPECT_EQ (state.isCheckable(), c.checked.has_value()) << c.control;
        EXPECT_EQ (state.isChecked(), c.checked.value_or (false)) << c.control;
    }

    // A combo box gives its choice as its value.
    ASSERT_NE (handlerOf ("keyBox").getValueInterface(), nullptr);
    EXPECT_EQ (handlerOf ("keyBox").getValueInterface()->getCurrentValueAsString(), "C");

    // The save popover's name field.
    findById<juce::TextButton> (editor, "saveChords").onClick();
    // The popover has to be up before its name field can be looked up.
    runPendingMessages();
    EXPECT_EQ (handlerOf ("chordSetName").getTitle(), "Name");
}

// The checked state follows the processor as the lit look does, and a reader's toggle action acts
// like a click.
TEST_F (ScreenReader, CheckedStatesFollowTheProcessor)
{
    struct Case
    {
        const char* what;
        std::function<void()> act;
        // Lists only the controls the step is meant to settle; the others go unchecked.
        std::vector<std::pair<const char*, bool>> checked;
    };

    // The steps run in order on one editor, and each starts from what the last one left. MAP is
    // lit at first, goes dark when the first step bypasses the snapper, and the second step's
    // toggle lights it again.
    const Case cases[] = {
        { "snapping off, ROOT, the preview on",
          [this] {
              processor.getSnapper().setBypassed (true);
              processor.getSnapper().setSnapMode (SnapMode::root);
              processor.startPreview();
          },
          { { "map", false }, { "snapChords", false }, { "snapRoot", true }, { "previewMap", true } } },
        { "a reader toggles MAP and SPREAD VOICING",
          [this] {
              handlerOf ("map").getActions().invoke (juce::AccessibilityActionType::toggle);
              handlerOf ("spreadVoicing").getActions().invoke (juce::AccessibilityActionType::toggle);
          },
          { { "map", true }, { "spreadVoicing", false } } },
        { "a reader presses 8 BARS and the 3-chord filter",
          [this] {
              handlerOf ("8 BARS").getActions().invoke (juce::AccessibilityActionType::press);
              handlerOf ("chordCount3").getActions().invoke (juce::AccessibilityActionType::press);
              // JUCE's press action posts the click as a message, so it takes effect only once the
              // queue has run. The toggle action clicks at once, which is why the other steps need
              // no such call.
              runPendingMessages();
          },
          { { "2 BARS", false }, { "8 BARS", true }, { "chordCount3", true } } },
        { "a reader toggles PREVIEW MAP off, then on over a map without chords",
          [this] {
              handlerOf ("previewMap").getActions().invoke (juce::AccessibilityActionType::toggle);
              // Settles the button on the stopped preview before the second toggle, which then
              // asks for a preview with the custom chords cleared. The button must read unchecked
              // after the refresh that follows.
              editor.refreshFromProcessor();
              processor.getModel().clearCustomChords();
              handlerOf ("previewMap").getActions().invoke (juce::AccessibilityActionType::toggle);
          },
          { { "previewMap", false } } },
    };

    for (const auto& c : cases)
    {
        c.act();
        // The checked states are compared only after the editor has taken them from the processor
        // again.
        editor.refreshFromProcessor();

        for (const auto& [name, checked] : c.checked)
            EXPECT_EQ (handlerOf (name).getCurrentState().isChecked(), checked) << c.what << ": " << name;
    }

    // Confirms that the second step's toggles reached the processor itself and not just the
    // buttons: MAP lit means not bypassed.
    EXPECT_FALSE (processor.getSnapper().isBypassed());
    EXPECT_FALSE (processor.getSnapper().isSpreadVoicing());
}

// Each new status line is read out as it appears, errors at the high priority; a line that times
// out is not.
TEST_F (ScreenReader, EveryNewStatusLineIsAnnounced)
{
    auto& custom = findById<CustomChordControls> (editor, "customChords");
    const auto brokenFile = home.documents().getChildFile ("broken.mid");
    // The file must really exist, so that the import fails on its contents and not on a missing
    // file.
    ASSERT_TRUE (home.documents().createDirectory() && brokenFile.replaceWithText ("not a MIDI file"));

    struct Case
    {
        const char* what;
        std::function<void()> act;
        const char* startsWith;
        Priority priority;
    };

    // Order matters here too: the second step stops the listening that the first one started.
    const Case cases[] = {
        { "LEARN pressed", [this] { findById<juce::TextButton> (editor, "learn").onClick(); }, "Listening - play your chords", Priority::medium },
        { "LEARN stopped without a note", [this] {
             findById<juce::TextButton> (editor, "learn").onClick();
             // Calls the timer by hand, so the test need not wait for a real tick.
             editor.timerCallback();
         },
          "There are no notes in your playing.", Priority::high },
        { "an import that fails", [&] { custom.importMidiFile (brokenFile); }, "", Priority::high },
    };

    for (const auto& c : cases)
    {
        announced.clear();
        c.act();
        const auto shown = findById<juce::Label> (editor, "status").getText();

        // Exactly one announcement per step, counted from the clear above. This is an ASSERT
        // because the checks below index the first entry.
        ASSERT_EQ (announced.size(), 1u) << c.what;
        EXPECT_EQ (announced[0].first, shown) << c.what;
        EXPECT_TRUE (shown.startsWith (c.startsWith)) << c.what << ": " << shown;
        EXPECT_EQ (announced[0].second, c.priority) << c.what;
    }

    // Twelve seconds on, the line clears without a word.
    juce::uint32 now = 1000;
    custom.setClock ([&now] { return now; });
    custom.showStatus ("Something", false);
    // Drops the announcement made by showing the line, so anything recorded after this comes from
    // its clearing.
    announced.clear();
    // The clock goes from 1000 to 14000 ms, thirteen seconds after the line was shown and so past
    // its twelve.
    now += 13000;
    editor.timerCallback();
    EXPECT_TRUE (findById<juce::Label> (editor, "status").getText().isEmpty());
    EXPECT_TRUE (announced.empty());
}
