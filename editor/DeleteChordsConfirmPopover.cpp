#include "editor/DeleteChordsConfirmPopover.h"

#include "editor/Fonts.h"
#include "editor/Palette.h"

namespace
{
const juce::Colour deleteRed { 0xffe04040 };

juce::String questionAbout (const juce::String& name)
{
    return "Delete \"" + name + "\"? This can't be undone.";
}

// Whether the label draws every character of the text, as JUCE's look lays a label's text out: in
// its area less its border, on as many lines as the height holds, squeezed at most to its minimum
// horizontal scale, and otherwise cut short with an ellipsis. A label without room draws nothing
// and needs no shortening.
bool showsWhole (const juce::Label& label, const juce::String& text)
{
    const auto font = label.getFont();
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds()).toFloat();

    if (area.isEmpty())
        return true;

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(), label.getJustificationType(),
                          juce::jmax (1, (int) (area.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());

    juce::String drawn;

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        if (! glyphs.getGlyph (i).isWhitespace())
            drawn += juce::String::charToString (glyphs.getGlyph (i).getCharacter());

    return drawn == text.removeCharacters (" ");
}
} // namespace

DeleteChordsConfirmPopover::DeleteChordsConfirmPopover (const juce::String& nameOfSet, std::function<void()> confirm)
    : setName (nameOfSet),
      onConfirm (std::move (confirm))
{
    setSize (260, 92);
    // The box is modal: Tab goes round its own controls, never to the window behind it.
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    messageLabel.setComponentID ("deleteQuestion");
    messageLabel.setFont (makeFont ("SemiBold", 13.0f));
    messageLabel.setColour (juce::Label::textColourId, Palette::textPrimary);
    messageLabel.setMinimumHorizontalScale (0.7f);
    messageLabel.setJustificationType (juce::Justification::topLeft);
    showQuestion();
    addAndMakeVisible (messageLabel);

    confirmButton.setColour (juce::TextButton::buttonColourId, deleteRed);
    confirmButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    confirmButton.onClick = [this] {
        if (onConfirm != nullptr)
            onConfirm();

        if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
    };
    addAndMakeVisible (confirmButton);
}

DeleteChordsConfirmPopover::~DeleteChordsConfirmPopover() = default;

void DeleteChordsConfirmPopover::focusConfirmButton()
{
    confirmButton.grabKeyboardFocus();
}

void DeleteChordsConfirmPopover::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);

    g.setColour (Palette::outline);
    g.drawRect (getLocalBounds(), 1);
}

void DeleteChordsConfirmPopover::resized()
{
    auto area = getLocalBounds().reduced (12);

    auto buttonRow = area.removeFromBottom (juce::jmin (32, area.getHeight()));
    confirmButton.setBounds (buttonRow.removeFromRight (juce::jmin (100, buttonRow.getWidth())));

    area.removeFromBottom (juce::jmin (8, area.getHeight()));
    messageLabel.setBounds (area);
    showQuestion();
}

void DeleteChordsConfirmPopover::showQuestion()
{
    auto question = questionAbout (setName);

    if (! showsWhole (messageLabel, question))
    {
        // The most of the name's start that still lets the whole question show.
        const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
        int fits = 0;
        int tooMany = setName.length();

        while (tooMany - fits > 1)
        {
            const int middle = (fits + tooMany) / 2;

            if (showsWhole (messageLabel, questionAbout (setName.substring (0, middle).trimEnd() + ellipsis)))
                fits = middle;
            else
                tooMany = middle;
        }

        question = questionAbout (setName.substring (0, fits).trimEnd() + ellipsis);
    }

    messageLabel.setText (question, juce::dontSendNotification);
}
