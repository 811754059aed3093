#pragma once
// The file of a rendered music track, as the renderer (korimo_render) writes
// it and the game reads it: a header, then 16-bit stereo frames. The header is
// written last, so a file whose header is not complete is not finished.
#include <cstdint>
#include <cstring>

namespace platform {

struct RenderedTrackHeader {
  char magic[8];
  uint32_t rate;
  uint32_t channels;
  uint64_t frames;
  uint64_t reserved;
};
static_assert(sizeof(RenderedTrackHeader) == 32, "the header is written as it is");

// A music track (a MIDI file) is a few kilobytes; anything much larger is not
// one of ours and is not read.
constexpr int64_t kMaxTrackBytes = 4 * 1024 * 1024;

constexpr char kRenderedTrackMagic[8] = {'K', 'R', 'M', 'P', 'C', 'M', '1', '\0'};
constexpr int kRenderedFrameBytes = 4;  // 16-bit stereo
// SDL_mixer's full music volume through FluidSynth (gain 1.2 up to SDL_mixer 2.6).
constexpr float kRenderGain = 1.2f;

inline RenderedTrackHeader MakeRenderedTrackHeader(uint32_t rate, uint64_t frames) {
  RenderedTrackHeader h{};
  std::memcpy(h.magic, kRenderedTrackMagic, sizeof h.magic);
  h.rate = rate;
  h.channels = 2;
  h.frames = frames;
  return h;
}

}  // namespace platform
