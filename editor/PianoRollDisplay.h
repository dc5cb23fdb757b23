#pragma once

#include <JuceHeader.h>

#include "theory/ChordTimeline.h"
#include "theory/SnapMode.h"

#include <array>
#include <functional>
#include <vector>

class TonvaleMistrelMidiFxProcessor;
struct ChordMapSnapshot;

// The chord map: a two-octave piano roll, B4 at the top down to C3, one column per chord of the
// progression. It shows the notes that played notes are snapped to, lights the ones sounding now
// and carries the drag-handle button of the chord-map file. It keeps no musical data: every paint
// reads the processor afresh, and a 33 ms timer compares what it would show with what it shows, so
// that it follows the transport while repainting only on a change.
class PianoRollDisplay : public juce::Component,
                         public juce::Timer
{
public:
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
    void resized() override;
    // Repaints only when what the map shows has changed, and while a released note fades out.
    void timerCallback() override;

    // What lies behind the map's rim and rounded corners, drawn in the map's own coordinates. With
    // it the map is opaque, so that its repaints never repaint the window behind it.
    void setBackdrop (std::function<void (juce::Graphics&)> paintBehindMap);

    // A draggable chord boundary: its x in component coordinates and the chord whose end it is.
    struct BoundaryPosition
    {
        float x = 0.0f;
        int boundaryIndex = 0;
    };

    // Where everything sits, derived from the component's size alone (recomputed on every use).
    struct Geometry
    {
        static constexpr int lowestNote = 48;  // C3, bottom row
        static constexpr int highestNote = 71; // B4, top row
        static constexpr float keyStripX = 7.0f;
        static constexpr float keyStripWidth = 36.0f;
        static constexpr float gridLeft = 43.0f;
        static constexpr float gridTop = 20.0f;

        juce::Rectangle<float> inner;
        float rowHeight = 1.0f;
        float gridHeight = 24.0f;
        float gridWidth = 0.0f; // negative for components narrower than the key strip

        float rowTop (int note) const;
        float xOfBeat (double beat, double loopLengthBeats) const;
        juce::Rectangle<float> cell (int note, float columnX, float columnWidth) const;
    };

    Geometry getGeometry() const;

    // The invitation drawn in an empty chord's column: to fill it, or to start the first chord.
    static juce::GlyphArrangement layoutEmptyChordHint (const Geometry& geometry, float columnX, float columnWidth, bool hasChords);

    // The timeline the grid shows: the live one, the custom chords (or one empty chord) when there
    // is none or custom mode is on, folded into one scale column in the collapsed KEY view.
    ChordTimeline getDisplayedTimeline() const;
    // KEY snapping with a scale and a progression of two or more chords shows one scale column.
    bool isKeyCollapsed() const;
    int getChordCount() const;
    std::vector<BoundaryPosition> getBoundaryPositions() const;
    void drawHandButton (juce::Graphics& g);

    // A note of a chord column: the chord's index and the row's pitch class; (-1, -1) is no cell.
    struct Cell
    {
        int chordIndex = -1;
        int pitchClass = -1;

        bool operator== (const Cell& other) const { return chordIndex == other.chordIndex && pitchClass == other.pitchClass; }
    };

    // The cell under a position; none outside the grid, in the folded KEY view or without chords.
    Cell getCellAt (juce::Point<float> position) const;
    // The beat of the displayed timeline under an x position, clamped to the loop.
    double xToBeat (float x) const;
    // Sends a boundary to the beat under x; the processor snaps it and keeps the minimum lengths.
    void applyBoundaryDrag (int boundaryIndex, float x);
    // Writes the chord-map guide into the temporary folder, replacing an earlier one. An empty
    // juce::File when there are no chords or the file cannot be opened.
    juce::File writeChordMapMidiFile() const;

    static constexpr float boundaryGrabDistance = 5.0f;
    static constexpr float dragStartDistance = 5.0f;
    static constexpr juce::int64 boundaryMoveIntervalMs = 80;

    // Starts the drag-out of the written files and calls back when the host has taken them (or the
    // drag was given up); false when no drag could start. The system's file drag by default;
    // tests put their own here, since that drag cannot run without a user at the mouse.
    std::function<bool (const juce::StringArray& files, std::function<void()> finished)> startFileDragOut;

    TonvaleMistrelMidiFxProcessor* processor;
    juce::Rectangle<float> handButtonBounds;
    bool handHovered = false;
    bool externalDragActive = false;
    int hoveredBoundary = -1;
    int draggedBoundary = -1;
    juce::int64 lastBoundaryMoveMs = 0;
    juce::Point<float> mouseDownPosition;
    int pressedChordIndex = -1;
    int pressedPitchClass = -1;
    // Per pitch class, the millisecond counter when a lit note of it was last seen sounding; a
    // released note fades out over 480 ms from there.
    std::array<juce::int64, 12> lastLitMs {};

private:
    // The same, for a chord map already read.
    bool isKeyCollapsed (const ChordMapSnapshot* map) const;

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

    ShownState captureShownState() const;
    std::array<bool, 12> getSoundingPitchClasses() const;
    // A chord's notes as the map voices them: up from C3, moved toward the middle, within the two
    // octaves. A column draws its chord as the snap mode sees it this way, strongly.
    static std::vector<int> getVoicedNotes (const std::vector<int>& pitchClasses, int root);
    std::vector<int> getCurrentColumnNotes (const ShownState& state) const;

    // The column of the chord that sounds now and the notes voiced in it.
    struct CurrentColumn
    {
        bool present = false;
        float x = 0.0f;
        float width = 0.0f;
        std::vector<int> voicedNotes;
    };

    CurrentColumn drawColumns (juce::Graphics& g, const Geometry& geometry, const ChordTimeline& timeline);
    void drawSoundingNotes (juce::Graphics& g, const Geometry& geometry, const CurrentColumn& current);
    void drawBarNumbersAndBeatTicks (juce::Graphics& g, const Geometry& geometry, double loopLengthBeats);

    // Index of the first boundary within grab distance of x, or -1.
    int getBoundaryUnder (float x) const;
    void toggleNote (int chordIndex, int pitchClass);
    // The note that the map draws for a pitch class in a chord column, for the audition.
    int getShownNote (int chordIndex, int pitchClass) const;

    std::function<void (juce::Graphics&)> paintBackdrop;
    ShownState shownState;
    bool fadedOnLastTick = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRollDisplay)
};
