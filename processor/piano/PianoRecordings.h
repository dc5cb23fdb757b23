#pragma once

#include "processor/piano/PianoSampleSound.h"
#include "processor/piano/PianoSampleTable.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

// Finds an embedded resource by name; a name it does not know gives null and a size of 0.
using PianoResourceLookup = std::function<const char*(const char* name, int& numBytes)>;

// Every recording of the piano decoded, in the order of the sample table. A row is empty when its
// recording is missing, does not read as FLAC or is too long to play.
struct PianoRecordings
{
    std::array<std::optional<DecodedPianoSample>, pianoSamples.size()> samples;
};

// Decodes every recording that the lookup finds, several at once on threads of their own; returns
// when all are whole. The lookup is called on the calling thread only.
std::unique_ptr<PianoRecordings> decodePianoRecordings (const PianoResourceLookup& lookup);

// The recordings compiled into the module, decoded once and shared by every plug-in instance: the
// first caller decodes them while later callers wait. They stay until the module unloads.
std::shared_ptr<const PianoRecordings> getSharedBuiltInPianoRecordings();

// One recording of a set, kept alive with the whole set.
std::shared_ptr<const DecodedPianoSample> sharePianoSample (const std::shared_ptr<const PianoRecordings>& recordings, size_t row);
