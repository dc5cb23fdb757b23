/*
 * Turns a mouse drag on the box into a file drag-out of the recorded take, and paints the box by
 * whether there is one. mouseDrag gets the file from the owner's callback and hands its path to
 * the starter, together with a callback that clears the dragging flag. Caption and colours ask for
 * the take afresh, while shownTake only remembers what refresh last saw.
 */
#include "editor/MidiDragArea.h"

#include "editor/Fonts.h"
#include "editor/Palette.h"

MidiDragArea::MidiDragArea (std::function<juce::File()> writeTakeFile, std::function<bool()> hasTake)
    : getFileToDrag (std::move (writeTakeFile)),
      hasRecording (std::move (hasTake))
{
}

MidiDragArea::~MidiDragArea() = default;

void MidiDragArea::setFileDragOut (FileDragOut starter)
{
    startFileDrag = std::move (starter);
}

void MidiDragArea::mouseDrag (const juce::MouseEvent&)
{
    if (dragging || getFileToDrag == nullptr)
        return;

    // Written once per drag gesture; a missing file lets the next drag event try again.
    const auto file = getFileToDrag();

    if (! file.existsAsFile())
        return;

    // Set before the starter runs, so that a callback arriving during the call is not overwritten
    // afterwards.
    dragging = true;
    // The callback may come after the box is deleted; the pointer is then null and nothing is
    // touched.
    juce::Component::SafePointer<MidiDragArea> safeThis (this);
    const auto whenTaken = [safeThis] {
        if (safeThis != nullptr)
            safeThis->dragging = false;
    };
    const bool started = startFileDrag != nullptr && startFileDrag (juce::StringArray (file.getFullPathName()), whenTaken);

    // A drag the system refuses never calls back; without this the area would stay "dragging"
    // and every later file drop on the window would be ignored.
    if (! started)
        dragging = false;
}

bool MidiDragArea::takeExists() const
{
    return hasRecording != nullptr && hasRecording();
}

juce::String MidiDragArea::getCaption() const
{
    return takeExists() ? "DRAG TO TRACK" : "RECORD SOMETHING FIRST";
}

void MidiDragArea::refresh()
{
    if (const bool hasTake = takeExists(); hasTake != shownTake)
    {
        shownTake = hasTake;
        repaint();
    }
}

void MidiDragArea::paint (juce::Graphics& g)
{
    const bool hasTake = takeExists();
    const int w = getWidth();
    const int h = getHeight();
    // The half-pixel inset puts the 1-pixel outline on whole pixels: its left edge covers x from 0
    // to 1.
    const juce::Rectangle<float> area (0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0));

    if (hasTake)
    {
        g.setColour (Palette::accent.withAlpha ((juce::uint8) 46));
        g.fillRoundedRectangle (area, 4.0f);
    }

    g.setColour (hasTake ? Palette::accent : Palette::outline);
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    g.setColour (hasTake ? Palette::textPrimary : Palette::textSecondary);
    g.setFont (makeFont ("SemiBold", 12.0f));
    g.drawFittedText (getCaption(), juce::Rectangle<int> (6, 0, juce::jmax (w - 12, 0), h), juce::Justification::centred, 2, 1.0f);
}
