#pragma once
// The Vorbis setup header of a tune: its codebooks, floors, residues, mappings
// and modes. The decoder builds its tables from it as the tune starts, on the
// sound card's thread, and takes whatever it asks: one codebook of a million
// entries overruns that thread's stack, 256 large ones hold a gigabyte. So the
// header is read whole and strictly here, and what it asks is held to what
// our encoder's output needs, with room to spare.
#include <cstddef>

namespace platform {

// True when the packet is a setup header, whole and sound, that asks no more
// than our tunes do, of a stream of `channels` channels whose long blocks are
// `longBlock` samples.
bool IsTuneSetup(const unsigned char* packet, size_t size, unsigned channels, unsigned longBlock);

}  // namespace platform
