#include "theory/MidiFileNotes.h"

#include <algorithm>
#include <array>

namespace
{
const char* const smpteMessage = "That MIDI file uses SMPTE timing, which Tonvale Mistrel can't read. "
                                 "Export it again with normal (bars and beats) timing.";

constexpr int drumChannelIndex = 9; // channel 10, counted from 0

ChordDetectionResult failure (const juce::String& message)
{
    ChordDetectionResult result;
    result.message = message;
    return result;
}

juce::String couldNotOpenMessage (const juce::String& fileName)
{
    return "Couldn't open " + fileName + ".";
}

juce::String tooLargeMessage (const juce::String& fileName)
{
    return fileName + " is too large to read. Tonvale Mistrel reads MIDI files of up to "
           + juce::String ((int) (maxMidiFileBytes / (1024 * 1024))) + " MB.";
}

// Reads one byte more than the limit, so that an oversized input can be told apart without reading it all.
void readCapped (juce::InputStream& stream, juce::MemoryBlock& bytes)
{
    stream.readIntoMemoryBlock (bytes, (juce::pointer_sized_int) maxMidiFileBytes + 1);
}

ChordDetectionResult analyseMidiBytes (const juce::MemoryBlock& bytes, const juce::String& fileName)
{
    if (bytes.getSize() > maxMidiFileBytes)
        return failure (tooLargeMessage (fileName));

    juce::MemoryInputStream input (bytes, false);
    juce::MidiFile midi;

    // No matching note-offs from the parser: its pairing rescans the rest of the track for every
    // note-on, which hangs on a track of many unreleased notes. readMidiFileNotes pairs in one pass.
    if (! midi.readFrom (input, false))
        return failure (fileName + " doesn't look like a MIDI file.");

    return detectChordsInMidiData (midi);
}

// Pairs note-ons with their releases in one pass, the way MidiMessageSequence::updateMatchedPairs
// does: a note ends at the next note-off (or velocity-0 note-on) of its number on its channel, or
// where the same note is struck again on that channel; a note never released lasts one beat.
void readTrackNotes (const juce::MidiMessageSequence& track, double ticksPerQuarterNote, MidiFileNotes& notes)
{
    struct OpenNote
    {
        std::vector<TimedNote>* list = nullptr;
        size_t index = 0;
    };

    std::array<std::array<OpenNote, 128>, 16> openNotes {};

    const auto release = [] (OpenNote& open, double beat) {
        if (open.list != nullptr)
            (*open.list)[open.index].endBeat = beat;

        open.list = nullptr;
    };

    for (int i = 0; i < track.getNumEvents(); ++i)
    {
        const auto& message = track.getEventPointer (i)->message;

        if (message.getRawDataSize() < 3)
            continue;

        const auto* data = message.getRawData();
        const auto type = data[0] & 0xf0;
        const auto channel = data[0] & 0x0f;
        const auto noteNumber = (int) data[1];
        const auto velocity = (int) data[2];

        // Data bytes above 127 only come from a damaged file; such an event is no note.
        if ((type != 0x80 && type != 0x90) || noteNumber > 127)
            continue;

        const auto beat = message.getTimeStamp() / ticksPerQuarterNote;
        auto& open = openNotes[(size_t) channel][(size_t) noteNumber];
        release (open, beat);

        if (type == 0x90 && velocity > 0)
        {
            auto& list = channel == drumChannelIndex ? notes.drumNotes : notes.mainNotes;
            list.push_back ({ beat, beat, noteNumber, std::min (velocity, 127) });
            open.list = &list;
            open.index = list.size() - 1;
        }
    }

    for (auto& channelNotes : openNotes)
    {
        for (auto& open : channelNotes)
        {
            if (open.list != nullptr)
            {
                auto& note = (*open.list)[open.index];
                note.endBeat = note.startBeat + 1.0;
                open.list = nullptr;
            }
        }
    }
}
} // namespace

MidiFileNotes readMidiFileNotes (const juce::MidiFile& midi)
{
    MidiFileNotes notes;
    const auto ticksPerQuarterNote = (int) midi.getTimeFormat();

    if (ticksPerQuarterNote <= 0)
        return notes;

    for (int t = 0; t < midi.getNumTracks(); ++t)
        if (const auto* track = midi.getTrack (t))
            readTrackNotes (*track, (double) ticksPerQuarterNote, notes);

    return notes;
}

ChordDetectionResult detectChordsInMidiData (const juce::MidiFile& midi)
{
    if (midi.getTimeFormat() <= 0)
        return failure (smpteMessage);

    auto notes = readMidiFileNotes (midi);

    // A file of drums alone still gives chords from its pitches; otherwise the drums stay out.
    if (notes.mainNotes.empty())
        return detectChords (std::move (notes.drumNotes));

    return detectChords (std::move (notes.mainNotes));
}

ChordDetectionResult detectChordsInMidiStream (juce::InputStream& stream, const juce::String& fileName)
{
    juce::MemoryBlock bytes;
    readCapped (stream, bytes);
    return analyseMidiBytes (bytes, fileName);
}

ChordDetectionResult detectChordsInMidiFile (const juce::File& file)
{
    const auto fileName = file.getFileName();

    if (file.isDirectory())
        return failure (couldNotOpenMessage (fileName));

    juce::MemoryBlock bytes;

    {
        juce::FileInputStream stream (file);

        if (stream.failedToOpen())
            return failure (couldNotOpenMessage (fileName));

        readCapped (stream, bytes);

        if (stream.getStatus().failed())
            return failure (couldNotOpenMessage (fileName));
    }

    return analyseMidiBytes (bytes, fileName);
}
