#include "platform/tune_check_setup.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// The encoder, at every quality from -0.1 to 1 and every bitrate, at 8 to
// 96 kHz, in mono and in stereo, writes at most 44 codebooks of at most 6561
// entries and 8 dimensions, two floors, residues, mappings and modes, and
// tables of some 140 KB. The limits leave room above that; the decoder, as it
// builds a codebook, also takes 12 bytes of its thread's stack per entry.
constexpr unsigned kMaxBooks = 128;
constexpr uint32_t kMaxEntries = 16384;
constexpr uint32_t kMaxDimensions = 16;
constexpr unsigned kMaxFloors = 8;
constexpr unsigned kMaxResidues = 8;
constexpr unsigned kMaxMappings = 8;
constexpr unsigned kMaxModes = 8;
constexpr uint64_t kMaxTableBytes = 4 * 1024 * 1024;

// Bits of a packet, least significant first, as Vorbis packs them.
class BitReader {
 public:
  BitReader(const unsigned char* data, size_t size) : data_(data), bits_(uint64_t(size) * 8) {}

  // The next n bits (n <= 32); 0 once the packet has run out, which is kept.
  uint32_t read(unsigned n) {
    if (n > bits_ - at_) {
      at_ = bits_;
      short_ = true;
      return 0;
    }
    uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i, ++at_) v |= uint32_t(data_[at_ >> 3] >> (at_ & 7) & 1) << i;
    return v;
  }
  bool flag() { return read(1) != 0; }
  void skip(uint64_t n) {
    if (n > bits_ - at_) short_ = true;
    at_ += std::min(n, bits_ - at_);
  }
  bool whole() const { return !short_; }
  // Whole bytes after the last bit read.
  uint64_t bytesLeft() const { return (bits_ - at_) / 8; }

 private:
  const unsigned char* data_;
  uint64_t bits_;
  uint64_t at_ = 0;
  bool short_ = false;
};

// The number of bits that hold v.
unsigned ilog(uint32_t v) {
  unsigned n = 0;
  for (; v; v >>= 1) ++n;
  return n;
}

// The greatest v with v^dimensions <= entries: how many values a lattice
// codebook lists.
uint32_t latticeValues(uint32_t entries, uint32_t dimensions) {
  auto fits = [&](uint64_t v) {
    uint64_t power = 1;
    for (uint32_t d = 0; d < dimensions; ++d)
      if ((power *= v) > entries) return false;
    return true;
  };
  uint32_t low = 1, high = entries;  // fits(low), and the answer is at most high
  while (low < high) {
    const uint32_t mid = low + (high - low + 1) / 2;
    if (fits(mid))
      low = mid;
    else
      high = mid - 1;
  }
  return low;
}

// What a setup header asks of the decoder.
struct TuneSetup {
  unsigned books = 0, floors = 0, residues = 0, mappings = 0, modes = 0;
  uint32_t mostEntries = 0;     // of one codebook
  uint32_t mostDimensions = 0;  // of one codebook
  uint64_t tableBytes = 0;      // the decoder's tables for all of it, near enough
};

struct Book {
  uint32_t dimensions = 0;
  uint32_t entries = 0;
  bool hasValues = false;
};

// A codebook: its Huffman code must be complete (or a single entry of one
// bit), its values a lattice (type 1). Type 2, every value listed, the
// encoder never writes.
bool readBook(BitReader& in, Book& book, TuneSetup& setup) {
  if (in.read(24) != 0x564342) return false;
  book.dimensions = in.read(16);
  book.entries = in.read(24);
  if (book.dimensions == 0 || book.entries == 0 || ilog(book.dimensions) + ilog(book.entries) > 24) return false;
  uint64_t kraft = 0;  // the sum of 2^(32 - length) over the entries in use
  uint64_t used = 0;
  if (!in.flag()) {  // each entry's length, or unused when sparse
    const bool sparse = in.flag();
    for (uint32_t i = 0; i < book.entries && in.whole(); ++i) {
      if (sparse && !in.flag()) continue;
      kraft += uint64_t(1) << (32 - (in.read(5) + 1));
      ++used;
    }
  } else {  // lengths in order: how many entries have each
    uint32_t length = in.read(5) + 1;
    for (uint32_t i = 0; i < book.entries && in.whole(); ++length) {
      const uint32_t n = in.read(ilog(book.entries - i));
      if (length > 32 || n > book.entries - i) return false;
      kraft += uint64_t(n) << (32 - length);
      used += n;
      i += n;
    }
  }
  if (kraft != uint64_t(1) << 32 && !(used == 1 && kraft == uint64_t(1) << 31)) return false;
  uint64_t values = 0;
  switch (in.read(4)) {
    case 0:
      break;
    case 1: {
      in.skip(64);  // the least value and the step
      const unsigned bits = in.read(4) + 1;
      in.skip(1);  // the sequence flag
      values = latticeValues(book.entries, book.dimensions);
      in.skip(values * bits);
      book.hasValues = true;
      break;
    }
    default:
      return false;
  }
  // The length list and the values as read; per entry in use its code, its
  // index, its length and its vector of floats; the first-bits table.
  setup.tableBytes += book.entries + values * 8 + used * (4 + 4 + 1) + 1024;
  if (book.hasValues) setup.tableBytes += used * book.dimensions * 4;
  setup.mostEntries = std::max(setup.mostEntries, book.entries);
  setup.mostDimensions = std::max(setup.mostDimensions, book.dimensions);
  return in.whole();
}

// A floor of type 1 (type 0, by line spectral pairs, the encoder never
// writes): up to 65 points whose places are all different.
bool readFloor(BitReader& in, size_t books) {
  if (in.read(16) != 1) return false;
  const unsigned partitions = in.read(5);
  std::array<uint32_t, 31> classOf{};
  uint32_t classes = 0;
  for (unsigned p = 0; p < partitions; ++p) classes = std::max(classes, (classOf[p] = in.read(4)) + 1);
  std::array<uint32_t, 16> points{};
  for (uint32_t c = 0; c < classes; ++c) {
    points[c] = in.read(3) + 1;
    const unsigned subclasses = in.read(2);
    if (subclasses > 0 && in.read(8) >= books) return false;
    for (unsigned k = 0; k < 1u << subclasses; ++k)
      if (in.read(8) > books) return false;  // the book plus one, 0 for none
  }
  in.skip(2);  // the multiplier
  const unsigned rangeBits = in.read(4);
  std::vector<uint32_t> xs{0, uint32_t(1) << rangeBits};
  for (unsigned p = 0; p < partitions; ++p)
    for (uint32_t k = 0; k < points[classOf[p]]; ++k) {
      if (xs.size() == 65) return false;
      xs.push_back(in.read(rangeBits));
    }
  std::sort(xs.begin(), xs.end());
  return in.whole() && std::adjacent_find(xs.begin(), xs.end()) == xs.end();
}

// A residue of type 0, 1 or 2: its classes decoded by one codebook, each
// class's passes by codebooks of values whose vectors fill a partition
// exactly.
bool readResidue(BitReader& in, const std::vector<Book>& books, unsigned channels, unsigned longBlock,
                 TuneSetup& setup) {
  const uint32_t type = in.read(16);
  const uint32_t begin = in.read(24), end = in.read(24), partition = in.read(24) + 1;
  const uint32_t classes = in.read(6) + 1, classBook = in.read(8);
  // The vector type 2 codes holds every channel's.
  const uint64_t longest = uint64_t(type == 2 ? channels : 1) * longBlock / 2;
  if (!in.whole() || type > 2 || begin >= end || end > longest || classBook >= books.size()) return false;
  std::array<uint32_t, 64> passes{};
  for (uint32_t c = 0; c < classes; ++c) {
    passes[c] = in.read(3);
    if (in.flag()) passes[c] |= in.read(5) << 3;
  }
  for (uint32_t c = 0; c < classes; ++c)
    for (unsigned pass = 0; pass < 8; ++pass) {
      if ((passes[c] >> pass & 1) == 0) continue;
      const uint32_t b = in.read(8);
      if (b >= books.size() || !books[b].hasValues || partition % books[b].dimensions != 0) return false;
    }
  // Each entry of the class book names a class for as many partitions as
  // it has dimensions; the decoder keeps that table.
  const Book& classed = books[classBook];
  uint64_t words = 1;
  for (uint32_t d = 0; d < classed.dimensions; ++d)
    if ((words *= classes) > classed.entries) return false;
  setup.tableBytes += words * (8 + 32 + 4 * uint64_t(classed.dimensions));
  return in.whole();
}

// A mapping of type 0: channel pairs coupled, each channel's submap, each
// submap's floor and residue.
bool readMapping(BitReader& in, unsigned channels, unsigned floors, unsigned residues) {
  if (in.read(16) != 0) return false;
  const unsigned submaps = in.flag() ? in.read(4) + 1 : 1;
  if (in.flag()) {
    const unsigned steps = in.read(8) + 1, bits = ilog(channels - 1);
    for (unsigned s = 0; s < steps; ++s) {
      const uint32_t magnitude = in.read(bits), angle = in.read(bits);
      if (magnitude == angle || magnitude >= channels || angle >= channels) return false;
    }
  }
  if (in.read(2) != 0) return false;
  if (submaps > 1)
    for (unsigned c = 0; c < channels; ++c)
      if (in.read(4) >= submaps) return false;
  for (unsigned s = 0; s < submaps; ++s) {
    in.skip(8);  // unused
    const uint32_t floor = in.read(8), residue = in.read(8);
    if (floor >= floors || residue >= residues) return false;
  }
  return in.whole();
}

// Reads the whole packet; false unless every number and index in it is one
// the decoder takes.
bool readSetup(const unsigned char* packet, size_t size, unsigned channels, unsigned longBlock, TuneSetup& setup) {
  setup = TuneSetup{};
  if (size < 7 || packet[0] != 5 || std::memcmp(packet + 1, "vorbis", 6) != 0) return false;
  BitReader in(packet + 7, size - 7);
  std::vector<Book> books(in.read(8) + 1);
  for (Book& book : books)
    if (!readBook(in, book, setup)) return false;
  setup.books = static_cast<unsigned>(books.size());
  const unsigned times = in.read(6) + 1;  // placeholders, all 0
  for (unsigned t = 0; t < times; ++t)
    if (in.read(16) != 0) return false;
  setup.floors = in.read(6) + 1;
  for (unsigned f = 0; f < setup.floors; ++f)
    if (!readFloor(in, books.size())) return false;
  setup.residues = in.read(6) + 1;
  for (unsigned r = 0; r < setup.residues; ++r)
    if (!readResidue(in, books, channels, longBlock, setup)) return false;
  setup.mappings = in.read(6) + 1;
  for (unsigned m = 0; m < setup.mappings; ++m)
    if (!readMapping(in, channels, setup.floors, setup.residues)) return false;
  setup.modes = in.read(6) + 1;
  for (unsigned m = 0; m < setup.modes; ++m) {
    in.skip(1);  // short or long block
    const uint32_t window = in.read(16), transform = in.read(16), mapping = in.read(8);
    if (window != 0 || transform != 0 || mapping >= setup.mappings) return false;
  }
  // The framing bit, and nothing after it but the last byte's padding.
  return in.flag() && in.whole() && in.bytesLeft() == 0;
}

}  // namespace

bool IsTuneSetup(const unsigned char* packet, size_t size, unsigned channels, unsigned longBlock) {
  TuneSetup s;
  return readSetup(packet, size, channels, longBlock, s) && s.books <= kMaxBooks &&
         s.mostEntries <= kMaxEntries && s.mostDimensions <= kMaxDimensions && s.floors <= kMaxFloors &&
         s.residues <= kMaxResidues && s.mappings <= kMaxMappings && s.modes <= kMaxModes &&
         s.tableBytes <= kMaxTableBytes;
}

}  // namespace platform
