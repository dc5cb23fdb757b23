#pragma once

#include <vector>

// Chord shapes as ascending semitone sets above a root (each starts with 0), in groups. Root detection
// tries the groups in order, so a triad reading always beats a seventh reading, a seventh beats a sixth,
// and so on; the order of shapes inside a group does not matter.
using ChordShape = std::vector<int>;
using ChordShapeGroup = std::vector<ChordShape>;
using ChordQualityTable = std::vector<ChordShapeGroup>;

// The four groups (triads, sevenths, sixths, added-note and ninth chords); built on first use, never changed.
const ChordQualityTable& getChordQualityTable();

// Names the root of a set of notes (compared modulo 12). Returns one of the entries of notes as given
// (not reduced), or hintRoot when fewer than 3 notes are given or no shape matches. Within the deciding
// group the hint wins if it is a candidate, else the smallest candidate does.
int detectChordRoot (const std::vector<int>& notes, int hintRoot);
