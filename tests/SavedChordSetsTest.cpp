// The saved custom chord sets of the editor: the list box, loading a chosen set, and the save and
// delete popovers, both on their own in a call-out box and opened by the editor's buttons.
#include "editor/DeleteChordsConfirmPopover.h"
#include "editor/EditorSizing.h"
#include "editor/PaintingHelpers.h"
#include "editor/Palette.h"
#include "editor/SaveChordsPopover.h"
#include "editor/TonvaleLookAndFeel.h"
#include "editor/TonvaleMistrelMidiFxEditor.h"
#include "tests/ComponentTestHelpers.h"
#include "tests/CustomChordNotes.h"
#include "tests/MessageLoop.h"
#include "tests/ProcessorHarness.h"
#include "tests/RealDesktop.h"
#include "tests/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace
{
using Chords = std::vector<std::vector<int>>;

juce::StringArray itemsOf (const juce::ComboBox& box)
{
    juce::StringArray items;

    for (int i = 0; i < box.getNumItems(); ++i)
        items.add (box.getItemText (i) + "#" + juce::String (box.getItemId (i)));

    return items;
}

// What the closed box reads: the chosen item, or else the text JUCE draws when nothing is chosen.
// (Its no-choices text only appears in the list that opens.)
juce::String shownText (const juce::ComboBox& box)
{
    return box.getSelectedId() != 0 ? box.getText() : box.getTextWhenNothingSelected();
}

void pressKey (juce::Component& component, int keyCode)
{
    component.keyPressed (juce::KeyPress (keyCode));
    runPendingMessages();
}

bool closeTo (juce::Colour actual, juce::Colour expected)
{
    const auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 2; };
    return near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
           && near (actual.getBlue(), expected.getBlue()) && near (actual.getAlpha(), expected.getAlpha());
}

// A popover in a call-out box of its own, as the editor shows it but without the modal state, so
// that whether the box closed is seen at once.
template <typename Popover>
struct BoxedPopover
{
    template <typename... Args>
    explicit BoxedPopover (Args&&... args)
        : popover (std::forward<Args> (args)...)
    {
        parent.setSize (600, 400);
        box = std::make_unique<juce::CallOutBox> (popover, juce::Rectangle<int> (280, 300, 40, 30), &parent);
    }

    bool isOpen() const { return box->isVisible(); }

    juce::Component parent;
    Popover popover;
    std::unique_ptr<juce::CallOutBox> box;
};

struct Layout
{
    juce::Rectangle<int> size;
    juce::Rectangle<int> first;
    juce::Rectangle<int> second;
};
} // namespace

//==============================================================================
TEST (SaveChordsPopover, ProposesTheInitialNameAndShowsAHintWhenEmpty)
{
    for (const auto& initialName : juce::StringArray { "", "Evening Set" })
    {
        SaveChordsPopover popover (initialName, nullptr);

        EXPECT_EQ (popover.getWidth(), 280);
        EXPECT_EQ (popover.getHeight(), 92);
        EXPECT_EQ (findById<juce::TextEditor> (popover, "chordSetName").getText(), initialName);
        EXPECT_EQ (findById<juce::TextEditor> (popover, "chordSetName").getTextToShowWhenEmpty(), "Name this progression...");
        EXPECT_FALSE (findById<juce::TextEditor> (popover, "chordSetName").isMultiLine());
        EXPECT_NO_THROW (findButton (popover, "SAVE")) << "its own SAVE button";
        EXPECT_EQ (findById<juce::TextEditor> (popover, "chordSetName").findColour (juce::TextEditor::focusedOutlineColourId), Palette::accent);
        EXPECT_EQ (findById<juce::TextEditor> (popover, "chordSetName").findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x14ffffff));
    }
}

TEST (SaveChordsPopover, LaysOutTheFieldAndTheButtonUnderTheTitle)
{
    // size, confirmButton, nameField
    const Layout cases[] = {
        { { 280, 92 }, { 196, 40, 72, 32 }, { 12, 40, 176, 32 } },
        { { 100, 60 }, { 16, 40, 72, 8 }, { 12, 40, 0, 8 } }, // no room for the gap or the field
        { { 20, 20 }, { 12, 12, 0, 0 }, { 12, 12, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SaveChordsPopover popover ("", nullptr);
        popover.setSize (c.size.getWidth(), c.size.getHeight());

        EXPECT_EQ (findButton (popover, "SAVE").getBounds(), c.first) << c.size.toString();
        EXPECT_EQ (findById<juce::TextEditor> (popover, "chordSetName").getBounds(), c.second) << c.size.toString();
    }
}

TEST (SaveChordsPopover, SavesTheTrimmedNameAndClosesOnlyWhenTheNameIsNotBlank)
{
    struct Trigger
    {
        const char* what;
        std::function<void (SaveChordsPopover&)> fire;
    };

    const Trigger triggers[] = {
        { "Return in the field", [] (SaveChordsPopover& p) { pressKey (findById<juce::TextEditor> (p, "chordSetName"), juce::KeyPress::returnKey); } },
        { "SAVE button", [] (SaveChordsPopover& p) {
             findButton (p, "SAVE").triggerClick();
             runPendingMessages();
         } },
    };

    struct Case
    {
        const char* typed;
        std::optional<juce::String> saved;
    };

    const Case cases[] = {
        { "Evening Set", juce::String ("Evening Set") },
        { "  Night Drive \t", juce::String ("Night Drive") },
        { "", std::nullopt },
        { "  \t ", std::nullopt },
    };

    for (const auto& trigger : triggers)
    {
        for (const auto& c : cases)
        {
            std::vector<juce::String> saves;
            BoxedPopover<SaveChordsPopover> boxed ("", [&saves] (const juce::String& name) { saves.push_back (name); });
            findById<juce::TextEditor> (boxed.popover, "chordSetName").setText (c.typed, false);

            trigger.fire (boxed.popover);

            if (c.saved.has_value())
            {
                EXPECT_EQ (saves, std::vector<juce::String> { *c.saved }) << trigger.what << " '" << c.typed << "'";
                EXPECT_FALSE (boxed.isOpen()) << trigger.what << " '" << c.typed << "'";
            }
            else
            {
                EXPECT_TRUE (saves.empty()) << trigger.what << " '" << c.typed << "'";
                EXPECT_TRUE (boxed.isOpen()) << trigger.what << " '" << c.typed << "'";
            }
        }
    }
}

TEST (SaveChordsPopover, EscapeInTheFieldClosesWithoutSaving)
{
    int saves = 0;
    BoxedPopover<SaveChordsPopover> boxed ("Evening Set", [&saves] (const juce::String&) { ++saves; });

    pressKey (findById<juce::TextEditor> (boxed.popover, "chordSetName"), juce::KeyPress::escapeKey);

    EXPECT_FALSE (boxed.isOpen());
    EXPECT_EQ (saves, 0);
}

TEST (SaveChordsPopover, ConfirmingWithoutAHandlerStillCloses)
{
    BoxedPopover<SaveChordsPopover> boxed ("Evening Set", nullptr);
    boxed.popover.commit();
    runPendingMessages();
    EXPECT_FALSE (boxed.isOpen());
}

//==============================================================================
TEST (DeleteChordsConfirmPopover, AsksAboutTheNamedSet)
{
    DeleteChordsConfirmPopover popover ("Evening Set", nullptr);

    EXPECT_EQ (popover.getWidth(), 260);
    EXPECT_EQ (popover.getHeight(), 92);
    EXPECT_EQ (findById<juce::Label> (popover, "deleteQuestion").getText(), "Delete \"Evening Set\"? This can't be undone.");
    EXPECT_EQ (findById<juce::Label> (popover, "deleteQuestion").getJustificationType(), juce::Justification (juce::Justification::topLeft));
    EXPECT_FLOAT_EQ (findById<juce::Label> (popover, "deleteQuestion").getMinimumHorizontalScale(), 0.7f);
    EXPECT_NO_THROW (findButton (popover, "DELETE"));
    EXPECT_EQ (findButton (popover, "DELETE").findColour (juce::TextButton::buttonColourId), juce::Colour (0xffe04040));
    EXPECT_EQ (findButton (popover, "DELETE").findColour (juce::TextButton::textColourOffId), juce::Colours::white);
}

namespace
{
// The characters that a label draws, as JUCE's look draws a label's text: fitted into its area
// less its border, on as many lines as the area's height holds, squeezed at most to its minimum
// horizontal scale, and cut short with an ellipsis when it still does not fit.
juce::String drawnText (const juce::Label& label)
{
    const auto font = label.getFont();
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds()).toFloat();
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, label.getText(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          label.getJustificationType(), juce::jmax (1, (int) (area.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());

    juce::String drawn;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        if (! glyphs.getGlyph (i).isWhitespace())
            drawn += juce::String::charToString (glyphs.getGlyph (i).getCharacter());

    return drawn;
}
} // namespace

// However long the set's name, the question keeps its end: the name is shortened with an ellipsis
// so that "This can't be undone." is drawn whole.
TEST (DeleteChordsConfirmPopover, ALongNameIsShortenedSoTheWholeQuestionShows)
{
    const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
    TonvaleLookAndFeel lookAndFeel;

    const struct
    {
        const char* name;
        bool shortened;
    } cases[] = {
        { "Evening Set", false },
        { "Verse and chorus for the long summer evening ballad, second version, with the bridge moved to the very end of the song after the last chorus", true },
        { "AVeryLongNameWithoutAnyBlanksThatCannotBeBrokenAnywhereAtAllNotEvenOnceNoMatterHowNarrowTheLabelIs", true },
    };

    for (const auto& c : cases)
    {
        const juce::String name (c.name);
        DeleteChordsConfirmPopover popover (name, nullptr);
        popover.setLookAndFeel (&lookAndFeel);
        const auto text = findById<juce::Label> (popover, "deleteQuestion").getText();

        EXPECT_TRUE (text.startsWith ("Delete \"")) << text;
        EXPECT_TRUE (text.endsWith ("\"? This can't be undone.")) << text;
        EXPECT_EQ (drawnText (findById<juce::Label> (popover, "deleteQuestion")), text.removeCharacters (" ")) << "cut when drawn: " << text;

        const auto shownName = text.fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false);

        if (c.shortened)
        {
            EXPECT_TRUE (shownName.endsWith (ellipsis)) << shownName;
            EXPECT_TRUE (name.startsWith (shownName.dropLastCharacters (1).trimEnd())) << shownName;
            EXPECT_GT (shownName.length(), 10) << "as much of the name as fits";
        }
        else
        {
            EXPECT_EQ (shownName, name);
        }

        writeSnapshot (render (popover), juce::String ("popover-delete-") + (c.shortened ? juce::String (name.length()) : juce::String ("short")) + ".png");
        popover.setLookAndFeel (nullptr);
    }
}

TEST (DeleteChordsConfirmPopover, LaysOutTheQuestionAboveTheButton)
{
    // size, confirmButton, messageLabel
    const Layout cases[] = {
        { { 260, 92 }, { 148, 48, 100, 32 }, { 12, 12, 236, 28 } },
        { { 80, 50 }, { 12, 12, 56, 26 }, { 12, 12, 56, 0 } }, // the button takes all there is
    };

    for (const auto& c : cases)
    {
        DeleteChordsConfirmPopover popover ("Evening Set", nullptr);
        popover.setSize (c.size.getWidth(), c.size.getHeight());

        EXPECT_EQ (findButton (popover, "DELETE").getBounds(), c.first) << c.size.toString();
        EXPECT_EQ (findById<juce::Label> (popover, "deleteQuestion").getBounds(), c.second) << c.size.toString();
    }
}

TEST (DeleteChordsConfirmPopover, DeleteConfirmsOnceAndCloses)
{
    for (const bool withHandler : { true, false })
    {
        int confirms = 0;
        std::function<void()> confirm;

        if (withHandler)
            confirm = [&confirms] { ++confirms; };

        BoxedPopover<DeleteChordsConfirmPopover> boxed ("Evening Set", confirm);

        findButton (boxed.popover, "DELETE").triggerClick();
        runPendingMessages();

        EXPECT_EQ (confirms, withHandler ? 1 : 0);
        EXPECT_FALSE (boxed.isOpen()) << withHandler;
    }
}

//==============================================================================
// Renders the popovers in the editor's look as PNG files in the temporary folder, for a person to
// look at, and checks the colours that are fixed.
TEST (SavedChordSetsPopovers, RenderInTheEditorsLook)
{
    TonvaleLookAndFeel lookAndFeel;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto onBackground = [] (juce::Colour c) { return Palette::background.overlaidWith (c); };

    struct Probe
    {
        const char* what;
        juce::Point<int> at;
        juce::Colour expected;
    };

    const auto check = [&] (juce::Component& popover, const char* fileName, std::initializer_list<Probe> probes) {
        popover.setLookAndFeel (&lookAndFeel);
        const auto image = render (popover);
        popover.setLookAndFeel (nullptr);

        juce::FileOutputStream out (folder.getChildFile (fileName));
        ASSERT_TRUE (out.openedOk());
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);

        for (const auto& probe : probes)
            EXPECT_TRUE (closeTo (image.getPixelAt (probe.at.x, probe.at.y), probe.expected))
                << fileName << ": " << probe.what << " is " << image.getPixelAt (probe.at.x, probe.at.y).toDisplayString (true);
    };

    SaveChordsPopover emptySave ("", nullptr);
    check (emptySave, "popover-save-empty.png",
           { { "background", { 4, 84 }, Palette::background },
             { "outline", { 0, 46 }, onBackground (Palette::outline) },
             { "name field", { 180, 66 }, onBackground (juce::Colour (0x14ffffff)) },
             { "SAVE button", { 200, 45 }, onBackground (juce::Colour (0xeb163056)) } });

    SaveChordsPopover namedSave ("Evening Set", nullptr);
    check (namedSave, "popover-save-named.png", { { "background", { 276, 84 }, Palette::background } });

    DeleteChordsConfirmPopover confirm ("Evening Set", nullptr);
    check (confirm, "popover-delete.png",
           { { "background", { 4, 84 }, Palette::background },
             { "outline", { 259, 46 }, onBackground (Palette::outline) },
             { "DELETE button", { 160, 54 }, juce::Colour (0xffe04040) } });
}

//==============================================================================
namespace
{
class SavedChordSets : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Close whatever popover a test left open, so that its box goes before the window.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        runPendingMessages();
    }

    TonvaleMistrelMidiFxEditor& openEditor()
    {
        editor = std::make_unique<TonvaleMistrelMidiFxEditor> (processor, display);
        return *editor;
    }

    void setChords (const Chords& chords)
    {
        replaceCustomChordNotes (processor, chords);
    }

    Chords currentChords() const
    {
        return customChordNotesOf (processor);
    }

    void saveSet (const juce::String& name, const Chords& chords)
    {
        setChords (chords);
        processor.saveCustomChordSet (name);
    }

    juce::File setFile (const juce::String& name) const
    {
        return home.chordsFolder().getChildFile (name + ".tmchords");
    }

    // Chooses a set in the box as a user's pick does: the box notifies, then the editor reacts.
    void choose (const juce::String& name)
    {
        auto& box = findById<juce::ComboBox> (*editor, "savedChordsBox");

        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == name)
                box.setSelectedId (box.getItemId (i));

        deliverChange (box);
    }

    // The popover of the call-out box the editor shows now, if it shows one.
    template <typename Popover>
    Popover* shownPopover() const
    {
        for (auto* child : findById (*editor, "content").getChildren())
            if (auto* box = dynamic_cast<juce::CallOutBox*> (child); box != nullptr && box->isVisible())
                for (auto* content : box->getChildren())
                    if (auto* popover = dynamic_cast<Popover*> (content))
                        return popover;

        return nullptr;
    }

    juce::CallOutBox* shownBox() const
    {
        for (auto* child : findById (*editor, "content").getChildren())
            if (auto* box = dynamic_cast<juce::CallOutBox*> (child); box != nullptr && box->isVisible())
                return box;

        return nullptr;
    }

    bool customModeOn() const
    {
        return processor.getModel().isCustomMode();
    }

    const Chords evening { { 0, 4, 7 }, { 0, 5, 9 }, { 2, 7, 11 } }; // ascending, as the processor keeps them
    const Chords morning { { 2, 5, 9 }, { 2, 7, 11 } };
    const Chords edits { { 1, 4, 8 } };

    TemporaryHome home;
    ProcessorHarness host;
    TonvaleMistrelMidiFxProcessor& processor = host.processor;
    FixedDisplaySettings display { DisplaySettings::PrimaryDisplay { { 0, 0, 1920, 1040 }, 1.0 }, "96" };
    std::unique_ptr<TonvaleMistrelMidiFxEditor> editor;
};
} // namespace

TEST_F (SavedChordSets, BoxListsTheSavedSetsSortedWithNothingSelected)
{
    struct Case
    {
        juce::StringArray saved;
        juce::StringArray listed; // name#id
        const char* shown;
    };

    const Case cases[] = {
        { {}, {}, "No saved custom chords yet" },
        { { "beta", "Alpha", "gamma" }, { "Alpha#1", "beta#2", "gamma#3" }, "Load a saved custom chord set..." },
        { { "Evening Set" }, { "Evening Set#1" }, "Load a saved custom chord set..." },
    };

    for (const auto& c : cases)
    {
        home.chordsFolder().deleteRecursively();

        for (const auto& name : c.saved)
            saveSet (name, evening);

        auto& box = findById<juce::ComboBox> (openEditor(), "savedChordsBox");

        EXPECT_EQ (itemsOf (box), c.listed) << c.saved.joinIntoString (",");
        EXPECT_EQ (shownText (box), c.shown) << c.saved.joinIntoString (",");
        EXPECT_EQ (box.getTextWhenNoChoicesAvailable(), "No saved custom chords yet");
        EXPECT_EQ (box.getSelectedId(), 0);
        EXPECT_TRUE (box.getText().isEmpty());
        EXPECT_FALSE (findById<juce::TextButton> (*editor, "deleteChordSet").isEnabled());
    }
}

TEST_F (SavedChordSets, ChoosingASetLoadsItAndEnablesDelete)
{
    saveSet ("Evening Set", evening);
    saveSet ("Morning", morning);
    setChords (edits);
    processor.getModel().setUseCustomProgression (false);
    openEditor();

    choose ("Evening Set");
    EXPECT_EQ (currentChords(), evening);
    EXPECT_TRUE (customModeOn());
    EXPECT_TRUE (findById<juce::TextButton> (*editor, "deleteChordSet").isEnabled());

    // Picking the set the box already shows is no change: edits since the load stay.
    setChords (edits);
    choose ("Evening Set");
    EXPECT_EQ (currentChords(), edits);

    choose ("Morning");
    EXPECT_EQ (currentChords(), morning);
}

TEST_F (SavedChordSets, SetWhoseFileVanishedLoadsNothingAndADeleteOnlyRefreshes)
{
    saveSet ("Gone", evening);
    saveSet ("Kept", morning);
    setChords (edits);
    openEditor();
    ASSERT_TRUE (setFile ("Gone").deleteFile());

    choose ("Gone");
    EXPECT_EQ (currentChords(), edits);
    EXPECT_EQ (findById<juce::Label> (*editor, "status").getText(), "Couldn't find \"Gone\": its file has been moved or deleted.");
    EXPECT_TRUE (findById<juce::TextButton> (*editor, "deleteChordSet").isEnabled());

    findById<juce::TextButton> (*editor, "deleteChordSet").onClick();
    auto* confirm = shownPopover<DeleteChordsConfirmPopover>();
    ASSERT_NE (confirm, nullptr);
    findButton (*confirm, "DELETE").onClick();
    runPendingMessages();

    EXPECT_EQ (itemsOf (findById<juce::ComboBox> (*editor, "savedChordsBox")), juce::StringArray ("Kept#1"));
    EXPECT_FALSE (findById<juce::TextButton> (*editor, "deleteChordSet").isEnabled());
    EXPECT_EQ (currentChords(), edits);
}

TEST_F (SavedChordSets, ADamagedSetLoadsNothingAndTheStatusLineSaysWhy)
{
    saveSet ("Evening Set", evening);
    setChords (edits);
    processor.getModel().setUseCustomProgression (false);
    openEditor();

    // Cut short: the root is never closed.
    ASSERT_TRUE (setFile ("Evening Set").replaceWithText ("<TonvaleMistrelCustomChords name=\"Evening Set\" chordCount=\"1\"><Slot notes=\"0,4,7\"/>"));
    choose ("Evening Set");

    EXPECT_EQ (currentChords(), edits);
    EXPECT_FALSE (customModeOn());
    EXPECT_EQ (findById<juce::Label> (*editor, "status").getText(), "Couldn't load \"Evening Set\": its file is damaged or isn't a chord set.");
    EXPECT_EQ (findById<juce::Label> (*editor, "status").findColour (juce::Label::textColourId).getARGB(), 0xfff87171u);
}

TEST_F (SavedChordSets, SaveProposesTheChosenNameAndSavesOverThatSet)
{
    saveSet ("Evening Set", evening);
    saveSet ("Morning", morning);
    openEditor();
    choose ("Evening Set");
    setChords (edits);

    findById<juce::TextButton> (*editor, "saveChords").onClick();
    auto* save = shownPopover<SaveChordsPopover>();
    ASSERT_NE (save, nullptr);
    EXPECT_EQ (findById<juce::TextEditor> (*save, "chordSetName").getText(), "Evening Set");
    EXPECT_EQ (findById<juce::TextEditor> (*save, "chordSetName").getHighlightedRegion(), juce::Range<int> (0, 11)) << "typing replaces the name";

    pressKey (findById<juce::TextEditor> (*save, "chordSetName"), juce::KeyPress::returnKey);

    EXPECT_EQ (shownBox(), nullptr);
    EXPECT_EQ (itemsOf (findById<juce::ComboBox> (*editor, "savedChordsBox")), juce::StringArray ("Evening Set#1", "Morning#2"));
    EXPECT_EQ (findById<juce::ComboBox> (*editor, "savedChordsBox").getSelectedId(), 0);
    EXPECT_TRUE (findById<juce::TextButton> (*editor, "deleteChordSet").isEnabled()) << "a save leaves the delete button alone";
    EXPECT_EQ (currentChords(), edits) << "a save never changes the custom chords";

    setChords (morning);
    ASSERT_TRUE (processor.loadCustomChordSet ("Evening Set"));
    EXPECT_EQ (currentChords(), edits);

    // With the box refilled nothing is chosen: the enabled delete button finds no name.
    findById<juce::TextButton> (*editor, "deleteChordSet").onClick();
    EXPECT_EQ (shownBox(), nullptr);
}

TEST_F (SavedChordSets, SaveWithNothingChosenStartsEmptyAndAddsTheNewSet)
{
    saveSet ("Morning", morning);
    openEditor();
    setChords (evening);

    findById<juce::TextButton> (*editor, "saveChords").onClick();
    auto* save = shownPopover<SaveChordsPopover>();
    ASSERT_NE (save, nullptr);
    EXPECT_TRUE (findById<juce::TextEditor> (*save, "chordSetName").getText().isEmpty());

    findById<juce::TextEditor> (*save, "chordSetName").insertTextAtCaret ("  Evening Set ");
    findButton (*save, "SAVE").onClick();
    runPendingMessages();

    EXPECT_EQ (shownBox(), nullptr);
    EXPECT_TRUE (setFile ("Evening Set").existsAsFile());
    EXPECT_EQ (itemsOf (findById<juce::ComboBox> (*editor, "savedChordsBox")), juce::StringArray ("Evening Set#1", "Morning#2"));
    EXPECT_FALSE (findById<juce::TextButton> (*editor, "deleteChordSet").isEnabled());
}

TEST_F (SavedChordSets, ClosingAPopoverAnyOtherWaySavesAndDeletesNothing)
{
    saveSet ("Evening Set", evening);
    openEditor();
    choose ("Evening Set");

    findById<juce::TextButton> (*editor, "saveChords").onClick();
    auto* save = shownPopover<SaveChordsPopover>();
    ASSERT_NE (save, nullptr);
    findById<juce::TextEditor> (*save, "chordSetName").setText ("Another", false);
    pressKey (findById<juce::TextEditor> (*save, "chordSetName"), juce::KeyPress::escapeKey);
    EXPECT_EQ (shownBox(), nullptr);
    EXPECT_FALSE (setFile ("Another").existsAsFile());

    findById<juce::TextButton> (*editor, "deleteChordSet").onClick();
    auto* box = shownBox();
    ASSERT_NE (box, nullptr);
    ASSERT_NE (shownPopover<DeleteChordsConfirmPopover>(), nullptr);
    pressKey (*box, juce::KeyPress::escapeKey);
    EXPECT_EQ (shownBox(), nullptr);
    EXPECT_TRUE (setFile ("Evening Set").existsAsFile());
    EXPECT_TRUE (findById<juce::TextButton> (*editor, "deleteChordSet").isEnabled());
    EXPECT_EQ (findById<juce::ComboBox> (*editor, "savedChordsBox").getText(), "Evening Set");
}

TEST_F (SavedChordSets, DeleteWithNothingChosenOpensNoPopover)
{
    saveSet ("Evening Set", evening);
    openEditor();

    findById<juce::TextButton> (*editor, "deleteChordSet").onClick();

    EXPECT_EQ (shownBox(), nullptr);
    EXPECT_TRUE (setFile ("Evening Set").existsAsFile());
}

TEST_F (SavedChordSets, ConfirmedDeleteRemovesTheFileAndKeepsTheLoadedChords)
{
    saveSet ("Evening Set", evening);
    saveSet ("Morning", morning);
    setChords (edits);
    openEditor();
    choose ("Evening Set");

    findById<juce::TextButton> (*editor, "deleteChordSet").onClick();
    auto* confirm = shownPopover<DeleteChordsConfirmPopover>();
    ASSERT_NE (confirm, nullptr);
    EXPECT_EQ (findById<juce::Label> (*confirm, "deleteQuestion").getText(), "Delete \"Evening Set\"? This can't be undone.");

    findButton (*confirm, "DELETE").onClick();
    runPendingMessages();

    EXPECT_EQ (shownBox(), nullptr);
    EXPECT_FALSE (setFile ("Evening Set").existsAsFile());
    EXPECT_TRUE (setFile ("Morning").existsAsFile());
    EXPECT_EQ (itemsOf (findById<juce::ComboBox> (*editor, "savedChordsBox")), juce::StringArray ("Morning#1"));
    EXPECT_EQ (findById<juce::ComboBox> (*editor, "savedChordsBox").getSelectedId(), 0);
    EXPECT_FALSE (findById<juce::TextButton> (*editor, "deleteChordSet").isEnabled());
    EXPECT_EQ (currentChords(), evening);
}

TEST_F (SavedChordSets, PopoverOutlivingTheWindowTouchesNothing)
{
    saveSet ("Evening Set", evening);
    openEditor();
    choose ("Evening Set");

    findById<juce::TextButton> (*editor, "deleteChordSet").onClick();
    juce::Component::SafePointer<DeleteChordsConfirmPopover> confirm (shownPopover<DeleteChordsConfirmPopover>());
    ASSERT_NE (confirm, nullptr);

    editor.reset(); // the host closes the window with the box still open
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0)
        << "a box left modal would swallow the next click";

    if (confirm != nullptr)
        findButton (*confirm, "DELETE").onClick();

    EXPECT_TRUE (setFile ("Evening Set").existsAsFile());

    runPendingMessages();
    EXPECT_EQ (confirm, nullptr) << "the box goes with the window";
}

TEST_F (SavedChordSets, TheClosedBoxSaysSoWhenThereAreNoSets)
{
    openEditor();
    auto& box = findById<juce::ComboBox> (*editor, "savedChordsBox");
    EXPECT_EQ (shownText (box), "No saved custom chords yet");

    // The first set saved: the box invites a choice.
    setChords (evening);
    findById<juce::TextButton> (*editor, "saveChords").onClick();
    auto* save = shownPopover<SaveChordsPopover>();
    ASSERT_NE (save, nullptr);
    findById<juce::TextEditor> (*save, "chordSetName").setText ("Evening Set", false);
    findButton (*save, "SAVE").onClick();
    runPendingMessages();
    EXPECT_EQ (shownText (box), "Load a saved custom chord set...");

    choose ("Evening Set");
    EXPECT_EQ (shownText (box), "Evening Set");

    // The last set deleted: nothing to load any more.
    findById<juce::TextButton> (*editor, "deleteChordSet").onClick();
    auto* confirm = shownPopover<DeleteChordsConfirmPopover>();
    ASSERT_NE (confirm, nullptr);
    findButton (*confirm, "DELETE").onClick();
    runPendingMessages();
    EXPECT_EQ (shownText (box), "No saved custom chords yet");
}

TEST_F (SavedChordSets, PopoversTakeTheWindowsScaleAndLeaveTheirButtonInSight)
{
    saveSet ("Evening Set", evening);
    openEditor();
    choose ("Evening Set");

    // Let the start-up size correction settle first, or a tick of it that comes due while a popover
    // closes puts the window back at its start width.
    while (! editor->isSizeCorrectionDone())
        editor->stepSizeCorrection();

    struct Opener
    {
        const char* what;
        juce::TextButton& button;
        juce::Point<int> designSize;
    };

    const Opener openers[] = {
        { "save", findById<juce::TextButton> (*editor, "saveChords"), { 280, 92 } },
        { "delete", findById<juce::TextButton> (*editor, "deleteChordSet"), { 260, 92 } },
    };

    for (const int width : { 511, 940, 1635 })
    {
        editor->setSize (width, EditorSizing::heightForWidth (width));
        const auto scale = (float) width / 940.0f;

        for (const auto& opener : openers)
        {
            const auto where = juce::String (opener.what) + " at " + juce::String (width);
            opener.button.onClick();
            auto* box = shownBox();
            ASSERT_NE (box, nullptr) << where;
            auto* popover = box->getChildComponent (0);
            ASSERT_NE (popover, nullptr) << where;

            // In window pixels, as the user sees them (rounded out to whole pixels).
            const auto popoverArea = editor->getLocalArea (popover, popover->getLocalBounds());
            const auto boxArea = editor->getLocalArea (box, box->getLocalBounds());
            const auto buttonArea = editor->getLocalArea (&opener.button, opener.button.getLocalBounds());

            EXPECT_NEAR (popoverArea.getWidth(), opener.designSize.x * scale, 2.5f) << where;
            EXPECT_NEAR (popoverArea.getHeight(), opener.designSize.y * scale, 2.5f) << where;
            EXPECT_FALSE (popoverArea.intersects (buttonArea)) << where << ": covers its own button";
            EXPECT_TRUE (editor->getLocalBounds().contains (boxArea)) << where;

            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            runPendingMessages();
            ASSERT_EQ (shownBox(), nullptr) << where;
        }
    }
}

TEST_F (SavedChordSets, KeyAndLoopAfterALoadActOnTheLoadedChords)
{
    saveSet ("Evening Set", evening);
    setChords (edits);
    processor.getModel().setUseCustomProgression (false);
    openEditor();

    // A filter that lists nothing, so the browser shows no pattern while the set plays.
    findById<juce::ComboBox> (*editor, "modeBox").setSelectedId (10, juce::sendNotification); // Favorites, none yet
    deliverChange (findById<juce::ComboBox> (*editor, "modeBox"));
    ASSERT_TRUE (findById<juce::ComboBox> (*editor, "patternBox").getNumItems() == 0);
    const int loop = processor.getModel().getSelection().loopBars;

    choose ("Evening Set");
    editor->timerCallback();
    ASSERT_TRUE (customModeOn());
    ASSERT_EQ (currentChords(), evening);

    clickStepper (findById<StepperControl> (*editor, "keyStepper"), +1);
    deliverChange (findById<juce::ComboBox> (*editor, "keyBox"));
    EXPECT_TRUE (customModeOn());
    EXPECT_EQ (currentChords(), (Chords { { 1, 5, 8 }, { 1, 6, 10 }, { 3, 8, 0 } })) << "a semitone up, each chord in its own order";
    EXPECT_EQ (findById<juce::ComboBox> (*editor, "keyBox").getSelectedId(), processor.getModel().getSelection().keyOffset + 1);

    const int other = loop == 4 ? 8 : 4;
    const auto loopCaption = juce::String (other) + " BARS";
    findButton (*editor, loopCaption).onClick();
    EXPECT_TRUE (customModeOn());
    EXPECT_EQ (processor.getModel().getSelection().loopBars, other);
    EXPECT_EQ (findButton (*editor, loopCaption).findColour (juce::TextButton::buttonColourId), Palette::accent) << "lit";
    EXPECT_EQ (currentChords().size(), 3u);
}

//==============================================================================
namespace
{
// Where two pictures of the same size differ by more than rounding (a repaint of part of a window
// draws the edges it cuts through a shade differently): the smallest rectangle that holds every
// such pixel (all of the pictures when their sizes differ), empty where they agree.
juce::Rectangle<int> differenceArea (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return { 0, 0, juce::jmax (1, a.getWidth(), b.getWidth()), juce::jmax (1, a.getHeight(), b.getHeight()) };

    const auto near = [] (juce::uint8 x, juce::uint8 y) { return std::abs ((int) x - (int) y) <= 16; };
    juce::Rectangle<int> area;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);

            if (! (near (p.getRed(), q.getRed()) && near (p.getGreen(), q.getGreen()) && near (p.getBlue(), q.getBlue())))
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
        }

    return area;
}

// The editor in a window of its own at the foot of the screen, as a host shows it, used with the
// system's own mouse: the clicks reach it, and the list a box opens, through the window system, and
// what the window shows is read off the screen. With no room under the box of saved sets, its list
// opens upwards over the window, which must paint itself again where the list was.
class SavedChordSetsWithTheMouse : public SavedChordSets
{
protected:
    // The window system answers in its own time. Wine on a bare X server (the test runs') holds the
    // program for two seconds on each window it withdraws, waiting for a window manager to confirm
    // it: closing a list and the four windows of its drop shadow takes ten.
    template <typename Condition>
    static bool waitFor (Condition condition)
    {
        return runMessagesUntil (condition, 60000);
    }

    void SetUp() override
    {
        ASSERT_TRUE (desktop.isAvailable()) << "no display whose pointer can be moved (on Linux: an X server with XTEST and libXtst)";

        saveSet ("Evening Set", evening);
        saveSet ("Morning", morning);
        setChords (edits);
        processor.getModel().setUseCustomProgression (false);
        openEditor();

        // One window pixel a design pixel, so that the chord map can be compared with one painted
        // on its own; the start-up size correction would undo the size.
        while (! editor->isSizeCorrectionDone())
            editor->stepSizeCorrection();

        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        ASSERT_TRUE (screen.getWidth() >= EditorSizing::contentWidth + 40 && screen.getHeight() >= EditorSizing::contentHeight)
            << "the screen (" << screen.toString() << ") cannot hold the window; the test scripts' is 1920 x 1200";

        // The bottom right corner keeps the window clear of the other tests' windows, which open at
        // the top left.
        editor->setBounds (screen.getRight() - EditorSizing::contentWidth, screen.getBottom() - EditorSizing::contentHeight,
                           EditorSizing::contentWidth, EditorSizing::contentHeight);
        // Shown without being activated, as a host shows a plug-in's window: Wine takes a window
        // that a program activates off the screen and maps it again, and loses a click meanwhile.
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    void TearDown() override
    {
        SavedChordSets::TearDown();

        if (editor != nullptr)
            editor->removeFromDesktop();
    }

    // A click as a hand makes it: the pointer arrives, the button goes down and comes up.
    void clickAt (juce::Point<int> screenPosition)
    {
        desktop.moveMouseTo (screenPosition);
        ASSERT_TRUE (waitFor ([screenPosition] { return mousePosition() == screenPosition; })) << "the pointer never came";
        desktop.pressLeftButton();
        desktop.releaseLeftButton();
    }

    // Where the window under the pointer last saw it.
    static juce::Point<int> mousePosition()
    {
        return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    }

    // The pointer leaves the window for the screen beside it.
    void moveMouseAway()
    {
        const auto window = editor->getScreenBounds();
        desktop.moveMouseTo ({ window.getX() - 20, window.getCentreY() });
    }

    // The list the box opened: the visible window of this program besides the editor's that holds
    // the items (on Windows, the windows of its drop shadow lie around it).
    juce::Component* openList() const
    {
        auto& shown = juce::Desktop::getInstance();

        for (int i = 0; i < shown.getNumComponents(); ++i)
            if (auto* window = shown.getComponent (i); window != editor.get() && window->isVisible() && window->getNumChildComponents() > 0)
                return window;

        return nullptr;
    }

    // An item of the open list by its place, top first.
    static juce::Component* itemOf (juce::Component& list, int index)
    {
        std::vector<juce::Component*> items (list.getChildren().begin(), list.getChildren().end());
        std::sort (items.begin(), items.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
        return index < (int) items.size() ? items[(size_t) index] : nullptr;
    }

    // The window's pixels as the screen shows them, and as its components paint them now.
    juce::Image onScreen() const { return desktop.capture (editor->getScreenBounds()); }
    juce::Image painted() const { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    // A chord map of its own, painted from the processor's state now, where the window's lies.
    juce::Image freshChordMap() const
    {
        auto& shownMap = findById<PianoRollDisplay> (*editor, "chordMap");
        PianoRollDisplay map (&processor);
        map.setBounds (shownMap.getBounds());
        map.setBackdrop ([&map] (juce::Graphics& g) {
            g.setOrigin (-map.getPosition());
            drawGridBackground (g, { 0, 0, EditorSizing::contentWidth, EditorSizing::contentHeight });
        });
        map.tick();
        return render (map);
    }

    // The window's chord map as it paints itself, without the steppers over it.
    juce::Image paintedChordMap() const
    {
        return render (findById<PianoRollDisplay> (*editor, "chordMap"));
    }

    // Whether the screen comes to show the window as its components paint it (and, if asked, as
    // something other than an earlier picture). When it does not, it says where they disagree and
    // keeps the pictures for a person to look at.
    ::testing::AssertionResult screenComesToShowTheWindow (const juce::String& when, const juce::Image& unlike = {}) const
    {
        juce::Rectangle<int> differing;
        bool changed = true;

        if (waitFor ([&] {
                const auto shown = onScreen();
                differing = differenceArea (shown, painted());
                changed = ! unlike.isValid() || ! differenceArea (shown, unlike).isEmpty();
                return differing.isEmpty() && changed;
            }))
            return ::testing::AssertionSuccess();

        writeSnapshot (onScreen(), "saved-sets-mouse-" + when + "-screen.png");
        writeSnapshot (painted(), "saved-sets-mouse-" + when + "-painted.png");
        return ::testing::AssertionFailure() << "the screen differs from the window's painting at " << differing.toString()
                                             << (changed ? "" : ", and shows what it showed before");
    }

    // Whether the window's chord map comes to paint what a map of its own paints for the processor.
    ::testing::AssertionResult chordMapComesToShowTheProcessorsChords() const
    {
        juce::Rectangle<int> differing;

        if (waitFor ([&] { return (differing = differenceArea (paintedChordMap(), freshChordMap())).isEmpty(); }))
            return ::testing::AssertionSuccess();

        writeSnapshot (paintedChordMap(), "saved-sets-mouse-map-painted.png");
        writeSnapshot (freshChordMap(), "saved-sets-mouse-map-fresh.png");
        return ::testing::AssertionFailure() << "the chord map differs from a fresh one at " << differing.toString();
    }

    RealDesktop desktop;
};
} // namespace

// A set picked with the mouse from the list the box opens loads, and the window shows it
// and keeps repainting: the box names the set, the chord map shows its chords, nothing of the list
// stays on the screen, and the pointer over the chord map lights a boundary.
TEST_F (SavedChordSetsWithTheMouse, APickFromTheListShowsTheSetAndTheWindowKeepsRepainting)
{
    auto& box = findById<juce::ComboBox> (*editor, "savedChordsBox");
    auto& map = findById<PianoRollDisplay> (*editor, "chordMap");

    ASSERT_TRUE (screenComesToShowTheWindow ("opened")) << "the window never showed on the screen as it paints itself";

    const struct
    {
        const char* name;
        int item;
        const Chords& chords;
    } picks[] = { { "Evening Set", 0, evening }, { "Morning", 1, morning } };

    for (const auto& pick : picks)
    {
        SCOPED_TRACE (pick.name);

        clickAt (box.getScreenBounds().getCentre());
        // The list closes itself when the program loses the foreground, so it is held by a pointer
        // that knows when it has gone.
        juce::Component::SafePointer<juce::Component> list;
        ASSERT_TRUE (waitFor ([&] { return (list = openList()) != nullptr && list->isShowing(); })) << "the list never opened";
        EXPECT_TRUE (list->getScreenBounds().intersects (editor->getScreenBounds())) << "the list opens over the window";

        // JUCE's list ignores a release within a quarter of a second of its opening (the release of
        // the click that opened it); a hand takes longer to reach an item.
        const auto opened = juce::Time::getMillisecondCounter();
        waitFor ([opened] { return juce::Time::getMillisecondCounter() > opened + 300; });

        ASSERT_TRUE (list != nullptr) << "the list closed before the pick";
        auto* item = itemOf (*list, pick.item);
        ASSERT_NE (item, nullptr);
        const auto listArea = list->getScreenBounds();
        clickAt (item->getScreenBounds().getCentre());

        ASSERT_TRUE (waitFor ([&] { return currentChords() == pick.chords; })) << "the pick never loaded the set";
        EXPECT_TRUE (customModeOn());
        moveMouseAway();

        EXPECT_TRUE (waitFor ([this] { return openList() == nullptr; })) << "the list stays open";
        EXPECT_EQ (box.getText(), pick.name);
        EXPECT_TRUE (findById<juce::TextButton> (*editor, "deleteChordSet").isEnabled());
        EXPECT_TRUE (chordMapComesToShowTheProcessorsChords()) << "the chord map never painted the set";
        EXPECT_TRUE (screenComesToShowTheWindow (pick.name)) << "the screen never showed the window as it paints itself, where the list was ("
                                                             << editor->getLocalArea (nullptr, listArea).toString() << ") or anywhere";
    }

    // The pointer over the first boundary of the chord map lights it, on the screen too.
    const auto before = onScreen();
    const auto boundaryX = map.getLayout().getBoundaryPositions().at (0).x;
    desktop.moveMouseTo (map.localPointToGlobal (juce::Point<float> (boundaryX, (float) map.getHeight() * 0.5f)).roundToInt());

    EXPECT_TRUE (waitFor ([&] { return map.getHoveredBoundary() == 0; })) << "the chord map never saw the pointer";
    EXPECT_TRUE (screenComesToShowTheWindow ("hovered", before)) << "the pointer over the chord map changed nothing on the screen";
}
