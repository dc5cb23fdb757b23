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
class EditorLayout : public ::testing::Test
{
protected:
    TemporaryHome home; // no saved chord sets
    TonvaleMistrelMidiFxProcessor processor;
    FixedDisplaySettings display { DisplaySettings::PrimaryDisplay { { 0, 0, 1920, 1040 }, 1.0 }, "96" };
    TonvaleMistrelMidiFxEditor editor { processor, display };
};

std::string describe (juce::Rectangle<int> r)
{
    return r.toString().toStdString();
}
} // namespace

TEST_F (EditorLayout, PlacesEveryControlAtItsDesignPosition)
{
    auto& e = editor;
    const struct
    {
        const char* name;
        juce::Rectangle<int> actual;
        juce::Rectangle<int> expected;
    } cases[] = {
        { "helpOverlay", e.helpOverlay.getBounds(), { 0, 0, 940, 880 } },
        { "dropOverlay", e.dropOverlay.getBounds(), { 0, 0, 940, 880 } },
        { "headerArea", e.headerArea, { 14, 14, 912, 80 } },
        { "mapButton", e.headerBar.mapButton.getBounds(), { 14, 19, 64, 20 } },
        { "pianoButton", e.headerBar.pianoButton.getBounds(), { 828, 19, 64, 20 } },
        { "helpButton", e.headerBar.helpButton.getBounds(), { 900, 18, 22, 22 } },
        { "updateLink", e.headerBar.updateLink.getBounds(), { 14, 95, 320, 14 } },
        { "versionLabel", e.headerBar.versionLabel.getBounds(), { 606, 95, 320, 14 } },
        { "browserCardArea", e.browserCardArea, { 14, 110, 912, 136 } },
        { "modeBox", e.patternBrowser.modeBox.getBounds(), { 32, 142, 160, 30 } },
        { "keyBox", e.patternBrowser.keyBox.getBounds(), { 211, 142, 72, 30 } },
        { "keyStepper", e.patternBrowser.keyStepper.getBounds(), { 287, 142, 20, 30 } },
        { "chord count 1", e.patternBrowser.chordCountButtons[0].getBounds(), { 326, 142, 38, 30 } },
        { "chord count 2", e.patternBrowser.chordCountButtons[1].getBounds(), { 368, 142, 38, 30 } },
        { "chord count 3", e.patternBrowser.chordCountButtons[2].getBounds(), { 410, 142, 38, 30 } },
        { "chord count 4", e.patternBrowser.chordCountButtons[3].getBounds(), { 452, 142, 38, 30 } },
        { "TRIADS", e.patternBrowser.qualityButtons[0].getBounds(), { 509, 142, 70, 30 } },
        { "4 NOTES", e.patternBrowser.qualityButtons[1].getBounds(), { 583, 142, 70, 30 } },
        { "5 NOTES", e.patternBrowser.qualityButtons[2].getBounds(), { 657, 142, 70, 30 } },
        { "descriptorBox", e.patternBrowser.descriptorBox.getBounds(), { 746, 142, 160, 30 } },
        { "1 BAR", e.patternBrowser.loopButtons[0].getBounds(), { 32, 200, 52, 30 } },
        { "2 BARS", e.patternBrowser.loopButtons[1].getBounds(), { 88, 200, 52, 30 } },
        { "4 BARS", e.patternBrowser.loopButtons[2].getBounds(), { 144, 200, 52, 30 } },
        { "8 BARS", e.patternBrowser.loopButtons[3].getBounds(), { 200, 200, 54, 30 } },
        { "patternBox", e.patternBrowser.patternBox.getBounds(), { 292, 200, 410, 30 } },
        { "patternStepper", e.patternBrowser.patternStepper.getBounds(), { 706, 200, 20, 30 } },
        { "favoriteStar", e.patternBrowser.favoriteStar.getBounds(), { 730, 200, 22, 30 } },
        { "previewButton", e.previewAndRecord.previewButton.getBounds(), { 790, 200, 118, 30 } },
        { "snapCardArea", e.snapCardArea, { 14, 262, 912, 78 } },
        { "CHORDS", e.snapControls.snapModeButtons[0].getBounds(), { 32, 294, 70, 30 } },
        { "ROOT", e.snapControls.snapModeButtons[1].getBounds(), { 106, 294, 70, 30 } },
        { "KEY", e.snapControls.snapModeButtons[2].getBounds(), { 180, 294, 72, 30 } },
        { "spreadVoicingButton", e.snapControls.spreadVoicingButton.getBounds(), { 325, 286, 130, 30 } },
        { "recordButton", e.previewAndRecord.recordButton.getBounds(), { 512, 278, 190, 46 } },
        { "takeDragArea", e.previewAndRecord.takeDragArea.getBounds(), { 718, 278, 190, 46 } },
        { "statusLabel", e.customChords.statusLabel.getBounds(), { 204, 356, 722, 18 } },
        { "pianoRoll", e.pianoRoll.getBounds(), { 14, 374, 912, 430 } },
        { "rotateStepper", e.rotateAndShift.rotateStepper.getBounds(), { 418, 768, 104, 26 } },
        { "shiftStepper", e.rotateAndShift.shiftStepper.getBounds(), { 886, 547, 30, 84 } },
        { "learnButton", e.customChords.learnButton.getBounds(), { 14, 836, 84, 30 } },
        { "importButton", e.customChords.importButton.getBounds(), { 102, 836, 120, 30 } },
        { "addChordButton", e.customChords.addChordButton.getBounds(), { 238, 836, 110, 30 } },
        { "removeChordButton", e.customChords.removeChordButton.getBounds(), { 364, 836, 110, 30 } },
        { "clearButton", e.customChords.clearButton.getBounds(), { 490, 836, 100, 30 } },
        { "savedChordsBox", e.savedChordSets.savedChordsBox.getBounds(), { 606, 836, 174, 30 } },
        { "deleteSetButton", e.savedChordSets.deleteSetButton.getBounds(), { 784, 836, 36, 30 } },
        { "saveButton", e.savedChordSets.saveButton.getBounds(), { 836, 836, 90, 30 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected) << c.name << ": " << describe (c.actual);
}

TEST_F (EditorLayout, CaptionsOneForEachSectionInLayoutOrder)
{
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

    ASSERT_EQ (editor.captions.size(), std::size (expected));

    for (size_t i = 0; i < editor.captions.size(); ++i)
    {
        EXPECT_EQ (editor.captions[i].text, expected[i].text) << i;
        EXPECT_EQ (editor.captions[i].area, expected[i].area) << i << ": " << describe (editor.captions[i].area);
    }

    // A second layout pass rebuilds the list rather than appending to it.
    editor.layoutContent();
    EXPECT_EQ (editor.captions.size(), std::size (expected));
}

TEST_F (EditorLayout, EqualGapSharesTheSpaceLeftBetweenSections)
{
    EXPECT_EQ (TonvaleMistrelMidiFxEditor::equalGap (876, { 160, 96, 164, 218, 160 }), 19);
    EXPECT_EQ (TonvaleMistrelMidiFxEditor::equalGap (876, { 222, 460, 118 }), 38);
    EXPECT_EQ (TonvaleMistrelMidiFxEditor::equalGap (100, { 60, 60 }), -20); // truncates toward zero
    EXPECT_EQ (TonvaleMistrelMidiFxEditor::equalGap (101, { 50, 60, 60 }), -34);
    EXPECT_EQ (TonvaleMistrelMidiFxEditor::equalGap (876, { 200 }), 16);
    EXPECT_EQ (TonvaleMistrelMidiFxEditor::equalGap (876, {}), 16);
}

TEST_F (EditorLayout, ControlsStayInsideTheDesignAndDoNotOverlap)
{
    auto& shell = editor.contentShell;
    std::vector<juce::Component*> placed;

    for (auto* child : shell.getChildren())
    {
        if (child == &editor.helpOverlay || child == &editor.dropOverlay)
            continue;

        // A slice spans the design; its controls are what it places.
        if (auto* slice = dynamic_cast<EditorSlice*> (child))
        {
            for (auto* control : slice->getChildren())
            {
                EXPECT_TRUE (shell.getLocalBounds().contains (control->getBounds())) << describe (control->getBounds());
                placed.push_back (control);
            }

            continue;
        }

        EXPECT_TRUE (shell.getLocalBounds().contains (child->getBounds())) << describe (child->getBounds());
        placed.push_back (child);
    }

    const auto& steppers = editor.rotateAndShift;

    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j)
        {
            const bool stepperOverRoll = (placed[i] == &editor.pianoRoll || placed[j] == &editor.pianoRoll)
                                         && (placed[i] == &steppers.rotateStepper || placed[j] == &steppers.rotateStepper
                                             || placed[i] == &steppers.shiftStepper || placed[j] == &steppers.shiftStepper);

            if (! stepperOverRoll)
            {
                EXPECT_FALSE (placed[i]->getBounds().intersects (placed[j]->getBounds()))
                    << describe (placed[i]->getBounds()) << " overlaps " << describe (placed[j]->getBounds());
            }
        }
}

TEST_F (EditorLayout, EverySliceFillsTheDesignAndHoldsItsControlsWithTheSteppersOnTop)
{
    auto& header = editor.headerBar;
    auto& browser = editor.patternBrowser;
    auto& snap = editor.snapControls;
    auto& previewAndRecord = editor.previewAndRecord;
    auto& steppers = editor.rotateAndShift;
    auto& custom = editor.customChords;
    auto& saved = editor.savedChordSets;

    struct Slice
    {
        const char* name;
        EditorSlice& slice;
        std::vector<juce::Component*> controls;
    };

    const Slice slices[] = {
        { "header", header, { &header.helpButton, &header.pianoButton, &header.mapButton, &header.updateLink, &header.versionLabel } },
        { "browser", browser, { &browser.modeBox, &browser.descriptorBox, &browser.patternBox, &browser.patternStepper, &browser.favoriteStar, &browser.keyBox, &browser.keyStepper, &browser.chordCountButtons[0], &browser.chordCountButtons[1], &browser.chordCountButtons[2], &browser.chordCountButtons[3], &browser.qualityButtons[0], &browser.qualityButtons[1], &browser.qualityButtons[2], &browser.loopButtons[0], &browser.loopButtons[1], &browser.loopButtons[2], &browser.loopButtons[3] } },
        { "snap", snap, { &snap.spreadVoicingButton, &snap.snapModeButtons[0], &snap.snapModeButtons[1], &snap.snapModeButtons[2] } },
        { "preview and record", previewAndRecord, { &previewAndRecord.previewButton, &previewAndRecord.recordButton, &previewAndRecord.takeDragArea } },
        { "steppers", steppers, { &steppers.rotateStepper, &steppers.shiftStepper } },
        { "custom chords", custom, { &custom.learnButton, &custom.importButton, &custom.statusLabel, &custom.clearButton, &custom.addChordButton, &custom.removeChordButton } },
        { "saved sets", saved, { &saved.savedChordsBox, &saved.saveButton, &saved.deleteSetButton } },
    };

    for (const auto& s : slices)
    {
        // At an offset, a slice would round its controls differently under the window's scale.
        EXPECT_EQ (s.slice.getParentComponent(), &editor.contentShell) << s.name;
        EXPECT_EQ (s.slice.getBounds(), editor.contentShell.getLocalBounds()) << s.name;
        EXPECT_EQ ((size_t) s.slice.getNumChildComponents(), s.controls.size()) << s.name << " holds controls the table misses";

        for (auto* control : s.controls)
        {
            EXPECT_EQ (control->getParentComponent(), &s.slice) << s.name;

            // A click on a shown control reaches it through every slice that spans the design.
            if (control->isVisible())
            {
                auto* hit = editor.contentShell.getComponentAt (control->getBounds().getCentre());
                EXPECT_TRUE (hit == control || control->isParentOf (hit)) << s.name << ", " << describe (control->getBounds());
            }
        }
    }

    const juce::Component* editorsOwn[] = { &editor.helpOverlay, &editor.pianoRoll, &editor.dropOverlay };

    for (const auto* own : editorsOwn)
        EXPECT_EQ (own->getParentComponent(), &editor.contentShell);

    const auto& children = editor.contentShell.getChildren();
    EXPECT_EQ (topmostChild (editor.contentShell), &steppers);
    EXPECT_EQ (topmostChild (steppers), &steppers.shiftStepper);
    EXPECT_EQ (topmostChild (steppers, 1), &steppers.rotateStepper);

    // The overlays start hidden; the help overlay lies at the bottom until it is opened.
    EXPECT_FALSE (editor.helpOverlay.isVisible());
    EXPECT_FALSE (editor.dropOverlay.isVisible());
    EXPECT_FALSE (header.updateLink.isVisible());
    EXPECT_EQ (children.getFirst(), &editor.helpOverlay);
    bool allowsClicks = true, allowsClicksOnChildren = true;
    editor.dropOverlay.getInterceptsMouseClicks (allowsClicks, allowsClicksOnChildren);
    EXPECT_FALSE (allowsClicks || allowsClicksOnChildren) << "the drop veil must never swallow clicks";
}

TEST_F (EditorLayout, ContentIsScaledByTheWindowWidth)
{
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
        EXPECT_EQ (editor.contentShell.getBounds(), juce::Rectangle<int> (0, 0, 940, 880)) << c.width;
        EXPECT_EQ (editor.contentShell.getTransform(), juce::AffineTransform::scale (c.scale)) << c.width;

        // The layout is untouched by the window size.
        EXPECT_EQ (editor.savedChordSets.saveButton.getBounds(), juce::Rectangle<int> (836, 836, 90, 30)) << c.width;
    }
}

TEST_F (EditorLayout, ControlsCarryTheirCaptionsAndTooltips)
{
    EXPECT_EQ (editor.savedChordSets.deleteSetButton.getButtonText(), juce::String::charToString ((juce::juce_wchar) 0x2715));
    EXPECT_FALSE (editor.savedChordSets.deleteSetButton.isEnabled());
    EXPECT_EQ (editor.headerBar.versionLabel.getText(), "v1.3.0");
    EXPECT_EQ (editor.savedChordSets.savedChordsBox.getTextWhenNoChoicesAvailable(), "No saved custom chords yet");
    EXPECT_EQ (editor.savedChordSets.savedChordsBox.getTextWhenNothingSelected(), "No saved custom chords yet");
    EXPECT_EQ (editor.headerBar.helpButton.getTooltip(), "How Tonvale Mistrel works - a quick guide, using your own instrument");
    EXPECT_EQ (editor.patternBrowser.chordCountButtons[2].getTooltip(), "Show 3-chord patterns");
    EXPECT_EQ (editor.snapControls.snapModeButtons[1].getButtonText(), "ROOT");
    EXPECT_EQ (editor.patternBrowser.loopButtons[3].getButtonText(), "8 BARS");

    ASSERT_EQ (editor.patternBrowser.keyBox.getNumItems(), 12);
    EXPECT_EQ (editor.patternBrowser.keyBox.getItemText (0), "C");
    EXPECT_EQ (editor.patternBrowser.keyBox.getItemId (11), 12);
    EXPECT_EQ (editor.patternBrowser.keyBox.getItemText (11), "B");
}

TEST_F (EditorLayout, TooltipsTakeTheWindowsScale)
{
    const auto tip = editor.savedChordSets.saveButton.getTooltip();

    for (const int width : { 511, 940, 1635 })
    {
        editor.setSize (width, EditorSizing::heightForWidth (width));
        const auto scale = (float) width / 940.0f;
        const auto mouse = editor.getLocalArea (&editor.savedChordSets.saveButton, editor.savedChordSets.saveButton.getLocalBounds()).getCentre();

        editor.tooltipWindow.displayTip (editor.localPointToGlobal (mouse), tip);
        ASSERT_TRUE (editor.tooltipWindow.isVisible()) << width;

        // The tip's own size is the design's; the window shows it at the window's scale, beside the
        // mouse and inside the window (rounded out to whole pixels).
        const auto designSize = editor.tooltipWindow.getLocalBounds();
        const auto shown = editor.getLocalArea (&editor.tooltipWindow, designSize);
        EXPECT_NEAR (shown.getWidth(), designSize.getWidth() * scale, 2.5f) << width;
        EXPECT_NEAR (shown.getHeight(), designSize.getHeight() * scale, 2.5f) << width;
        EXPECT_TRUE (editor.getLocalBounds().contains (shown)) << width;
        EXPECT_TRUE (shown.expanded (juce::roundToInt (40.0f * scale)).contains (mouse)) << width;

        editor.tooltipWindow.hideTip();
    }
}
