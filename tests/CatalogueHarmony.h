#pragma once

#include "theory/Modes.h"
#include "theory/PatternChords.h"

#include <JuceHeader.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

// What the catalogue's chords sound and do, read from a pattern's degrees and intervals in C.

enum class Quality
{
    major,
    minor,
    diminished,
    augmented
};

// One chord as it sounds: its root and its pitch classes, ascending.
struct SoundingChord
{
    int root = -1;
    std::vector<int> notes;

    auto tied() const { return std::tie (root, notes); }
    bool operator== (const SoundingChord& other) const { return tied() == other.tied(); }
    bool operator<(const SoundingChord& other) const { return tied() < other.tied(); }
};

// The quality a chord sounds, whatever notes it adds: its third and its fifth over the root.
inline Quality qualityOf (const SoundingChord& chord)
{
    const auto holds = [&] (int interval) { return std::find (chord.notes.begin(), chord.notes.end(), toPitchClass (chord.root + interval)) != chord.notes.end(); };

    if (holds (4))
        return holds (8) && ! holds (7) ? Quality::augmented : Quality::major;

    return holds (6) && ! holds (7) ? Quality::diminished : Quality::minor;
}

// The chords of a pattern in their order, one per chord however long it lasts.
inline std::vector<SoundingChord> chordsOf (const ProgressionPattern& p)
{
    std::vector<SoundingChord> chords;

    for (const auto& segment : buildPatternTimeline (p, 0).segments)
        chords.push_back ({ segment.rootPitchClass, segment.pitchClasses });

    return chords;
}

// What a pattern plays in C, one chord per bar (every catalogue chord lasts whole bars).
inline std::vector<SoundingChord> barsOf (const ProgressionPattern& p)
{
    const auto timeline = buildPatternTimeline (p, 0);
    std::vector<SoundingChord> bars;

    for (int bar = 0; bar < 4; ++bar)
    {
        const auto& segment = timeline.segmentAt (4.0 * bar + 2.0);
        bars.push_back ({ segment.rootPitchClass, segment.pitchClasses });
    }

    return bars;
}

// The harmony of each bar, root and quality, whatever notes a version adds.
inline std::vector<std::pair<int, Quality>> harmonyBars (const ProgressionPattern& p)
{
    std::vector<std::pair<int, Quality>> bars;

    for (const auto& chord : barsOf (p))
        bars.emplace_back (chord.root, qualityOf (chord));

    return bars;
}

// One key for a loop whichever bar it starts on; two chords are one vamp whatever their rhythm (two
// bars each, one bar each twice, or the tonic three bars and the other one).
template <typename Chord>
std::vector<Chord> loopKey (std::vector<Chord> bars)
{
    const std::set<Chord> chords (bars.begin(), bars.end());

    if (chords.size() == 2)
        bars = { *chords.begin(), *chords.begin(), *chords.rbegin(), *chords.rbegin() };

    auto key = bars;

    for (size_t i = 1; i < bars.size(); ++i)
    {
        std::rotate (bars.begin(), bars.begin() + 1, bars.end());
        key = std::min (key, bars);
    }

    return key;
}

// Whether chord i of a line is a diminished triad out of its usual jobs: it is not the tonic (the
// locrian one), does not rise a semitone into the next chord, and is not a minor key's ii going to
// its dominant. The plug-in voices every chord close and in root position with no bass below, so a
// diminished triad sounds as itself, never as the top of a seventh chord.
inline bool isBareDiminished (const std::vector<SoundingChord>& line, size_t i)
{
    const auto& chord = line[i];
    const auto& next = line[(i + 1) % line.size()];
    const auto& tonic = line.front();

    if (qualityOf (chord) != Quality::diminished || chord.root == tonic.root)
        return false;

    const bool risesASemitone = toPitchClass (next.root - chord.root) == 1;
    const bool minorSupertonicToDominant = qualityOf (tonic) == Quality::minor && toPitchClass (chord.root - tonic.root) == 2
                                           && toPitchClass (next.root - tonic.root) == 7;
    return ! (risesASemitone || minorSupertonicToDominant);
}

inline bool holdsABareDiminishedTriad (const ProgressionPattern& p)
{
    const auto line = chordsOf (p);

    for (size_t i = 0; i < line.size(); ++i)
        if (isBareDiminished (line, i))
            return true;

    return false;
}

// Whether a line makes bVII or V a new tonic: it plays a V-I of that key (dorian F or Adim to Bb,
// lydian D or F#dim to G) and then neither goes straight home nor leaves the last bar to the tonic.
inline bool driftsFromTheTonic (const juce::String& mode, const std::vector<int>& degrees)
{
    static const std::map<juce::String, std::set<std::pair<int, int>>> otherKeysDominants { { "dorian", { { 4, 7 }, { 6, 7 } } }, { "lydian", { { 2, 5 }, { 4, 5 } } } };
    static const std::map<size_t, std::vector<size_t>> chordOfBar { { 2, { 0, 0, 1, 1 } }, { 3, { 0, 0, 1, 2 } }, { 4, { 0, 1, 2, 3 } } };

    if (otherKeysDominants.count (mode) == 0 || chordOfBar.count (degrees.size()) == 0)
        return false;

    std::vector<int> bars;

    for (const auto chord : chordOfBar.at (degrees.size()))
        bars.push_back (degrees[chord]);

    for (size_t i = 0; i + 1 < bars.size(); ++i)
        if (otherKeysDominants.at (mode).count ({ bars[i], bars[i + 1] }) != 0 && (i + 2 == bars.size() || bars[i + 2] != 1))
            return true;

    return false;
}
