/*
 * Holds platform::IsEffectWave to the wave files the game plays as effects: 16-bit PCM, one or two
 * channels, 8 to 96 kHz, at most 10 s. wave_bytes::Wave builds the bytes of nearly every case from
 * a good default with a few fields changed, and a single loop compares the answers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wave_check.h"
#include "tests/wave_bytes.h"

using wave_bytes::Bytes;
using wave_bytes::Wave;

TEST(WaveCheck, TakesWhatTheEffectsAreAndRefusesEverythingElse) {
  // Fields left alone keep their defaults, and a blockAlign of 0 follows the channels, so the
  // stereo case stays consistent without setting it.
  auto with = [](auto change) {
    Wave w;
    change(w);
    return w.bytes();
  };
  // At 8000 Hz mono, 160000 bytes / (8000 x 2) is exactly 10 s, and 160002 is one sample over.
  // Wave writes 0 as the RIFF size, so the accepted cases also require that this field is not held
  // against a file.
  const struct {
    const char* name;
    Bytes bytes;
    bool ok;
  } cases[] = {
      {"an effect: mono 16-bit 22.05 kHz", Wave{}.bytes(), true},
      {"stereo 44.1 kHz", with([](Wave& w) { w.channels = 2, w.rate = 44100; }), true},
      {"8 kHz, the lowest rate", with([](Wave& w) { w.rate = 8000; }), true},
      {"96 kHz, the highest rate", with([](Wave& w) { w.rate = 96000; }), true},
      {"exactly 10 s", with([](Wave& w) { w.rate = 8000, w.dataBytes = 160000; }), true},
      {"another chunk before the format", with([](Wave& w) { w.extraChunkFirst = true; }), true},
      {"1 Hz", with([](Wave& w) { w.rate = 1; }), false},
      {"7999 Hz", with([](Wave& w) { w.rate = 7999; }), false},
      {"96001 Hz", with([](Wave& w) { w.rate = 96001; }), false},
      {"no channels", with([](Wave& w) { w.channels = 0; }), false},
      {"three channels", with([](Wave& w) { w.channels = 3; }), false},
      {"8-bit", with([](Wave& w) { w.bits = 8, w.blockAlign = 1; }), false},
      {"floating point", with([](Wave& w) { w.format = 3, w.bits = 32, w.blockAlign = 4; }), false},
      {"ADPCM", with([](Wave& w) { w.format = 2; }), false},
      {"a block size that does not fit", with([](Wave& w) { w.blockAlign = 6; }), false},
      {"over 10 s", with([](Wave& w) { w.rate = 8000, w.dataBytes = 160002; }), false},
      {"4 GB declared in 20 KB", with([](Wave& w) { w.dataBytes = 0xfffffff0u, w.bodyBytes = 20000; }), false},
      {"data cut short", with([](Wave& w) { w.bodyBytes = 3998; }), false},
      {"data before the format", with([](Wave& w) { w.dataFirst = true; }), false},
      {"nothing", Bytes{}, false},
      {"header only", [] {
         // 12 bytes are the RIFF tag, its size and the WAVE tag, with no chunk after them.
         Bytes b = Wave{}.bytes();
         b.resize(12);
         return b;
       }(), false},
      {"not a wave", Bytes{'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::IsEffectWave(c.bytes.data(), c.bytes.size()), c.ok) << c.name;
}
