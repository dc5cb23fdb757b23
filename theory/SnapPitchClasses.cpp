#include "theory/SnapPitchClasses.h"

void selectSnapPitchClasses (int snapMode,
                             const std::vector<int>& chordPitchClasses,
                             int chordRoot,
                             const std::vector<int>& scalePitchClasses,
                             int keyPitchClass,
                             std::vector<int>& outPitchClasses,
                             int& outRoot)
{
    if (snapMode == 1 && ! scalePitchClasses.empty())
    {
        outPitchClasses = scalePitchClasses;
        outRoot = keyPitchClass;
    }
    else if (snapMode == 2 && chordRoot >= 0)
    {
        outPitchClasses.assign (1, chordRoot);
        outRoot = chordRoot;
    }
    else
    {
        outPitchClasses = chordPitchClasses;
        outRoot = chordRoot;
    }
}
