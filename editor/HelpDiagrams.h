#pragma once

#include <JuceHeader.h>

#include <vector>

// The diagrams of the help pages. Each painter draws into the area it is given (the page's item
// width by the illustration's fixed height) and keeps no state. Grid rows count from 0 at the
// bottom. The geometry is meant for the editor's page width; a narrower area still draws, with
// overlapping pieces.

// Raw notes on the left, the same notes moved to the nearest lit chord band on the right.
void drawSnapDiagram (juce::Graphics& g, juce::Rectangle<float> area);

// Two numbered cards: play live, or drag the map.
void drawTwoWaysDiagram (juce::Graphics& g, juce::Rectangle<float> area);

// Your notes -> the plug-in -> what you hear, with the host's timeline driving the chords.
void drawSignalFlowDiagram (juce::Graphics& g, juce::Rectangle<float> area);

// A chord map card dragged onto a muted guide lane and shown faintly behind a melody lane.
void drawDragMapDiagram (juce::Graphics& g, juce::Rectangle<float> area);

// The plug-in's MIDI output port cabled to an instrument's MIDI input port, both numbered 1.
void drawPortRoutingDiagram (juce::Graphics& g, juce::Rectangle<float> area);

// A rounded box filled and outlined (1.2 thick) with the same corner size.
void drawDiagramBox (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour fill, juce::Colour outline, float cornerSize);

// A line with a filled triangular head at `to`; nothing for points less than a pixel apart.
void drawDiagramArrow (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, juce::Colour colour, float thickness);

// The row of `rows` closest to n; on a tie the first one listed wins.
int nearestChordRow (const std::vector<int>& rows, int n);

namespace HelpDiagramRows
{
// Per column of the snap diagram: the chord's lit rows and the two rows played against it.
inline const std::vector<std::vector<int>> snapChord { { 0, 3, 5, 8 }, { 1, 4, 6, 9 }, { 0, 2, 5, 7 } };
inline const std::vector<std::vector<int>> snapPlayed { { 2, 6 }, { 3, 6 }, { 3, 8 } };

// Per column of the drag-the-map diagram: the guide chord's rows and two melody notes on them.
inline const std::vector<std::vector<int>> guideChord { { 0, 2, 4 }, { 1, 3, 5 }, { 0, 3, 5 } };
inline const std::vector<std::vector<int>> melody { { 2, 4 }, { 3, 1 }, { 3, 5 } };
} // namespace HelpDiagramRows
