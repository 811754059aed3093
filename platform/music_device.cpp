#include "platform/music_device.h"

#include <QFile>

#include "platform/audio_backends.h"
#include "platform/clock.h"
#include "platform/midi_length.h"
#include "platform/music_render.h"
#include "platform/rendered_track_format.h"

namespace platform {
namespace {

std::unique_ptr<AudioBackend>& backendSlot() {
  static std::unique_ptr<AudioBackend> backend;
  return backend;
}

std::optional<int64_t> trackLengthMs(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxTrackBytes) return std::nullopt;
  const QByteArray bytes = f.readAll();
  return MidiLengthMs(reinterpret_cast<const unsigned char*>(bytes.constData()),
                      static_cast<size_t>(bytes.size()));
}

}  // namespace

void MusicDevice::open(const QString& path) {
  if (open_) return;  // the alias is taken: the real device refuses a second open
  const auto length = trackLengthMs(path);
  if (!length || !CurrentAudioBackend().openMusic(path)) return;
  open_ = true;
  playing_ = false;
  lengthMs_ = *length;
  startPosMs_ = 0;
}

void MusicDevice::seekToStart() {
  if (!open_) return;
  if (playing_) CurrentAudioBackend().stopMusic();
  playing_ = false;
  startPosMs_ = 0;
}

void MusicDevice::play() {
  if (!open_) return;
  if (playing_) return;
  if (startPosMs_ >= lengthMs_) startPosMs_ = lengthMs_;
  playing_ = true;
  playStartedAt_ = NowMs();
  CurrentAudioBackend().playMusic(startPosMs_);
}

void MusicDevice::playFrom0() {
  if (!open_) return;
  if (playing_) CurrentAudioBackend().stopMusic();
  playing_ = false;
  startPosMs_ = 0;
  play();
}

void MusicDevice::stop() {
  if (!open_) return;
  if (playing_) {
    startPosMs_ = positionMs();
    CurrentAudioBackend().stopMusic();
  }
  playing_ = false;
}

void MusicDevice::close() {
  if (!open_) return;
  stop();
  CurrentAudioBackend().closeMusic();
  open_ = false;
  lengthMs_ = 0;
  startPosMs_ = 0;
}

int64_t MusicDevice::positionMs() const {
  if (!playing_) return startPosMs_;
  const int64_t pos = startPosMs_ + (NowMs() - playStartedAt_);
  return pos < lengthMs_ ? pos : lengthMs_;
}

QString MusicDevice::statusMode(const QString& reply) const {
  if (!open_) return reply;
  return playing_ && positionMs() < lengthMs_ ? QStringLiteral("playing") : QStringLiteral("stopped");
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

void ShutdownAudio() {
  BgmDevice().close();
  backendSlot().reset();
  StopRendering();
}

AudioBackend& CurrentAudioBackend() {
  auto& slot = backendSlot();
  if (!slot) slot = MakeSdlAudio();
  return *slot;
}

}  // namespace platform
