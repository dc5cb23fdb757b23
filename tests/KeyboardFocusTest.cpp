// The editor used from the keyboard, in a window of its own that has the system's focus: the order
// Tab takes, the help overlay keeping the focus while it covers the window, and the ring that
// shows where the focus is. Keys and clicks go in through the window's peer, as the system's do;
// controls are found by what the user sees (a caption) or by their component id.
#include "editor/EditorSizing.h"
#include "editor/Palette.h"
#include "editor/TonvaleMistrelMidiFxEditor.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "tests/ComponentTestHelpers.h"
#include "tests/CustomChordNotes.h"
#include "tests/MessageLoop.h"
#include "tests/ProcessorHarness.h"
#include "tests/TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace
{
bool isAccent (juce::Colour colour)
{
    const auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 6; };
    return near (colour.getRed(), Palette::accent.getRed()) && near (colour.getGreen(), Palette::accent.getGreen())
           && near (colour.getBlue(), Palette::accent.getBlue());
}

// Going down a column of a picture from just above the ring around a button lit in the accent: the
// ring, then the pixels of a dark line, then the button's fill. The line's height in pixels, or 0
// when no line parts the ring from the fill. Edges blended by the scale count as neither light nor
// dark.
int darkLineBelowRing (const juce::Image& picture, int x, int fromY)
{
    const auto lit = Palette::accent.getPerceivedBrightness();
    const auto isLight = [&] (int y) { return picture.getPixelAt (x, y).getPerceivedBrightness() >= 0.8f * lit; };
    const auto isDark = [&] (int y) { return picture.getPixelAt (x, y).getPerceivedBrightness() < 0.4f * lit; };
    const int end = picture.getHeight();
    int y = fromY;

    while (y < end && ! isLight (y)) // the background
        ++y;

    while (y < end && isLight (y)) // the ring
        ++y;

    while (y < end && ! isLight (y) && ! isDark (y))
        ++y;

    int line = 0;

    for (; y < end && isDark (y); ++y)
        ++line;

    while (y < end && ! isLight (y) && ! isDark (y))
        ++y;

    return y < end && isLight (y) ? line : 0;
}

const juce::KeyPress tab { juce::KeyPress::tabKey };
const juce::KeyPress shiftTab { juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0 };
const juce::KeyPress returnKey { juce::KeyPress::returnKey };
const juce::KeyPress escape { juce::KeyPress::escapeKey };
const juce::KeyPress space { juce::KeyPress::spaceKey };

// The editor at its design size (one window pixel per design pixel) in a window on the screen,
// playing two custom chords in C major, so that every control of the window is enabled but the
// delete button of the saved sets (which the tests enable where they need it).
class KeyboardUse : public ::testing::Test
{
protected:
    KeyboardUse()
    {
        EXPECT_EQ (editor.getWidth(), 940);
        host.useChords ({ { { 0, 4, 7 }, 0 }, { { 5, 9, 0 }, 5 } }, { 0, 2, 4, 5, 7, 9, 11 }, 0);
        editor.refreshFromProcessor();

        editor.addToDesktop (0);
        editor.setVisible (true);
        peer = editor.getPeer();

        // The window takes the focus, as a host's window does when it opens, and hands it on inside.
        holdSystemFocus();
        peer->handleFocusGain();
        runPendingMessages();
    }

    ~KeyboardUse() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        runPendingMessages();
        editor.removeFromDesktop();
    }

    // The X server maps the window in its own time, and another window opened meanwhile (another
    // test's) may take the focus: the window takes it (back) before it is given keys.
    void holdSystemFocus()
    {
        const auto focusedAgain = runMessagesUntil (
            [this] {
                if (peer->isFocused())
                    return true;

                peer->grabFocus();
                return false;
            },
            10000);

        ASSERT_TRUE (focusedAgain) << "the window never got the system's focus back";
    }

    // A key as the system hands it to the window: it goes down, is pressed, comes up.
    void press (const juce::KeyPress& key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            holdSystemFocus();
            peer->handleKeyUpOrDown (true);
            peer->handleKeyPress (key);
            peer->handleKeyUpOrDown (false);
            runPendingMessages();
        }
    }

    void click (juce::Component& control)
    {
        clickAt (editor.getLocalPoint (&control, control.getLocalBounds().getCentre()));
    }

    // A click at a point of the window.
    void clickAt (juce::Point<int> point)
    {
        const auto at = point.toFloat();
        const auto now = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now + 1);
        runPendingMessages();
    }

    void pressWithoutFocus (const juce::String& caption)
    {
        dynamic_cast<juce::Button&> (control (caption)).triggerClick();
        runPendingMessages();
    }

    // Where the focus is inside the window. A window that lost the system's focus to another
    // test's has no focused control until it takes the system's focus back and JUCE hands the
    // focus to the control that had it, so the window takes it back first.
    juce::Component* focused()
    {
        holdSystemFocus();
        return juce::Component::getCurrentlyFocusedComponent();
    }

    // Gives a control the focus as a click or a screen reader does. JUCE ignores the request while
    // the window is without the system's focus, so it is made again until the control has it.
    void focusOn (juce::Component& target)
    {
        for (int tries = 0; tries < 100 && focused() != &target; ++tries)
            target.grabKeyboardFocus();

        ASSERT_EQ (focused(), &target) << nameOf (&target);
    }

    juce::Component& control (const juce::String& name)
    {
        auto* found = findControl (editor, name);

        if (found == nullptr)
            throw std::runtime_error ("no control " + name.toStdString());

        return *found;
    }

    juce::Component& helpOverlay()
    {
        return control ("helpOverlay");
    }

    // Tab from where the focus is until it comes round again; the names of the stops in order.
    juce::StringArray walk (const juce::KeyPress& key)
    {
        juce::StringArray stops;
        std::vector<juce::Component*> seen;

        for (int i = 0; i < 80; ++i)
        {
            press (key);

            if (std::find (seen.begin(), seen.end(), focused()) != seen.end())
                break;

            seen.push_back (focused());
            stops.add (nameOf (focused()));
        }

        return stops;
    }

    // Whether the ring runs round a control: its colour 2 pixels above the middle of its top edge
    // and left of the middle of its left edge, where nothing else is drawn in it.
    bool ringedInPicture (juce::Component& target)
    {
        const auto bounds = editor.getLocalArea (&target, target.getLocalBounds());
        const auto picture = editor.createComponentSnapshot (bounds.expanded (8), true, 1.0f);
        const auto pixel = [&] (int x, int y) { return picture.getPixelAt (x - bounds.getX() + 8, y - bounds.getY() + 8); };
        return isAccent (pixel (bounds.getCentreX(), bounds.getY() - 2)) && isAccent (pixel (bounds.getX() - 2, bounds.getCentreY()));
    }

    TemporaryHome home; // no saved chord sets
    ProcessorHarness host;
    TonvaleMistrelMidiFxProcessor& processor = host.processor;
    // A screen on which the window opens at the design width.
    FixedDisplaySettings display { DisplaySettings::PrimaryDisplay { { 0, 0, 1920, 1062 }, 1.0 }, "96" };
    TonvaleMistrelMidiFxEditor editor { processor, display };
    juce::ComponentPeer* peer = nullptr;
};

const juce::String cross = juce::String::charToString ((juce::juce_wchar) 0x2715);
} // namespace

TEST_F (KeyboardUse, TabTakesTheWholeWindowRowByRow)
{
    // The update notice and the delete button are shown and enabled, so they are on the way too.
    reportNewerVersion (processor, "1.4.0");
    editor.refreshFromProcessor();
    control (cross).setEnabled (true);

    // Header, update notice, the browser's two rows, the snap card, the bottom row.
    const juce::StringArray rows[] = {
        { "MAP", "PIANO", "i" },
        { "Version 1.4.0 is available - click to get it" },
        { "modeBox", "keyBox", "1", "2", "3", "4", "TRIADS", "4 NOTES", "5 NOTES", "descriptorBox" },
        { "1 BAR", "2 BARS", "4 BARS", "8 BARS", "patternBox", "PREVIEW MAP" },
        { "CHORDS", "ROOT", "KEY", "SPREAD VOICING", "RECORD MELODY" },
        { "LEARN", "IMPORT MIDI", "+ CHORD", "- CHORD", "CLEAR", "savedChordsBox", cross, "SAVE" },
    };

    juce::StringArray expected;
    for (const auto& row : rows)
        expected.addArray (row);

    const auto forwards = walk (tab);
    EXPECT_EQ (forwards.joinIntoString (" | "), expected.joinIntoString (" | "));

    // Shift+Tab takes the same stops backwards, from the last.
    juce::StringArray backwards;
    for (int i = expected.size(); --i >= 0;)
        backwards.add (expected[i]);

    EXPECT_EQ (walk (shiftTab).joinIntoString (" | "), backwards.joinIntoString (" | "));
}

// Each row opens the help from the keyboard (Return on "i"), presses a key a number of times
// and then Return wherever the focus is: nothing behind the overlay may take the focus or act,
// whichever stop of the overlay the keys reach. The two filled custom chords must survive CLEAR.
TEST_F (KeyboardUse, TheOpenHelpKeepsTheFocusAndTheKeysToItself)
{
    const auto chords = customChordNotesOf (processor);
    ASSERT_EQ (processor.getModel().countNonEmptyCustomChords(), 2);

    for (const auto& key : { tab, shiftTab })
    {
        for (int presses = 0; presses <= 40; ++presses)
        {
            const auto what = key.getTextDescription() + " x " + juce::String (presses);

            if (helpOverlay().isVisible())
                press (escape);

            focusOn (control ("i"));
            press (returnKey);
            ASSERT_TRUE (helpOverlay().isVisible()) << what;

            for (int i = 0; i < presses; ++i)
            {
                press (key);
                ASSERT_TRUE (focused() == &helpOverlay() || helpOverlay().isParentOf (focused()))
                    << what << ": the focus went to " << nameOf (focused());
            }

            press (returnKey);
            EXPECT_EQ (customChordNotesOf (processor), chords) << what;
        }
    }
}

// Each row puts the focus somewhere, opens the help and closes it: the focus comes back there.
TEST_F (KeyboardUse, ClosingTheHelpReturnsTheFocusWhereItWas)
{
    struct Case
    {
        const char* what;
        const char* focusedBefore;
        std::function<void()> open;
        std::function<void()> close;
    };

    const Case cases[] = {
        { "Return on i, Escape", "i", [this] { press (returnKey); }, [this] { press (escape); } },
        { "Return on i, Tab to CLOSE and Return", "i", [this] { press (returnKey); }, [this] { press (tab); press (returnKey); } },
        { "i clicked, CLOSE clicked", "i", [this] { click (control ("i")); }, [this] { click (control ("CLOSE")); } },
        // A screen reader presses a button without moving the focus to it.
        { "i pressed while CLEAR has the focus, Escape", "CLEAR", [this] { pressWithoutFocus ("i"); }, [this] { press (escape); } },
        { "i pressed while the key box has the focus, CLOSE pressed", "keyBox", [this] { pressWithoutFocus ("i"); }, [this] { pressWithoutFocus ("CLOSE"); } },
    };

    for (const auto& c : cases)
    {
        focusOn (control (c.focusedBefore));
        ASSERT_EQ (nameOf (focused()), juce::String (c.focusedBefore)) << c.what;

        c.open();
        ASSERT_TRUE (helpOverlay().isVisible()) << c.what;
        ASSERT_TRUE (focused() == &helpOverlay() || helpOverlay().isParentOf (focused())) << c.what;

        c.close();
        EXPECT_FALSE (helpOverlay().isVisible()) << c.what;
        EXPECT_EQ (nameOf (focused()), juce::String (c.focusedBefore)) << c.what;
    }
}

// Every stop that Tab reaches, in the window, the open help and a popover, gets the ring.
TEST_F (KeyboardUse, EveryControlTabReachesIsRingedInTheAccent)
{
    control (cross).setEnabled (true);

    struct Case
    {
        const char* where;
        std::function<void()> open;
        int stops;
    };

    const Case cases[] = {
        { "window", [] {}, 32 },
        { "help", [this] { focusOn (control ("i")); press (returnKey); }, 9 },
        // The name field, then the popover's own SAVE.
        { "save popover", [this] { focusOn (control ("SAVE")); press (returnKey); }, 1 },
    };

    for (const auto& c : cases)
    {
        c.open();

        for (int i = 0; i < c.stops; ++i)
        {
            press (tab);
            auto* stop = focused();
            ASSERT_NE (stop, nullptr) << c.where << " stop " << i;

            // A text field lights its own outline in the accent.
            if (dynamic_cast<juce::TextEditor*> (stop) != nullptr)
                continue;

            EXPECT_TRUE (ringedInPicture (*stop)) << c.where << ": " << nameOf (stop);
        }

        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        runPendingMessages();

        if (helpOverlay().isVisible())
            press (escape);
    }
}

// The ring marks focus the keyboard moved: a click gives a control the focus, as in any JUCE
// window, but leaves no ring; the next key shows it again.
TEST_F (KeyboardUse, TheRingFollowsTheKeyboardNotTheMouse)
{
    auto& map = control ("MAP");
    auto& twoBars = control ("2 BARS");
    const auto before = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    ASSERT_FALSE (ringedInPicture (map));

    struct Step
    {
        const char* what;
        std::function<void()> act;
        juce::Component* focusedAfter;
        bool ringed;
    };

    const Step steps[] = {
        { "Tab to MAP", [this] { press (tab); }, &map, true },
        { "MAP clicked", [this, &map] { click (map); }, &map, false },
        { "Tab on from MAP", [this] { press (tab); }, &control ("PIANO"), true },
        { "2 BARS clicked", [this, &twoBars] { click (twoBars); }, &twoBars, false },
        { "Shift+Tab", [this] { press (shiftTab); }, &control ("1 BAR"), true },
    };

    for (const auto& step : steps)
    {
        step.act();
        EXPECT_EQ (nameOf (focused()), nameOf (step.focusedAfter)) << step.what;
        EXPECT_EQ (ringedInPicture (*step.focusedAfter), step.ringed) << step.what;
    }

    // A click between the controls takes the focus off them, and the ring with it: the window is
    // drawn as it was before anything had the focus.
    auto& oneBar = control ("1 BAR");
    clickAt ({ 6, 440 });
    EXPECT_EQ (focused(), &control ("content"));

    const auto after = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    const auto around = editor.getLocalArea (&oneBar, oneBar.getLocalBounds()).expanded (3);
    for (int y = around.getY(); y < around.getBottom(); ++y)
        for (int x = around.getX(); x < around.getRight(); ++x)
            ASSERT_EQ (after.getPixelAt (x, y), before.getPixelAt (x, y)) << x << ", " << y;
}

// Pictures of the focus ring for a person to look at: on the key box in the window, on a tab of
// the open help, on the save popover's own SAVE.
TEST_F (KeyboardUse, RendersTheRingInTheWindowTheHelpAndAPopover)
{
    focusOn (control ("keyBox"));
    press (tab);
    press (shiftTab);
    ASSERT_EQ (nameOf (focused()), "keyBox");
    writeSnapshot (editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f), "focus-key-box.png");

    focusOn (control ("i"));
    press (returnKey);
    press (tab, 4); // CLOSE, then the tabs
    ASSERT_EQ (nameOf (focused()), "DRAG THE MAP");
    writeSnapshot (editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f), "focus-help-tab.png");
    press (escape);

    focusOn (control ("SAVE"));
    press (returnKey);
    press (tab);
    ASSERT_TRUE (dynamic_cast<juce::Button*> (focused()) != nullptr && focused() != &control ("SAVE")) << nameOf (focused());
    writeSnapshot (editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f), "focus-save-popover.png");
}

// The ring on a lit button stands apart from the button's fill, which is the ring's own accent: a
// dark line runs between them at the smallest and the design width. The pictures are for a person
// to look at too.
TEST_F (KeyboardUse, TheRingStandsApartFromALitButton)
{
    for (const int width : { 511, 940 })
    {
        editor.setSize (width, EditorSizing::heightForWidth (width));
        auto& twoBars = control ("2 BARS");
        ASSERT_TRUE (isAccent (twoBars.findColour (juce::TextButton::buttonColourId))) << "lit";

        focusOn (control ("1 BAR"));
        press (tab);
        ASSERT_EQ (focused(), &twoBars);

        const auto bounds = editor.getLocalArea (&twoBars, twoBars.getLocalBounds());
        const auto picture = editor.createComponentSnapshot (bounds.expanded (12), true, 1.0f);
        writeSnapshot (picture.rescaled (picture.getWidth() * 8, picture.getHeight() * 8, juce::Graphics::lowResamplingQuality),
                       "focus-lit-button-" + juce::String (width) + ".png");
        writeSnapshot (editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f), "focus-window-" + juce::String (width) + ".png");

        // Down the middle of the top edge from just above the ring: the line must be wider than the
        // 1-pixel gap that a ring right outside a control leaves, at either scale.
        const auto scale = (float) width / (float) EditorSizing::contentWidth;
        const int line = darkLineBelowRing (picture, bounds.getWidth() / 2 + 12, 12 - juce::roundToInt (6.0f * scale));
        EXPECT_GE (line, juce::roundToInt (3.0f * scale)) << width;
    }
}

// A control that disables itself by its own action hands the keyboard focus on to the next control
// in reading order (or its container when none follows), and Tab goes on from there. Each row sets
// the window up, presses Return on a control (and on what it opens) and lets the window refresh.
TEST_F (KeyboardUse, AControlThatDisablesItselfHandsTheFocusOn)
{
    struct Case
    {
        const char* what;
        std::function<void()> setUp;
        const char* pressed;
        int returns;
        const char* focusedAfter;
        const char* afterTab;
    };

    const auto openHelpAt = [this] (const char* tabTitle) {
        focusOn (control ("i"));
        press (returnKey);
        focusOn (control (tabTitle));
        press (returnKey);
    };

    const auto chooseASavedSet = [this] {
        processor.saveCustomChordSet ("Evening Set");
        findById<SavedChordSetsPanel> (editor, "savedChordSets").refreshSavedChordSets();
        findById<juce::ComboBox> (editor, "savedChordsBox").setSelectedItemIndex (0, juce::sendNotificationSync);
    };

    const Case cases[] = {
        // SAVE and the cross are disabled without filled chords or a chosen set.
        { "CLEAR", [] {}, "CLEAR", 1, "savedChordsBox", "MAP" },
        // The last chord goes, and CLEAR with it.
        { "- CHORD at the last chord", [this] { host.useChords ({ { { 0, 4, 7 }, 0 } }); }, "- CHORD", 1, "savedChordsBox", "MAP" },
        { "BACK on the help's second page", [&] { openHelpAt ("PLAY LIVE"); }, "helpBack", 1, "NEXT:  PLAY LIVE", "CLOSE" },
        // Nothing follows NEXT: the help holds the focus itself, and Tab enters it at the top.
        { "NEXT to the help's last page", [&] { openHelpAt ("YOUR INSTRUMENT"); }, "helpNext", 1, "helpOverlay", "CLOSE" },
        // The cross opens its question, whose DELETE has the focus; the closing box gives the focus
        // back to the cross, which DELETE has disabled. Nothing follows it (SAVE has had nothing to
        // save since CLEAR), so the content holds the focus.
        { "the cross, then DELETE", chooseASavedSet, "deleteChordSet", 2, "content", "MAP" },
    };

    for (const auto& c : cases)
    {
        c.setUp();
        editor.refreshFromProcessor();
        auto& pressed = control (c.pressed);
        focusOn (pressed);
        ASSERT_TRUE (pressed.hasKeyboardFocus (false)) << c.what;

        press (returnKey, c.returns);
        editor.refreshFromProcessor();
        ASSERT_FALSE (pressed.isEnabled()) << c.what;
        EXPECT_EQ (nameOf (focused()), juce::String (c.focusedAfter)) << c.what;

        press (tab);
        EXPECT_EQ (nameOf (focused()), juce::String (c.afterTab)) << c.what;

        if (helpOverlay().isVisible())
            press (escape);
    }
}

// However a popover closes, the focus goes back to the button that opened it, so that Tab goes on
// from there; a button its action disabled hands the focus on to the next control. Each row opens
// a popover from the keyboard and closes it with keys.
TEST_F (KeyboardUse, AClosedPopoverGivesTheFocusBackToItsButton)
{
    struct Case
    {
        const char* what;
        const char* opener;
        std::function<void()> close;
        juce::String focusedAfter;
        juce::String afterShiftTab;
    };

    const auto nameTheSet = [this] { findById<juce::TextEditor> (editor, "chordSetName").setText ("Night Set"); };

    const Case cases[] = {
        { "SAVE, Escape", "saveChords", [this] { press (escape); }, "SAVE", cross },
        { "SAVE, a name and Return", "saveChords", [&] { nameTheSet(); press (returnKey); }, "SAVE", cross },
        { "SAVE, a name and Space on the popover's SAVE", "saveChords", [&] { nameTheSet(); press (tab); press (space); }, "SAVE", cross },
        { "the cross, Escape", "deleteChordSet", [this] { press (escape); }, cross, "savedChordsBox" },
        // DELETE disables the cross: the focus goes on to SAVE.
        { "the cross, DELETE", "deleteChordSet", [this] { press (returnKey); }, "SAVE", "savedChordsBox" },
        { "the cross, Space on DELETE", "deleteChordSet", [this] { press (space); }, "SAVE", "savedChordsBox" },
    };

    for (const auto& c : cases)
    {
        processor.saveCustomChordSet ("Evening Set");
        findById<SavedChordSetsPanel> (editor, "savedChordSets").refreshSavedChordSets();
        findById<juce::ComboBox> (editor, "savedChordsBox").setSelectedItemIndex (0, juce::sendNotificationSync);
        editor.refreshFromProcessor();

        focusOn (control (c.opener));
        press (returnKey);
        ASSERT_NE (focused(), nullptr) << c.what;
        ASSERT_NE (focused()->findParentComponentOfClass<juce::CallOutBox>(), nullptr) << c.what << ": the popover opened";

        c.close();
        EXPECT_EQ (focused()->findParentComponentOfClass<juce::CallOutBox>(), nullptr) << c.what << ": the popover closed";
        EXPECT_EQ (nameOf (focused()), c.focusedAfter) << c.what;

        press (shiftTab);
        EXPECT_EQ (nameOf (focused()), c.afterShiftTab) << c.what;
    }

    EXPECT_TRUE (UserLibrary::getCustomChordSetNames().contains ("Night Set"));
}

// Space presses the focused button as Return does, in the window, the help and a popover.
TEST_F (KeyboardUse, SpacePressesTheFocusedButton)
{
    struct Case
    {
        const char* what;
        const char* focusedControl;
        std::function<bool()> pressed;
    };

    const Case cases[] = {
        { "MAP switches snapping off", "MAP", [this] { return processor.getSnapper().isBypassed(); } },
        { "PREVIEW MAP starts the preview", "PREVIEW MAP", [this] { return processor.getPreview().isOn(); } },
        { "8 BARS lengthens the loop", "8 BARS", [this] { return processor.getModel().getSelection().loopBars == 8; } },
        { "i opens the help", "i", [this] { return helpOverlay().isVisible(); } },
        { "the help's CLOSE closes it", "CLOSE", [this] { return ! helpOverlay().isVisible(); } },
        { "SAVE opens its popover", "SAVE",
          [this] { return focused() != nullptr && focused()->findParentComponentOfClass<juce::CallOutBox>() != nullptr; } },
    };

    for (const auto& c : cases)
    {
        auto& target = control (c.focusedControl);
        focusOn (target);
        ASSERT_TRUE (target.hasKeyboardFocus (false)) << c.what;
        ASSERT_FALSE (c.pressed()) << c.what;

        press (space);
        EXPECT_TRUE (c.pressed()) << c.what;
    }
}

// A popover is modal: Tab and Shift+Tab go round its own controls and never reach the window
// behind it, where Return would then seem to act on a control the box covers.
TEST_F (KeyboardUse, AnOpenPopoverKeepsTabToItself)
{
    struct Case
    {
        const char* what;
        std::function<void()> open;
        juce::StringArray stops;
    };

    const Case cases[] = {
        { "save popover", [this] { focusOn (control ("SAVE")); press (returnKey); }, { "SAVE", "chordSetName" } },
        { "delete popover", [this] {
             processor.saveCustomChordSet ("Evening Set");
             findById<SavedChordSetsPanel> (editor, "savedChordSets").refreshSavedChordSets();
             findById<juce::ComboBox> (editor, "savedChordsBox").setSelectedItemIndex (0, juce::sendNotificationSync);
             editor.refreshFromProcessor();
             focusOn (control ("deleteChordSet"));
             press (returnKey);
         },
          { "DELETE" } },
    };

    for (const auto& c : cases)
    {
        c.open();
        ASSERT_NE (focused(), nullptr) << c.what;
        ASSERT_NE (focused()->findParentComponentOfClass<juce::CallOutBox>(), nullptr) << c.what << ": the box has the focus";

        for (const auto& key : { tab, shiftTab })
        {
            auto stops = walk (key);
            stops.sort (true);
            auto expected = c.stops;
            expected.sort (true);
            EXPECT_EQ (stops.joinIntoString (", "), expected.joinIntoString (", ")) << c.what;
        }

        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        runPendingMessages();
    }
}

// KEY loses its scale by no key of its own (custom chords without a key, a restored state): the
// focus it had goes on to the next control all the same.
TEST_F (KeyboardUse, KeyLosingItsScaleWhileFocusedHandsTheFocusOn)
{
    auto& key = control ("KEY");
    focusOn (key);
    ASSERT_TRUE (key.hasKeyboardFocus (false));

    processor.getModel().clearCustomChords();
    processor.getModel().setCustomChordNotes (0, { 0, 4, 7 });
    processor.getModel().setUseCustomProgression (true);
    editor.refreshFromProcessor();

    ASSERT_FALSE (key.isEnabled());
    EXPECT_EQ (nameOf (focused()), juce::String ("SPREAD VOICING"));
    press (tab);
    EXPECT_NE (focused(), nullptr);
}
