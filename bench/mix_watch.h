#pragma once
// Watches what SDL_mixer hands the sound card: the first buffer with sound in
// it after the watch is armed. The game's back end loads the very library the
// benchmarks link, so this sees the game's own mixing.
#include <QByteArray>
#include <SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/scoped_env.h"

namespace bench {

// SDL's disk driver, writing into `file`, while the object lives; the
// variables it sets are restored as they were, unset ones unset.
class DiskAudio {
 public:
  explicit DiskAudio(const QByteArray& file = "/dev/null")
      : driver_("SDL_AUDIODRIVER", "disk"), file_("SDL_DISKAUDIOFILE", file) {}

 private:
  ScopedEnv driver_, file_;
};

inline int64_t SteadyUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class MixWatch {
 public:
  // Arms the watch now; the card's first buffer with sound from here on counts.
  static void Arm() {
    mixedAt() = -1;
    armedAt() = SteadyUs();
    Mix_SetPostMix(&notePostMix, nullptr);
  }
  // Milliseconds from Arm() to that buffer, or -1 when none came within 1 s.
  static double WaitMs() {
    const int64_t t0 = armedAt();
    while (mixedAt() < 0 && SteadyUs() - t0 < 1000000) std::this_thread::sleep_for(std::chrono::microseconds(250));
    armedAt() = -1;
    return mixedAt() >= t0 ? (mixedAt() - t0) / 1000.0 : -1;
  }

 private:
  static std::atomic<int64_t>& armedAt() {
    static std::atomic<int64_t> at{-1};
    return at;
  }
  static std::atomic<int64_t>& mixedAt() {
    static std::atomic<int64_t> at{-1};
    return at;
  }
  // On the card's thread, after each buffer is mixed.
  static void SDLCALL notePostMix(void*, Uint8* stream, int len) {
    if (armedAt() < 0 || mixedAt() >= 0) return;
    const auto* s = reinterpret_cast<const int16_t*>(stream);
    for (int i = 0; i < len / 2; ++i) {
      if (std::abs(s[i]) > 200) {
        mixedAt() = SteadyUs();
        return;
      }
    }
  }
};

}  // namespace bench
