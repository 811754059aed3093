#pragma once
// The pages of an Ogg file, for tests that change a field of a real tune and
// sign the page again so that only that field is wrong.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ogg_bytes {

using Bytes = std::vector<unsigned char>;

// Offsets of the ID header's fields, in a file whose first page holds it alone.
constexpr size_t kChannels = 28 + 11;
constexpr size_t kRate = 28 + 12;

inline size_t pageSize(const Bytes& b, size_t at) {
  const size_t segments = b[at + 26];
  size_t size = 27 + segments;
  for (size_t i = 0; i < segments; ++i) size += b[at + 27 + i];
  return size;
}

inline std::vector<size_t> pages(const Bytes& b) {
  std::vector<size_t> out;
  for (size_t at = 0; at + 27 <= b.size(); at += pageSize(b, at)) out.push_back(at);
  return out;
}

inline void put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

inline void put64(Bytes& b, size_t at, uint64_t v) {
  put32(b, at, static_cast<uint32_t>(v));
  put32(b, at + 4, static_cast<uint32_t>(v >> 32));
}

// Gives the page at `at` its right checksum again.
inline void sign(Bytes& b, size_t at) {
  put32(b, at + 22, 0);
  uint32_t crc = 0;
  for (size_t i = 0; i < pageSize(b, at); ++i) {
    crc ^= uint32_t(b[at + i]) << 24;
    for (int k = 0; k < 8; ++k) crc = crc & 0x80000000u ? crc << 1 ^ 0x04c11db7u : crc << 1;
  }
  put32(b, at + 22, crc);
}

}  // namespace ogg_bytes
