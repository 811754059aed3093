// Feeds arbitrary bytes to the check a tune file passes before the sound
// library sees it. Whatever it takes must at least start with an Ogg page
// holding a Vorbis identification header of one or two channels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/tune_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!platform::IsTuneOgg(data, size)) return 0;
  if (size < 58 || std::memcmp(data, "OggS", 4) != 0 || std::memcmp(data + 29, "vorbis", 6) != 0) std::abort();
  if (data[39] < 1 || data[39] > 2) std::abort();
  return 0;
}
