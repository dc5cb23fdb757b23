/*
 * Turns a size and the processor's state into a grid of 24 semitone rows over the loop's beats,
 * then answers pointer queries against it. The constructor settles the geometry first, then the
 * displayed timeline, then the boundaries, which need both. After that the queries read only these
 * members, so a later change in the model shows up only in a newly built layout.
 */
#include "editor/ChordMapLayout.h"

#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "theory/ChordMapVoicing.h"

#include <cmath>

namespace
{
// How far from a boundary the pointer still takes hold of it.
constexpr float boundaryGrabDistance = 5.0f;
} // namespace

//==============================================================================
ChordMapLayout::Geometry::Geometry (int width, int height)
{
    const auto w = (float) width;
    const auto h = (float) height;

    // At 400 by 266 the inner area is 386 by 254, ending at x 393 and y 260. Rows are then (260 -
    // 20) / 24 = 10 px high and the grid is 386 - 36 = 350 px wide. Rows never shrink below 1 px,
    // so on a very low map the grid can run past the inner area.
    inner = { 7.0f, 6.0f, juce::jmax (w - 14.0f, 0.0f), juce::jmax (h - 12.0f, 0.0f) };
    rowHeight = juce::jmax ((inner.getBottom() - gridTop) / 24.0f, 1.0f);
    gridHeight = 24.0f * rowHeight;
    gridWidth = inner.getWidth() - keyStripWidth;
}

float ChordMapLayout::Geometry::rowTop (int note) const
{
    // Higher notes sit higher: with 10 px rows, note 71 starts at y 20 and note 48 at y 250.
    return (float) (highestNote - note) * rowHeight + gridTop;
}

float ChordMapLayout::Geometry::xOfBeat (double beat, double loopLengthBeats) const
{
    // The loop length must not be zero; the constructor checks that before it asks for boundaries.
    return (float) (gridLeft + (beat / loopLengthBeats) * gridWidth);
}

juce::Rectangle<float> ChordMapLayout::Geometry::cell (int note, float columnX, float columnWidth) const
{
    return { columnX, rowTop (note) + 1.0f, columnWidth, juce::jmax (rowHeight - 2.0f, 1.0f) };
}

//==============================================================================
ChordMapLayout::ChordMapLayout (const TonvaleMistrelMidiFxProcessor& processor, int width, int height)
    : geometry (width, height)
{
    const auto& model = processor.getModel();

    // One published chord map for the whole answer: the live timeline and its scale belong together.
    const auto map = model.getChordMap();
    const bool customMode = model.isCustomMode();
    chordCount = customMode ? model.getCustomChordCount() : model.getSelectedPattern().chordCount;
    // Judged on the live map even in custom mode, so KEY snapping can fold the custom chords too.
    // The scale must have notes because it becomes the content of the single column.
    collapsed = map != nullptr && processor.getSnapper().getSnapMode() == SnapMode::key && ! map->scale.scalePitchClasses.empty()
                && map->timeline.segments.size() >= 2;

    if (map != nullptr && ! customMode)
        displayed = map->timeline;

    // Reached in custom mode, without a published map, or when the live timeline has no segments.
    if (displayed.segments.empty())
        displayed = model.buildCustomChordTimelineOrEmpty();

    // The fold keeps the loop length of the timeline it replaces, so beats still map to the same
    // x. The map cannot be null here, as collapsed already requires it.
    if (collapsed)
        displayed.segments.assign (1, { 0.0, displayed.loopLengthBeats, map->scale.scalePitchClasses, map->scale.keyPitchClass });

    // The loop below reads one segment per boundary, so there must be at least as many segments as
    // chords.
    if (collapsed || chordCount < 2 || (int) displayed.segments.size() < chordCount || displayed.loopLengthBeats <= 0.0)
        return;

    // The last chord's end is the end of the loop and gets no boundary: four chords give
    // boundaries 0 to 2.
    for (int i = 0; i < chordCount - 1; ++i)
        boundaries.push_back ({ geometry.xOfBeat (displayed.segments[(size_t) i].endBeat, displayed.loopLengthBeats), i });
}

//==============================================================================
int ChordMapLayout::getBoundaryUnder (float x) const
{
    // Boundaries are tried from the left, so where two grab zones overlap the earlier one wins:
    // with boundaries at 100 and 108, x 104 takes the one at 100.
    for (const auto& boundary : boundaries)
        if (std::abs (x - boundary.x) <= boundaryGrabDistance)
            return boundary.boundaryIndex;

    return -1;
}

ChordMapLayout::Cell ChordMapLayout::getCellAt (juce::Point<float> position) const
{
    // The folded KEY view shows the scale, not the chords, so there is nothing to edit.
    if (collapsed)
        return {};

    if (position.x < Geometry::gridLeft || position.x > geometry.inner.getRight() || position.y < Geometry::gridTop
        || position.y > geometry.inner.getBottom())
        return {};

    // The bottom edge passes the bounds check but can land on row 24: with 10 px rows, y 260 gives
    // (260 - 20) / 10 = 24, which the next check rejects.
    const int row = (int) ((position.y - Geometry::gridTop) / geometry.rowHeight);

    if (row < 0 || row >= 24)
        return {};

    if (displayed.segments.empty() || ! (displayed.loopLengthBeats > 0.0) || ! (geometry.gridWidth > 0.0f))
        return {};

    const double beat = xToBeat (position.x);
    // Segments exclude their end beat, so a point on the grid's right edge, where the beat equals
    // the loop length, matches none and falls to the last chord.
    int chord = (int) displayed.segments.size() - 1;

    for (size_t i = 0; i < displayed.segments.size(); ++i)
    {
        if (displayed.segments[i].startBeat <= beat && beat < displayed.segments[i].endBeat)
        {
            chord = (int) i;
            break;
        }
    }

    // Both octaves give the same pitch classes: row 0 is 71 % 12 = 11, and so is row 12 with 59 %
    // 12.
    return { chord, (Geometry::highestNote - row) % 12 };
}

double ChordMapLayout::xToBeat (float x) const
{
    const double loop = displayed.loopLengthBeats;

    // Written as negated comparisons so that NaN is turned away along with zero and negative
    // values.
    if (! (geometry.gridWidth > 0.0f) || ! (loop > 0.0))
        return 0.0;

    // With a 350 px grid and a 16-beat loop, x 218 is (218 - 43) / 350 = 0.5 of the way, so beat
    // 8.
    return juce::jlimit (0.0, 1.0, (double) (x - Geometry::gridLeft) / geometry.gridWidth) * loop;
}

int ChordMapLayout::getShownNote (int chordIndex, int pitchClass) const
{
    // The lowest note is a C, so adding a pitch class of 0 to 11 stays in the bottom octave: 7
    // gives 55.
    const int fallback = Geometry::lowestNote + pitchClass;

    if (chordIndex < 0 || chordIndex >= (int) displayed.segments.size())
        return fallback;

    const auto& segment = displayed.segments[(size_t) chordIndex];
    // If the voicing holds the pitch class in both octaves, the higher note is returned.
    int shown = -1;

    for (const int note : getVoicedNotes (segment.pitchClasses, segment.rootPitchClass))
        if (note % 12 == pitchClass)
            shown = juce::jmax (shown, note);

    return shown >= 0 ? shown : fallback;
}

std::vector<int> ChordMapLayout::getVoicedNotes (const std::vector<int>& pitchClasses, int root)
{
    std::vector<int> voiced;

    // The range check follows the shift, and a note outside the two octaves is dropped, not moved
    // by an octave.
    for (const int note : shiftVoicingTowardMiddle (buildChordVoicing (pitchClasses, root, Geometry::lowestNote)))
        if (note >= Geometry::lowestNote && note <= Geometry::highestNote)
            voiced.push_back (note);

    return voiced;
}
