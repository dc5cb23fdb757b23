#pragma once

#include <JuceHeader.h>

#include "theory/ChordTimeline.h"

#include <vector>

class TonvaleMistrelMidiFxProcessor;

// What the chord map shows at a size, read from the processor once: the timeline its grid shows,
// whether KEY snapping folds it into one scale column, where its chord boundaries are and what
// lies under a point. It paints nothing; the map makes one for every paint, tick and mouse event,
// so that each of them answers from one consistent reading.
class ChordMapLayout
{
public:
    ChordMapLayout (const TonvaleMistrelMidiFxProcessor& processor, int width, int height);

    // Where everything sits, derived from the size alone.
    struct Geometry
    {
        static constexpr int lowestNote = 48;  // C3, bottom row
        static constexpr int highestNote = 71; // B4, top row
        static constexpr float keyStripX = 7.0f;
        static constexpr float keyStripWidth = 36.0f;
        static constexpr float gridLeft = 43.0f;
        static constexpr float gridTop = 20.0f;

        Geometry (int width, int height);

        juce::Rectangle<float> inner;
        float rowHeight = 1.0f;
        float gridHeight = 24.0f;
        float gridWidth = 0.0f; // negative for maps narrower than the key strip

        float rowTop (int note) const;
        float xOfBeat (double beat, double loopLengthBeats) const;
        juce::Rectangle<float> cell (int note, float columnX, float columnWidth) const;
    };

    // A draggable chord boundary: its x in map coordinates and the chord whose end it is.
    struct BoundaryPosition
    {
        float x = 0.0f;
        int boundaryIndex = 0;
    };

    // A note of a chord column: the chord's index and the row's pitch class; (-1, -1) is no cell.
    struct Cell
    {
        int chordIndex = -1;
        int pitchClass = -1;

        bool operator== (const Cell& other) const { return chordIndex == other.chordIndex && pitchClass == other.pitchClass; }
    };

    const Geometry& getGeometry() const noexcept { return geometry; }

    // The timeline the grid shows: the live one, the custom chords (or one empty chord) when there
    // is none or custom mode is on, folded into one scale column in the collapsed KEY view.
    const ChordTimeline& getDisplayedTimeline() const noexcept { return displayed; }
    // KEY snapping with a scale and a progression of two or more chords shows one scale column.
    bool isKeyCollapsed() const noexcept { return collapsed; }
    // The chords of the custom progression in custom mode, else of the selected pattern.
    int getChordCount() const noexcept { return chordCount; }
    const std::vector<BoundaryPosition>& getBoundaryPositions() const noexcept { return boundaries; }

    // Index of the first boundary within 5 px of x, or -1.
    int getBoundaryUnder (float x) const;
    // The cell under a position; none outside the grid, in the folded KEY view or without chords.
    Cell getCellAt (juce::Point<float> position) const;
    // The beat of the displayed timeline under an x position, clamped to the loop.
    double xToBeat (float x) const;
    // The note that the map draws for a pitch class in a chord column, C3 up when it draws none.
    int getShownNote (int chordIndex, int pitchClass) const;

    // A chord's notes as the map voices them: up from C3, moved toward the middle, within the two
    // octaves.
    static std::vector<int> getVoicedNotes (const std::vector<int>& pitchClasses, int root);

private:
    Geometry geometry;
    ChordTimeline displayed;
    bool collapsed = false;
    int chordCount = 0;
    std::vector<BoundaryPosition> boundaries;
};
