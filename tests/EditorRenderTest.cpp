// Renders the whole editor at its smallest, default, design and largest width, with an empty chord
// in the map and the save popover open, writes the pictures as PNG (to $MISTREL_EDITOR_SNAPSHOT_DIR,
// or a folder in the temporary directory) for a person to look at, and checks the pixels whose
// colours are fixed: background bands, lit buttons, card fills.
#include "editor/EditorSizing.h"
#include "editor/Palette.h"
#include "editor/TonvaleMistrelMidiFxEditor.h"
#include "processor/TonvaleMistrelMidiFxProcessor.h"
#include "tests/ComponentTestHelpers.h"
#include "tests/MessageLoop.h"
#include "tests/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour cardOverGlow = Palette::backgroundGlow.overlaidWith (juce::Colour (0x8006142d));

struct Probe
{
    const char* what;
    juce::Point<float> contentPoint; // in the 940 x 880 design, away from edges and grid lines
    juce::Colour expected;
};

const Probe probes[] = {
    { "gradient, top band", { 5.0f, 60.0f }, Palette::background.interpolatedWith (Palette::backgroundGlow, 60.5f / 158.4f) },
    { "gradient, middle band", { 5.0f, 440.0f }, Palette::backgroundGlow },
    { "gradient, bottom edge", { 5.0f, 876.0f }, Palette::background },
    { "MAP lit", { 19.0f, 23.0f }, Palette::accent },
    { "PIANO lit", { 833.0f, 23.0f }, Palette::accent },
    { "SPREAD VOICING lit", { 390.0f, 289.0f }, Palette::accent },
    { "CHORDS lit", { 36.0f, 298.0f }, Palette::accent },
    { "2 BARS lit, the default loop", { 114.0f, 203.0f }, Palette::accent },
    { "ROOT unlit shows the card", { 110.0f, 298.0f }, cardOverGlow },
    { "browser card", { 40.0f, 178.0f }, cardOverGlow },
    { "snap card", { 300.0f, 300.0f }, cardOverGlow },
};
} // namespace

TEST (EditorRender, SnapshotsAtMinimumDefaultDesignAndMaximumWidth)
{
    const TemporaryHome home;
    TonvaleMistrelMidiFxProcessor processor;
    const FixedDisplaySettings display { DisplaySettings::PrimaryDisplay { { 0, 0, 1920, 1040 }, 1.0 }, "96" };
    TonvaleMistrelMidiFxEditor editor (processor, display);

    const auto limits = EditorSizing::computeLimits (editor.getPreferredWidth());
    const int defaultWidth = editor.getWidth();

    // Three custom chords, the middle one empty, with the save popover open over the bottom row.
    processor.getModel().setCustomChordNotes (0, { 0, 4, 7 });
    processor.getModel().setCustomChordNotes (2, { 7, 11, 2 });
    processor.getModel().setUseCustomProgression (true);
    editor.refreshFromProcessor();
    findById<juce::TextButton> (editor, "saveChords").onClick();

    for (const auto& [name, width] : { std::pair<const char*, int> { "minimum", limits.minWidth },
                                       { "default", defaultWidth },
                                       { "design", EditorSizing::contentWidth },
                                       { "maximum", limits.maxWidth } })
    {
        editor.setSize (width, EditorSizing::heightForWidth (width));
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        ASSERT_EQ (image.getWidth(), width) << name;
        ASSERT_EQ (image.getHeight(), EditorSizing::heightForWidth (width)) << name;

        ASSERT_TRUE (writeSnapshot (image, juce::String ("editor-") + name + "-" + juce::String (width) + ".png")) << snapshotFolder().getFullPathName();

        const auto scale = (float) width / 940.0f;

        for (const auto& probe : probes)
        {
            const auto pixel = image.getPixelAt ((int) (probe.contentPoint.x * scale), (int) (probe.contentPoint.y * scale));
            const auto where = std::string (name) + ", " + probe.what;
            EXPECT_NEAR (pixel.getRed(), probe.expected.getRed(), 4) << where;
            EXPECT_NEAR (pixel.getGreen(), probe.expected.getGreen(), 4) << where;
            EXPECT_NEAR (pixel.getBlue(), probe.expected.getBlue(), 4) << where;
        }
    }

    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    runPendingMessages();
}
