// Where the editor places every control inside its fixed 940 x 880 design, and how the design
// is scaled to the window.
#include "editor/EditorSizing.h"
#include "editor/TonvaleMistrelMidiFxEditor.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "tests/ComponentTestHelpers.h"
#include "tests/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
// The declaration order matters: the temporary home is in place before the processor is built and
// goes away after it, and the editor, built from the processor and display, is destroyed first.
class EditorLayout : public ::testing::Test
{
protected:
    TemporaryHome home; // no saved chord sets
    TonvaleMistrelMidiFxProcessor processor;
    FixedDisplaySettings display { DisplaySettings::PrimaryDisplay { { 0, 0, 1920, 1040 }, 1.0 }, "96" };
    TonvaleMistrelMidiFxEditor editor { processor, display };
};

// Gives the position and size as a std::string, which GoogleTest can stream into a failure
// message.
std::string describe (juce::Rectangle<int> r)
{
    return r.toString().toStdString();
}

// The editor in a window of its own, where the mouse can be moved over it as the window system
// moves it: through the window's peer, as the mouse's own events arrive.
class EditorUnderTheMouse : public EditorLayout
{
protected:
    // Adding the editor to the desktop is what gives it a peer, and moveMouseTo needs one to
    // deliver its events. Style flags of 0 ask for a plain window without a title bar or other
    // extras.
    EditorUnderTheMouse()
    {
        editor.setTopLeftPosition (0, 0);
        editor.addToDesktop (0);
        editor.setVisible (true);
    }

    // The mouse leaves while the peer still exists; after removeFromDesktop there would be nothing
    // to send the event through. The window is then taken down with no mouse over it.
    ~EditorUnderTheMouse() override
    {
        moveMouseTo ({ -50, -50 });
        editor.removeFromDesktop();
    }

    // To a point in the editor's coordinates; one outside it leaves the window.
    void moveMouseTo (juce::Point<int> point)
    {
        // ASSERT returns from this function only, not from the calling test, and it is allowed
        // here because the function returns void.
        auto* peer = editor.getPeer();
        ASSERT_NE (peer, nullptr);
        // The empty modifier keys mean that no button is held, so the event is a plain move and
        // not a click or a drag.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, point.toFloat(), {}, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }

    void moveMouseOver (juce::Component& control)
    {
        // getLocalArea carries the control's bounds through the content's scaling into editor
        // coordinates, so this finds the control's centre at any window size.
        moveMouseTo (editor.getLocalArea (&control, control.getLocalBounds()).getCentre());
    }

    // Searches anew on each call, because the tooltip window comes and goes with the mouse. The
    // result is null while there is none, and a pointer kept from an earlier call may no longer be
    // valid.
    juce::TooltipWindow* tooltips()
    {
        return dynamic_cast<juce::TooltipWindow*> (findDescendant (editor, [] (juce::Component& c) { return c.getComponentID() == "tooltips"; }));
    }
};
} // namespace

TEST_F (EditorLayout, PlacesEveryControlAtItsDesignPosition)
{
    auto& e = editor;
    // Bounds are relative to the parent, and since the slices fill the design, they read as design
    // coordinates. The positions follow from one another: the mode box ends at 32 + 160 = 192, and
    // a gap of 19 puts the key box at 211. A change in one width therefore moves several rows of
    // this table.
    const struct
    {
        const char* name;
        juce::Rectangle<int> actual;
        juce::Rectangle<int> expected;
    } cases[] = {
        { "helpOverlay", findById<HelpOverlay> (e, "helpOverlay").getBounds(), { 0, 0, 940, 880 } },
        { "dropOverlay", findById<MidiDropOverlay> (e, "dropOverlay").getBounds(), { 0, 0, 940, 880 } },
        { "headerArea", e.getHeaderArea(), { 14, 14, 912, 80 } },
        { "mapButton", findById<juce::TextButton> (e, "map").getBounds(), { 14, 19, 64, 20 } },
        { "pianoButton", findById<juce::TextButton> (e, "piano").getBounds(), { 828, 19, 64, 20 } },
        { "helpButton", findById<juce::TextButton> (e, "help").getBounds(), { 900, 18, 22, 22 } },
        { "updateLink", findById<juce::HyperlinkButton> (e, "updateLink").getBounds(), { 14, 95, 320, 14 } },
        { "versionLabel", findById<juce::Label> (e, "version").getBounds(), { 606, 95, 320, 14 } },
        { "browserCardArea", e.getBrowserCardArea(), { 14, 110, 912, 136 } },
        { "modeBox", findById<juce::ComboBox> (e, "modeBox").getBounds(), { 32, 142, 160, 30 } },
        { "keyBox", findById<juce::ComboBox> (e, "keyBox").getBounds(), { 211, 142, 72, 30 } },
        { "keyStepper", findById<StepperControl> (e, "keyStepper").getBounds(), { 287, 142, 20, 30 } },
        { "chord count 1", findById<juce::TextButton> (e, "chordCount1").getBounds(), { 326, 142, 38, 30 } },
        { "chord count 2", findById<juce::TextButton> (e, "chordCount2").getBounds(), { 368, 142, 38, 30 } },
        { "chord count 3", findById<juce::TextButton> (e, "chordCount3").getBounds(), { 410, 142, 38, 30 } },
        { "chord count 4", findById<juce::TextButton> (e, "chordCount4").getBounds(), { 452, 142, 38, 30 } },
        { "TRIADS", findButton (e, "TRIADS").getBounds(), { 509, 142, 70, 30 } },
        { "4 NOTES", findButton (e, "4 NOTES").getBounds(), { 583, 142, 70, 30 } },
        { "5 NOTES", findButton (e, "5 NOTES").getBounds(), { 657, 142, 70, 30 } },
        { "descriptorBox", findById<juce::ComboBox> (e, "descriptorBox").getBounds(), { 746, 142, 160, 30 } },
        { "1 BAR", findButton (e, "1 BAR").getBounds(), { 32, 200, 52, 30 } },
        { "2 BARS", findButton (e, "2 BARS").getBounds(), { 88, 200, 52, 30 } },
        { "4 BARS", findButton (e, "4 BARS").getBounds(), { 144, 200, 52, 30 } },
        { "8 BARS", findButton (e, "8 BARS").getBounds(), { 200, 200, 54, 30 } },
        { "patternBox", findById<juce::ComboBox> (e, "patternBox").getBounds(), { 292, 200, 410, 30 } },
        { "patternStepper", findById<StepperControl> (e, "patternStepper").getBounds(), { 706, 200, 20, 30 } },
        { "favoriteStar", findById<FavoriteStarButton> (e, "favoriteStar").getBounds(), { 730, 200, 22, 30 } },
        { "previewButton", findById<juce::TextButton> (e, "previewMap").getBounds(), { 790, 200, 118, 30 } },
        { "snapCardArea", e.getSnapCardArea(), { 14, 262, 912, 78 } },
        { "CHORDS", findById<juce::TextButton> (e, "snapChords").getBounds(), { 32, 294, 70, 30 } },
        { "ROOT", findById<juce::TextButton> (e, "snapRoot").getBounds(), { 106, 294, 70, 30 } },
        { "KEY", findById<juce::TextButton> (e, "snapKey").getBounds(), { 180, 294, 72, 30 } },
        { "spreadVoicingButton", findById<juce::TextButton> (e, "spreadVoicing").getBounds(), { 325, 286, 130, 30 } },
        { "recordButton", findById<juce::TextButton> (e, "recordMelody").getBounds(), { 512, 278, 190, 46 } },
        { "takeDragArea", findById<MidiDragArea> (e, "takeDragArea").getBounds(), { 718, 278, 190, 46 } },
        { "statusLabel", findById<juce::Label> (e, "status").getBounds(), { 204, 356, 722, 18 } },
        { "pianoRoll", findById<PianoRollDisplay> (e, "chordMap").getBounds(), { 14, 374, 912, 430 } },
        { "rotateStepper", findById<StepperControl> (e, "rotateStepper").getBounds(), { 418, 768, 104, 26 } },
        { "shiftStepper", findById<StepperControl> (e, "shiftStepper").getBounds(), { 886, 547, 30, 84 } },
        { "learnButton", findById<juce::TextButton> (e, "learn").getBounds(), { 14, 836, 84, 30 } },
        { "importButton", findById<juce::TextButton> (e, "importMidi").getBounds(), { 102, 836, 120, 30 } },
        { "addChordButton", findById<juce::TextButton> (e, "addChord").getBounds(), { 238, 836, 110, 30 } },
        { "removeChordButton", findById<juce::TextButton> (e, "removeChord").getBounds(), { 364, 836, 110, 30 } },
        { "clearButton", findById<juce::TextButton> (e, "clearChords").getBounds(), { 490, 836, 100, 30 } },
        { "savedChordsBox", findById<juce::ComboBox> (e, "savedChordsBox").getBounds(), { 606, 836, 174, 30 } },
        { "deleteSetButton", findById<juce::TextButton> (e, "deleteChordSet").getBounds(), { 784, 836, 36, 30 } },
        { "saveButton", findById<juce::TextButton> (e, "saveChords").getBounds(), { 836, 836, 90, 30 } },
    };

    // EXPECT lets the loop run on, so one run lists every control that has moved along with its
    // actual bounds.
    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected) << c.name << ": " << describe (c.actual);
}

TEST_F (EditorLayout, CaptionsOneForEachSectionInLayoutOrder)
{
    // A section without a heading still has an entry, with empty text, so its place in the list is
    // kept. An area spans its whole section: "Key" is 96 wide for a 72-wide box, a gap of 4 and a
    // 20-wide stepper.
    const struct
    {
        const char* text;
        juce::Rectangle<int> area;
    } expected[] = {
        { "Mode", { 32, 126, 160, 13 } },
        { "Key", { 211, 126, 96, 13 } },
        { "Chord count", { 326, 126, 164, 13 } },
        { "Chord quality", { 509, 126, 218, 13 } },
        { "Descriptor", { 746, 126, 160, 13 } },
        { "Loop length", { 32, 184, 222, 13 } },
        { "Matching patterns", { 292, 184, 460, 13 } },
        { "", { 790, 184, 118, 13 } },
        { "Snap:", { 32, 278, 220, 13 } },
        { "Chord map preview", { 14, 356, 912, 18 } },
        { "", { 14, 820, 84, 13 } },
        { "", { 102, 820, 120, 13 } },
        { "", { 238, 820, 110, 13 } },
        { "", { 364, 820, 110, 13 } },
        { "", { 490, 820, 100, 13 } },
        { "Saved custom chords", { 606, 820, 320, 13 } },
    };

    const auto captions = editor.getCaptions();
    // A different count stops the test here, before the loop could read past the end of the
    // expected entries.
    ASSERT_EQ (captions.size(), std::size (expected));

    for (size_t i = 0; i < captions.size(); ++i)
    {
        EXPECT_EQ (captions[i].text, expected[i].text) << i;
        EXPECT_EQ (captions[i].area, expected[i].area) << i << ": " << describe (captions[i].area);
    }

    // A second layout pass rebuilds the list rather than appending to it.
    editor.layoutContent();
    EXPECT_EQ (editor.getCaptions().size(), std::size (expected));
}

TEST_F (EditorLayout, EqualGapSharesTheSpaceLeftBetweenSections)
{
    // The gap is the space left over divided by the number of gaps, in whole numbers. These widths
    // add up to 798, which leaves 78 for four gaps: 19.5 becomes 19, and the 2 units left over
    // stay at the right end.
    EXPECT_EQ (TonvaleMistrelMidiFxEditor::equalGap (876, { 160, 96, 164, 218, 160 }), 19);
    EXPECT_EQ (TonvaleMistrelMidiFxEditor::equalGap (876, { 222, 460, 118 }), 38);
    EXPECT_EQ (TonvaleMistrelMidiFxEditor::equalGap (100, { 60, 60 }), -20); // truncates toward zero
    // Widths that do not fit give a negative gap instead of being clamped to 0. Here 101 - 170 =
    // -69 over two gaps is -34.5, which becomes -34; rounding down would give -35.
    EXPECT_EQ (TonvaleMistrelMidiFxEditor::equalGap (101, { 50, 60, 60 }), -34);
    // With one section or none there is no gap to divide by, so a fixed 16 comes back.
    EXPECT_EQ (TonvaleMistrelMidiFxEditor::equalGap (876, { 200 }), 16);
    EXPECT_EQ (TonvaleMistrelMidiFxEditor::equalGap (876, {}), 16);
}

TEST_F (EditorLayout, ControlsStayInsideTheDesignAndDoNotOverlap)
{
    auto& shell = findById (editor, "content");
    const auto* helpOverlay = &findById (editor, "helpOverlay");
    const auto* dropOverlay = &findById (editor, "dropOverlay");
    std::vector<juce::Component*> placed;

    for (auto* child : shell.getChildren())
    {
        // The overlays cover the whole design and would overlap everything, so they are left out
        // of the comparison.
        if (child == helpOverlay || child == dropOverlay)
            continue;

        // A slice spans the design; its controls are what it places.
        if (auto* slice = dynamic_cast<EditorSlice*> (child))
        {
            for (auto* control : slice->getChildren())
            {
                EXPECT_TRUE (shell.getLocalBounds().contains (control->getBounds())) << describe (control->getBounds());
                // Controls from different slices go into one list, so a control is also compared
                // with those of other slices. Hidden ones are included, which keeps a place free
                // for the update link before it appears.
                placed.push_back (control);
            }

            continue;
        }

        EXPECT_TRUE (shell.getLocalBounds().contains (child->getBounds())) << describe (child->getBounds());
        placed.push_back (child);
    }

    const auto* chordMap = &findById (editor, "chordMap");
    const auto* rotateStepper = &findById (editor, "rotateStepper");
    const auto* shiftStepper = &findById (editor, "shiftStepper");

    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j)
        {
            // Only a stepper paired with the chord map may overlap, since both steppers are drawn
            // over it. The two steppers are still compared with each other and with everything
            // else.
            const bool stepperOverRoll = (placed[i] == chordMap || placed[j] == chordMap)
                                         && (placed[i] == rotateStepper || placed[j] == rotateStepper
                                             || placed[i] == shiftStepper || placed[j] == shiftStepper);

            if (! stepperOverRoll)
            {
                // Touching edges do not count as an overlap: the status line ends at 356 + 18 =
                // 374, exactly where the chord map begins.
                EXPECT_FALSE (placed[i]->getBounds().intersects (placed[j]->getBounds()))
                    << describe (placed[i]->getBounds()) << " overlaps " << describe (placed[j]->getBounds());
            }
        }
}

TEST_F (EditorLayout, EverySliceFillsTheDesignAndHoldsItsControlsWithTheSteppersOnTop)
{
    // Each slice by its id, with its controls by caption or id.
    struct Slice
    {
        const char* id;
        std::vector<const char*> controls;
    };

    const Slice slices[] = {
        { "headerBar", { "help", "piano", "map", "updateLink", "version" } },
        { "patternBrowser", { "modeBox", "descriptorBox", "patternBox", "patternStepper", "favoriteStar", "keyBox", "keyStepper", "chordCount1", "chordCount2", "chordCount3", "chordCount4", "TRIADS", "4 NOTES", "5 NOTES", "1 BAR", "2 BARS", "4 BARS", "8 BARS" } },
        { "snapControls", { "spreadVoicing", "snapChords", "snapRoot", "snapKey" } },
        { "previewAndRecord", { "previewMap", "recordMelody", "takeDragArea" } },
        { "rotateAndShift", { "rotateStepper", "shiftStepper" } },
        { "customChords", { "learn", "importMidi", "status", "clearChords", "addChord", "removeChord" } },
        { "savedChordSets", { "savedChordsBox", "saveChords", "deleteChordSet" } },
    };

    auto& content = findById (editor, "content");

    for (const auto& s : slices)
    {
        auto& slice = findById<EditorSlice> (editor, s.id);

        // At an offset, a slice would round its controls differently under the window's scale.
        EXPECT_EQ (slice.getParentComponent(), &content) << s.id;
        EXPECT_EQ (slice.getBounds(), content.getLocalBounds()) << s.id;
        // The loop below only finds controls the table names. Comparing the counts also catches
        // one added to a slice without being listed, so a new control needs a row entry here.
        EXPECT_EQ ((size_t) slice.getNumChildComponents(), s.controls.size()) << s.id << " holds controls the table misses";

        for (const auto* name : s.controls)
        {
            auto* control = findControl (slice, name);
            ASSERT_NE (control, nullptr) << s.id << ", " << name;
            EXPECT_EQ (control->getParentComponent(), &slice) << s.id << ", " << name;

            // A click on a shown control reaches it through every slice that spans the design.
            if (control->isVisible())
            {
                // getComponentAt returns the deepest component at the point, which may be a part
                // of the control, such as the label inside a combo box; a child of the control
                // therefore counts as a hit. It passes over invisible components, so hidden
                // controls are not tried.
                auto* hit = content.getComponentAt (control->getBounds().getCentre());
                EXPECT_TRUE (hit == control || control->isParentOf (hit)) << s.id << ", " << describe (control->getBounds());
            }
        }
    }

    auto& helpOverlay = findById (editor, "helpOverlay");
    auto& dropOverlay = findById (editor, "dropOverlay");

    for (auto* own : { &helpOverlay, &findById (editor, "chordMap"), &dropOverlay })
        EXPECT_EQ (own->getParentComponent(), &content);

    auto& steppers = findById (editor, "rotateAndShift");
    // The steppers lie over the chord map, so their slice must be in front of it to be seen and
    // clicked. Within the slice, the second argument of 1 asks for the child just below the
    // topmost.
    EXPECT_EQ (topmostChild (content), &steppers);
    EXPECT_EQ (topmostChild (steppers), &findById (steppers, "shiftStepper"));
    EXPECT_EQ (topmostChild (steppers, 1), &findById (steppers, "rotateStepper"));

    // The overlays start hidden; the help overlay lies at the bottom until it is opened.
    EXPECT_FALSE (helpOverlay.isVisible());
    EXPECT_FALSE (dropOverlay.isVisible());
    EXPECT_FALSE (findById (editor, "updateLink").isVisible());
    // Children are listed from back to front, so the first one is at the bottom.
    EXPECT_EQ (content.getChildren().getFirst(), &helpOverlay);
    // Both flags start as true, the opposite of what is expected, so they pass only if the call
    // really clears them.
    bool allowsClicks = true, allowsClicksOnChildren = true;
    dropOverlay.getInterceptsMouseClicks (allowsClicks, allowsClicksOnChildren);
    EXPECT_FALSE (allowsClicks || allowsClicksOnChildren) << "the drop veil must never swallow clicks";
}

TEST_F (EditorLayout, ContentIsScaledByTheWindowWidth)
{
    // The scale is the width over 940, and the height follows in whole pixels: 511 wide gives 880
    // x 511 / 940 = 478.4, so 478.
    const struct
    {
        int width;
        float scale;
        int height;
    } cases[] = {
        { 940, 1.0f, 880 },
        { 1880, 2.0f, 1760 },
        { 470, 0.5f, 440 },
        { 511, 511.0f / 940.0f, 478 },
    };

    for (const auto& c : cases)
    {
        editor.setSize (c.width, EditorSizing::heightForWidth (c.width));
        EXPECT_EQ (editor.getHeight(), c.height) << c.width;
        // Resizing changes only the content's transform. Its bounds stay at 940 x 880, which lets
        // the controls keep whole design coordinates at every window size.
        EXPECT_EQ (findById (editor, "content").getBounds(), juce::Rectangle<int> (0, 0, 940, 880)) << c.width;
        EXPECT_EQ (findById (editor, "content").getTransform(), juce::AffineTransform::scale (c.scale)) << c.width;

        // The layout is untouched by the window size.
        EXPECT_EQ (findById<juce::TextButton> (editor, "saveChords").getBounds(), juce::Rectangle<int> (836, 836, 90, 30)) << c.width;
    }
}

TEST_F (EditorLayout, ControlsCarryTheirCaptionsAndTooltips)
{
    EXPECT_EQ (findById<juce::TextButton> (editor, "deleteChordSet").getButtonText(), juce::String::charToString ((juce::juce_wchar) 0x2715));
    EXPECT_FALSE (findById<juce::TextButton> (editor, "deleteChordSet").isEnabled());
    EXPECT_EQ (findById<juce::Label> (editor, "version").getText(), "v1.3.0");
    // A combo box has separate texts for an empty list and for a list with nothing chosen. Both
    // are set to the same words here, so both are checked.
    EXPECT_EQ (findById<juce::ComboBox> (editor, "savedChordsBox").getTextWhenNoChoicesAvailable(), "No saved custom chords yet");
    EXPECT_EQ (findById<juce::ComboBox> (editor, "savedChordsBox").getTextWhenNothingSelected(), "No saved custom chords yet");
    EXPECT_EQ (findById<juce::TextButton> (editor, "help").getTooltip(), "How Tonvale Mistrel works - a quick guide, using your own instrument");
    EXPECT_EQ (findById<juce::TextButton> (editor, "chordCount3").getTooltip(), "Show 3-chord patterns");
    EXPECT_EQ (findById<juce::TextButton> (editor, "snapRoot").getButtonText(), "ROOT");
    EXPECT_EQ (findButton (editor, "8 BARS").getButtonText(), "8 BARS");

    ASSERT_EQ (findById<juce::ComboBox> (editor, "keyBox").getNumItems(), 12);
    EXPECT_EQ (findById<juce::ComboBox> (editor, "keyBox").getItemText (0), "C");
    // Item indices start at 0 and IDs at 1, so the last key, at index 11, has ID 12. The tests
    // that turn IDs into key offsets depend on this numbering.
    EXPECT_EQ (findById<juce::ComboBox> (editor, "keyBox").getItemId (11), 12);
    EXPECT_EQ (findById<juce::ComboBox> (editor, "keyBox").getItemText (11), "B");
}

// A tooltip window watches the mouse for as long as it exists, asking the window system where it
// is several times a second: the window keeps one only while the mouse is over it, from control to
// control, and none once the mouse has left.
TEST_F (EditorUnderTheMouse, HasTooltipsOnlyWhileTheMouseIsOverIt)
{
    EXPECT_EQ (tooltips(), nullptr) << "the mouse has not come yet";

    moveMouseOver (findById<juce::TextButton> (editor, "saveChords"));
    // The pointer is kept to compare identity: moving between controls must keep this same window,
    // not destroy it and make another.
    auto* tipWindow = tooltips();
    ASSERT_NE (tipWindow, nullptr);
    // As a child of the content, the tooltip window is scaled by the same transform as the
    // controls.
    EXPECT_EQ (tipWindow->getParentComponent(), &findById<juce::Component> (editor, "content"));

    for (const auto* id : { "help", "keyBox", "chordMap", "map" })
    {
        moveMouseOver (findById<juce::Component> (editor, id));
        EXPECT_EQ (tooltips(), tipWindow) << id;
    }

    // A point 40 pixels past the right edge is outside the editor, so this event takes the mouse
    // out of the window. After it tipWindow must not be used again, and the return is checked only
    // against null.
    moveMouseTo ({ editor.getWidth() + 40, 10 });
    EXPECT_EQ (tooltips(), nullptr) << "the mouse has left";

    moveMouseOver (findById<juce::TextButton> (editor, "help"));
    EXPECT_NE (tooltips(), nullptr) << "the mouse is back";
}

TEST_F (EditorUnderTheMouse, TooltipsTakeTheWindowsScale)
{
    auto& saveButton = findById<juce::TextButton> (editor, "saveChords");
    const auto tip = saveButton.getTooltip();
    moveMouseOver (saveButton);
    ASSERT_NE (tooltips(), nullptr);
    // Held through every resize below. This relies on the mouse staying over the editor, because
    // the tooltip window goes away when the mouse leaves.
    auto& tooltipWindow = *tooltips();

    // One width below the design's, one equal to it and one above, so that shrinking, no scaling
    // and enlarging are all covered.
    for (const int width : { 511, 940, 1635 })
    {
        editor.setSize (width, EditorSizing::heightForWidth (width));
        const auto scale = (float) width / 940.0f;
        // Worked out after the resize, since the button's place in the window moves with the
        // scale.
        const auto mouse = editor.getLocalArea (&saveButton, saveButton.getLocalBounds()).getCentre();

        // Showing the tip directly avoids waiting for the hover delay. displayTip takes a screen
        // position, hence the conversion from editor coordinates.
        tooltipWindow.displayTip (editor.localPointToGlobal (mouse), tip);
        ASSERT_TRUE (tooltipWindow.isVisible()) << width;

        // The tip's own size is the design's; the window shows it at the window's scale, beside the
        // mouse and inside the window (rounded out to whole pixels).
        const auto designSize = tooltipWindow.getLocalBounds();
        const auto shown = editor.getLocalArea (&tooltipWindow, designSize);
        // The tolerance leaves room for the mapped rectangle being rounded outwards to whole
        // pixels on both sides.
        EXPECT_NEAR (shown.getWidth(), designSize.getWidth() * scale, 2.5f) << width;
        EXPECT_NEAR (shown.getHeight(), designSize.getHeight() * scale, 2.5f) << width;
        EXPECT_TRUE (editor.getLocalBounds().contains (shown)) << width;
        // The distance allowed between tip and mouse is 40 design units, scaled like everything
        // else: 22 pixels at a width of 511 and 70 at 1635.
        EXPECT_TRUE (shown.expanded (juce::roundToInt (40.0f * scale)).contains (mouse)) << width;

        // Hiding the tip makes the visibility check of the next width depend on a new displayTip
        // call and not on the tip left from this one.
        tooltipWindow.hideTip();
    }
}
