#include "editor/PianoRollDisplay.h"

#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"

namespace
{
constexpr int lowestNote = 48;  // C3
constexpr int highestNote = 71; // B4
constexpr float keyStripX = 7.0f;
constexpr float keyStripWidth = 36.0f;
constexpr float gridLeft = 43.0f;
constexpr float gridTop = 20.0f;

bool isBlackKey (int pitchClass)
{
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}
} // namespace

PianoRollDisplay::PianoRollDisplay (TonvaleMistrelMidiFxProcessor* processorToShow)
    : processor (processorToShow)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

PianoRollDisplay::~PianoRollDisplay() = default;

void PianoRollDisplay::resized() {}

void PianoRollDisplay::paint (juce::Graphics& g)
{
    static const char* const noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const juce::Rectangle<float> inner (7.0f, 6.0f, juce::jmax (w - 14.0f, 0.0f), juce::jmax (h - 12.0f, 0.0f));
    const float rowHeight = juce::jmax ((inner.getBottom() - gridTop) / 24.0f, 1.0f);
    const float gridHeight = 24.0f * rowHeight;
    const float gridWidth = inner.getWidth() - keyStripWidth;

    juce::Path body;
    body.addRoundedRectangle (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f), 10.0f);
    g.setColour (juce::Colour (0xff0f172a));
    g.fillPath (body);
    g.setColour (Palette::gridLine);
    g.strokePath (body, juce::PathStrokeType (1.0f));

    juce::Graphics::ScopedSaveState clipped (g);
    g.reduceClipRegion (body);

    g.setColour (juce::Colour (0xff141f38));
    g.fillRect (gridLeft, gridTop, gridWidth, gridHeight);
    g.setColour (juce::Colour (0xff0f172a));
    g.fillRect (keyStripX, gridTop, keyStripWidth, gridHeight);

    g.setFont (makeFont ("Bold", juce::jmin (rowHeight * 0.62f, 10.5f)));

    for (int note = lowestNote; note <= highestNote; ++note)
    {
        const int pitchClass = note % 12;
        const float rowTop = (float) (highestNote - note) * rowHeight + gridTop;
        const bool black = isBlackKey (pitchClass);

        g.setColour (black ? juce::Colour (0xff1e293b) : juce::Colour (0xffe8edf5));
        g.fillRect (keyStripX, rowTop, keyStripWidth, rowHeight);
        g.setColour (black ? juce::Colour (0xffcbd5e1) : juce::Colour (0xff1e293b));
        g.drawText (noteNames[pitchClass], juce::Rectangle<int> ((int) keyStripX, (int) rowTop, (int) keyStripWidth, (int) rowHeight),
                    juce::Justification::centred, true);
        g.setColour (juce::Colour (0x4c000000));
        g.fillRect ((int) keyStripX, (int) (rowTop + rowHeight), (int) keyStripWidth, 1);

        if (pitchClass == 0 && inner.getRight() > gridLeft)
        {
            g.setColour (juce::Colour (0x3ce2e8f0));
            g.fillRect ((int) gridLeft, (int) (rowTop + rowHeight), (int) (inner.getRight() - gridLeft), 1);
        }
    }

    const auto timeline = processor->getChordTimelineCopy();

    if (timeline.segments.empty() || timeline.loopLengthBeats <= 0.0)
    {
        g.setColour (Palette::textSecondary);
        g.setFont (makeFont ("Medium", 13.0f));
        g.drawFittedText ("Select a pattern, or click a note below to build your own", inner.toNearestInt(),
                          juce::Justification::centred, 2);
    }
}
