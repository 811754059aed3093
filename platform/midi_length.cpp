#include "platform/midi_length.h"

#include <algorithm>
#include <map>
#include <vector>

namespace platform {
namespace {

class Reader {
 public:
  Reader(const unsigned char* p, size_t n) : p_(p), n_(n) {}
  bool atEnd() const { return pos_ >= n_; }
  size_t pos() const { return pos_; }
  bool u8(uint32_t& v) {
    if (pos_ >= n_) return false;
    v = p_[pos_++];
    return true;
  }
  bool be(int bytes, uint32_t& v) {
    v = 0;
    for (int i = 0; i < bytes; ++i) {
      uint32_t b;
      if (!u8(b)) return false;
      v = (v << 8) | b;
    }
    return true;
  }
  // Variable-length quantity: at most four bytes, as the format allows.
  bool varLen(uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
      uint32_t b;
      if (!u8(b)) return false;
      v = (v << 7) | (b & 0x7f);
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  bool skip(uint32_t count) {
    if (count > n_ - pos_) return false;
    pos_ += count;
    return true;
  }
  bool tag(const char* t) {
    if (n_ - pos_ < 4 || !std::equal(t, t + 4, p_ + pos_)) return false;
    pos_ += 4;
    return true;
  }
  const unsigned char* here() const { return p_ + pos_; }

 private:
  const unsigned char* p_;
  size_t n_;
  size_t pos_ = 0;
};

// Bytes of data after a channel status byte.
int channelDataBytes(uint32_t status) {
  const uint32_t kind = status & 0xf0;
  return (kind == 0xc0 || kind == 0xd0) ? 1 : 2;
}

// Walks one track, noting its tempo changes and the tick of its last event.
bool readTrack(Reader& r, uint32_t length, std::map<uint64_t, uint32_t>& tempos, uint64_t& lastTick) {
  const unsigned char* start = r.here();
  if (!r.skip(length)) return false;
  Reader t(start, length);
  uint64_t tick = 0;
  uint32_t running = 0;
  while (!t.atEnd()) {
    uint32_t delta, status;
    if (!t.varLen(delta) || !t.u8(status)) return false;
    tick += delta;
    lastTick = std::max(lastTick, tick);
    if (status == 0xff) {
      uint32_t type, len;
      if (!t.u8(type) || !t.varLen(len)) return false;
      if (type == 0x51 && len == 3) {
        uint32_t usPerQuarter;
        if (!t.be(3, usPerQuarter)) return false;
        if (usPerQuarter > 0) tempos[tick] = usPerQuarter;
      } else if (!t.skip(len)) {
        return false;
      }
      if (type == 0x2f) return true;
      running = 0;
    } else if (status == 0xf0 || status == 0xf7) {
      uint32_t len;
      if (!t.varLen(len) || !t.skip(len)) return false;
      running = 0;
    } else if (status & 0x80) {
      if (status > 0xf0) return false;  // system messages have no place in a file
      running = status;
      if (!t.skip(channelDataBytes(status))) return false;
    } else {
      // Running status: this byte was the first data byte.
      if (!running) return false;
      if (!t.skip(channelDataBytes(running) - 1)) return false;
    }
  }
  return true;  // a track without its end marker still counts up to its last event
}

}  // namespace

std::optional<int64_t> MidiLengthMs(const unsigned char* data, size_t size) {
  if (!data) return std::nullopt;
  Reader r(data, size);
  uint32_t headerLen, format, trackCount, division;
  if (!r.tag("MThd") || !r.be(4, headerLen) || headerLen < 6) return std::nullopt;
  if (!r.be(2, format) || !r.be(2, trackCount) || !r.be(2, division)) return std::nullopt;
  if (format > 2 || trackCount == 0 || division == 0 || !r.skip(headerLen - 6)) return std::nullopt;

  std::map<uint64_t, uint32_t> tempos;  // tick -> microseconds per quarter note
  uint64_t lastTick = 0;
  uint32_t found = 0;
  while (found < trackCount && !r.atEnd()) {
    uint32_t length;
    const bool isTrack = r.tag("MTrk");
    if (!isTrack && (!r.skip(4))) return std::nullopt;
    if (!r.be(4, length)) return std::nullopt;
    if (!isTrack) {  // unknown chunks are skipped, as the format asks
      if (!r.skip(length)) return std::nullopt;
      continue;
    }
    if (!readTrack(r, length, tempos, lastTick)) return std::nullopt;
    ++found;
  }
  if (found == 0) return std::nullopt;

  if (division & 0x8000) {
    // SMPTE time: frames per second and ticks per frame.
    const int fps = 256 - static_cast<int>((division >> 8) & 0xff);
    const int ticksPerFrame = static_cast<int>(division & 0xff);
    if (fps <= 0 || ticksPerFrame <= 0) return std::nullopt;
    return static_cast<int64_t>(lastTick * 1000 / (static_cast<uint64_t>(fps) * ticksPerFrame));
  }

  // Sum the time of each tempo span up to the last tick (120 bpm until the first change).
  const double ppq = division;
  double us = 0;
  uint64_t spanStart = 0;
  uint32_t tempo = 500000;
  for (const auto& [tick, value] : tempos) {
    if (tick >= lastTick) break;
    us += static_cast<double>(tick - spanStart) * tempo / ppq;
    spanStart = tick;
    tempo = value;
  }
  us += static_cast<double>(lastTick - spanStart) * tempo / ppq;
  return static_cast<int64_t>(us / 1000.0 + 0.5);
}

}  // namespace platform
