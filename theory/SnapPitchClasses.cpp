/*
 * Chooses the pitch set and root for snapping; each branch writes both outputs, so they come from
 * the same source.
 */
#include "theory/SnapPitchClasses.h"

void selectSnapPitchClasses (SnapMode snapMode,
                             const std::vector<int>& chordPitchClasses,
                             int chordRoot,
                             const std::vector<int>& scalePitchClasses,
                             int keyPitchClass,
                             std::vector<int>& outPitchClasses,
                             int& outRoot)
{
    if (snapMode == SnapMode::key && ! scalePitchClasses.empty())
    {
        outPitchClasses = scalePitchClasses;
        outRoot = keyPitchClass;
    }
    else if (snapMode == SnapMode::root && chordRoot >= 0)
    {
        outPitchClasses.assign (1, chordRoot);
        outRoot = chordRoot;
    }
    else
    {
        // Serves chords mode and both fallbacks. A chordRoot of -1 passes through, and
        // collectSnapCandidates then starts at 21.
        outPitchClasses = chordPitchClasses;
        outRoot = chordRoot;
    }
}
