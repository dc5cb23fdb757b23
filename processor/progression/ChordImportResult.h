#pragma once

#include <JuceHeader.h>

// What a MIDI import or a learn pass reports to the editor.
struct ChordImportResult
{
    bool ok = false;        // chords were placed in the custom slots
    juce::String message;   // the status line's text, on success and on failure
    int chordCount = 0;     // chords placed, 1..8 on success
    int loopBars = 4;       // the loop length now in use
    bool truncated = false; // the source was longer than 8 bars
};
