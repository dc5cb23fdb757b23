/*
 * Passes the steps of two steppers straight to the processor, rotation to its model and shift to
 * its snapper, while refresh reads the resulting values back for display.
 */
#include "editor/RotateAndShiftSteppers.h"

#include "processor/TonvaleMistrelMidiFxProcessor.h"

RotateAndShiftSteppers::RotateAndShiftSteppers (TonvaleMistrelMidiFxProcessor& processorToShow)
    : audioProcessor (processorToShow),
      // The left arrow makes the second chord the first, the right arrow the last chord.
      rotateStepper (0, true, [this] (int step) { audioProcessor.getModel().rotateProgression (step <= 0 ? 1 : -1); }),
      shiftStepper (1, true, [this] (int step) { audioProcessor.getSnapper().addToShift (step); })
{
    rotateStepper.setComponentID ("rotateStepper");
    rotateStepper.setTooltip ("Rotate which chord starts the progression");
    rotateStepper.setTitle ("Rotate");
    addAndMakeVisible (rotateStepper);

    shiftStepper.setComponentID ("shiftStepper");
    shiftStepper.setTooltip ("Shift snapped notes up or down the chord");
    shiftStepper.setTitle ("Shift");
    addAndMakeVisible (shiftStepper);
}

RotateAndShiftSteppers::~RotateAndShiftSteppers() = default;

void RotateAndShiftSteppers::layOut (juce::Rectangle<int> chordMapArea)
{
    // Each size is set before its centre, because setCentrePosition works from the current size.
    // Half of 26 is 13, so a centre 23 above the bottom leaves 10 pixels below; likewise 25 minus
    // half of 30 leaves 10 at the right.
    rotateStepper.setSize (104, 26);
    rotateStepper.setCentrePosition (chordMapArea.getCentreX(), chordMapArea.getBottom() - 23);
    shiftStepper.setSize (30, 84);
    shiftStepper.setCentrePosition (chordMapArea.getRight() - 25, chordMapArea.getCentreY());
}

void RotateAndShiftSteppers::refresh()
{
    const auto& model = audioProcessor.getModel();
    // Custom mode and patterns keep separate rotations, so the number shown is that of the mode in
    // use.
    rotateStepper.setValue (model.isCustomMode() ? model.getCustomRotationOffset() : model.getPatternRotation());
    shiftStepper.setValue (audioProcessor.getSnapper().getShift());
}
