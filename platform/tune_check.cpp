#include "platform/tune_check.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/tune_check_setup.h"

namespace platform {
namespace {

constexpr uint32_t kMinRate = 8000;
constexpr uint32_t kMaxRate = 96000;
// Our longest tune lasts 90 s.
constexpr uint64_t kMaxSeconds = 120;
constexpr size_t kPageHeader = 27;
// Ours holds the encoder's name alone. The decoder keeps each text of the
// comment header apart, and every four bytes of it may make one: a large
// header would make it hold ten times as much.
constexpr size_t kMaxCommentHeader = 4096;

uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint64_t le64(const unsigned char* p) { return le32(p) | uint64_t(le32(p + 4)) << 32; }

struct Page {
  unsigned char flags;
  uint64_t granule;
  uint32_t serial;
  const unsigned char* lacing;
  size_t segments;
  const unsigned char* body;
  size_t bodySize;
  size_t size;
};

// The page at the start of data, or false when there is none whole and sound.
bool readPage(const unsigned char* data, size_t size, Page& page) {
  if (size < kPageHeader || std::memcmp(data, "OggS", 4) != 0 || data[4] != 0) return false;
  const size_t segments = data[26];
  if (size - kPageHeader < segments) return false;
  size_t body = 0;
  for (size_t i = 0; i < segments; ++i) body += data[kPageHeader + i];
  const size_t header = kPageHeader + segments;
  if (size - header < body) return false;
  page.size = header + body;
  if (OggPageChecksum(data, page.size) != le32(data + 22)) return false;
  page.flags = data[5];
  page.granule = le64(data + 6);
  page.serial = le32(data + 14);
  page.lacing = data + kPageHeader;
  page.segments = segments;
  page.body = data + header;
  page.bodySize = body;
  return true;
}

// The comment and setup headers, the stream's second and third packets,
// gathered from the pages that hold them. The setup header ends its page:
// the sound begins on a page of its own.
class HeaderPackets {
 public:
  bool take(const Page& page) {
    size_t at = 0;
    for (size_t i = 0; i < page.segments; ++i) {
      if (whole()) return false;
      const unsigned char lacing = page.lacing[i];
      packets_[count_].insert(packets_[count_].end(), page.body + at, page.body + at + lacing);
      at += lacing;
      if (lacing < 255) ++count_;
    }
    return true;
  }
  bool whole() const { return count_ == 2; }
  const std::vector<unsigned char>& comments() const { return packets_[0]; }
  const std::vector<unsigned char>& setup() const { return packets_[1]; }

 private:
  std::array<std::vector<unsigned char>, 2> packets_;
  size_t count_ = 0;
};

// The comment header: a vendor text and a list of texts, each as long as it
// says, then the framing bit.
bool isCommentHeader(const std::vector<unsigned char>& p) {
  if (p.size() < 7 || p.size() > kMaxCommentHeader || p[0] != 3 || std::memcmp(p.data() + 1, "vorbis", 6) != 0)
    return false;
  size_t at = 7;
  auto text = [&] {
    if (p.size() - at < 4) return false;
    const uint32_t length = le32(p.data() + at);
    at += 4;
    if (length > p.size() - at) return false;
    at += length;
    return true;
  };
  if (!text() || p.size() - at < 4) return false;
  const uint32_t count = le32(p.data() + at);
  at += 4;
  for (uint32_t i = 0; i < count; ++i)
    if (!text()) return false;
  return p.size() - at == 1 && (p[at] & 1) != 0;
}

}  // namespace

uint32_t OggPageChecksum(const unsigned char* page, size_t size) {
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

bool IsTuneOgg(const unsigned char* data, size_t size) {
  if (!data) return false;
  Page first;
  // The stream's first page holds the Vorbis identification header alone.
  if (!readPage(data, size, first) || first.flags != 0x02 || first.segments != 1 || first.bodySize != 30)
    return false;
  const unsigned char* id = first.body;
  if (id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0 || le32(id + 7) != 0) return false;
  const uint32_t channels = id[11], rate = le32(id + 12);
  const unsigned shortBlock = id[28] & 0x0f, longBlock = id[28] >> 4;
  if (channels < 1 || channels > 2 || rate < kMinRate || rate > kMaxRate) return false;
  if (shortBlock < 6 || longBlock > 13 || shortBlock > longBlock || (id[29] & 1) == 0) return false;
  // Every page after it belongs to the same stream, none begins another, a
  // page goes on with a packet exactly when the one before left it open, and
  // the last ends the stream; its granule position is the length in samples.
  HeaderPackets headers;
  Page page = first;
  bool open = false;
  for (size_t at = first.size; at < size; at += page.size) {
    if ((page.flags & 0x04) != 0) return false;  // bytes after the end of the stream
    if (!readPage(data + at, size - at, page) || page.serial != first.serial || (page.flags & 0x02) != 0)
      return false;
    if (((page.flags & 0x01) != 0) != open) return false;
    if (page.segments > 0) open = page.lacing[page.segments - 1] == 255;
    if (!headers.whole() && !headers.take(page)) return false;
  }
  if ((page.flags & 0x04) == 0 || open || page.granule == 0 || page.granule > uint64_t(rate) * kMaxSeconds)
    return false;
  const std::vector<unsigned char>& setup = headers.setup();
  return headers.whole() && isCommentHeader(headers.comments()) &&
         IsTuneSetup(setup.data(), setup.size(), channels, 1u << longBlock);
}

}  // namespace platform
