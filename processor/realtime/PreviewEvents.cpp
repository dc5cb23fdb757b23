#include "processor/realtime/PreviewEvents.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double strumStepBeats = 0.125;
constexpr int chordBaseNote = 60;
constexpr int rootBaseNote = 72;
} // namespace

bool comparePreviewEvents (const PreviewEvent& a, const PreviewEvent& b)
{
    if (a.beat != b.beat)
        return a.beat < b.beat;

    return ! a.isNoteOn && b.isNoteOn;
}

std::vector<PreviewEvent> makePreviewEvents (const ChordTimeline& timeline,
                                             SnapMode snapMode,
                                             const std::vector<int>& scalePitchClasses,
                                             int keyPitchClass)
{
    std::vector<PreviewEvent> events;

    if (timeline.segments.empty() || ! (timeline.loopLengthBeats > 0.0))
        return events;

    const bool useScale = snapMode == SnapMode::key && ! scalePitchClasses.empty();
    auto segments = timeline.segments;

    // The whole key is one chord: strumming the same scale again at every chord change would only
    // repeat it.
    if (useScale && segments.size() >= 2)
    {
        ChordSegment whole;
        whole.startBeat = 0.0;
        whole.endBeat = timeline.loopLengthBeats;
        whole.pitchClasses = scalePitchClasses;
        whole.rootPitchClass = keyPitchClass;
        segments.assign (1, whole);
    }

    for (const auto& segment : segments)
    {
        std::vector<int> voicing;

        if (useScale)
            voicing = buildChordVoicing (scalePitchClasses, keyPitchClass, chordBaseNote);
        else if (snapMode == SnapMode::root && segment.rootPitchClass >= 0)
            voicing = buildChordVoicing ({ segment.rootPitchClass }, segment.rootPitchClass, rootBaseNote);
        else
            voicing = buildChordVoicing (segment.pitchClasses, segment.rootPitchClass, chordBaseNote);

        // A note whose strum time would reach the chord's end is left out.
        for (size_t i = 0; i < voicing.size(); ++i)
        {
            const double onBeat = segment.startBeat + (double) i * strumStepBeats;

            if (! (onBeat < segment.endBeat))
                break;

            const int note = voicing[i];

            if (note < 0 || note > 127)
                continue;

            events.push_back ({ onBeat, true, note });
            events.push_back ({ segment.endBeat, false, note });
        }
    }

    // Stable, so that equal events keep the strum order.
    std::stable_sort (events.begin(), events.end(), comparePreviewEvents);
    return events;
}

double positiveModulo (double x, double m)
{
    if (! (m > 0.0))
        return 0.0;

    const double r = std::fmod (x, m);

    if (! std::isfinite (r))
        return 0.0;

    // A tiny negative remainder raised by m can round to m itself, which lies outside the range.
    const double wrapped = r < 0.0 ? r + m : r;
    return wrapped < m ? wrapped : 0.0;
}
