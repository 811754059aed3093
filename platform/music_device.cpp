#include "platform/music_device.h"

#include "platform/audio_backends.h"

namespace platform {
namespace {

std::unique_ptr<AudioBackend>& backendSlot() {
  static std::unique_ptr<AudioBackend> backend;
  return backend;
}

}  // namespace

void MusicDevice::open(const QString& path) {
  if (open_) return;  // the alias is taken: the real device refuses a second open
  open_ = CurrentAudioBackend().openMusic(path);
  playing_ = false;
}

void MusicDevice::seekToStart() { stop(); }

void MusicDevice::play() {
  if (!open_ || playing_) return;
  playing_ = true;
  CurrentAudioBackend().playMusic();
}

void MusicDevice::playFrom0() {
  stop();
  play();
}

void MusicDevice::stop() {
  if (!open_ || !playing_) return;
  CurrentAudioBackend().stopMusic();
  playing_ = false;
}

void MusicDevice::close() {
  if (!open_) return;
  stop();
  CurrentAudioBackend().closeMusic();
  open_ = false;
}

QString MusicDevice::statusMode(const QString& reply) const {
  if (!open_ || !CurrentAudioBackend().musicLoaded()) return reply;
  return playing_ && CurrentAudioBackend().musicPlaying() ? QStringLiteral("playing") : QStringLiteral("stopped");
}

MusicDevice& BgmDevice() {
  static MusicDevice device;
  return device;
}

void PlayWave(const QString& path) { CurrentAudioBackend().playWave(path); }

void SelectAudioBackend(AudioBackendKind kind) {
  BgmDevice().close();
  auto& slot = backendSlot();
  slot.reset();  // the old back end lets go of the audio device before a new one opens it
  slot = kind == AudioBackendKind::Sdl ? MakeSdlAudio() : MakeRecordingAudio();
}

AudioBackend& CurrentAudioBackend() {
  auto& slot = backendSlot();
  if (!slot) slot = MakeSdlAudio();
  return *slot;
}

}  // namespace platform
