// What the open editor repaints, and when: nothing while nothing changes, the chord map alone while
// notes sound and fade, each view only when what it shows has changed, and never the window
// behind the chord map, which looks the same as when it was drawn over it.
#include "editor/EditorSizing.h"
#include "editor/TonvaleMistrelMidiFxEditor.h"
#include "tests/ComponentTestHelpers.h"
#include "tests/ProcessorHarness.h"
#include "tests/TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Stands in for the window's cached image to hear every area that the editor or one of its views
// asks to repaint, in the editor's coordinates.
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    void releaseResources() override {}

    bool invalidateAll() override
    {
        wholeWindow = true;
        return true;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return true;
    }

    void clear()
    {
        areas.clear();
        wholeWindow = false;
    }

    std::vector<juce::Rectangle<int>> areas;
    bool wholeWindow = false;
};

// A transparent layer laid under every control of the content, which JUCE paints where it paints
// the content's own background: wherever no opaque control covers the area being repainted. It
// notes whether a paint reached a watched area.
struct UnderLayer : juce::Component
{
    void paint (juce::Graphics& g) override { reachedWatched = reachedWatched || g.clipRegionIntersects (watched); }

    juce::Rectangle<int> watched;
    bool reachedWatched = false;
};

class EditorRepaint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        chordMap.setClock ([this] { return now; });
        editor.setVisible (true); // a hidden window passes no repaint on
        tick (3);                 // the first ticks take over the processor's state
        editor.setCachedComponentImage (recorder);
    }

    void TearDown() override
    {
        editor.setCachedComponentImage (nullptr);
    }

    // Refresh ticks as the window's timer delivers them.
    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
            editor.timerCallback();
    }

    juce::Rectangle<int> areaOf (juce::Component& view)
    {
        return editor.getLocalArea (&view, view.getLocalBounds());
    }

    // Whether every recorded area lies within one of the views, and every view asked for one.
    ::testing::AssertionResult repaintedExactly (std::vector<juce::Component*> views)
    {
        if (recorder->wholeWindow)
            return ::testing::AssertionFailure() << "the whole window";

        for (const auto& area : recorder->areas)
            if (std::none_of (views.begin(), views.end(), [&] (juce::Component* view) { return areaOf (*view).contains (area); }))
                return ::testing::AssertionFailure() << "repainted " << area.toString() << " outside the expected views";

        for (auto* view : views)
            if (std::none_of (recorder->areas.begin(), recorder->areas.end(), [&] (const juce::Rectangle<int>& area) {
                    return areaOf (*view).contains (area);
                }))
                return ::testing::AssertionFailure() << "no repaint of the view at " << areaOf (*view).toString();

        return ::testing::AssertionSuccess();
    }

    TemporaryHome home;
    ProcessorHarness host;
    TonvaleMistrelMidiFxProcessor& processor = host.processor;
    FixedDisplaySettings display { DisplaySettings::PrimaryDisplay { { 0, 0, 1920, 1040 }, 1.0 }, "96" };
    TonvaleMistrelMidiFxEditor editor { processor, display };
    PianoRollDisplay& chordMap = findById<PianoRollDisplay> (editor, "chordMap");
    RepaintRecorder* recorder = new RepaintRecorder(); // owned by the editor once installed
    juce::uint32 now = 1000000;                        // the chord map's clock, in milliseconds
};
} // namespace

TEST_F (EditorRepaint, AnIdleWindowRepaintsNothing)
{
    for (const int width : { 511, 920, 1380 })
    {
        editor.setSize (width, EditorSizing::heightForWidth (width));
        tick();
        recorder->clear();

        tick (30);
        EXPECT_TRUE (repaintedExactly ({})) << width;
    }
}

TEST_F (EditorRepaint, ASoundingNoteRepaintsTheChordMapAloneUntilItHasFaded)
{
    // The first chord of the default pattern, C minor with D, is the current one and holds C.
    host.makeChordCurrent (0);
    tick();
    recorder->clear();

    host.strike (72);
    ASSERT_TRUE (processor.getSoundingNotes().isSounding (72));
    tick();
    EXPECT_TRUE (repaintedExactly ({ &chordMap })) << "the note lights";

    recorder->clear();
    tick (5);
    EXPECT_TRUE (repaintedExactly ({})) << "a held note shows no change";

    host.release (72);

    for (int frame = 0; frame < 3; ++frame)
    {
        recorder->clear();
        tick();
        EXPECT_TRUE (repaintedExactly ({ &chordMap })) << "fading, frame " << frame;
    }

    // Past the fade: one more paint clears its last step, then nothing.
    now += 500;
    recorder->clear();
    tick();
    EXPECT_TRUE (repaintedExactly ({ &chordMap })) << "the last fade step is cleared";

    recorder->clear();
    tick (5);
    EXPECT_TRUE (repaintedExactly ({})) << "faded out";
}

TEST_F (EditorRepaint, TheRefreshTimerQuickensOnlyWhileTheChordMapMoves)
{
    struct Case
    {
        const char* what;
        std::function<void()> make;
        int intervalMs;
    };

    const Case cases[] = {
        { "idle", [] {}, 66 },
        { "a note sounds", [this] { host.strike (72); }, 33 },
        { "it fades", [this] { host.release (72); }, 33 },
        { "the last fade step", [this] { now += 500; }, 33 },
        { "faded out", [] {}, 66 },
        { "a boundary is held", [this] { chordMap.mouseDown (mouseAt (chordMap, { 474.0f, 100.0f })); }, 33 },
        { "and let go", [this] { chordMap.mouseUp (mouseAt (chordMap, { 474.0f, 100.0f })); }, 66 },
        { "the host plays", [this] {
             host.playHead.set (0.0, 120.0, true);
             host.run();
         },
          33 },
        { "and stops", [this] {
             host.playHead.set (0.0, 120.0, false);
             host.run();
         },
          66 },
    };

    host.makeChordCurrent (0);

    for (const auto& c : cases)
    {
        c.make();
        tick();
        EXPECT_EQ (editor.getTimerInterval(), c.intervalMs) << c.what;
    }
}

TEST_F (EditorRepaint, EachViewRepaintsOnlyWhenWhatItShowsChanges)
{
    host.makeChordCurrent (0);
    tick();

    struct Case
    {
        const char* change;
        std::function<void()> make;
        std::vector<juce::Component*> repainted;
    };

    const Case cases[] = {
        // Struck just after the second chord (G# major with C) has begun, in a block that starts in the
        // first: it sounds G#, which the current chord does not hold.
        { "a note the current chord does not hold", [&] {
             host.playHead.set (3.9, 120.0, false);
             host.strike (68, 2500, 4096);
             ASSERT_TRUE (processor.getSoundingNotes().isSounding (68));
         },
          {} },
        { "the next chord comes round", [&] { host.makeChordCurrent (1); }, { &chordMap } },
        { "the shift", [&] { processor.getSnapper().addToShift (1); }, { &findById (editor, "shiftStepper") } },
        { "a take is recorded", [&] { host.recordTake ({ { 4.5, 5.0, 75, 100 } }, 4.0); }, { &findById (editor, "takeDragArea") } },
        { "snapping switched off", [&] { processor.getSnapper().setBypassed (true); }, { &chordMap, &findById (editor, "map") } },
        { "the key", [&] { processor.getModel().selectPattern (processor.getModel().getSelection().patternIndex, 2, processor.getModel().getSelection().loopBars); }, { &chordMap, &findById (editor, "keyBox") } },
        { "snapping to the key", [&] { processor.getSnapper().setSnapMode (SnapMode::key); }, { &chordMap, &findById (editor, "snapChords"), &findById (editor, "snapKey") } },
        // The star dims: custom chords are no pattern to favour.
        { "a chord edited, without a key", [&] { processor.getModel().setCustomChordNotes (0, { 0, 4, 7 }); processor.getModel().setUseCustomProgression (true); }, { &chordMap, &findById (editor, "saveChords"), &findById (editor, "snapKey"), &findById (editor, "favoriteStar") } },
    };

    for (const auto& c : cases)
    {
        recorder->clear();
        c.make();
        tick();
        EXPECT_TRUE (repaintedExactly (c.repainted)) << c.change;

        recorder->clear();
        tick (3);
        EXPECT_TRUE (repaintedExactly ({})) << c.change << ", once shown";
    }
}

TEST_F (EditorRepaint, TheChordMapCoversTheWindowBehindItAndLooksAsIfDrawnOverIt)
{
    processor.getModel().setCustomChordNotes (0, { 0, 4, 7 });
    processor.getModel().setUseCustomProgression (true);
    editor.refreshFromProcessor();

    const auto renderWindow = [this] (juce::Rectangle<int> clip) {
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        juce::Graphics g (image);
        g.reduceClipRegion (clip);
        editor.paintEntireComponent (g, false);
        return image;
    };

    // A repaint of the map alone draws nothing of the content behind it. (Under a scale that is not
    // 1 the graphics context answers clip questions with the clip's bounds only, so the unscaled
    // window is the one that shows it.)
    editor.setSize (EditorSizing::contentWidth, EditorSizing::contentHeight);
    auto& content = findById<TonvaleMistrelMidiFxEditor::ContentShell> (editor, "content");
    UnderLayer underLayer;
    underLayer.watched = chordMap.getBounds();
    underLayer.setBounds (content.getLocalBounds());
    underLayer.setInterceptsMouseClicks (false, false);
    content.addAndMakeVisible (underLayer, 0);

    renderWindow (areaOf (chordMap));
    EXPECT_FALSE (underLayer.reachedWatched);
    content.removeChildComponent (&underLayer);

    // Its corners and rim show what the window would show there, at every scale.
    for (const int width : { 511, 920, 940, 1635 })
    {
        editor.setSize (width, EditorSizing::heightForWidth (width));
        ASSERT_TRUE (chordMap.isOpaque());
        const auto opaque = renderWindow (editor.getLocalBounds());

        chordMap.setBackdrop (nullptr);
        ASSERT_FALSE (chordMap.isOpaque());
        const auto drawnOver = renderWindow (editor.getLocalBounds());
        chordMap.setBackdrop ([this] (juce::Graphics& g) { editor.paintBehindChordMap (g); });

        const auto mapArea = areaOf (chordMap).expanded (2).getIntersection (editor.getLocalBounds());
        int differing = 0;

        for (int y = mapArea.getY(); y < mapArea.getBottom(); ++y)
            for (int x = mapArea.getX(); x < mapArea.getRight(); ++x)
                if (opaque.getPixelAt (x, y) != drawnOver.getPixelAt (x, y))
                    ++differing;

        EXPECT_EQ (differing, 0) << width;
    }
}
