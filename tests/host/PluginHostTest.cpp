// Loads the built VST3 bundle through JUCE's VST3 hosting and plays it like a host: a playhead,
// MIDI in, and MIDI and audio out.
#include <JuceHeader.h>

#include <gtest/gtest.h>

#include "tests/FakePlayHead.h"
#include "tests/StateBlock.h"
#include "tests/host/PluginHosting.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor", "-Wshadow", "-Wunused-parameter", "-Wextra-semi")
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <memory>
#include <vector>

namespace
{
constexpr double hostRate = 48000.0;
constexpr int hostBlock = 512;

constexpr int anyPosition = -1;

struct SentEvent
{
    juce::MidiMessage message;
    int samplePosition;
};

// One block: where the transport is, what is played, and what must come back; a row may have the host
// prepare the plug-in again first, as it does when its settings change.
struct BlockRow
{
    const char* what;
    double ppq;
    bool playing;
    std::vector<SentEvent> in;
    std::vector<SentEvent> expected;
    bool preparedAgainFirst = false;
};

// A plug-in state block (makeStateBlock) as a VST3 host keeps it: the component's state, base64 in
// JUCE's host wrapper.
juce::MemoryBlock wrapStateForHost (const juce::MemoryBlock& componentState)
{
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (hostState, block);
    return block;
}

const juce::String stateHeader { "<?xml version=\"1.0\" encoding=\"UTF-8\"?> " };
const juce::String customChordsState { "<CustomChords count=\"2\" rotationOffset=\"0\" timingDragged=\"1\" durationsBeats=\"4.000000,4.000000\">"
                                       "<Slot notes=\"0,4,7\" root=\"0\"/><Slot notes=\"2,7,11\" root=\"7\"/></CustomChords>" };

class HostedPlugin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        description = PluginHosting::describe (MISTREL_VST3_BUNDLE);
        ASSERT_NE (description, nullptr) << "no plug-in found in " << MISTREL_VST3_BUNDLE;
        plugin = createInstance();
        ASSERT_NE (plugin, nullptr);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
        {
            plugin->releaseResources();
            plugin->setPlayHead (nullptr);
        }
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = PluginHosting::createInstance (*description, hostRate, hostBlock, error);

        if (instance == nullptr)
            ADD_FAILURE() << error;
        else
        {
            instance->setPlayHead (&playHead);
            instance->prepareToPlay (hostRate, hostBlock);
        }

        return instance;
    }

    std::vector<SentEvent> run (const std::vector<SentEvent>& events)
    {
        juce::AudioBuffer<float> audio (juce::jmax (2, plugin->getTotalNumOutputChannels()), hostBlock);
        audio.clear();
        juce::MidiBuffer midi;

        for (const auto& event : events)
            midi.addEvent (event.message, event.samplePosition);

        plugin->processBlock (audio, midi);
        lastAudio.makeCopyOf (audio);

        std::vector<SentEvent> sent;

        for (const auto metadata : midi)
            sent.push_back ({ metadata.getMessage(), metadata.samplePosition });

        return sent;
    }

    // Plays the rows one block each and compares what comes back.
    void playRows (const std::vector<BlockRow>& rows)
    {
        for (const auto& row : rows)
        {
            // JUCE's hosting skips a prepare with unchanged settings; a host that deactivates first
            // prepares for real.
            if (row.preparedAgainFirst)
            {
                plugin->releaseResources();
                plugin->prepareToPlay (hostRate, hostBlock);
            }

            playHead.set (row.ppq, 120.0, row.playing);
            const auto sent = run (row.in);
            EXPECT_EQ (sent.size(), row.expected.size()) << row.what;

            if (sent.size() != row.expected.size())
                continue;

            for (size_t i = 0; i < sent.size(); ++i)
            {
                const auto& got = sent[i].message;
                const auto& want = row.expected[i].message;

                if (row.expected[i].samplePosition != anyPosition)
                {
                    EXPECT_EQ (sent[i].samplePosition, row.expected[i].samplePosition) << row.what;
                }

                EXPECT_EQ (got.isNoteOn(), want.isNoteOn()) << row.what;
                EXPECT_EQ (got.isNoteOff(), want.isNoteOff()) << row.what;
                EXPECT_EQ (got.getChannel(), want.getChannel()) << row.what;

                if (want.isNoteOnOrOff())
                {
                    EXPECT_EQ (got.getNoteNumber(), want.getNoteNumber()) << row.what;
                }
                else if (want.isPitchWheel())
                {
                    EXPECT_EQ (got.getPitchWheelValue(), want.getPitchWheelValue()) << row.what;
                }
            }
        }
    }

    std::unique_ptr<juce::PluginDescription> description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    FakePlayHead playHead;
    juce::AudioBuffer<float> lastAudio;
};

juce::MidiMessage noteOn (int note, int channel = 1, int velocity = 100)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}

juce::MidiMessage noteOff (int note, int channel = 1)
{
    return juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0);
}
} // namespace

TEST_F (HostedPlugin, RegistersAsAStereoInstrumentWithMidi)
{
    EXPECT_EQ (description->name, "Tonvale Mistrel");
    EXPECT_EQ (description->manufacturerName, "Vorn Music");
    EXPECT_EQ (description->version, "1.3.0");
    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_TRUE (description->isInstrument);
    EXPECT_TRUE (description->category.contains ("Instrument")) << description->category;
    EXPECT_TRUE (description->category.contains ("Synth")) << description->category;
    EXPECT_EQ (description->numInputChannels, 0);
    EXPECT_EQ (description->numOutputChannels, 2);

    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());
    EXPECT_EQ (plugin->getBusCount (true), 0);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    // The VST3 wrapper adds a bypass and hidden MIDI-controller parameters of its own; the
    // plug-in itself declares none.
    for (auto* parameter : plugin->getParameters())
    {
        const auto name = parameter->getName (64);
        EXPECT_TRUE (name.startsWith ("MIDI CC") || name.equalsIgnoreCase ("Bypass")) << name;
    }
}

// Hosts, and Steinberg's validator, list the plug-in's programs with their names through the VST3
// unit information; a program without a name fails the validator.
TEST_F (HostedPlugin, NamesItsOneProgram)
{
    struct FindComponent final : public juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;

    plugin->getExtensions (visitor);
    auto* component = visitor.component;
    ASSERT_NE (component, nullptr);

    Steinberg::Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**> (&units)), Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultOk);
    EXPECT_EQ (list.programCount, 1);

    Steinberg::Vst::String128 name {};
    EXPECT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultOk);
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))), "Default");

    units->release();
}

TEST_F (HostedPlugin, PlaysBlocksLikeAHost)
{
    playRows ({
        // VST3 carries controllers as parameter changes, which the host hands back at the block start.
        { "controller passes through", 0.0, true, { { juce::MidiMessage::pitchWheel (1, 12000), 3 } }, { { juce::MidiMessage::pitchWheel (1, 12000), anyPosition } } },
        { "note-off without a note-on passes through", 0.0, true, { { noteOff (50), 7 } }, { { noteOff (50), 7 } } },

        // A fresh instance plays the default progression at 2 bars: C minor add 9 over beats 0-4,
        // A flat major 7 over 4-6, B flat with added fourth over 6-8.
        { "inside the first chord", 1.0, true, { { noteOn (66), 0 }, { noteOff (66), 5 } }, { { noteOn (67), 0 }, { noteOff (67), 5 } } },
        { "inside the second chord", 4.5, true, { { noteOn (66), 0 }, { noteOff (66), 5 } }, { { noteOn (68), 0 }, { noteOff (68), 5 } } },
        { "inside the third chord", 6.5, true, { { noteOn (66), 0 }, { noteOff (66), 5 } }, { { noteOn (65), 0 }, { noteOff (65), 5 } } },
        { "just before a change, outside the look-ahead", 3.97, true, { { noteOn (66), 0 }, { noteOff (66), 5 } }, { { noteOn (67), 0 }, { noteOff (67), 5 } } },
        { "within the look-ahead of a change", 3.99, true, { { noteOn (66), 0 }, { noteOff (66), 5 } }, { { noteOn (68), 0 }, { noteOff (68), 5 } } },
        { "the look-ahead reaches across the loop wrap", 7.99, true, { { noteOn (66), 0 }, { noteOff (66), 5 } }, { { noteOn (67), 0 }, { noteOff (67), 5 } } },
        { "the second time round the loop", 15.0, true, { { noteOn (66), 0 }, { noteOff (66), 5 } }, { { noteOn (65), 0 }, { noteOff (65), 5 } } },
        // 480 samples are 0.02 beats at 120 bpm and 48 kHz; 67 is taken, so the first chord would give 72.
        { "the chord changes inside the block", 3.975, true, { { noteOn (66), 0 }, { noteOn (69), 480 }, { noteOff (66), 481 }, { noteOff (69), 482 } }, { { noteOn (67), 0 }, { noteOn (68), 480 }, { noteOff (67), 481 }, { noteOff (68), 482 } } },
        { "a stopped transport still snaps at its position", 5.0, false, { { noteOn (66), 0 }, { noteOff (66), 5 } }, { { noteOn (68), 0 }, { noteOff (68), 5 } } },

        // A stop ends a note on the channel it was sent on, and the key's later release sends nothing.
        { "a key on channel 9", 1.0, true, { { noteOn (61, 9), 3 } }, { { noteOn (60, 9), 3 } } },
        { "the stop ends it on channel 9", 1.5, false, {}, { { noteOff (60, 9), 0 } } },
        { "its release sends nothing", 1.5, false, { { noteOff (61, 9), 4 } }, {} },

        // A re-prepare ends the sounding notes at the start of the next block.
        { "a key held when the host prepares again", 1.0, true, { { noteOn (61), 3 } }, { { noteOn (60), 3 } } },
        { "the next block ends its note", 1.1, true, {}, { { noteOff (60), 0 } }, true },
        { "its release after the re-prepare sends nothing", 1.2, true, { { noteOff (61), 4 } }, {} },

        // A key held across a stop cannot cut the note that a later key sounds.
        { "a key held into the stop", 1.0, true, { { noteOn (60), 3 } }, { { noteOn (60), 3 } } },
        { "the stop", 1.5, false, {}, { { noteOff (60), 0 } } },
        { "playing again, another key on the same note", 1.5, true, { { noteOn (61), 3 } }, { { noteOn (60), 3 } } },
        { "the first key's release leaves it sounding", 1.6, true, { { noteOff (60), 4 } }, {} },
        { "the second key's release ends it", 1.7, true, { { noteOff (61), 5 } }, { { noteOff (60), 5 } } },
    });
}

// With spread voicing off, two keys that snap to one note share it: the second strikes it again, so
// that each note-on has a note-off of its own, and the note sounds until the last key lets go.
TEST_F (HostedPlugin, KeysSharingANoteStrikeItAgainAndEndItOnce)
{
    const auto state = wrapStateForHost (makeStateBlock (stateHeader
                                                         + "<TonvaleMistrelState patternId=\"167A_natural_minor_Emotional-Uplifting\" keyOffset=\"0\" loopBars=\"2\" "
                                                           "internalSound=\"0\" bypassed=\"0\" spreadVoicing=\"0\" snapMode=\"0\" useCustomProgression=\"1\" patternRotation=\"0\">"
                                                         + customChordsState + "</TonvaleMistrelState>"));
    plugin->setStateInformation (state.getData(), (int) state.getSize());

    // The custom chords: C major over beats 0-4.
    playRows ({
        { "the first key", 0.5, true, { { noteOn (60), 3 } }, { { noteOn (60), 3 } } },
        { "a second key on the same note strikes it again", 0.6, true, { { noteOn (61), 4 } }, { { noteOff (60), 4 }, { noteOn (60), 4 } } },
        { "the first key's release leaves it sounding", 0.7, true, { { noteOff (60), 5 } }, {} },
        { "the second key's release ends it", 0.8, true, { { noteOff (61), 6 } }, { { noteOff (60), 6 } } },
        { "struck again, then stopped", 0.9, true, { { noteOn (60), 3 }, { noteOn (61), 4 } }, { { noteOn (60), 3 }, { noteOff (60), 4 }, { noteOn (60), 4 } } },
        { "the stop ends it once", 1.0, false, {}, { { noteOff (60), 0 } } },
        { "the releases after the stop send nothing", 1.0, false, { { noteOff (60), 3 }, { noteOff (61), 4 } }, {} },
    });
}

TEST_F (HostedPlugin, AnswersEveryNoteOnWithOneNoteOnAndReleasesIt)
{
    playHead.set (0.5, 120.0, true);
    const auto played = run ({ { noteOn (61, 3, 90), 10 } });
    ASSERT_EQ (played.size(), 1u);
    EXPECT_TRUE (played[0].message.isNoteOn());
    EXPECT_EQ (played[0].message.getChannel(), 3);
    EXPECT_EQ (played[0].samplePosition, 10);
    const int sounding = played[0].message.getNoteNumber();

    const auto released = run ({ { noteOff (61, 3), 20 } });
    ASSERT_EQ (released.size(), 1u);
    EXPECT_TRUE (released[0].message.isNoteOff());
    EXPECT_EQ (released[0].message.getNoteNumber(), sounding);
}

TEST_F (HostedPlugin, TransportStopReleasesHeldNotes)
{
    playHead.set (1.0, 100.0, true);
    const auto played = run ({ { noteOn (64), 0 } });
    ASSERT_EQ (played.size(), 1u);

    playHead.set (1.5, 100.0, false);
    const auto stopped = run ({});
    ASSERT_EQ (stopped.size(), 1u);
    EXPECT_TRUE (stopped[0].message.isNoteOff());
    EXPECT_EQ (stopped[0].message.getNoteNumber(), played[0].message.getNoteNumber());
    EXPECT_EQ (stopped[0].samplePosition, 0);
}

TEST_F (HostedPlugin, AudioOutputIsFiniteAndWithinFullScale)
{
    playHead.set (0.0, 120.0, true);
    run ({ { noteOn (60), 0 }, { noteOn (64), 0 }, { noteOn (67), 0 } });

    for (int block = 0; block < 20; ++block)
    {
        run ({});

        for (int ch = 0; ch < lastAudio.getNumChannels(); ++ch)
            for (int i = 0; i < lastAudio.getNumSamples(); ++i)
            {
                const float sample = lastAudio.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (sample));
                ASSERT_LE (std::abs (sample), 1.0f);
            }
    }
}

TEST_F (HostedPlugin, SurvivesOddBlockSizesAndRepeatedPrepare)
{
    playHead.set (0.0, 120.0, true);

    for (int size : { 1, 7, 64, 333, 512 })
    {
        plugin->prepareToPlay (hostRate, size);
        juce::AudioBuffer<float> audio (2, size);
        juce::MidiBuffer midi;
        midi.addEvent (noteOn (60), 0);
        midi.addEvent (noteOff (60), size - 1);
        plugin->processBlock (audio, midi);
        EXPECT_EQ (midi.getNumEvents(), 2) << size;
    }
}

TEST_F (HostedPlugin, AudioComesOutOfTheBundleForAPlayedNote)
{
    playHead.set (0.0, 120.0, true);
    run ({});
    EXPECT_EQ (lastAudio.getMagnitude (0, hostBlock), 0.0f) << "sound before any note";

    run ({ { noteOn (60, 1, 110), 0 } });
    float peak = lastAudio.getMagnitude (0, hostBlock);

    for (int block = 0; block < 10; ++block)
    {
        run ({});
        peak = juce::jmax (peak, lastAudio.getMagnitude (0, hostBlock));
    }

    EXPECT_GT (peak, 0.05f);

    // Released, the note dies away within its one-second release.
    run ({ { noteOff (60), 0 } });

    for (int block = 0; block < (int) (1.2 * hostRate / hostBlock); ++block)
        run ({});

    EXPECT_EQ (lastAudio.getMagnitude (0, hostBlock), 0.0f);
}

namespace
{
// Before any JUCE code, host or plug-in, opens the display.
[[maybe_unused]] const bool windowManagerAtomsInterned = PluginHosting::internWindowManagerAtoms();
} // namespace

// Opens the plug-in's editor in a window as a host does (under Xvfb on Linux), resizes it once it
// has settled, closes it, and opens it again: it must come back at the width it was given.
TEST_F (HostedPlugin, EditorReopensAtTheWidthItWasLastResizedTo)
{
    ASSERT_TRUE (plugin->hasEditor());

    using PluginHosting::runMessageLoop;
    PluginHosting::EditorWindow window;

    auto* editor = window.open (*plugin);
    ASSERT_NE (editor, nullptr);
    runMessageLoop (300);

    const int openedWidth = editor->getWidth();
    ASSERT_GT (openedWidth, 300) << "the editor should size itself for the screen";
    EXPECT_NEAR (editor->getHeight(), openedWidth * 880.0 / 940.0, 1.0);

    // The editor holds its opening size for 45 ticks of its 66 ms timer against host resizes;
    // after that a resize is the user's choice and is remembered. A slow machine (a sanitizer
    // build painting on a loaded CPU) delivers the ticks late, so a resize that was overruled is
    // tried again until a generous deadline.
    runMessageLoop (3000);
    EXPECT_EQ (editor->getWidth(), openedWidth);

    const int chosenWidth = openedWidth + 120;
    int resizedWidth = openedWidth;
    const auto deadline = juce::Time::getMillisecondCounter() + 90000;

    while (std::abs (resizedWidth - chosenWidth) > 2 && juce::Time::getMillisecondCounter() < deadline)
    {
        editor->setSize (chosenWidth, juce::roundToInt (chosenWidth * 880.0 / 940.0));
        runMessageLoop (500);
        resizedWidth = editor->getWidth();
    }

    EXPECT_NEAR (resizedWidth, chosenWidth, 2);
    EXPECT_NEAR (editor->getHeight(), resizedWidth * 880.0 / 940.0, 1.0) << "the aspect ratio is kept";

    window.close();
    runMessageLoop (100);

    editor = window.open (*plugin);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), resizedWidth);
    runMessageLoop (500);
    EXPECT_EQ (editor->getWidth(), resizedWidth);
}

// A state block set through the host decides how the plug-in snaps; the host saves it with the
// project, and a fresh instance given that saved state snaps the same way.
TEST_F (HostedPlugin, SnapsTheSameWayAfterTheHostSavesAndRestoresItsState)
{
    const auto& header = stateHeader;
    const auto& customChords = customChordsState;

    struct Case
    {
        const char* what;
        juce::String state;                           // exactly as the plug-in itself writes it
        std::vector<std::pair<double, int>> expected; // beat, note that G#4 (68) snaps to
    };

    const Case cases[] = {
        // The default pattern in D at 2 bars: {D E F A} root D, then {D E F Bb} root Bb, then {C E F G} root C.
        { "a pattern in a key, snapping to its chords",
          header + "<TonvaleMistrelState patternId=\"167A_natural_minor_Emotional-Uplifting\" keyOffset=\"2\" loopBars=\"2\" "
                   "internalSound=\"0\" bypassed=\"0\" spreadVoicing=\"1\" snapMode=\"0\" useCustomProgression=\"0\" patternRotation=\"0\">"
              + customChords + "</TonvaleMistrelState>",
          { { 0.5, 69 }, { 4.5, 70 }, { 6.5, 67 }, { 8.5, 69 } } },
        // Custom C major then G major, four beats each, snapping to the root only.
        { "custom chords, snapping to their roots",
          header + "<TonvaleMistrelState patternId=\"167A_natural_minor_Emotional-Uplifting\" keyOffset=\"2\" loopBars=\"2\" "
                   "internalSound=\"0\" bypassed=\"0\" spreadVoicing=\"1\" snapMode=\"2\" useCustomProgression=\"1\" patternRotation=\"0\">"
              + customChords + "</TonvaleMistrelState>",
          { { 0.5, 72 }, { 3.99, 67 }, { 4.5, 67 }, { 8.5, 72 } } }, // 3.99 looks ahead into the G chord
    };

    const auto componentStateIn = [] (const juce::MemoryBlock& hostState) {
        juce::MemoryBlock componentState;

        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (const auto* component = xml->getChildByName ("IComponent"))
                componentState.fromBase64Encoding (component->getAllSubText());

        return std::string (static_cast<const char*> (componentState.getData()), componentState.getSize());
    };

    const auto snapAt = [this] (juce::AudioPluginInstance& instance, double beat, int note) {
        playHead.set (beat, 120.0, true);
        juce::AudioBuffer<float> audio (juce::jmax (2, instance.getTotalNumOutputChannels()), hostBlock);
        juce::MidiBuffer midi;
        midi.addEvent (noteOn (note), 0);
        instance.processBlock (audio, midi);

        int snapped = -1;

        for (const auto metadata : midi)
            if (metadata.getMessage().isNoteOn())
                snapped = metadata.getMessage().getNoteNumber();

        juce::MidiBuffer release;
        release.addEvent (noteOff (note), 0);
        instance.processBlock (audio, release);
        return snapped;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto block = makeStateBlock (c.state);
        const auto hostState = wrapStateForHost (block);
        plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());

        for (const auto& [beat, expected] : c.expected)
            EXPECT_EQ (snapAt (*plugin, beat, 68), expected) << "configured, beat " << beat;

        juce::MemoryBlock saved;
        plugin->getStateInformation (saved);
        const auto savedComponent = componentStateIn (saved);
        // The wrapper appends its own private data after the plug-in's block.
        EXPECT_EQ (savedComponent.substr (0, block.getSize()), std::string (static_cast<const char*> (block.getData()), block.getSize()));

        auto fresh = createInstance();
        ASSERT_NE (fresh, nullptr);
        fresh->setStateInformation (saved.getData(), (int) saved.getSize());

        for (const auto& [beat, expected] : c.expected)
            EXPECT_EQ (snapAt (*fresh, beat, 68), expected) << "restored, beat " << beat;

        juce::MemoryBlock savedAgain;
        fresh->getStateInformation (savedAgain);
        EXPECT_EQ (componentStateIn (savedAgain), savedComponent);

        fresh->releaseResources();
        fresh->setPlayHead (nullptr);
    }
}
