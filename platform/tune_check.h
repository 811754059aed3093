#pragma once
// What a tune file must be before the sound library is given its bytes: one
// Ogg Vorbis stream, every page whole and with its checksum right, one or two
// channels at 8 to 96 kHz, lasting at most two minutes, its comment and setup
// headers whole and asking no more of the decoder than our tunes do. The
// library would otherwise guess the format (a MIDI file is synthesized as it
// plays, a wave converted), resample a declared 1 Hz at the cost of hundreds
// of megabytes, or build whatever tables a setup header asks for; our tunes
// are nothing like that, so such a file is refused unread.
#include <cstddef>
#include <cstdint>

namespace platform {

bool IsTuneOgg(const unsigned char* data, size_t size);

// The checksum an Ogg page carries: CRC-32, polynomial 0x04c11db7, not
// reflected, from 0, over the whole page with its checksum field read as zeros.
uint32_t OggPageChecksum(const unsigned char* page, size_t size);

}  // namespace platform
