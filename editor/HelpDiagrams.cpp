/*
 * Draws the manual's diagrams from plain shapes and text. Each painter places its pieces by fixed
 * offsets from the corner and width of its area, and hands repeated parts to the helpers. Chord
 * bands and notes come from the HelpDiagramRows tables; because rows count upwards while y grows
 * downwards, the top of row r lies (r + 1) row heights above the grid's bottom. The snapped notes
 * are not in a table: nearestChordRow() works them out from the played ones, so an edit to the
 * tables carries through to both panels.
 */
#include "editor/HelpDiagrams.h"

#include "editor/Fonts.h"
#include "editor/HelpText.h"
#include "editor/Palette.h"

namespace
{
const juce::Colour orange { 0xfff97316 };
const juce::Colour darkBoxFill { 0xe605173a };       // background at alpha 230
const juce::Colour instrumentBoxFill { 0xeb163056 }; // the unlit button fill

// Writes a single line; the final true ends a text that is too wide with an ellipsis. The colour
// and font stay set on the graphics context, so the next drawing step must set its own.
void drawTextIn (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour, const juce::Font& font, juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, area, justification, true);
}

void drawFittedIn (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour, const juce::Font& font, juce::Justification justification, int maxLines)
{
    g.setColour (colour);
    g.setFont (font);
    // Unlike drawText, this breaks the text over as many as maxLines lines and squeezes it if it
    // still doesn't fit. It works in whole pixels, hence the rounding.
    g.drawFittedText (text, area.toNearestInt(), justification, maxLines);
}

// A title over a smaller subtitle, both centred on the box's middle.
void drawBoxCaption (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title, const juce::String& subtitle, juce::Colour colour)
{
    const auto bx = area.getX(), by = area.getY(), bw = area.getWidth(), bh = area.getHeight();
    // The title is pushed down and the subtitle up against a seam just below the middle. A box 66
    // high gives the title 35 pixels, and the subtitle the 27 that start at 37. In a box less than
    // 4 high the title's share is capped at the full height, and the subtitle's is clamped to
    // zero.
    const auto titleHeight = juce::jmin (bh, bh / 2.0f + 2.0f);

    drawFittedIn (g, title, { bx, by, bw, titleHeight }, colour, makeFont ("ExtraBold", 12.0f), juce::Justification::centredBottom, 2);
    drawFittedIn (g, subtitle, { bx + 6.0f, by + titleHeight + 2.0f, juce::jmax (0.0f, bw - 12.0f), juce::jmax (0.0f, bh - titleHeight - 4.0f) }, Palette::textSecondary, makeFont ("Regular", 10.5f), juce::Justification::centredTop, 3);
}

void drawPortBadge (juce::Graphics& g, juce::Point<float> centre)
{
    const auto badge = juce::Rectangle<float> (30.0f, 30.0f).withCentre (centre);
    g.setColour (orange);
    g.fillEllipse (badge);
    drawTextIn (g, "1", badge, Palette::background, makeFont ("ExtraBold", 17.0f), juce::Justification::centred);
}

// Draws both halves of the snap diagram from the same tables, so they differ only in colours and
// in the rows of the notes.
void drawSnapPanel (juce::Graphics& g, juce::Rectangle<float> panel, bool snapped)
{
    drawDiagramBox (g, panel, darkBoxFill, Palette::outline, 8.0f);

    const auto ix = panel.getX() + 8.0f;
    const auto iy = panel.getY() + 8.0f;
    const auto ih = juce::jmax (0.0f, panel.getHeight() - 16.0f);
    const auto ib = iy + ih;
    const auto cw = juce::jmax (0.0f, panel.getWidth() - 16.0f) / 3.0f;
    // Ten rows, for the table rows 0 to 9; a higher row would land above the grid. A panel 186
    // high gives ih = 170 and rh = 17, so row 3 has its top 68 pixels above ib, and its band,
    // inset by 1 pixel at each edge, is 15 high.
    const auto rh = ih / 10.0f;

    for (size_t c = 0; c < 3; ++c)
    {
        const auto cx = ix + (float) c * cw;

        // The middle column gets a fainter fill, which keeps the three chords apart.
        g.setColour (juce::Colour (c == 1 ? 0x05ffffffu : 0x0dffffffu));
        g.fillRect (cx + 1.0f, iy, cw - 2.0f, ih);

        g.setColour (juce::Colour (snapped ? 0x574ab3fdu : 0x334ab3fdu));
        for (const auto r : HelpDiagramRows::snapChord[c])
            g.fillRect (cx + 1.0f, ib - (float) (r + 1) * rh + 1.0f, cw - 2.0f, rh - 2.0f);

        g.setColour (snapped ? Palette::accentLight : juce::Colour (0xd9ffffffu));
        for (size_t j = 0; j < 2; ++j)
        {
            // In column 0, with chord rows 0, 3, 5 and 8, the played rows 2 and 6 move to 3 and 5.
            // In column 1 the played 6 is a chord row already and stays put.
            auto n = HelpDiagramRows::snapPlayed[c][j];
            if (snapped)
                n = nearestChordRow (HelpDiagramRows::snapChord[c], n);

            // The column's two notes sit side by side, like notes played in turn: the first covers
            // 12 to 46 % of its width, the second 56 to 90 %.
            const auto f = j == 0 ? 0.12f : 0.56f;
            g.fillRoundedRectangle (cx + cw * f, ib - (float) (n + 1) * rh + 2.5f, cw * 0.34f, rh - 5.0f, 3.0f);
        }
    }
}

// One clip lane of the drag-the-map diagram: the guide chords strong on their own (muted)
// channel, faint behind the melody's notes on the other.
void drawClipLane (juce::Graphics& g, float lx, float lw, float lh, float top, const juce::String& title, bool melody)
{
    drawDiagramBox (g, { lx, top, lw, lh }, darkBoxFill, Palette::outline, 6.0f);
    drawTextIn (g, title, { lx + 10.0f, top, juce::jmax (0.0f, lw - 20.0f), 18.0f }, melody ? Palette::accentLight : Palette::textSecondary, makeFont ("ExtraBold", 10.5f), juce::Justification::centredLeft);

    const auto ix = lx + 8.0f;
    const auto cw = juce::jmax (0.0f, lw - 16.0f) / 3.0f;
    // The grid begins 21 pixels below the lane's top, clear of the 18-pixel title, and ends 6
    // above its bottom. For lh = 76 that gives gh = 49, gb = top + 70 and rh = 7. In a lane less
    // than 27 high the clamps leave a grid of no height instead of a negative one.
    const auto gh = juce::jmax (0.0f, juce::jmax (0.0f, lh - 12.0f) - 15.0f);
    const auto gb = top + 21.0f + gh;
    // Seven rows for table rows 0 to 5, so the top row stays empty under the title.
    const auto rh = gh / 7.0f;

    for (size_t c = 0; c < 3; ++c)
    {
        const auto cx = ix + (float) c * cw;

        g.setColour (juce::Colour (melody ? 0x334ab3fdu : 0x6b4ab3fdu));
        // The bands must come before the notes, since later fills cover earlier ones and each
        // melody note lies on a band.
        for (const auto r : HelpDiagramRows::guideChord[c])
            g.fillRect (cx + 1.0f, gb - (float) (r + 1) * rh + 0.5f, cw - 2.0f, rh - 1.0f);

        if (! melody)
            continue;

        const auto r1 = HelpDiagramRows::melody[c][0];
        const auto r2 = HelpDiagramRows::melody[c][1];
        g.setColour (Palette::accentLight);
        g.fillRoundedRectangle (cx + cw * 0.1f, gb - (float) (r1 + 1) * rh + 1.0f, cw * 0.33f, rh - 2.0f, 2.0f);
        g.fillRoundedRectangle (cx + cw * 0.55f, gb - (float) (r2 + 1) * rh + 1.0f, cw * 0.33f, rh - 2.0f, 2.0f);
    }
}
} // namespace

void drawDiagramBox (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour fill, juce::Colour outline, float cornerSize)
{
    g.setColour (fill);
    g.fillRoundedRectangle (area, cornerSize);
    g.setColour (outline);
    g.drawRoundedRectangle (area, cornerSize, 1.2f);
}

void drawDiagramArrow (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, juce::Colour colour, float thickness)
{
    // The length also scales the direction below, so leaving early for near-equal points keeps a
    // division by zero out of d.
    const auto length = from.getDistanceFrom (to);
    if (length < 1.0f)
        return;

    const auto d = (to - from) / length;
    const juce::Point<float> n (-d.y, d.x);
    // The shaft stops 6 pixels short of the tip so that its blunt end doesn't show there, and runs
    // 4 pixels into the head so that no gap opens. From (0, 0) to (100, 0), d is (1, 0) and n is
    // (0, 1): the shaft ends at x = 94 and the head has its corners at (100, 0), (90, 5.5) and
    // (90, -5.5).
    const auto shaftEnd = to - d * 6.0f;
    const auto headBase = to - d * 10.0f;

    g.setColour (colour);
    g.drawLine ({ from, shaftEnd }, thickness);

    juce::Path head;
    head.addTriangle (to, headBase + n * 5.5f, headBase - n * 5.5f);
    g.fillPath (head);
}

int nearestChordRow (const std::vector<int>& rows, int n)
{
    // Without any rows n comes back unchanged, so a note with no chord would stay where it was
    // played.
    auto best = rows.empty() ? n : rows.front();

    // The strict comparison is what keeps the earlier row on a tie: for rows 0, 2, 5, 7 and n = 1,
    // both 0 and 2 are one away and 0 stays.
    for (const auto row : rows)
        if (std::abs (row - n) < std::abs (best - n))
            best = row;

    return best;
}

void drawSnapDiagram (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // The 128 pixels between the panels hold the arrow and its two texts. A width of 728 gives two
    // panels of 300.
    const auto panelWidth = (w - 128.0f) / 2.0f;
    const juce::Rectangle<float> left (x, y + 22.0f, panelWidth, h - 22.0f);
    const juce::Rectangle<float> right (x + w - panelWidth, y + 22.0f, panelWidth, h - 22.0f);

    const auto labelFont = makeFont ("ExtraBold", 11.5f);
    drawTextIn (g, "WHAT YOU PLAY", { x, y, panelWidth, 22.0f }, Palette::textSecondary, labelFont, juce::Justification::centred);
    drawTextIn (g, "WHAT COMES OUT", { right.getX(), y, panelWidth, 22.0f }, Palette::accentLight, labelFont, juce::Justification::centred);

    drawSnapPanel (g, left, false);
    drawSnapPanel (g, right, true);

    const auto gapX = x + panelWidth;
    const auto middle = y + 22.0f + (h - 22.0f) / 2.0f;
    // The box ends 6 pixels below the panels' middle and the text sits at its bottom, so however
    // many lines it takes, it grows upwards and stays clear of the arrow at middle + 14.
    drawFittedIn (g, "Each note moves to the nearest note of the chord", { gapX + 8.0f, y + 28.0f, 112.0f, (h - 22.0f) / 2.0f }, Palette::textPrimary, makeFont ("SemiBold", 10.5f), juce::Justification::centredBottom, 4);
    drawDiagramArrow (g, { gapX + 12.0f, middle + 14.0f }, { gapX + 116.0f, middle + 14.0f }, Palette::accentLight, 2.5f);
    drawFittedIn (g, "The lit bands are the chord's notes", { gapX + 8.0f, middle + 26.0f, 112.0f, 32.0f }, Palette::textSecondary, makeFont ("Regular", 10.0f), juce::Justification::centredTop, 2);
}

void drawTwoWaysDiagram (juce::Graphics& g, juce::Rectangle<float> area)
{
    const struct
    {
        const char* number;
        const char* title;
        const char* description;
    } cards[] = {
        { "1", "PLAY LIVE", "Pick a progression, then play or record your melody on the Tonvale Mistrel channel. Your notes snap to the chords as you play, in time with your DAW." },
        { "2", "DRAG THE MAP", "Drag the chord map into your DAW as a guide - a 'ghost channel' - and place your own notes by hand, right on top of the chords." },
    };

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // Two cards with 14 pixels between them: a width of 714 gives cards of 350, the second
    // starting at x + 364.
    const auto cardWidth = (w - 14.0f) / 2.0f;

    for (int k = 0; k < 2; ++k)
    {
        const auto cx = x + (float) k * (cardWidth + 14.0f);
        drawDiagramBox (g, { cx, y, cardWidth, h }, juce::Colour (0x1a4ab3fdu), juce::Colour (0x8c4ab3fdu), 10.0f);

        const juce::Rectangle<float> badge (cx + 14.0f, y + 14.0f, 28.0f, 28.0f);
        g.setColour (Palette::accent);
        g.fillEllipse (badge);
        drawTextIn (g, cards[k].number, badge, Palette::background, makeFont ("ExtraBold", 15.0f), juce::Justification::centred);

        drawTextIn (g, cards[k].title, { cx + 52.0f, y + 14.0f, cardWidth - 70.0f, 28.0f }, Palette::accentLight, makeFont ("ExtraBold", 14.0f), juce::Justification::centredLeft);

        // The body starts 12 pixels under the badge and stops 6 short of the card's bottom, so
        // longer text needs a taller illustration.
        makeHelpText (cards[k].description, 12.5f, Palette::helpBodyText, 3.5f).draw (g, { cx + 16.0f, y + 54.0f, cardWidth - 32.0f, h - 60.0f });
    }
}

void drawSignalFlowDiagram (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth();
    const auto boxWidth = (w - 104.0f) / 3.0f;
    // The distance from one box's left edge to the next. For w = 704 the boxes are 200 wide and
    // start at 0, 252 and 504, so the last ends exactly at the right edge.
    const auto pitch = boxWidth + 52.0f;

    const struct
    {
        const char* title;
        const char* subtitle;
        bool plugIn;
    } boxes[] = {
        { "YOUR NOTES", "MIDI keyboard, or notes you draw", false },
        { "TONVALE MISTREL", "snaps each note to the chord playing now", true },
        { "YOU HEAR IT", "built-in piano, or your own instrument", false },
    };

    for (int k = 0; k < 3; ++k)
    {
        const juce::Rectangle<float> box (x + (float) k * pitch, y, boxWidth, 66.0f);

        if (boxes[k].plugIn)
            drawDiagramBox (g, box, juce::Colour (0x384ab3fdu), Palette::accentLight, 8.0f);
        else
            drawDiagramBox (g, box, instrumentBoxFill, Palette::outline, 8.0f);

        drawBoxCaption (g, box, boxes[k].title, boxes[k].subtitle, boxes[k].plugIn ? Palette::accentLight : Palette::textPrimary);
    }

    // Both arrows run at half the box height and keep 8 pixels from the boxes, which leaves them
    // 36 of the 52-pixel gap.
    drawDiagramArrow (g, { x + boxWidth + 8.0f, y + 33.0f }, { x + pitch - 8.0f, y + 33.0f }, Palette::accentLight, 2.0f);
    drawDiagramArrow (g, { x + pitch + boxWidth + 8.0f, y + 33.0f }, { x + 2.0f * pitch - 8.0f, y + 33.0f }, Palette::accentLight, 2.0f);

    // The host's timeline drives the chords of the middle box.
    const auto c1 = x + pitch + boxWidth / 2.0f;
    const juce::Rectangle<float> pill (c1 - 118.0f, y + 100.0f, 236.0f, 28.0f);
    g.setColour (darkBoxFill);
    g.fillRoundedRectangle (pill, 14.0f);
    // The cast picks the 0 to 255 overload of withAlpha; there is also one taking a float from 0
    // to 1. 204 is 80 % opaque.
    g.setColour (orange.withAlpha ((juce::uint8) 204));
    g.drawRoundedRectangle (pill, 14.0f, 1.2f);
    drawTextIn (g, "YOUR DAW'S TIMELINE  (press play)", pill, orange, makeFont ("ExtraBold", 11.0f), juce::Justification::centred);

    // Points upwards, from the timeline to the plug-in's box. The pill below reaches down to y +
    // 128 whatever the area's height, so the illustration must be at least that high.
    drawDiagramArrow (g, { c1, y + 98.0f }, { c1, y + 70.0f }, orange, 2.0f);

    drawTextIn (g, "the chords change along with your song", { c1 + 128.0f, y + 100.0f, 250.0f, 28.0f }, Palette::textSecondary, makeFont ("Regular", 10.5f), juce::Justification::centredLeft);
}

void drawDragMapDiagram (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    drawDiagramBox (g, { x, y + 10.0f, 150.0f, h - 20.0f }, darkBoxFill, Palette::accentLight, 8.0f);

    // The card's mini chord map.
    const auto gridHeight = juce::jmax (0.0f, juce::jmax (0.0f, h - 36.0f) - 16.0f);
    // The same seven-row scale as the clip lanes, so the card shows the chords in the shape they
    // have after the drop. The grid ends at y + h - 34, 4 pixels above the caption.
    const auto rh = gridHeight / 7.0f;
    const auto columnPitch = 134.0f / 3.0f;
    g.setColour (juce::Colour (0x8c4ab3fdu));

    for (size_t c = 0; c < 3; ++c)
        for (const auto r : HelpDiagramRows::guideChord[c])
            g.fillRect (x + 8.0f + (float) c * columnPitch + 1.0f, y + 18.0f + gridHeight - (float) (r + 1) * rh + 1.0f, columnPitch - 2.0f, rh - 2.0f);

    drawTextIn (g, "CHORD MAP", { x, y + h - 30.0f, 150.0f, 20.0f }, Palette::accentLight, makeFont ("ExtraBold", 10.5f), juce::Justification::centred);

    const auto cy = y + 10.0f + (h - 20.0f) / 2.0f;
    drawDiagramArrow (g, { x + 160.0f, cy }, { x + 246.0f, cy }, orange, 2.5f);
    drawFittedIn (g, "DRAG AND DROP", { x + 156.0f, cy - 34.0f, 100.0f, 28.0f }, orange, makeFont ("ExtraBold", 10.5f), juce::Justification::centred, 2);

    // The lanes take all the width right of the card and arrow, and share the height with a gap of
    // 16: h = 168 gives two lanes of 76.
    const auto lx = x + 254.0f;
    const auto lw = w - 254.0f;
    const auto lh = (h - 16.0f) / 2.0f;
    drawClipLane (g, lx, lw, lh, y, "GHOST CHANNEL  -  the chord guide (muted)", false);
    drawClipLane (g, lx, lw, lh, y + lh + 16.0f, "YOUR MELODY CHANNEL  -  the guide shows faintly behind your notes", true);
}

void drawPortRoutingDiagram (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth();
    // The right box hangs from the area's right edge and the left one from x, so extra width goes
    // into the cable between them.
    const auto rx = x + w - 226.0f;

    drawDiagramBox (g, { x, y + 18.0f, 226.0f, 70.0f }, juce::Colour (0x384ab3fdu), Palette::accentLight, 8.0f);
    drawBoxCaption (g, { x, y + 18.0f, 180.0f, 70.0f }, "TONVALE MISTREL", "MIDI Out Port", Palette::accentLight);

    drawDiagramBox (g, { rx, y + 18.0f, 226.0f, 70.0f }, instrumentBoxFill, Palette::outline, 8.0f);
    drawBoxCaption (g, { rx + 46.0f, y + 18.0f, 180.0f, 70.0f }, "YOUR INSTRUMENT", "MIDI In Port", Palette::textPrimary);

    // Each caption leaves a strip 46 wide free on the side facing the cable, and the badges sit
    // there, mirrored 26 pixels from the inner edges. y + 53 is the middle of the boxes.
    drawPortBadge (g, { x + 200.0f, y + 53.0f });
    drawPortBadge (g, { rx + 26.0f, y + 53.0f });

    // The cable sags 46 pixels below the two ports.
    const juce::Point<float> start (x + 228.0f, y + 53.0f);
    const juce::Point<float> end (rx - 2.0f, y + 53.0f);
    juce::Path cable;
    cable.startNewSubPath (start);
    // Both control points lie 46 pixels below the ends. A cubic curve reaches only three quarters
    // of that depth, 34.5 pixels, so the cable is lowest at y + 87.5, just above the middle of the
    // label drawn at y + 84.
    cable.cubicTo ({ x + 274.0f, y + 99.0f }, { rx - 48.0f, y + 99.0f }, end);
    g.setColour (orange);
    g.strokePath (cable, juce::PathStrokeType (3.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (start));
    g.fillEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (end));

    drawTextIn (g, "SAME NUMBER ON BOTH SIDES", { x + 226.0f, y + 84.0f, rx - x - 226.0f, 22.0f }, orange, makeFont ("ExtraBold", 12.0f), juce::Justification::centred);

    const auto noteFont = makeFont ("Regular", 11.0f);
    drawTextIn (g, "play and record here", { x, y + 96.0f, 226.0f, 18.0f }, Palette::textSecondary, noteFont, juce::Justification::centred);
    drawTextIn (g, "the sound comes out here", { rx, y + 96.0f, 226.0f, 18.0f }, Palette::textSecondary, noteFont, juce::Justification::centred);
}
