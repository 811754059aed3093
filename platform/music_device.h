#pragma once
// The music device (always known to the game as the alias BGM) and wave
// playing. The device keeps the open/closed state and whether it was told to
// play; whether a tune is still sounding is the back end's to say: SDL_mixer
// in the program, a recording one in screen tests (platform/testing.h).
#include <QString>

namespace platform {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Loads the tune of the track whose MIDI file is midiPath; false when it
  // cannot be played.
  virtual bool openMusic(const QString& midiPath) = 0;
  // Plays the loaded tune from its start.
  virtual void playMusic() = 0;
  virtual void stopMusic() = 0;
  virtual void closeMusic() = 0;
  // Whether the tune is sounding: played and not yet at its end.
  virtual bool musicPlaying() const = 0;
  // Plays a wave file once and returns at once; a new one cuts the last one off.
  virtual void playWave(const QString& path) = 0;
  // Whether the sound card is open, or about to open for what was asked (it
  // sleeps while nothing sounds).
  virtual bool deviceAwake() const { return false; }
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

 private:
  bool open_ = false;
  bool playing_ = false;
};

// The one device of the program.
MusicDevice& BgmDevice();
// Plays a wave file asynchronously; a missing or bad file is silent.
void PlayWave(const QString& path);

// For the program: the sound library is loaded on a thread of its own, so
// that the first window does not wait for it. PrepareAudio, before anything
// else, says so; StartAudioLoading, once the first window is shown, starts it.
// A sound asked for before it is there waits for it.
void PrepareAudio();
void StartAudioLoading();

}  // namespace platform
