#pragma once
// What a wave file must declare before the sound library is given its bytes:
// 16-bit PCM, one or two channels, 8 to 96 kHz, sound data that is really in
// the file and lasts at most 10 s. The library converts a wave to the sound
// card's format as it loads it, so a declared 1 Hz rate or a length of
// gigabytes would cost the interface thread seconds and hundreds of megabytes;
// our effects are nothing like that, so such a file is refused unread.
#include <cstddef>

namespace platform {

bool IsEffectWave(const unsigned char* data, size_t size);

}  // namespace platform
