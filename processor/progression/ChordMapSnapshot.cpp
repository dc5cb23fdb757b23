/*
 * Turns a timeline and a scale into a finished snapshot, with one candidate list per segment and
 * snap mode and one preview per mode. Looking up a note afterwards is only indexing, which relies
 * on snapCandidates running parallel to the timeline's segments.
 */
#include "processor/progression/ChordMapSnapshot.h"

#include "theory/SnapPitchClasses.h"

namespace
{
std::array<std::vector<int>, numSnapModes> candidatesForChord (const std::vector<int>& chordPitchClasses,
                                                               int chordRoot,
                                                               const ScaleSnapshot& scale)
{
    std::array<std::vector<int>, numSnapModes> candidates;

    for (const auto mode : allSnapModes)
    {
        std::vector<int> pitchClasses;
        int root = -1;
        selectSnapPitchClasses (mode, chordPitchClasses, chordRoot, scale.scalePitchClasses, scale.keyPitchClass, pitchClasses, root);

        // A mode that selects no pitch classes keeps an empty list, so readers have to cope with
        // having no candidates.
        if (! pitchClasses.empty())
            candidates[(size_t) toStoredValue (mode)] = collectSnapCandidates (pitchClasses, root);
    }

    return candidates;
}
} // namespace

const std::vector<int>& ChordMapSnapshot::candidatesAt (double beat, SnapMode mode) const noexcept
{
    // Without segments, index 0 picks the single no-chord entry that makeChordMapSnapshot adds for
    // that case.
    const auto segment = timeline.segments.empty() ? 0 : timeline.indexAt (beat);
    return snapCandidates[(size_t) segment][(size_t) toStoredValue (mode)];
}

std::shared_ptr<const ChordMapSnapshot> makeChordMapSnapshot (ChordTimeline timeline, ScaleSnapshot scale, int generation)
{
    auto snapshot = std::make_shared<ChordMapSnapshot>();

    if (timeline.segments.empty())
        snapshot->snapCandidates.push_back (candidatesForChord ({}, -1, scale));

    for (const auto& segment : timeline.segments)
        snapshot->snapCandidates.push_back (candidatesForChord (segment.pitchClasses, segment.rootPitchClass, scale));

    for (const auto mode : allSnapModes)
        snapshot->previewEvents[(size_t) toStoredValue (mode)] = makePreviewEvents (timeline, mode, scale.scalePitchClasses, scale.keyPitchClass);

    // The moves come last because the loops above still read timeline and scale.
    snapshot->timeline = std::move (timeline);
    snapshot->scale = std::move (scale);
    snapshot->generation = generation;
    return snapshot;
}
