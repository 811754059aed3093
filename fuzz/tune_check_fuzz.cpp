// Feeds arbitrary bytes to the check a tune file passes before the sound
// library sees it, and plays whatever it takes through the decoder the sound
// library uses for Ogg Vorbis (libvorbisfile), as the game does: opened from
// memory as a seekable stream, read to its end, then from its start again as
// the loop check restarts it. Run under a memory limit (-rss_limit_mb=512): a
// tune the check takes must neither crash the decoder nor make it hold
// hundreds of megabytes. Most mutations have their pages signed again, or
// hardly any would get past the checksums to the headers inside.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/tune_check.h"

namespace {

struct Memory {
  const uint8_t* data;
  size_t size;
  size_t at;
};

size_t readMemory(void* to, size_t size, size_t count, void* source) {
  Memory& m = *static_cast<Memory*>(source);
  if (size == 0) return 0;
  const size_t n = std::min(count, (m.size - m.at) / size);
  std::memcpy(to, m.data + m.at, n * size);
  m.at += n * size;
  return n;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
  Memory& m = *static_cast<Memory*>(source);
  const ogg_int64_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(m.at) : ogg_int64_t(m.size);
  if (offset < -from || offset > ogg_int64_t(m.size) - from) return -1;
  m.at = static_cast<size_t>(from + offset);
  return 0;
}

long tellMemory(void* source) { return static_cast<long>(static_cast<Memory*>(source)->at); }

// Reads on to the end of the stream; a hole is passed over, another error ends it.
void readToEnd(OggVorbis_File& vf) {
  char pcm[4096];
  int section = 0;
  for (;;) {
    const long n = ov_read(&vf, pcm, sizeof pcm, 0, 2, 1, &section);
    if (n == 0 || (n < 0 && n != OV_HOLE)) return;
  }
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, maxSize);
  if (seed % 8 == 0) return size;  // the checksums are tried too
  for (size_t at = 0, page; size - at >= 27 && size - at - 27 >= data[at + 26]; at += page) {
    page = 27 + data[at + 26];
    for (size_t i = 0; i < data[at + 26]; ++i) page += data[at + 27 + i];
    if (page > size - at) break;
    const uint32_t sum = platform::OggPageChecksum(data + at, page);
    for (int i = 0; i < 4; ++i) data[at + 22 + i] = static_cast<uint8_t>(sum >> (8 * i));
  }
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!platform::IsTuneOgg(data, size)) return 0;
  Memory source{data, size, 0};
  OggVorbis_File vf;
  const ov_callbacks io{readMemory, seekMemory, nullptr, tellMemory};
  if (ov_open_callbacks(&source, &vf, nullptr, 0, io) != 0) return 0;
  const vorbis_info* info = ov_info(&vf, -1);
  if (!info || info->channels < 1 || info->channels > 2) std::abort();  // the check read one or two
  ov_comment(&vf, -1);
  ov_pcm_total(&vf, -1);
  readToEnd(vf);
  if (ov_time_seek(&vf, 0.0) == 0) readToEnd(vf);
  ov_clear(&vf);
  return 0;
}
