#pragma once
// What a tune file must be before the sound library is given its bytes: one
// Ogg Vorbis stream, every page whole and with its checksum right, one or two
// channels at 8 to 96 kHz, lasting at most two minutes. The library would
// otherwise guess the format (a MIDI file is synthesized as it plays, a wave
// converted) or resample a declared 1 Hz at the cost of hundreds of megabytes;
// our tunes are nothing like that, so such a file is refused unread.
#include <cstddef>

namespace platform {

bool IsTuneOgg(const unsigned char* data, size_t size);

}  // namespace platform
