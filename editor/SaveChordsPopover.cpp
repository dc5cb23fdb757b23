/*
 * Asks for a name, hands it trimmed to a callback and then closes the call-out box around the
 * panel. Return in the field and the SAVE button both lead to commit, while Escape goes straight
 * to closing. The panel keeps no pointer to its box but looks it up among its parents at the
 * moment of closing.
 */
#include "editor/SaveChordsPopover.h"

#include "editor/Fonts.h"
#include "editor/Palette.h"

namespace
{
const juce::Colour fieldFill { 0x14ffffff };

void dismissEnclosingCallOutBox (juce::Component& content)
{
    // Without an enclosing box nothing happens. JUCE's dismiss posts a message instead of deleting
    // the box at once, so the key or click handler that got here can still return through this
    // panel.
    if (auto* box = content.findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}
} // namespace

SaveChordsPopover::SaveChordsPopover (const juce::String& initialName, std::function<void (const juce::String&)> save)
    : onSave (std::move (save))
{
    setSize (280, 92);
    // The box is modal: Tab goes round its own controls, never to the window behind it.
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    nameField.setFont (makeFont ("Regular", 13.0f));
    nameField.setJustification (juce::Justification::centredLeft); // centred in the 32-pixel row
    nameField.setColour (juce::TextEditor::backgroundColourId, fieldFill);
    nameField.setColour (juce::TextEditor::textColourId, Palette::textPrimary);
    nameField.setColour (juce::TextEditor::outlineColourId, Palette::outline);
    nameField.setColour (juce::TextEditor::focusedOutlineColourId, Palette::accent);
    nameField.setTextToShowWhenEmpty ("Name this progression...", Palette::textSecondary);

    if (initialName.isNotEmpty())
        nameField.setText (initialName, false);

    nameField.setComponentID ("chordSetName");
    nameField.setTitle ("Name");
    nameField.onReturnKey = [this] { commit(); };

    // The field keeps Escape from reaching the call-out box, so it closes the box itself; closing
    // this way saves nothing.
    nameField.onEscapeKey = [this] { dismissEnclosingCallOutBox (*this); };
    addAndMakeVisible (nameField);

    confirmButton.onClick = [this] { commit(); };
    addAndMakeVisible (confirmButton);
}

SaveChordsPopover::~SaveChordsPopover() = default;

void SaveChordsPopover::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);

    g.setColour (Palette::outline);
    g.drawRect (getLocalBounds(), 1);

    g.setColour (Palette::textPrimary);
    g.setFont (makeFont ("ExtraBold", 12.0f));
    // The title strip is 28 pixels high, or the panel's height if that is less, and its width
    // stops at zero.
    g.drawText ("SAVE THIS PROGRESSION",
                juce::Rectangle<int> (12, 0, juce::jmax (getWidth() - 24, 0), juce::jlimit (0, juce::jmax (getHeight(), 0), 28)),
                juce::Justification::centredLeft, true);
}

void SaveChordsPopover::resized()
{
    // At 280 by 92 the margins leave 256 by 68. The title takes 28 of the height and the row 32;
    // across the row the button takes 72 and the gap 8, which leaves 176 for the field. The jmin
    // calls limit each cut to what is left.
    auto area = getLocalBounds().reduced (12);
    area.removeFromTop (juce::jmin (28, area.getHeight())); // the title's room

    auto row = area.removeFromTop (juce::jmin (32, area.getHeight()));
    confirmButton.setBounds (row.removeFromRight (juce::jmin (72, row.getWidth())));
    row.removeFromRight (juce::jmin (8, row.getWidth()));
    nameField.setBounds (row);
}

void SaveChordsPopover::focusNameField()
{
    // Call this once the box is open, as JUCE gives the focus only to a component that is showing.
    nameField.grabKeyboardFocus();
    nameField.selectAll();
}

void SaveChordsPopover::commit()
{
    const auto name = nameField.getText().trim();

    if (name.isEmpty())
        return;

    // The callback runs before the box is told to close, and a panel without a callback still
    // closes.
    if (onSave != nullptr)
        onSave (name);

    dismissEnclosingCallOutBox (*this);
}
