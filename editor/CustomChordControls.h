#pragma once

#include "editor/EditorSlice.h"
#include "processor/progression/ChordImportResult.h"

#include <functional>
#include <memory>

class TonvaleMistrelMidiFxProcessor;

// The ways to a chord map of the user's own, along the bottom row: LEARN listens to chords played
// in, IMPORT MIDI finds the chords of a file, + CHORD, - CHORD and CLEAR edit the custom chords;
// and the status line over the chord map that tells what learning and importing found.
class CustomChordControls final : public EditorSlice
{
public:
    // progressionReplaced is called when a learned or imported progression replaced the chord map,
    // with a loop length of its own.
    CustomChordControls (TonvaleMistrelMidiFxProcessor& processorToShow, std::function<void()> progressionReplaced);
    ~CustomChordControls() override;

    struct Areas
    {
        juce::Rectangle<int> learn, import, addChord, removeChord, clear, status;
    };

    void layOut (const Areas& areas);

    // The steps of the refresh timer before the refresh: the status line's timeout, the result of
    // a finished learn capture, a recording that ran out of room, and LEARN's caption while the
    // processor listens.
    void tick();

    // + CHORD, - CHORD and CLEAR are available when there is something for them to change.
    void refresh() override;

    // Shows a message in the status line for 12 seconds, in the error colour when isError.
    void showStatus (const juce::String& text, bool isError);

    // What times the status line: a millisecond counter that may wrap, the system's by default.
    void setClock (std::function<juce::uint32()> millisecondCounter);

    // Where each new status line goes besides the screen, for a screen reader to read out: the
    // system's accessibility announcements by default.
    using Announcer = std::function<void (const juce::String&, juce::AccessibilityHandler::AnnouncementPriority)>;
    void setAnnouncer (Announcer announcer);

    // IMPORT MIDI's file chooser, and the import of a chosen or dropped file.
    void launchImportChooser();
    void importMidiFile (const juce::File& file);

private:
    void showResult (const ChordImportResult& result);

    TonvaleMistrelMidiFxProcessor& audioProcessor;
    const std::function<void()> onProgressionReplaced;

    juce::TextButton learnButton { "LEARN" };
    bool learnLit = false;
    juce::TextButton importButton { "IMPORT MIDI" };
    std::unique_ptr<juce::FileChooser> importChooser;
    juce::Label statusLabel;
    juce::uint32 statusStamp = 0;
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };
    Announcer announce = [] (const juce::String& text, juce::AccessibilityHandler::AnnouncementPriority priority) {
        juce::AccessibilityHandler::postAnnouncement (text, priority);
    };
    juce::TextButton clearButton { "CLEAR" };
    bool clearEnabled = true;
    juce::TextButton addChordButton { "+ CHORD" };
    bool addChordEnabled = true;
    juce::TextButton removeChordButton { "- CHORD" };
    bool removeChordEnabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomChordControls)
};
