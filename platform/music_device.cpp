#include "platform/music_device.h"

#include "platform/audio_backends.h"
#include "platform/testing.h"

namespace platform {
namespace {

std::unique_ptr<AudioBackend>& backendSlot() {
  static std::unique_ptr<AudioBackend> backend;
  return backend;
}

// The program's is SDL's; a test may have chosen another.
AudioBackend& backend() {
  auto& slot = backendSlot();
  if (!slot) slot = MakeSdlAudio();
  return *slot;
}

}  // namespace

void MusicDevice::open(const QString& path) {
  if (open_) return;  // the alias is taken: the real device refuses a second open
  open_ = backend().openMusic(path);
  playing_ = false;
}

void MusicDevice::seekToStart() { stop(); }

void MusicDevice::play() {
  if (!open_ || playing_) return;
  playing_ = true;
  backend().playMusic();
}

void MusicDevice::playFrom0() {
  stop();
  play();
}

void MusicDevice::stop() {
  if (!open_ || !playing_) return;
  backend().stopMusic();
  playing_ = false;
}

void MusicDevice::close() {
  if (!open_) return;
  stop();
  backend().closeMusic();
  open_ = false;
}

QString MusicDevice::statusMode(const QString& reply) const {
  if (!open_) return reply;
  return playing_ && backend().musicPlaying() ? QStringLiteral("playing") : QStringLiteral("stopped");
}

MusicDevice& BgmDevice() {
  static MusicDevice device;
  return device;
}

void PlayWave(const QString& path) { backend().playWave(path); }

void SelectAudioBackend(AudioBackendKind kind) {
  BgmDevice().close();
  auto& slot = backendSlot();
  slot.reset();  // the old back end lets go of the audio device before a new one opens it
  slot = kind == AudioBackendKind::Sdl ? MakeSdlAudio() : MakeRecordingAudio();
}

AudioBackend& CurrentAudioBackend() { return backend(); }

}  // namespace platform
