/*
 * Draws the chord timeline as columns over piano rows and turns mouse input into edits of it. tick
 * samples the processor into a ShownState, compares that with the last one and asks for a repaint;
 * paint then reads the processor again through a fresh ChordMapLayout. Both use lastLitMs, which
 * carries the fade of notes that have stopped. A press becomes a boundary move, a MIDI file
 * dragged out or a toggled note, decided across mouseDown, mouseDrag and mouseUp. Edits go
 * straight to the processor's model and show through the next layout.
 */
#include "editor/PianoRollDisplay.h"

#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "editor/TemporaryMidiFile.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "theory/ChordMapGuideMidiFile.h"
#include "theory/SnapPitchClasses.h"

#include <algorithm>
#include <cmath>

namespace
{
using Geometry = PianoRollDisplay::Geometry;

// The highlight of a stopped note falls linearly to nothing over this time: 240 ms after the note
// was last lit it is at half strength.
constexpr double fadeOutMs = 480.0;
// A press moved this far is a drag, no longer a click.
constexpr float dragStartDistance = 5.0f;
// Moves of a held boundary go out at most this often.
constexpr juce::int64 boundaryMoveIntervalMs = 80;
const char* const chordMapGuideFileName = "Tonvale Mistrel Chord Map Guide.mid";

// The map's own colours besides the palette, made on the first paint.
struct MapColours
{
    juce::Colour body { 0xff0f172a };
    juce::Colour grid { 0xff141f38 };
    juce::Colour whiteKey { 0xffe8edf5 };
    juce::Colour blackKey { 0xff1e293b };
    juce::Colour blackKeyLabel { 0xffcbd5e1 };
    juce::Colour keyLine { 0x4c000000 };
    juce::Colour octaveLine { 0x3ce2e8f0 };
    juce::Colour sounding { 0xfff97316 };
};

const MapColours& mapColours()
{
    static const MapColours colours;
    return colours;
}

bool isBlackKey (int pitchClass)
{
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

bool holds (const std::vector<int>& values, int value)
{
    return std::find (values.begin(), values.end(), value) != values.end();
}

// Turns a level of 0 to 1 into an alpha byte. Values outside that range are clamped before the
// cast, which would otherwise wrap them; 0.697 gives 178.
juce::uint8 floatToUInt8 (float v)
{
    if (v <= 0.0f)
        return 0;

    if (v >= 1.0f)
        return 255;

    return (juce::uint8) juce::roundToInt (v * 255.0f);
}
} // namespace

//==============================================================================
PianoRollDisplay::PianoRollDisplay (TonvaleMistrelMidiFxProcessor* processorToShow)
    : processor (processorToShow),
      clock (&juce::Time::getMillisecondCounter)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

PianoRollDisplay::~PianoRollDisplay()
{
    // A window closed while a boundary is held never gets the release: the preview would stay
    // paused for as long as the plug-in lives.
    if (draggedBoundary >= 0)
        processor->getPreview().setSuppressed (false);
}

void PianoRollDisplay::setBackdrop (std::function<void (juce::Graphics&)> paintBehindMap)
{
    paintBackdrop = std::move (paintBehindMap);
    // JUCE leaves out whatever lies behind an opaque component, so such a component has to fill
    // all its pixels. The body's rounded corners leave gaps that the backdrop fills, hence the
    // flag follows whether there is one.
    setOpaque (paintBackdrop != nullptr);
}

// The fades and the throttling of boundary moves all read this clock. It is called without a
// check, so it must not be set to an empty function.
void PianoRollDisplay::setClock (std::function<juce::uint32()> millisecondCounter)
{
    clock = std::move (millisecondCounter);
}

// The function returns whether the drag began and has to call the callback it is given when the
// drag ends, because that is what lets the map react to presses again. With no function set,
// mouseDrag starts nothing.
void PianoRollDisplay::setFileDragOut (FileDragOut startDrag)
{
    startFileDragOut = std::move (startDrag);
}

// Built afresh from the processor and the present size on each call, so a layout taken before an
// edit does not serve after it. toggleNote asks for a new one for that reason.
ChordMapLayout PianoRollDisplay::getLayout() const
{
    return { *processor, getWidth(), getHeight() };
}

// Repaints only when the sampled state differs from the one last shown or a fade is running. The
// result tells the caller whether there is movement to follow: a fade, a sounding note, a held
// boundary or a playing host.
bool PianoRollDisplay::tick()
{
    auto state = captureShownState();
    const auto sounding = getSoundingPitchClasses();
    const auto now = clock();
    bool fading = false;

    // A note is remembered as lit on every tick it sounds, so that its fade starts when it stops.
    for (const int note : getCurrentColumnNotes (state))
    {
        const auto pitchClass = (size_t) (note % 12);

        if (sounding[pitchClass])
        {
            // captureShownState does not fill this field. It has to be set before the comparison
            // below, so that a note starting or stopping counts as a change.
            state.litPitchClasses[pitchClass] = true;
            lastLitMs[pitchClass] = now;
        }
        else if (now - (juce::uint32) lastLitMs[pitchClass] < (juce::uint32) fadeOutMs)
        {
            fading = true;
        }
    }

    // One more paint after a fade ends clears its last faint step.
    const bool changed = ! (state == shownState);
    const bool animating = fading || fadedOnLastTick;
    fadedOnLastTick = fading;

    if (changed || animating)
    {
        // The state is moved from here, so nothing further down may read it.
        shownState = std::move (state);
        repaint();
    }

    const bool anySounding = std::find (sounding.begin(), sounding.end(), true) != sounding.end();
    return animating || anySounding || draggedBoundary >= 0 || processor->isHostPlaying();
}

// Each field that captureShownState or tick fills has to be compared here as well; a change in one
// that was left out would not cause a repaint by itself.
bool PianoRollDisplay::ShownState::operator== (const ShownState& other) const
{
    return valid == other.valid && timeline.segments == other.timeline.segments
           && timeline.loopLengthBeats == other.timeline.loopLengthBeats && scale == other.scale
           && keyPitchClass == other.keyPitchClass && snapMode == other.snapMode && currentSegment == other.currentSegment
           && chordCount == other.chordCount && liveSegments == other.liveSegments && hasCustomChords == other.hasCustomChords
           && bypassed == other.bypassed && hoveredBoundary == other.hoveredBoundary && draggedBoundary == other.draggedBoundary
           && handHovered == other.handHovered && litPitchClasses == other.litPitchClasses;
}

PianoRollDisplay::ShownState PianoRollDisplay::captureShownState() const
{
    const auto layout = getLayout();
    ShownState state;
    state.valid = true;
    state.timeline = layout.getDisplayedTimeline();
    const auto map = processor->getModel().getChordMap();

    // Without a chord map the scale, the key and the live segment count keep their defaults.
    if (map != nullptr)
    {
        state.scale = map->scale.scalePitchClasses;
        state.keyPitchClass = map->scale.keyPitchClass;
        // Kept beside the displayed timeline because the hand button dims by the live one being
        // empty, and the folded KEY view shows fewer segments than the live timeline holds.
        state.liveSegments = map->timeline.segments.size();
    }

    state.snapMode = processor->getSnapper().getSnapMode();
    state.currentSegment = processor->getSnapper().getCurrentSegmentIndex();
    state.chordCount = layout.getChordCount();
    // Whether there are custom chords is enough here, since the hint in an empty column has just
    // two wordings.
    state.hasCustomChords = processor->getModel().getCustomChordCount() != 0;
    state.bypassed = processor->getSnapper().isBypassed();
    state.hoveredBoundary = hoveredBoundary;
    state.draggedBoundary = draggedBoundary;
    state.handHovered = handHovered;
    return state;
}

std::array<bool, 12> PianoRollDisplay::getSoundingPitchClasses() const
{
    return processor->getSoundingNotes().getSoundingPitchClasses();
}

// Finds the notes of the current column by the same steps as drawColumns. The two must agree, or
// tick would follow the fades of other notes than those painted.
std::vector<int> PianoRollDisplay::getCurrentColumnNotes (const ShownState& state) const
{
    const auto& segments = state.timeline.segments;

    if (segments.empty() || state.timeline.loopLengthBeats <= 0.0)
        return {};

    // A lone segment counts as current whatever index the snapper reports, as it does in
    // drawColumns.
    const int current = segments.size() == 1 ? 0 : state.currentSegment;

    // The index comes from the snapper and the segments from the layout, so the index may fit no
    // segment. That, like a chord without notes, gives an empty list.
    if (current < 0 || current >= (int) segments.size() || segments[(size_t) current].pitchClasses.empty())
        return {};

    const auto& segment = segments[(size_t) current];
    std::vector<int> pitchClasses;
    int root = -1;
    selectSnapPitchClasses (state.snapMode, segment.pitchClasses, segment.rootPitchClass, state.scale, state.keyPitchClass,
                            pitchClasses, root);
    return ChordMapLayout::getVoicedNotes (pitchClasses, root);
}

//==============================================================================
juce::GlyphArrangement PianoRollDisplay::layoutEmptyChordHint (const Geometry& geometry, float columnX, float columnWidth, bool hasChords)
{
    // Centred in the upper octave, so that the C4 line never strikes it through; in a narrow
    // column the words wrap onto more lines instead of being squeezed.
    const auto octaveLineY = (float) (int) (geometry.rowTop (60) + geometry.rowHeight);
    // Four pixels stay free on either side: a column at x 100 that is 120 wide puts the text
    // between 104 and 216. The height is held at zero or more for a map too low to have room above
    // the line.
    const juce::Rectangle<float> area ((float) juce::roundToInt (columnX + 4.0f), Geometry::gridTop,
                                       (float) juce::roundToInt (columnWidth - 8.0f),
                                       juce::jmax (octaveLineY - 1.0f - Geometry::gridTop, 0.0f));

    juce::GlyphArrangement hint;
    hint.addFittedText (makeFont ("Medium", hasChords ? 11.0f : 13.0f),
                        hasChords ? "Click notes to fill this chord" : "Click a note to start your first chord",
                        area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Justification::centred, 3, 1.0f);
    return hint;
}

//==============================================================================
void PianoRollDisplay::paint (juce::Graphics& g)
{
    const auto& colours = mapColours();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto layout = getLayout();
    const auto& geometry = layout.getGeometry();

    if (paintBackdrop != nullptr)
    {
        // Only the rim and the rounded corners show what lies behind; the body covers the rest.
        const juce::Graphics::ScopedSaveState behind (g);
        // The two subtracted rectangles form a cross. What remains is a strip 3 pixels wide along
        // the edges and a square of 14 pixels in each corner, enough to hold the body's 10 pixel
        // corner radius.
        juce::RectangleList<int> rim (getLocalBounds());
        rim.subtract (getLocalBounds().reduced (3, 14));
        rim.subtract (getLocalBounds().reduced (14, 3));

        // The result is false when the area being repainted does not touch the rim, and the
        // backdrop is then not painted at all.
        if (g.reduceClipRegion (rim))
            paintBackdrop (g);
    }

    juce::Path body;
    // The inset of one pixel keeps the outline, which is stroked centred on this path, inside the
    // component. A component under two pixels in size gives an empty body instead of a negative
    // one.
    body.addRoundedRectangle (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f), 10.0f);
    g.setColour (colours.body);
    g.fillPath (body);
    g.setColour (Palette::gridLine);
    g.strokePath (body, juce::PathStrokeType (1.0f));

    {
        // The grid and the keys are plain rectangles, so they are clipped to the body's rounded
        // corners. The saved state lifts the clip again at the end of this block.
        juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (body);

        g.setColour (colours.grid);
        g.fillRect (Geometry::gridLeft, Geometry::gridTop, geometry.gridWidth, geometry.gridHeight);
        g.setColour (colours.body);
        g.fillRect (Geometry::keyStripX, Geometry::gridTop, Geometry::keyStripWidth, geometry.gridHeight);

        // The labels take 62 % of the row height up to 10.5: rows of 12 pixels give 7.44, while
        // rows of 20 would give 12.4 and are capped.
        g.setFont (makeFont ("Bold", juce::jmin (geometry.rowHeight * 0.62f, 10.5f)));

        for (int note = Geometry::lowestNote; note <= Geometry::highestNote; ++note)
        {
            const int pitchClass = note % 12;
            const float rowTop = geometry.rowTop (note);
            const bool black = isBlackKey (pitchClass);

            g.setColour (black ? colours.blackKey : colours.whiteKey);
            g.fillRect (Geometry::keyStripX, rowTop, Geometry::keyStripWidth, geometry.rowHeight);
            g.setColour (black ? colours.blackKeyLabel : colours.blackKey);
            // The name is asked for with sharps and without an octave number, so note 61 reads C#.
            g.drawText (juce::MidiMessage::getMidiNoteName (pitchClass, true, false, 0),
                        juce::Rectangle<int> ((int) Geometry::keyStripX, (int) rowTop, (int) Geometry::keyStripWidth, (int) geometry.rowHeight),
                        juce::Justification::centred, true);
            g.setColour (colours.keyLine);
            g.fillRect ((int) Geometry::keyStripX, (int) (rowTop + geometry.rowHeight), (int) Geometry::keyStripWidth, 1);
        }

        if (geometry.inner.getRight() > Geometry::gridLeft)
        {
            g.setColour (colours.octaveLine);

            // Each line lies on the lower edge of a C row, where an octave starts.
            for (const int note : { 48, 60 })
                g.fillRect ((int) Geometry::gridLeft, (int) (geometry.rowTop (note) + geometry.rowHeight),
                            (int) (geometry.inner.getRight() - Geometry::gridLeft), 1);
        }

        const auto& timeline = layout.getDisplayedTimeline();

        // Without segments or a positive loop length there are no columns to place, so only the
        // prompt is drawn. getCurrentColumnNotes turns back on the same condition.
        if (timeline.segments.empty() || timeline.loopLengthBeats <= 0.0)
        {
            g.setColour (Palette::textSecondary);
            g.setFont (makeFont ("Medium", 13.0f));
            g.drawFittedText ("Select a pattern, or click a note below to build your own", geometry.inner.toNearestInt(),
                              juce::Justification::centred, 2);
        }
        else
        {
            // The order is the stacking order: sounding notes cover the column cells, and the
            // dimming layer comes last. drawColumns hands on the place and notes of the current
            // column, so that the highlight lands exactly on the cells just drawn.
            const auto current = drawColumns (g, layout);
            drawSoundingNotes (g, geometry, current);
            drawBarNumbersAndBeatTicks (g, geometry, timeline.loopLengthBeats);

            // With snapping off the map stays readable and editable, only dimmed.
            if (processor->getSnapper().isBypassed())
            {
                g.setColour (Palette::background.withAlpha ((juce::uint8) 153));
                g.fillPath (body);
            }
        }
    }

    // Drawn after the dimming layer, so that the button keeps its own brightness while snapping is
    // off.
    drawHandButton (g);
}

// Draws each segment's column and then the boundary handles, and returns where the current column
// lies with the notes drawn in it. If no segment is current, the result's present flag is not set
// and drawSoundingNotes draws nothing.
PianoRollDisplay::CurrentColumn PianoRollDisplay::drawColumns (juce::Graphics& g, const ChordMapLayout& layout)
{
    const auto& geometry = layout.getGeometry();
    const auto& timeline = layout.getDisplayedTimeline();
    const int currentIndex = processor->getSnapper().getCurrentSegmentIndex();
    const auto snapMode = processor->getSnapper().getSnapMode();
    const auto scale = processor->getModel().getScaleSnapshot();
    const auto& boundaries = layout.getBoundaryPositions();
    const bool collapsed = layout.isKeyCollapsed();
    const double loop = timeline.loopLengthBeats;
    const int customChordCount = processor->getModel().getCustomChordCount();

    const auto isHighlightedBoundary = [this] (int index) { return index == hoveredBoundary || index == draggedBoundary; };

    CurrentColumn current;

    for (size_t i = 0; i < timeline.segments.size(); ++i)
    {
        const auto& segment = timeline.segments[i];
        const float x = geometry.xOfBeat (segment.startBeat, loop);
        // One pixel is left free before the next column: edges at 100 and 200 give a width of 99.
        // A very short segment still gets one pixel.
        const float width = juce::jmax (geometry.xOfBeat (segment.endBeat, loop) - x - 1.0f, 1.0f);
        const bool isCurrent = timeline.segments.size() == 1 || (int) i == currentIndex;

        if (isCurrent)
        {
            current.present = true;
            current.x = x;
            current.width = width;
            g.setColour (Palette::accent.withAlpha ((juce::uint8) 36));
            g.fillRect (x, Geometry::gridTop, width, geometry.gridHeight);
        }

        std::vector<int> pitchClasses;
        int root = -1;
        selectSnapPitchClasses (snapMode, segment.pitchClasses, segment.rootPitchClass, scale.scalePitchClasses,
                                scale.keyPitchClass, pitchClasses, root);

        // The test looks at the chord's own notes and not at the selection made above, which also
        // takes in the snap mode and the scale. A chord nobody has filled yet therefore shows the
        // hint in every snap mode.
        if (segment.pitchClasses.empty())
        {
            g.setColour (Palette::accent.withAlpha ((juce::uint8) 13));
            g.fillRect (x, Geometry::gridTop, width, geometry.gridHeight);

            g.setColour (Palette::textSecondary.withAlpha ((juce::uint8) 217));
            layoutEmptyChordHint (geometry, x, width, customChordCount != 0).draw (g);
        }
        else
        {
            auto voiced = ChordMapLayout::getVoicedNotes (pitchClasses, root);
            g.setColour (isCurrent ? Palette::accentLight : Palette::accent.withAlpha ((juce::uint8) 140));

            for (const int note : voiced)
                g.fillRoundedRectangle (geometry.cell (note, x, width), 2.0f);

            // The other octave of each chord note, faintly: where else the chord's notes lie.
            g.setColour (Palette::accent.withAlpha ((juce::uint8) (isCurrent ? 56 : 31)));

            for (int note = Geometry::lowestNote; note <= Geometry::highestNote; ++note)
                if (! holds (voiced, note) && holds (pitchClasses, note % 12))
                    g.fillRoundedRectangle (geometry.cell (note, x, width), 2.0f);

            // Moved out only now because the loop above still looks notes up in it. An empty
            // current chord leaves the list empty, so nothing lights up over its hint.
            if (isCurrent)
                current.voicedNotes = std::move (voiced);
        }

        // The collapsed key view has no chord edges to mark.
        if (! collapsed)
        {
            // Boundary n lies between segments n and n + 1, so the left edge of column 2 is
            // boundary 1. Column 0 gets -1, which is also the value for no hovered or dragged
            // boundary. Looking the index up among the shown boundaries keeps that match from
            // lighting the first edge.
            const int leftBoundary = (int) i - 1;
            const bool leftBoundaryShown = std::any_of (boundaries.begin(), boundaries.end(), [leftBoundary] (const ChordMapLayout::BoundaryPosition& b) {
                return b.boundaryIndex == leftBoundary;
            });

            if (leftBoundaryShown && isHighlightedBoundary (leftBoundary))
                g.setColour (Palette::accentLight);
            else
                g.setColour (isCurrent ? Palette::outline : Palette::gridLine);

            // The cast puts the line on a whole pixel, so that it is not blurred over two.
            g.fillRect ((float) (int) x, Geometry::gridTop, 1.0f, geometry.gridHeight);
        }
    }

    // The handles wait until all columns are drawn, since the next column's fill would cover their
    // right half. Each is 3 pixels wide and centred: a boundary at x 100 spans 98.5 to 101.5.
    for (const auto& boundary : boundaries)
    {
        g.setColour (isHighlightedBoundary (boundary.boundaryIndex) ? Palette::accentLight
                                                                    : Palette::textPrimary.withAlpha ((juce::uint8) 128));
        g.fillRoundedRectangle (boundary.x - 1.5f, 7.0f, 3.0f, 12.0f, 1.5f);
    }

    return current;
}

// Paints the highlight over the current column's cells, at full strength while a pitch class
// sounds and fading afterwards. It matches by pitch class, so a note sounding in another octave
// lights the cell of the same name.
void PianoRollDisplay::drawSoundingNotes (juce::Graphics& g, const Geometry& geometry, const CurrentColumn& current)
{
    const auto now = clock();
    const auto sounding = getSoundingPitchClasses();

    if (! current.present)
        return;

    for (const int note : current.voicedNotes)
    {
        const int pitchClass = note % 12;
        auto& lastLit = lastLitMs[(size_t) pitchClass];
        double level = 1.0;

        if (sounding[(size_t) pitchClass])
        {
            // Painting renews the time as tick does, so a note first seen here also fades from its
            // full strength.
            lastLit = now;
        }
        else
        {
            // Elapsed time in the counter's own 32-bit arithmetic, so that its wrap-around after
            // 49 days does not light every note that sounded before it.
            const auto elapsed = (juce::uint32) now - (juce::uint32) lastLit;
            // 120 ms after the note was last lit the level is 0.75, which becomes an alpha of 191.
            // From 480 ms on it is 0 and nothing is drawn.
            level = juce::jlimit (0.0, 1.0, 1.0 - (double) elapsed / fadeOutMs);
        }

        if (level > 0.0)
        {
            const int alpha = level >= 1.0 ? 255 : juce::roundToInt (level * 255.0);
            g.setColour (mapColours().sounding.withAlpha ((juce::uint8) alpha));
            g.fillRoundedRectangle (geometry.cell (note, current.x, current.width), 2.0f);
        }
    }
}

void PianoRollDisplay::drawBarNumbersAndBeatTicks (juce::Graphics& g, const Geometry& geometry, double loopLengthBeats)
{
    // A bar is taken as four beats, so a loop of 16 beats has 4 bars. Rounding absorbs small
    // errors in the length.
    const int bars = juce::roundToInt (loopLengthBeats * 0.25);
    g.setColour (Palette::textSecondary);
    g.setFont (makeFont ("ExtraBold", 11.0f));

    for (int bar = 0; bar < bars; ++bar)
        g.drawText (juce::String (bar + 1),
                    juce::Rectangle<int> ((int) geometry.xOfBeat (4.0 * bar, loopLengthBeats) + 2, 6, 24, 14),
                    juce::Justification::centredLeft, true);

    // Bar starts carry the numbers, so whole-beat ticks skip them.
    g.setColour (Palette::textSecondary.withAlpha ((juce::uint8) 89));

    for (double beat = 1.0; beat < loopLengthBeats; beat += 1.0)
        if (std::fmod (beat, 4.0) >= 0.001)
            g.fillRect ((int) geometry.xOfBeat (beat, loopLengthBeats), 14, 1, 6);

    g.setColour (Palette::textSecondary.withAlpha ((juce::uint8) 51));

    // Half beats get shorter ticks than whole ones. Both kinds end at y 20, so they stand on a
    // common line.
    for (double beat = 0.5; beat < loopLengthBeats; beat += 1.0)
        g.fillRect ((int) geometry.xOfBeat (beat, loopLengthBeats), 16, 1, 4);
}

//==============================================================================
void PianoRollDisplay::drawHandButton (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // mouseMove and mouseUp test against the bounds stored here, so the hit area is the one from
    // the last paint.
    handButtonBounds = { w - 38.0f, h - 38.0f, 30.0f, 30.0f };

    // The button is dimmed while the live timeline is empty, which is also when
    // writeChordMapMidiFile has nothing to write.
    const auto map = processor->getModel().getChordMap();
    const bool hasTimeline = map != nullptr && ! map->timeline.segments.empty();
    const float level = ! hasTimeline ? 0.35f : (handHovered ? 1.0f : 0.85f);

    g.setColour (Palette::background.withAlpha (floatToUInt8 (level * 0.82f)));
    g.fillEllipse (handButtonBounds);
    g.setColour ((handHovered && hasTimeline ? Palette::accentLight : Palette::outline).withAlpha (floatToUInt8 (level)));
    g.drawEllipse (handButtonBounds, 1.2f);

    const auto icon = handButtonBounds.reduced (7.2f);
    const float ix = icon.getX();
    const float iy = icon.getY();
    const float iw = icon.getWidth();
    const float ih = icon.getHeight();

    juce::Path hand;
    // The hand's shapes are fractions of the icon square, which is 15.6 pixels wide: 30 less 7.2
    // on either side.
    hand.addRoundedRectangle (ix + 0.14f * iw, iy + 0.52f * ih, 0.72f * iw, 0.40f * ih, 0.14f * iw);

    // Four fingers, 0.135 wide with a 0.045 gap, all reaching down into the palm.
    const float fingerTops[] = { 0.28f, 0.12f, 0.10f, 0.24f };
    const float fingerBottom = iy + 0.58f * ih;

    for (int finger = 0; finger < 4; ++finger)
    {
        const float top = iy + fingerTops[finger] * ih;
        hand.addRoundedRectangle (ix + (0.16f + 0.18f * (float) finger) * iw, top, 0.135f * iw, fingerBottom - top, 0.0675f * iw);
    }

    juce::Path thumb;
    thumb.addRoundedRectangle (0.0f, 0.0f, 0.34f * iw, 0.22f * ih, 0.11f * ih);
    // The thumb is built at the origin, turned there by about 31 degrees and only then moved into
    // place. Moving it first would swing it round the component's corner instead.
    hand.addPath (thumb, juce::AffineTransform::rotation (-0.55f).translated (ix + 0.02f * iw, iy + 0.62f * ih));

    g.setColour (Palette::textPrimary.withAlpha (floatToUInt8 (level)));
    g.fillPath (hand);
}

//==============================================================================
void PianoRollDisplay::applyBoundaryDrag (int boundaryIndex, float x)
{
    const double beat = getLayout().xToBeat (x);

    // Custom chords and catalogue patterns have separate calls for their timing, so the mode
    // decides where the move goes. mouseDoubleClick makes the same choice when it puts the lengths
    // back.
    if (processor->getModel().isCustomMode())
        processor->getModel().moveCustomChordBoundary (boundaryIndex, beat);
    else
        processor->getModel().movePatternChordBoundary (boundaryIndex, beat);
}

//==============================================================================
void PianoRollDisplay::mouseMove (const juce::MouseEvent& event)
{
    const bool overHandButton = handButtonBounds.contains (event.position);
    const int boundary = getLayout().getBoundaryUnder (event.position.x);
    bool changed = false;

    if (overHandButton != handHovered)
    {
        handHovered = overHandButton;
        changed = true;
    }

    // Most moves change neither the boundary nor the button under the pointer and need no new
    // cursor or repaint.
    if (boundary == hoveredBoundary && ! changed)
        return;

    hoveredBoundary = boundary;

    // A boundary goes before the hand button, as in mouseDown, so the cursor announces what a
    // press would do.
    if (boundary >= 0)
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    else if (overHandButton)
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    else
        setMouseCursor (juce::MouseCursor::PointingHandCursor);

    repaint();
}

void PianoRollDisplay::mouseExit (const juce::MouseEvent&)
{
    // Only the hover marks are dropped here; a held boundary stays held until mouseUp.
    const bool wasHovering = handHovered || hoveredBoundary != -1;
    handHovered = false;
    hoveredBoundary = -1;

    if (wasHovering)
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        repaint();
    }
}

void PianoRollDisplay::mouseDown (const juce::MouseEvent& event)
{
    const auto layout = getLayout();

    if (const int boundary = layout.getBoundaryUnder (event.position.x); boundary >= 0)
    {
        // The first move of the drag goes out at once. The preview pauses while the chords move
        // under it.
        draggedBoundary = boundary;
        lastBoundaryMoveMs = 0;
        processor->getPreview().setSuppressed (true);
        return;
    }

    mouseDownPosition = event.position;
    // The cell is only remembered here and toggled on release, because the press may still turn
    // into a file drag.
    pressedCell = layout.getCellAt (event.position);
}

void PianoRollDisplay::mouseDrag (const juce::MouseEvent& event)
{
    if (draggedBoundary >= 0)
    {
        // Each move rebuilds the processor's timeline, so moves are sent at most every 80 ms.
        const auto now = (juce::int64) clock();

        // With the last move sent at 1000 ms, one at 1050 is held back and one at 1090 goes out.
        if (now - lastBoundaryMoveMs >= boundaryMoveIntervalMs)
        {
            lastBoundaryMoveMs = now;
            applyBoundaryDrag (draggedBoundary, event.position.x);
        }

        repaint();
        return;
    }

    // While a file drag is running no second one may start, and a shorter movement still counts as
    // a click.
    if (externalDragActive || event.position.getDistanceFrom (mouseDownPosition) < dragStartDistance)
        return;

    const auto file = writeChordMapMidiFile();

    // The path is empty when there are no chords to write, and then no drag starts.
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile() || startFileDragOut == nullptr)
        return;

    // Set before the call because the callback may run before startFileDragOut returns. Setting it
    // afterwards would overwrite the reset and lock the map.
    externalDragActive = true;
    // The callback can arrive after the window is closed, so it must not hold a plain pointer to
    // this component.
    juce::Component::SafePointer<PianoRollDisplay> safeThis (this);
    const bool started = startFileDragOut (juce::StringArray (file.getFullPathName()), [safeThis] {
        if (safeThis != nullptr)
            safeThis->externalDragActive = false;
    });

    // A drag the system refused never calls back; without this the map would stay locked.
    if (! started)
        externalDragActive = false;
}

void PianoRollDisplay::mouseUp (const juce::MouseEvent& event)
{
    // A release is a click only if the press held no boundary, started no file drag, began outside
    // the hand button and moved less than 5 pixels.
    const bool isClick = draggedBoundary < 0 && ! externalDragActive && ! handButtonBounds.contains (mouseDownPosition)
                         && event.position.getDistanceFrom (mouseDownPosition) < dragStartDistance;

    if (isClick)
    {
        // The cell under the press counts, not the one under the release, since a few pixels of
        // movement can cross into the next row. A press outside the cells has negative indices and
        // toggles nothing.
        if (pressedCell.chordIndex >= 0 && pressedCell.pitchClass >= 0)
            toggleNote (pressedCell);

        repaint();
    }

    if (draggedBoundary >= 0)
    {
        // The release always lands, however soon after the last throttled move.
        applyBoundaryDrag (draggedBoundary, event.position.x);
        // Resumed after the last move, so that the preview goes on with the final chord lengths.
        processor->getPreview().setSuppressed (false);
    }

    // Both are reset at the very end because the click test and the last move above still need
    // them.
    draggedBoundary = -1;
    pressedCell = {};
}

void PianoRollDisplay::mouseDoubleClick (const juce::MouseEvent& event)
{
    // Away from a boundary a double click is just two clicks, which mouseUp has handled already.
    if (getLayout().getBoundaryUnder (event.position.x) < 0)
        return;

    // Both clicks have already sent their release as a move; this puts every length back.
    if (processor->getModel().isCustomMode())
        processor->getModel().clearCustomChordDurations();
    else
        processor->getModel().resetPatternTiming();

    repaint();
}

//==============================================================================
void PianoRollDisplay::toggleNote (ChordMapLayout::Cell cell)
{
    // Only an added note sounds, and where the map now draws it.
    if (processor->getModel().toggleCustomChordNote (cell.chordIndex, cell.pitchClass))
        processor->getAudition().queue (getLayout().getShownNote (cell.chordIndex, cell.pitchClass));
}

//==============================================================================
juce::File PianoRollDisplay::writeChordMapMidiFile() const
{
    // The live timeline: in the folded KEY view it still has one segment per chord.
    const auto timeline = processor->getModel().getChordTimelineCopy();

    // Written as a negated comparison so that a length that is not a number is turned away too; a
    // test for <= 0.0 would let it through.
    if (timeline.segments.empty() || ! (timeline.loopLengthBeats > 0.0))
        return {};

    const auto scale = processor->getModel().getScaleSnapshot();
    // The guide is given the same snap mode, scale and key that the columns are drawn with, so the
    // exported file follows the current snap mode.
    const auto guide = makeChordMapGuideMidiFile (timeline, processor->getSnapper().getSnapMode(), scale.scalePitchClasses, scale.keyPitchClass);

    if (guide.getNumTracks() == 0)
        return {};

    return writeTemporaryMidiFile (guide, chordMapGuideFileName);
}
