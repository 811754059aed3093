#pragma once
// Reads a Standard MIDI File far enough to know when its last event plays.
// The synthesizer keeps sounding for a few seconds after the last note, so the
// music device asks the file, not the synthesizer, whether a track has ended.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

// Milliseconds from the start of the song to its last event (over all tracks,
// following every tempo change), or nothing when the data is not a MIDI file
// we can read.
std::optional<int64_t> MidiLengthMs(const unsigned char* data, size_t size);

}  // namespace platform
