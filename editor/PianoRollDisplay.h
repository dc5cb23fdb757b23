#pragma once

#include <JuceHeader.h>

#include "editor/ChordMapLayout.h"
#include "editor/FileDragOut.h"
#include "theory/ChordTimeline.h"
#include "theory/SnapMode.h"

#include <array>
#include <functional>
#include <vector>

class TonvaleMistrelMidiFxProcessor;

// The chord map: a two-octave piano roll, B4 at the top down to C3, one column per chord of the
// progression. It shows the notes that played notes are snapped to, lights the ones sounding now
// and carries the drag-handle button of the chord-map file. It keeps no musical data: what it shows
// comes from a ChordMapLayout read afresh from the processor, and the window's refresh timer ticks
// it, so that it follows the transport while repainting only on a change.
class PianoRollDisplay : public juce::Component
{
public:
    using Geometry = ChordMapLayout::Geometry;

    explicit PianoRollDisplay (TonvaleMistrelMidiFxProcessor* processorToShow);
    ~PianoRollDisplay() override;

    // Editing: a click on a cell adds that note to its chord or takes it out again, dragging a
    // boundary changes the chord lengths (a double-click on it resets them), and any other drag
    // exports the chord-map guide file for the host.
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    // One frame of the refresh: repaints when what the map shows has changed, and while a released
    // note fades out. True while something on the map moves or may move at any moment (the host
    // plays, a note sounds or fades, a boundary is held), so that the caller keeps ticking quickly.
    bool tick();

    // What lies behind the map's rim and rounded corners, drawn in the map's own coordinates. With
    // it the map is opaque, so that its repaints never repaint the window behind it.
    void setBackdrop (std::function<void (juce::Graphics&)> paintBehindMap);

    // The millisecond counter that times fades and boundary moves; juce::Time's by default.
    void setClock (std::function<juce::uint32()> millisecondCounter);

    // What starts the drag-out of the chord-map file: the system's file drag unless another is given.
    void setFileDragOut (FileDragOut startDrag);

    // What the map shows at its size now.
    ChordMapLayout getLayout() const;

    // The pointer's state: the boundary under it (-1 for none), the one held, and whether it is over
    // the hand button, whose bounds the last paint placed.
    int getHoveredBoundary() const noexcept { return hoveredBoundary; }
    int getDraggedBoundary() const noexcept { return draggedBoundary; }
    bool isHandHovered() const noexcept { return handHovered; }
    juce::Rectangle<float> getHandButtonBounds() const noexcept { return handButtonBounds; }
    // While the guide file is being dragged out to the host.
    bool isDraggingFileOut() const noexcept { return externalDragActive; }

    // The invitation drawn in an empty chord's column: to fill it, or to start the first chord.
    static juce::GlyphArrangement layoutEmptyChordHint (const Geometry& geometry, float columnX, float columnWidth, bool hasChords);

    // Writes the chord-map guide into the temporary folder, replacing an earlier one. An empty
    // juce::File when there are no chords or the file cannot be opened.
    juce::File writeChordMapMidiFile() const;

private:
    // Everything a paint draws from, apart from the time a released note has been fading.
    struct ShownState
    {
        ChordTimeline timeline;
        std::vector<int> scale;
        int keyPitchClass = -1;
        SnapMode snapMode = SnapMode::chords;
        int currentSegment = -1;
        int chordCount = 0;
        size_t liveSegments = 0;
        bool hasCustomChords = false;
        bool bypassed = false;
        int hoveredBoundary = -1;
        int draggedBoundary = -1;
        bool handHovered = false;
        std::array<bool, 12> litPitchClasses {}; // sounding, in the current column
        bool valid = false;                      // false until the first tick

        bool operator== (const ShownState& other) const;
    };

    // The column of the chord that sounds now and the notes voiced in it.
    struct CurrentColumn
    {
        bool present = false;
        float x = 0.0f;
        float width = 0.0f;
        std::vector<int> voicedNotes;
    };

    ShownState captureShownState() const;
    std::array<bool, 12> getSoundingPitchClasses() const;
    std::vector<int> getCurrentColumnNotes (const ShownState& state) const;

    CurrentColumn drawColumns (juce::Graphics& g, const ChordMapLayout& layout);
    void drawSoundingNotes (juce::Graphics& g, const Geometry& geometry, const CurrentColumn& current);
    void drawBarNumbersAndBeatTicks (juce::Graphics& g, const Geometry& geometry, double loopLengthBeats);
    void drawHandButton (juce::Graphics& g);

    // Sends a boundary to the beat under x; the processor snaps it and keeps the minimum lengths.
    void applyBoundaryDrag (int boundaryIndex, float x);
    void toggleNote (ChordMapLayout::Cell cell);

    TonvaleMistrelMidiFxProcessor* processor;
    std::function<juce::uint32()> clock;
    FileDragOut startFileDragOut = startSystemFileDragOut;
    std::function<void (juce::Graphics&)> paintBackdrop;

    juce::Rectangle<float> handButtonBounds;
    bool handHovered = false;
    bool externalDragActive = false;
    int hoveredBoundary = -1;
    int draggedBoundary = -1;
    juce::int64 lastBoundaryMoveMs = 0;
    juce::Point<float> mouseDownPosition;
    ChordMapLayout::Cell pressedCell;
    // Per pitch class, the millisecond counter when a lit note of it was last seen sounding; a
    // released note fades out over 480 ms from there.
    std::array<juce::int64, 12> lastLitMs {};

    ShownState shownState;
    bool fadedOnLastTick = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRollDisplay)
};
