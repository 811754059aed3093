#pragma once
// The pages of an Ogg file, for tests that change a field of a real tune and
// sign the page again so that only that field is wrong; and a small Ogg
// Vorbis tune made to measure, any field of its setup header changed on
// demand.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/tune_check.h"

namespace ogg_bytes {

using Bytes = std::vector<unsigned char>;

// Offsets of the ID header's fields, in a file whose first page holds it alone.
constexpr size_t kChannels = 28 + 11;
constexpr size_t kRate = 28 + 12;

// The size of the page at `at`, or 0 when it is not all there.
inline size_t pageSize(const Bytes& b, size_t at) {
  if (at + 27 > b.size() || at + 27 + b[at + 26] > b.size()) return 0;
  const size_t segments = b[at + 26];
  size_t size = 27 + segments;
  for (size_t i = 0; i < segments; ++i) size += b[at + 27 + i];
  return at + size <= b.size() ? size : 0;
}

// The offsets of the pages, up to the first that is not all there.
inline std::vector<size_t> pages(const Bytes& b) {
  std::vector<size_t> out;
  for (size_t at = 0, size; (size = pageSize(b, at)) > 0; at += size) out.push_back(at);
  return out;
}

inline void put32(Bytes& b, size_t at, uint32_t v) {
  if (at + 4 > b.size()) return;
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

inline void put64(Bytes& b, size_t at, uint64_t v) {
  put32(b, at, static_cast<uint32_t>(v));
  put32(b, at + 4, static_cast<uint32_t>(v >> 32));
}

// Gives the page at `at` its right checksum again, when it is all there.
inline void sign(Bytes& b, size_t at) {
  if (const size_t size = pageSize(b, at)) put32(b, at + 22, platform::OggPageChecksum(b.data() + at, size));
}

// Bits packed least significant first, as Vorbis packs them.
class BitWriter {
 public:
  void put(uint64_t v, unsigned n) {
    for (unsigned i = 0; i < n; ++i, ++bit_) {
      if (bit_ % 8 == 0) bytes_.push_back(0);
      bytes_.back() = static_cast<unsigned char>(bytes_.back() | (v >> i & 1) << (bit_ % 8));
    }
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  size_t bit_ = 0;
};

inline unsigned ilog(uint64_t v) {
  unsigned n = 0;
  for (; v; v >>= 1) ++n;
  return n;
}

// One page holding whole packets (at most 255 segments), signed.
inline Bytes page(const std::vector<Bytes>& packets, unsigned char flags, uint64_t granule, uint32_t sequence) {
  Bytes lacing, body;
  for (const Bytes& p : packets) {
    for (size_t left = p.size();; left -= 255) {
      lacing.push_back(static_cast<unsigned char>(std::min<size_t>(left, 255)));
      if (left < 255) break;
    }
    body.insert(body.end(), p.begin(), p.end());
  }
  Bytes b{'O', 'g', 'g', 'S', 0, flags};
  b.resize(27);
  put64(b, 6, granule);
  put32(b, 14, 0x4b4f524d);
  put32(b, 18, sequence);
  b[26] = static_cast<unsigned char>(lacing.size());
  b.insert(b.end(), lacing.begin(), lacing.end());
  b.insert(b.end(), body.begin(), body.end());
  sign(b, 0);
  return b;
}

// A codebook whose code is complete: entries of two neighbouring lengths.
struct Book {
  uint32_t dimensions = 2;
  uint32_t entries = 4;
  unsigned lookup = 1;  // 0: entry numbers only; 1: a lattice of values; 2: every value listed
  bool incomplete = false;  // a code word of the shorter length left unused
  void write(BitWriter& w) const {
    w.put(0x564342, 24), w.put(dimensions, 16), w.put(entries, 24);
    w.put(1, 1);  // lengths in order
    const unsigned shorter = entries > 1 ? ilog(entries) - 1 : 1;  // entries >= 2^shorter
    const uint64_t ofShorter = entries > 1 ? (uint64_t(2) << shorter) - entries : 1;
    const uint64_t shorterUsed = ofShorter - (incomplete ? 1 : 0);
    w.put(shorter - 1, 5), w.put(shorterUsed, ilog(entries));
    if (shorterUsed < entries) w.put(entries - shorterUsed, ilog(entries - shorterUsed));
    w.put(lookup, 4);
    if (lookup == 0) return;
    w.put(0xe2900000, 32), w.put(0x62900000, 32);  // from -1 in steps of 1
    w.put(1, 4), w.put(0, 1);                      // 2 bits a value, not a sequence
    uint64_t values = 0;
    if (lookup == 2) {
      values = uint64_t(entries) * dimensions;
    } else {
      auto power = [&](uint64_t v) {
        uint64_t p = 1;
        for (uint32_t d = 0; d < dimensions && p <= entries; ++d) p *= v;
        return p;
      };
      while (power(values + 1) <= entries) ++values;
    }
    for (uint64_t i = 0; i < values; ++i) w.put(i % 3, 2);
  }
};

// A small Ogg Vorbis tune, silent, of short blocks of 256 samples, and the
// decoder's set-up it asks for, one field at a time as the caller wants it.
struct Tune {
  uint32_t rate = 8000;
  unsigned channels = 1;
  uint64_t samples = 3 * 8000;
  std::vector<Book> books{Book{}};
  unsigned floors = 1, floorType = 1, floorRangeBits = 7;
  std::vector<uint32_t> floorXs{32, 64, 96};     // beside 0 and 128
  unsigned floorMasterBook = 0, floorSubBook = 0;  // each the book plus one, 0 for none
  unsigned residues = 1, residueType = 1, residueClasses = 1, residueClassBook = 0, residueBook = 0;
  uint32_t residueBegin = 0, residueEnd = 128, residuePartition = 16;
  unsigned mappings = 1, mappingType = 0, mappingFloor = 0, mappingResidue = 0;
  std::vector<std::pair<unsigned, unsigned>> couplings;  // magnitude and angle channels
  unsigned modes = 1, windowType = 0, transformType = 0, modeMapping = 0;
  unsigned timeValue = 0;
  bool framingBit = true;
  int setupSizeChange = 0;     // bytes of 0 added after the setup header, or cut off its end
  int vendorLengthChange = 0;  // to the comment header's vendor text's length
  size_t commentBytes = 0;     // a comment of that many bytes; none when 0
  bool soundOnHeaderPage = false;

  Bytes setup() const {
    BitWriter w;
    for (char c : std::string("\x05vorbis")) w.put(static_cast<unsigned char>(c), 8);
    w.put(books.size() - 1, 8);
    for (const Book& b : books) b.write(w);
    w.put(0, 6), w.put(timeValue, 16);
    w.put(floors - 1, 6);
    for (unsigned f = 0; f < floors; ++f) writeFloor(w);
    w.put(residues - 1, 6);
    for (unsigned r = 0; r < residues; ++r) writeResidue(w);
    w.put(mappings - 1, 6);
    for (unsigned m = 0; m < mappings; ++m) writeMapping(w);
    w.put(modes - 1, 6);
    for (unsigned m = 0; m < modes; ++m)
      w.put(0, 1), w.put(windowType, 16), w.put(transformType, 16), w.put(modeMapping, 8);
    w.put(framingBit, 1);
    Bytes out = w.bytes();
    out.resize(out.size() + setupSizeChange);
    return out;
  }

  Bytes bytes() const {
    Bytes id{1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, static_cast<unsigned char>(channels)};
    id.resize(30);
    put32(id, 12, rate);
    id[28] = 0x88;  // blocks of 256 samples, short and long
    id[29] = 1;
    const std::string vendor = "korimo test";
    Bytes comments{3, 'v', 'o', 'r', 'b', 'i', 's'};
    comments.insert(comments.end(), {static_cast<unsigned char>(vendor.size() + vendorLengthChange), 0, 0, 0});
    comments.insert(comments.end(), vendor.begin(), vendor.end());
    comments.insert(comments.end(), {static_cast<unsigned char>(commentBytes ? 1 : 0), 0, 0, 0});
    if (commentBytes) {
      comments.resize(comments.size() + 4 + commentBytes, 'x');
      put32(comments, comments.size() - commentBytes - 4, static_cast<uint32_t>(commentBytes));
    }
    comments.push_back(1);
    Bytes out = page({id}, 0x02, 0, 0);
    std::vector<Bytes> headerPackets{comments, setup()};
    if (soundOnHeaderPage) headerPackets.push_back(Bytes{0});
    const Bytes headers = page(headerPackets, 0, 0, 1);
    out.insert(out.end(), headers.begin(), headers.end());
    // Each packet of sound is one byte: mode 0, every channel's floor unused,
    // so silence; each after the first gives 128 samples.
    const uint64_t packets = (samples + 127) / 128 + 1;
    uint32_t sequence = 2;
    for (uint64_t done = 0; done < packets; ++sequence) {
      const uint64_t n = std::min<uint64_t>(packets - done, 255);
      done += n;
      const bool last = done == packets;
      const uint64_t granule = last ? samples : (done - 1) * 128;
      const Bytes p = page(std::vector<Bytes>(n, Bytes{0}), last ? 0x04 : 0, granule, sequence);
      out.insert(out.end(), p.begin(), p.end());
    }
    return out;
  }

 private:
  // One partition of class 0 for each eight points, the last of class 1 for
  // the rest.
  void writeFloor(BitWriter& w) const {
    w.put(floorType, 16);
    const size_t partitions = (floorXs.size() + 7) / 8, rest = floorXs.size() % 8;
    w.put(partitions, 5);
    for (size_t p = 0; p < partitions; ++p) w.put(p + 1 == partitions && rest ? 1 : 0, 4);
    std::vector<size_t> classes;
    if (partitions > 0) classes.push_back(8);
    if (rest > 0) classes.push_back(rest);
    for (size_t points : classes) {
      w.put(points - 1, 3), w.put(floorMasterBook ? 1 : 0, 2);
      if (floorMasterBook) w.put(floorMasterBook - 1, 8);
      for (int k = 0; k < (floorMasterBook ? 2 : 1); ++k) w.put(floorSubBook, 8);
    }
    w.put(1, 2), w.put(floorRangeBits, 4);
    for (uint32_t x : floorXs) w.put(x, floorRangeBits);
  }
  void writeResidue(BitWriter& w) const {
    w.put(residueType, 16), w.put(residueBegin, 24), w.put(residueEnd, 24), w.put(residuePartition - 1, 24);
    w.put(residueClasses - 1, 6), w.put(residueClassBook, 8);
    for (unsigned c = 0; c < residueClasses; ++c) w.put(1, 3), w.put(0, 1);  // one pass
    for (unsigned c = 0; c < residueClasses; ++c) w.put(residueBook, 8);
  }
  void writeMapping(BitWriter& w) const {
    w.put(mappingType, 16), w.put(0, 1);  // one submap
    w.put(!couplings.empty(), 1);
    if (!couplings.empty()) {
      w.put(couplings.size() - 1, 8);
      for (auto [magnitude, angle] : couplings)
        w.put(magnitude, ilog(channels - 1)), w.put(angle, ilog(channels - 1));
    }
    w.put(0, 2), w.put(0, 8), w.put(mappingFloor, 8), w.put(mappingResidue, 8);
  }
};

}  // namespace ogg_bytes
