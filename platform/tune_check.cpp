#include "platform/tune_check.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

constexpr uint32_t kMinRate = 8000;
constexpr uint32_t kMaxRate = 96000;
// Our longest tune lasts 90 s.
constexpr uint64_t kMaxSeconds = 120;
constexpr size_t kPageHeader = 27;

uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint64_t le64(const unsigned char* p) { return le32(p) | uint64_t(le32(p + 4)) << 32; }

// The page checksum: CRC-32, polynomial 0x04c11db7, not reflected, from 0,
// taken with the checksum field read as zeros.
uint32_t pageCrc(const unsigned char* page, size_t size) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = r & 0x80000000u ? r << 1 ^ 0x04c11db7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    const unsigned char byte = i >= 22 && i < 26 ? 0 : page[i];
    crc = crc << 8 ^ table[(crc >> 24 ^ byte) & 0xff];
  }
  return crc;
}

struct Page {
  unsigned char flags;
  uint64_t granule;
  uint32_t serial;
  const unsigned char* body;
  size_t bodySize;
  size_t firstPacketSize;  // of the first packet begun on the page, when it ends there
  size_t size;
};

// The page at the start of data, or false when there is none whole and sound.
bool readPage(const unsigned char* data, size_t size, Page& page) {
  if (size < kPageHeader || std::memcmp(data, "OggS", 4) != 0 || data[4] != 0) return false;
  const size_t segments = data[26];
  if (size - kPageHeader < segments) return false;
  size_t body = 0, first = 0;
  bool firstEnded = false;
  for (size_t i = 0; i < segments; ++i) {
    const unsigned char lacing = data[kPageHeader + i];
    body += lacing;
    if (!firstEnded) first += lacing, firstEnded = lacing < 255;
  }
  const size_t header = kPageHeader + segments;
  if (size - header < body) return false;
  page.size = header + body;
  if (pageCrc(data, page.size) != le32(data + 22)) return false;
  page.flags = data[5];
  page.granule = le64(data + 6);
  page.serial = le32(data + 14);
  page.body = data + header;
  page.bodySize = body;
  page.firstPacketSize = firstEnded ? first : 0;
  return true;
}

}  // namespace

bool IsTuneOgg(const unsigned char* data, size_t size) {
  if (!data) return false;
  Page first;
  // The stream's first page holds the Vorbis identification header alone.
  if (!readPage(data, size, first) || first.flags != 0x02 || first.firstPacketSize != 30 || first.bodySize != 30)
    return false;
  const unsigned char* id = first.body;
  if (id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0 || le32(id + 7) != 0) return false;
  const uint32_t channels = id[11], rate = le32(id + 12);
  const unsigned shortBlock = id[28] & 0x0f, longBlock = id[28] >> 4;
  if (channels < 1 || channels > 2 || rate < kMinRate || rate > kMaxRate) return false;
  if (shortBlock < 6 || longBlock > 13 || shortBlock > longBlock || (id[29] & 1) == 0) return false;
  // Every page after it belongs to the same stream, none begins another, and
  // the last ends it; its granule position is the length in samples.
  Page page = first;
  for (size_t at = first.size; at < size; at += page.size) {
    if ((page.flags & 0x04) != 0) return false;  // bytes after the end of the stream
    if (!readPage(data + at, size - at, page) || page.serial != first.serial || (page.flags & 0x02) != 0)
      return false;
  }
  return (page.flags & 0x04) != 0 && page.granule > 0 && page.granule <= uint64_t(rate) * kMaxSeconds;
}

}  // namespace platform
