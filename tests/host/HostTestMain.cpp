#include <JuceHeader.h>

#include <gtest/gtest.h>

#include "tests/TemporaryHome.h"

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // Every processor reads the user's favourites from Documents: no test may see the real ones.
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
