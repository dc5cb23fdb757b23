#pragma once

#include <JuceHeader.h>

// Space presses the focused button, as Return does: JUCE's buttons take Return alone, where people
// who use the keyboard expect either. It serves every button inside an area, the controls of the
// window and the help and popovers that open over them, by hearing the keys that the focused
// control leaves unused on their way up. Message thread only.
class SpaceKeyPressesButtons final : public juce::KeyListener
{
public:
    explicit SpaceKeyPressesButtons (juce::Component& areaToServe);
    ~SpaceKeyPressesButtons() override;

    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

private:
    juce::Component& area;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpaceKeyPressesButtons)
};
