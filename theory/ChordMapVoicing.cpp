/*
 * Decides from a voicing's lowest and highest notes whether to raise it an octave.
 */
#include "theory/ChordMapVoicing.h"

#include <cmath>

namespace
{
constexpr int topNoteOfMap = 71;
constexpr double middleOfMap = 59.5;
} // namespace

std::vector<int> shiftVoicingTowardMiddle (std::vector<int> voicing)
{
    if (voicing.empty() || voicing.back() + 12 > topNoteOfMap)
        return voicing;

    const double centre = voicing.front() + (voicing.back() - voicing.front()) * 0.5;

    // For 48, 52, 55 the centre 51.5 is 8 away; raised it is 4 away.
    if (std::abs (centre - middleOfMap) > std::abs (centre + 12.0 - middleOfMap))
        for (auto& note : voicing)
            note += 12;

    return voicing;
}
