// korimo_render: renders one music track for the game. It runs as a process
// of its own, so the synthesizer's memory (the soundfont's samples take some
// 18 MB) never weighs on the game, and a MIDI file that upsets FluidSynth
// cannot take the game down with it.
//
//   korimo_render RATE BLOCK MIDI SOUNDFONT...
//
// The samples go to file descriptor 3, which the game opened for it: the
// frames from byte 32 on as FluidSynth makes them, then the header. Exit
// status 0 when the whole track is there.
#include <fluidsynth.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/rendered_track_format.h"

namespace {

constexpr int kOut = 3;

bool writeAt(const void* data, size_t bytes, off_t at) {
  const auto* p = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t n = pwrite(kOut, p, bytes, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n, at += n, bytes -= static_cast<size_t>(n);
  }
  return true;
}

std::vector<char> readTrack(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (static_cast<int64_t>(bytes.size()) > platform::kMaxTrackBytes) bytes.clear();
  return bytes;
}

struct Synth {
  fluid_settings_t* settings = new_fluid_settings();
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;
  ~Synth() {
    if (player) delete_fluid_player(player);
    if (synth) delete_fluid_synth(synth);
    delete_fluid_settings(settings);
  }
};

// As SDL_mixer played MIDI: default settings at the device's rate, every
// soundfont loaded, gain 1.2, the song played once, a block at a time for as
// long as the player plays (which is until the last notes have died away).
int render(int rate, int block, const std::vector<char>& midi, char** fonts, int fontCount) {
  Synth s;
  fluid_settings_setnum(s.settings, "synth.sample-rate", rate);
  s.synth = new_fluid_synth(s.settings);
  if (!s.synth) return 1;
  // A soundfont FluidSynth cannot load is left out, as SDL_mixer left it out;
  // with none at all the track would be silence, and silence is no rendering.
  int loaded = 0;
  for (int i = 0; i < fontCount; ++i) loaded += fluid_synth_sfload(s.synth, fonts[i], 1) != FLUID_FAILED;
  if (loaded == 0) return 1;
  s.player = new_fluid_player(s.synth);
  if (!s.player || fluid_player_add_mem(s.player, midi.data(), midi.size()) != FLUID_OK) return 1;
  fluid_synth_set_gain(s.synth, platform::kRenderGain);
  fluid_player_set_loop(s.player, 1);
  fluid_player_seek(s.player, 0);
  fluid_player_play(s.player);
  std::vector<int16_t> samples(static_cast<size_t>(block) * 2);
  const size_t bytes = samples.size() * sizeof(int16_t);
  uint64_t frames = 0;
  while (fluid_player_get_status(s.player) == FLUID_PLAYER_PLAYING) {
    fluid_synth_write_s16(s.synth, block, samples.data(), 0, 2, samples.data(), 1, 2);
    if (!writeAt(samples.data(), bytes, sizeof(platform::RenderedTrackHeader) + frames * platform::kRenderedFrameBytes))
      return 1;
    frames += static_cast<uint64_t>(block);
  }
  const platform::RenderedTrackHeader h = platform::MakeRenderedTrackHeader(static_cast<uint32_t>(rate), frames);
  return writeAt(&h, sizeof h, 0) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  const int rate = std::atoi(argv[1]);
  const int block = std::atoi(argv[2]);
  if (rate < 8000 || rate > 192000 || block < 16 || block > 16384) return 2;
  const std::vector<char> midi = readTrack(argv[3]);
  if (midi.empty()) return 1;
  // The game is waiting for the first samples, but its own work comes first.
  setpriority(PRIO_PROCESS, 0, 5);
  // The game reports nothing about its music; neither does its renderer.
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid_set_log_function(level, nullptr, nullptr);
  return render(rate, block, midi, argv + 4, argc - 4);
}
