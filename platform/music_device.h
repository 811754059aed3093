#pragma once
// The music device (always known to the game as the alias BGM) and wave
// playing. The device keeps the open/closed/playing state itself and asks the
// track's MIDI file how long it is, so "stopped" comes when the last event has
// played, not when the synthesizer's tail has faded. What is heard is left to a
// back end: our own mixer on SDL audio in the program, a recording one in
// screen tests.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace platform {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Loads a track; false when it cannot be played.
  virtual bool openMusic(const QString& path) = 0;
  virtual void playMusic(int64_t fromMs) = 0;
  virtual void stopMusic() = 0;
  virtual void closeMusic() = 0;
  // Plays a wave file once and returns at once; a new one cuts the last one off.
  virtual void playWave(const QString& path) = 0;
  // Whether the sound card is open now (it sleeps while nothing sounds).
  virtual bool deviceAwake() const { return false; }
  // For the latency benchmark: when (steady clock, microseconds) the last
  // effect's first samples went to the sound card, or -1.
  virtual int64_t lastEffectMixedAtUs() const { return -1; }
};

class MusicDevice {
 public:
  // Every operation after a failed open is a no-op, as with the real device.
  void open(const QString& path);
  void seekToStart();
  void play();
  void playFrom0();
  void stop();
  void close();
  // "playing" or "stopped"; when the query fails (no track open) the reply is
  // given back as it was, so a caller never mistakes that for "stopped".
  QString statusMode(const QString& reply = QString(16, QLatin1Char(' '))) const;

  bool isOpen() const { return open_; }
  int64_t lengthMs() const { return lengthMs_; }

 private:
  int64_t positionMs() const;

  bool open_ = false;
  bool playing_ = false;
  int64_t lengthMs_ = 0;
  int64_t startPosMs_ = 0;  // position when play began, or where it stopped
  int64_t playStartedAt_ = 0;
};

// The one device of the program.
MusicDevice& BgmDevice();
// Plays a wave file asynchronously; a missing or bad file is silent.
void PlayWave(const QString& path);

// Back end selection. The SDL one opens the audio device on first use with the
// environment then in force (SDL_AUDIODRIVER and friends).
enum class AudioBackendKind { Sdl, Recording };
void SelectAudioBackend(AudioBackendKind kind);
AudioBackend& CurrentAudioBackend();
// Closes the device and lets go of the sound card (at the program's end).
void ShutdownAudio();
// Loads the sound library on a thread of its own, so that neither the start
// of the program nor its first sound waits for it.
void PrepareAudio();

// The recording back end's log: one line per thing heard, in order:
// "open <path>", "play" (or "play from <ms>"), "stop", "close", "wave <path>".
QStringList RecordedAudio();
void ClearRecordedAudio();

}  // namespace platform
