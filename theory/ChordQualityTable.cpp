#include "theory/ChordQualityTable.h"

#include "theory/Modes.h"

#include <algorithm>

const ChordQualityTable& getChordQualityTable()
{
    static const ChordQualityTable table {
        // Triads: major, minor, diminished, augmented, sus2, sus4
        { { 0, 4, 7 }, { 0, 3, 7 }, { 0, 3, 6 }, { 0, 4, 8 }, { 0, 2, 7 }, { 0, 5, 7 } },
        // Sevenths: major 7, dominant 7, minor 7, half-diminished, diminished 7, minor-major 7,
        // augmented 7, augmented major 7
        { { 0, 4, 7, 11 }, { 0, 4, 7, 10 }, { 0, 3, 7, 10 }, { 0, 3, 6, 10 }, { 0, 3, 6, 9 }, { 0, 3, 7, 11 }, { 0, 4, 8, 10 }, { 0, 4, 8, 11 } },
        // Sixths: major 6, minor 6
        { { 0, 4, 7, 9 }, { 0, 3, 7, 9 } },
        // Added-note and ninth chords: add9, minor add9, major 9, dominant 9, minor 9
        { { 0, 2, 4, 7 }, { 0, 2, 3, 7 }, { 0, 2, 4, 7, 11 }, { 0, 2, 4, 7, 10 }, { 0, 2, 3, 7, 10 } },
    };

    return table;
}

int detectChordRoot (const std::vector<int>& notes, int hintRoot)
{
    if (notes.size() < 3)
        return hintRoot;

    std::vector<int> relative;
    relative.reserve (notes.size());

    std::vector<int> candidates;
    candidates.reserve (notes.size());

    for (const auto& group : getChordQualityTable())
    {
        candidates.clear();

        for (const auto c : notes)
        {
            relative.clear();

            // Both notes are reduced before subtracting, so any int input is safe.
            for (const auto x : notes)
                relative.push_back (toPitchClass (toPitchClass (x) - toPitchClass (c)));

            std::sort (relative.begin(), relative.end());
            relative.erase (std::unique (relative.begin(), relative.end()), relative.end());

            if (std::find (group.begin(), group.end(), relative) != group.end())
                candidates.push_back (c);
        }

        if (candidates.empty())
            continue;

        if (std::find (candidates.begin(), candidates.end(), hintRoot) != candidates.end())
            return hintRoot;

        return *std::min_element (candidates.begin(), candidates.end());
    }

    return hintRoot;
}
