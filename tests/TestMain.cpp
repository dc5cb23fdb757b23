#include <JuceHeader.h>

#include <gtest/gtest.h>

#include "tests/TemporaryHome.h"
#include "tests/WindowManagerAtoms.h"

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // Every processor reads the user's favourites from Documents: no test may see the real ones.
    TemporaryHome home;

    // The keyboard tests put the editor in a window of its own on the bare X server.
    internWindowManagerAtoms();

    // Processors, timers and fonts need JUCE's message thread and singletons.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
