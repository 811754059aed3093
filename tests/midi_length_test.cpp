/*
 * Builds small MIDI files in memory and checks the playing time platform::MidiLengthMs finds in
 * them, in milliseconds, or std::nullopt for bytes it has to turn down. Small helpers make the
 * numbers and join them into chunks, and the finished bytes go to the meter whole. The test first
 * follows a tempo change in one track while the notes run in another, then goes through a table of
 * short files.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/midi_length.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The low n bytes of v, highest first, as MIDI stores its numbers: be(500000, 3) gives 07 a1 20.
// Keep n at 4 or less, as shifting a uint32_t by 32 or more is undefined.
Bytes be(uint32_t v, int n) {
  Bytes b;
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  return b;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes header(int tracks, uint32_t division, int format = 1) {
  return cat({{'M', 'T', 'h', 'd'}, be(6, 4), be(format, 2), be(tracks, 2), be(division, 2)});
}

// The length field comes from the events themselves, so a track with a false length has to be
// spelled out by hand, as one case below does.
Bytes track(const Bytes& events) { return cat({{'M', 'T', 'r', 'k'}, be(events.size(), 4), events}); }

// The leading zero is the delta: this end marker adds no time.
const Bytes kEnd = {0x00, 0xff, 0x2f, 0x00};

std::optional<int64_t> length(const Bytes& b) { return platform::MidiLengthMs(b.data(), b.size()); }

struct Case {
  const char* name;
  Bytes file;
  // std::nullopt where the file must be refused, which is not the same as a length of 0.
  std::optional<int64_t> ms;
};

}  // namespace

TEST(MidiLength, FollowsTempoChangesAcrossTracksAndReadsEveryEventKind) {
  // Track 0: tempo 120 bpm, then 240 bpm at tick 960. Track 1: notes to tick 1920.
  const Bytes tempoTrack = track(cat({{0x00, 0xff, 0x51, 0x03}, be(500000, 3), {0x87, 0x40, 0xff, 0x51, 0x03},
                                      be(250000, 3), kEnd}));
  // Deltas carry seven bits a byte, with the high bit set on all but the last: 0x83 0x60 is 3 *
  // 128 + 96 = 480, and 0x8e 0x00 is 14 * 128 = 1792.
  const Bytes notes = track(cat({{0x00, 0x90, 60, 100},  // note on
                                 {0x83, 0x60, 64, 100},  // running status, tick 480
                                 {0x00, 0xf0, 0x02, 0x7e, 0xf7},  // sysex
                                 {0x00, 0xc0, 5},                 // program: one data byte
                                 {0x8e, 0x00, 0x80, 60, 0},       // note off at tick 480 + 1792
                                 kEnd}));
  // 960 ticks at 120 bpm = 1000 ms, then 1312 ticks at 240 bpm = 683.3 ms.
  EXPECT_EQ(length(cat({header(2, 480), tempoTrack, notes})), 1683);

  // Without a tempo event a quarter note lasts 500 ms, so 480 ticks at division 480 and 96 at
  // division 96 both give 500. In 0xe728 the high byte is -25 as a signed number and the low one
  // 40: 25 * 40 = 1000 ticks a second, so 500 ticks are 500 ms.
  const std::vector<Case> cases = {
      {"default tempo, end marker's delta counts", cat({header(1, 480), track({0x00, 0x90, 60, 90, 0x83, 0x60, 0xff, 0x2f, 0x00})}), 500},
      {"unknown chunk skipped", cat({header(1, 96), {'X', 'Y', 'Z', 'W'}, be(2, 4), {1, 2}, track({0x60, 0xff, 0x2f, 0x00})}), 500},
      {"SMPTE 25 fps x 40 ticks", cat({header(1, 0xe728), track({0x83, 0x74, 0xff, 0x2f, 0x00})}), 500},
      {"track without end marker", cat({header(1, 480), track({0x83, 0x60, 0x90, 60, 90})}), 500},
      {"empty", {}, std::nullopt},
      {"not MIDI", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, std::nullopt},
      {"header only", header(1, 480), std::nullopt},
      {"no tracks declared", cat({header(0, 480), track(kEnd)}), std::nullopt},
      {"track longer than the file", cat({header(1, 480), {'M', 'T', 'r', 'k'}, be(1000, 4), kEnd}), std::nullopt},
      {"event cut off", cat({header(1, 480), track({0x00, 0x90, 60})}), std::nullopt},
      {"running status with nothing to run", cat({header(1, 480), track({0x00, 60, 90})}), std::nullopt},
      {"delta of five bytes", cat({header(1, 480), track({0xff, 0xff, 0xff, 0xff, 0x7f, 0xff, 0x2f, 0x00})}), std::nullopt},
      {"meta length past the track", cat({header(1, 480), track({0x00, 0xff, 0x01, 0x7f, 'a'})}), std::nullopt},
      {"zero division", cat({header(1, 0), track(kEnd)}), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(length(c.file), c.ms) << c.name;
}
