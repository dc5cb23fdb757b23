#include "theory/ChordMapGuideMidiFile.h"

#include "theory/SnapPitchClasses.h"

#include <cmath>

namespace
{
constexpr int ticksPerQuarterNote = 960;
constexpr double minimumGuideBeats = 16.0;
constexpr juce::uint8 guideVelocity = 100;
} // namespace

juce::MidiFile makeChordMapGuideMidiFile (const ChordTimeline& timeline,
                                          SnapMode snapMode,
                                          const std::vector<int>& scalePitchClasses,
                                          int keyPitchClass)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarterNote);

    const double loop = timeline.loopLengthBeats;

    if (timeline.segments.empty() || ! (loop > 0.0) || ! std::isfinite (loop))
        return midi;

    // A short loop is repeated so that the guide spans at least four bars.
    const int repetitions = loop >= minimumGuideBeats ? 1 : (int) std::ceil (minimumGuideBeats / loop);
    juce::MidiMessageSequence track;

    for (int repetition = 0; repetition < repetitions; ++repetition)
    {
        const double offset = repetition * loop;

        for (const auto& segment : timeline.segments)
        {
            std::vector<int> pitchClasses;
            int root = -1;
            selectSnapPitchClasses (snapMode, segment.pitchClasses, segment.rootPitchClass, scalePitchClasses, keyPitchClass,
                                    pitchClasses, root);

            // addEvent places an event after those of equal time, so at a chord change the old
            // chord's note-offs come before the new chord's note-ons.
            for (const int note : collectSnapCandidates (pitchClasses, root))
            {
                track.addEvent (juce::MidiMessage (0x90, note, (int) guideVelocity), (offset + segment.startBeat) * ticksPerQuarterNote);
                track.addEvent (juce::MidiMessage (0x80, note, 0), (offset + segment.endBeat) * ticksPerQuarterNote);
            }
        }
    }

    track.updateMatchedPairs();
    midi.addTrack (track);
    return midi;
}
