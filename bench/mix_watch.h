#pragma once
// Watches what SDL_mixer hands the sound card: the first buffer with sound in
// it after the watch is armed, or the buffer where a given tune begins. The
// game's back end loads the very library the benchmarks link, so this sees
// the game's own mixing.
#include <QByteArray>
#include <SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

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
  static void Arm() { arm({}); }
  // Arms the watch now for the tune whose first frames (interleaved stereo, as
  // the library decodes them) are `start`: the buffer in which they begin
  // counts, whatever else sounded before it (the last tune fading out) and
  // whatever gain they are mixed at.
  static void ArmFor(std::vector<int16_t> start) { arm(std::move(start)); }
  // Milliseconds from the arming to that buffer, or -1 when none came within 1 s.
  static double WaitMs() {
    const int64_t t0 = armedAt();
    while (mixedAt() < 0 && SteadyUs() - t0 < 1000000) std::this_thread::sleep_for(std::chrono::microseconds(250));
    armedAt() = -1;
    return mixedAt() >= t0 ? (mixedAt() - t0) / 1000.0 : -1;
  }

 private:
  struct Sought {
    std::mutex lock;
    std::vector<int16_t> start;
    double energy = 0;
    std::vector<int16_t> seen;  // the last buffer and this one
    int64_t lastAt = -1;        // when the last buffer was handed over
  };
  static Sought& sought() {
    static Sought s;
    return s;
  }
  static std::atomic<int64_t>& armedAt() {
    static std::atomic<int64_t> at{-1};
    return at;
  }
  static std::atomic<int64_t>& mixedAt() {
    static std::atomic<int64_t> at{-1};
    return at;
  }

  static void arm(std::vector<int16_t> start) {
    {
      Sought& s = sought();
      std::lock_guard<std::mutex> hold(s.lock);
      s.energy = 0;
      for (int16_t v : start) s.energy += double(v) * v;
      s.start = std::move(start);
      s.seen.clear();
    }
    Mix_SetPostMix(&notePostMix, nullptr);  // waits for a mixing pass at the most
    mixedAt() = -1;
    armedAt() = SteadyUs();
  }

  // On the card's thread, after each buffer is mixed.
  static void SDLCALL notePostMix(void*, Uint8* stream, int len) {
    if (armedAt() < 0 || mixedAt() >= 0) return;
    const auto* s = reinterpret_cast<const int16_t*>(stream);
    const int64_t now = SteadyUs();
    Sought& w = sought();
    std::lock_guard<std::mutex> hold(w.lock);
    if (w.start.empty()) {
      for (int i = 0; i < len / 2; ++i) {
        if (std::abs(s[i]) > 200) {
          mixedAt() = now;
          return;
        }
      }
      return;
    }
    // The tune's start, looked for over the last buffer and this one, frame by
    // frame: it lines up with what was handed over there, scaled at most.
    const size_t before = w.seen.size();
    w.seen.insert(w.seen.end(), s, s + len / 2);
    const size_t n = w.start.size();
    for (size_t at = 0; at + n <= w.seen.size(); at += 2) {
      double dot = 0, energy = 0;
      for (size_t i = 0; i < n; ++i) {
        dot += double(w.seen[at + i]) * w.start[i];
        energy += double(w.seen[at + i]) * w.seen[at + i];
      }
      if (energy > 0 && dot > 0.98 * std::sqrt(energy * w.energy)) {
        mixedAt() = at < before ? w.lastAt : now;
        return;
      }
    }
    w.seen.erase(w.seen.begin(), w.seen.begin() + static_cast<std::ptrdiff_t>(before));
    w.lastAt = now;
  }
};

}  // namespace bench
