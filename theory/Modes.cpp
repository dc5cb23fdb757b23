/*
 * Turns a mode key, a scale degree and a key offset into pitch classes. getModeIntervals chooses
 * the step table and getModeStep indexes it; getChordRootPitchClass shifts that step into the key,
 * and getChordPitchClasses stacks a chord's intervals on the resulting root.
 */
#include "theory/Modes.h"

#include <algorithm>

namespace
{
constexpr ModeSteps naturalMinorSteps { 0, 2, 3, 5, 7, 8, 10 };
constexpr ModeSteps harmonicMinorSteps { 0, 2, 3, 5, 7, 8, 11 };
constexpr ModeSteps phrygianSteps { 0, 1, 3, 5, 7, 8, 10 };
constexpr ModeSteps majorSteps { 0, 2, 4, 5, 7, 9, 11 };
constexpr ModeSteps dorianSteps { 0, 2, 3, 5, 7, 9, 10 };
constexpr ModeSteps lydianSteps { 0, 2, 4, 6, 7, 9, 11 };
constexpr ModeSteps mixolydianSteps { 0, 2, 4, 5, 7, 9, 10 };
constexpr ModeSteps locrianSteps { 0, 1, 3, 5, 6, 8, 10 };
} // namespace

int toPitchClass (int value) noexcept
{
    // The first remainder lies in -11..11, so adding 12 cannot overflow whatever the input; -1
    // becomes 11.
    return ((value % 12) + 12) % 12;
}

const ModeSteps& getModeIntervals (const juce::String& modeKey) noexcept
{
    if (modeKey == "harmonic_minor")
        return harmonicMinorSteps;
    if (modeKey == "phrygian")
        return phrygianSteps;
    if (modeKey == "major")
        return majorSteps;
    if (modeKey == "dorian")
        return dorianSteps;
    if (modeKey == "lydian")
        return lydianSteps;
    if (modeKey == "mixolydian")
        return mixolydianSteps;
    if (modeKey == "locrian")
        return locrianSteps;

    // "natural_minor" has no test of its own and arrives here together with unknown text.
    return naturalMinorSteps;
}

int getModeStep (const juce::String& modeKey, int degree) noexcept
{
    // Catalogue degrees are 1..7; anything else (hand-edited data) must not read outside the seven steps.
    const auto index = (size_t) (juce::jlimit (1, 7, degree) - 1);
    return getModeIntervals (modeKey)[index];
}

int getChordRootPitchClass (const juce::String& modeKey, int degree, int keyOffset) noexcept
{
    return toPitchClass (getModeStep (modeKey, degree) + toPitchClass (keyOffset));
}

std::vector<int> buildModeScale (const juce::String& modeKey, int keyOffset)
{
    const auto key = toPitchClass (keyOffset);

    std::vector<int> scale;
    scale.reserve (7);

    // Steps past the octave wrap, so major in key 7 gives 7, 9, 11, 0, 2, 4, 6.
    for (const auto step : getModeIntervals (modeKey))
        scale.push_back (toPitchClass (key + step));

    return scale;
}

std::vector<int> getChordPitchClasses (const juce::String& modeKey, int degree, const std::vector<int>& intervals, int keyOffset)
{
    // Each term is reduced first so that wild intervals or key offsets cannot overflow the sum.
    const auto root = getChordRootPitchClass (modeKey, degree, keyOffset);

    std::vector<int> pitchClasses;
    pitchClasses.reserve (intervals.size());

    for (const auto interval : intervals)
        pitchClasses.push_back (toPitchClass (root + toPitchClass (interval)));

    // std::unique drops only adjacent repeats, so the sort must come first. Intervals 0, 4, 7, 12
    // on root 7 give 7, 11, 2, 7 and end as 2, 7, 11; the root need not be first.
    std::sort (pitchClasses.begin(), pitchClasses.end());
    pitchClasses.erase (std::unique (pitchClasses.begin(), pitchClasses.end()), pitchClasses.end());
    return pitchClasses;
}
