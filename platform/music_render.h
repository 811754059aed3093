#pragma once
// Music tracks rendered once to samples and kept. The first time a track is
// played, the renderer program (korimo_render, FluidSynth in a process of its
// own) turns its MIDI file into 16-bit stereo samples in the player's cache
// folder; from then on, in this run and the next ones, playing it only reads
// that file: no soundfont to load, no synthesis while it sounds. The samples
// are exactly those SDL_mixer's own FluidSynth playing gave: the same
// soundfonts, settings, gain and block size.
#include <QString>
#include <cstdint>
#include <memory>

namespace platform {

class RenderedTrack {
 public:
  struct Data;
  explicit RenderedTrack(std::shared_ptr<Data> data) : data_(std::move(data)) {}

  // Frames that can be read now; this grows while the track is being rendered.
  int64_t availableFrames() const;
  // Every frame is there (availableFrames() is the whole track), or the
  // rendering failed and no more will come.
  bool finished() const;
  // Copies up to `frames` frames from frame `at` into out (interleaved
  // stereo); returns how many it copied. Safe on the audio thread.
  int64_t read(int64_t at, int16_t* out, int64_t frames) const;

 private:
  std::shared_ptr<Data> data_;
};

// The track rendered at `rate` in blocks of `blockFrames` (which set
// FluidSynth's timing), from the cache or being rendered from now on. Null
// when the track cannot be played: the file is missing or unreadable, or
// there is no renderer or no soundfont.
std::shared_ptr<RenderedTrack> OpenRenderedTrack(const QString& midiPath, int rate, int blockFrames);

// Where renderings are kept: $XDG_CACHE_HOME/korimo/music (~/.cache/...).
QString MusicCacheFolder();

// Stops any rendering in progress and waits for it (the program's end).
void StopRendering();

}  // namespace platform
