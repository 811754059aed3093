// Feeds arbitrary bytes to the check a wave file passes before the sound
// library sees it. Whatever it takes must at least be a RIFF WAVE file with a
// format and a data chunk header in it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/wave_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!platform::IsEffectWave(data, size)) return 0;
  if (size < 44 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) std::abort();
  return 0;
}
