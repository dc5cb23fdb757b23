#pragma once

#include "processor/realtime/PreviewEvents.h"
#include "theory/ChordTimeline.h"
#include "theory/SnapMode.h"

#include <array>
#include <memory>
#include <vector>

// The live scale with its tonic: 7 pitch classes in degree order for a pattern, the remembered key
// (possibly empty) for a custom progression.
struct ScaleSnapshot
{
    std::vector<int> scalePitchClasses;
    int keyPitchClass = -1;
};

// One published state of the chord map: the timeline and scale that notes snap to, with everything
// the audio thread derives from them worked out in advance, so that snapping a note and playing the
// preview read it without allocating. Built on the message thread and never changed once published.
struct ChordMapSnapshot
{
    ChordTimeline timeline;
    ScaleSnapshot scale;

    // Counts the rebuilds of the timeline; the preview starts its chord again when it changes.
    int generation = 0;

    // Ascending notes a played note may snap to, per snap mode, for each segment; a timeline without
    // segments has one entry, for no chord (KEY mode still snaps to the scale there).
    std::vector<std::array<std::vector<int>, numSnapModes>> snapCandidates;

    // The preview of the timeline under each snap mode.
    std::array<std::vector<PreviewEvent>, numSnapModes> previewEvents;

    // The candidates for a note played at a beat (with the timeline's look-ahead and wrap).
    const std::vector<int>& candidatesAt (double beat, SnapMode mode) const noexcept;

    const std::vector<PreviewEvent>& previewFor (SnapMode mode) const noexcept
    {
        return previewEvents[(size_t) toStoredValue (mode)];
    }
};

std::shared_ptr<const ChordMapSnapshot> makeChordMapSnapshot (ChordTimeline timeline, ScaleSnapshot scale, int generation);
