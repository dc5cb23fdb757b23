/*
 * Draws a two-arrow stepper and reports presses on its arrows to the owner's callback.
 * getButtonLength() sets the size of the arrow zones, and getZoneBounds() places them for both hit
 * testing and drawing the arrows, so what is drawn and what reacts agree. A press goes from
 * mouseDown() through getZoneAt() to the callback and leaves the number alone; the number changes
 * only when the owner calls setValue().
 */
#include "editor/StepperControl.h"

#include "editor/Fonts.h"
#include "editor/Palette.h"

StepperControl::StepperControl (int isVertical, bool shouldShowValue, std::function<void (int)> step)
    : onStep (std::move (step)),
      vertical (isVertical),
      showValue (shouldShowValue)
{
}

StepperControl::~StepperControl() = default;

void StepperControl::setValue (int newValue)
{
    // Does not call onStep, so the owner can set the value from inside its step action without
    // starting a loop.
    if (newValue != value)
    {
        value = newValue;
        repaint();
    }
}

float StepperControl::getButtonLength() const
{
    const auto length = (float) (vertical != 0 ? getHeight() : getWidth());

    // Without a number the two arrows share the whole length. With one, a control 100 px wide
    // gives 28 px to each arrow and 44 to the number; 100 px high gives 30, 30 and 40.
    if (! showValue)
        return length * 0.5f;

    return length * (vertical != 0 ? 0.3f : 0.28f);
}

juce::Rectangle<float> StepperControl::getZoneBounds (int zone) const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto length = getButtonLength();

    if (vertical != 0)
    {
        // Vertical zones run against the y axis: -1 sits at the bottom edge and +1 at the top.
        const auto zoneHeight = juce::jmin (h, length);
        return zone < 0 ? juce::Rectangle<float> (0.0f, h - zoneHeight, w, zoneHeight)
                        : juce::Rectangle<float> (0.0f, 0.0f, w, zoneHeight);
    }

    const auto zoneWidth = juce::jmin (w, length);
    return zone < 0 ? juce::Rectangle<float> (0.0f, 0.0f, zoneWidth, h)
                    : juce::Rectangle<float> (w - zoneWidth, 0.0f, zoneWidth, h);
}

int StepperControl::getZoneAt (juce::Point<float> position) const
{
    // Half-open zones, the -1 arrow tested first.
    for (const int zone : { -1, 1 })
        if (getZoneBounds (zone).contains (position))
            return zone;

    // Reached over the number or outside the control. Without a number there is no gap: at 100 px
    // wide, x = 49.9 gives -1 and x = 50 gives +1.
    return 0;
}

void StepperControl::mouseMove (const juce::MouseEvent& event)
{
    const int zone = getZoneAt (event.position);

    // Repaints only when the mouse crosses into another zone, not on every move within one.
    if (zone != hoveredZone)
    {
        hoveredZone = zone;
        repaint();
    }
}

void StepperControl::mouseExit (const juce::MouseEvent&)
{
    if (hoveredZone != 0)
    {
        hoveredZone = 0;
        repaint();
    }
}

void StepperControl::mouseDown (const juce::MouseEvent& event)
{
    // One press, one step: no auto-repeat.
    const int zone = getZoneAt (event.position);

    // An empty callback is allowed: the press is then ignored.
    if (zone != 0 && onStep != nullptr)
        onStep (zone);
}

void StepperControl::paint (juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    // One pixel less than the size, starting at 0.5, keeps the 1 px outline wholly inside the
    // control. The clamp stops a control of no size from giving a negative width.
    const auto innerWidth = (float) juce::jmax (width - 1, 0);
    const auto innerHeight = (float) juce::jmax (height - 1, 0);
    const auto corner = juce::jmin (innerWidth, innerHeight) * 0.35f;
    const juce::Rectangle<float> body (0.5f, 0.5f, innerWidth, innerHeight);

    g.setColour (Palette::background.withAlpha ((juce::uint8) 209));
    g.fillRoundedRectangle (body, corner);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (body, corner, 1.0f);

    const auto length = getButtonLength();
    g.setColour (Palette::gridLine);

    if (vertical != 0)
    {
        // The divider runs from 4.5 to innerWidth - 3.5, so it is drawn only if that length is
        // positive, which takes a width of at least 10 px.
        if (innerWidth + 0.5f - 4.0f > 4.5f)
        {
            const auto zoneHeight = juce::jmin ((float) height, length);

            // The cast puts each line on a whole pixel so that it stays sharp. Without a number
            // both positions come out the same: 20 and 20 for a height of 41.
            for (const auto y : { (int) ((float) height - zoneHeight), (int) zoneHeight })
                g.fillRect (juce::Rectangle<float> (4.5f, (float) y, innerWidth - 8.0f, 1.0f));
        }
    }
    else if (innerHeight + 0.5f - 4.0f > 4.5f)
    {
        const auto zoneWidth = juce::jmin ((float) width, length);

        for (const auto x : { (int) zoneWidth, (int) ((float) width - zoneWidth) })
            g.fillRect (juce::Rectangle<float> ((float) x, 4.5f, 1.0f, innerHeight - 8.0f));
    }

    drawArrow (g, getZoneBounds (-1), vertical != 0 ? 3 : 0, hoveredZone == -1);
    drawArrow (g, getZoneBounds (1), vertical != 0 ? 2 : 1, hoveredZone == 1);

    if (showValue)
    {
        const auto w = (float) width;
        const auto h = (float) height;
        // The number gets what lies between the arrow zones, clamped so that rounding cannot leave
        // a negative size.
        const auto textArea = vertical != 0 ? juce::Rectangle<float> (0.0f, length, juce::jmax (w, 0.0f), juce::jmax (h - 2.0f * length, 0.0f))
                                            : juce::Rectangle<float> (length, 0.0f, juce::jmax (w - 2.0f * length, 0.0f), juce::jmax (h, 0.0f));

        g.setColour (Palette::textPrimary);
        g.setFont (makeFont ("SemiBold", 11.0f));
        g.drawText (juce::String (value),
                    juce::Rectangle<int> (juce::roundToInt (textArea.getX()), juce::roundToInt (textArea.getY()),
                                          juce::roundToInt (textArea.getWidth()), juce::roundToInt (textArea.getHeight())),
                    juce::Justification::centred, true);
    }
}

void StepperControl::drawArrow (juce::Graphics& g, juce::Rectangle<float> zone, int direction, bool highlighted)
{
    // The margins are equal on opposite sides (0.3 + 0.4 + 0.3 and 0.32 + 0.36 + 0.32), which
    // centres the arrow. A 50 x 20 zone gives a 20 x 7.2 arrow at 15, 6.4.
    const auto x = zone.getX() + 0.3f * zone.getWidth();
    const auto y = zone.getY() + 0.32f * zone.getHeight();
    const auto iw = juce::jmax (0.4f * zone.getWidth(), 0.0f);
    const auto ih = juce::jmax (0.36f * zone.getHeight(), 0.0f);

    juce::Path arrow;

    switch (direction)
    {
        case 0:
            arrow.addTriangle (x + iw, y, x + iw, y + ih, x, y + ih / 2.0f);
            break;
        case 1:
            arrow.addTriangle (x, y, x, y + ih, x + iw, y + ih / 2.0f);
            break;
        case 2:
            arrow.addTriangle (x, y + ih, x + iw, y + ih, x + iw / 2.0f, y);
            break;
        default:
            arrow.addTriangle (x, y, x + iw, y, x + iw / 2.0f, y + ih);
            break;
    }

    g.setColour (highlighted ? Palette::accentLight : Palette::textPrimary);
    g.fillPath (arrow);
}
