#pragma once

#include "editor/EditorSlice.h"
#include "editor/StepperControl.h"

class TonvaleMistrelMidiFxProcessor;

// The two steppers that float over the chord map: rotate, along its bottom edge, chooses which
// chord starts the progression; shift, at its right edge, moves snapped notes up or down the chord.
class RotateAndShiftSteppers final : public EditorSlice
{
public:
    explicit RotateAndShiftSteppers (TonvaleMistrelMidiFxProcessor& processorToShow);
    ~RotateAndShiftSteppers() override;

    // Places the steppers over the chord map's area.
    void layOut (juce::Rectangle<int> chordMapArea);

    void refresh() override;

private:
    TonvaleMistrelMidiFxProcessor& audioProcessor;

    StepperControl rotateStepper;
    StepperControl shiftStepper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotateAndShiftSteppers)
};
