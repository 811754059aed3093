/*
 * Keeps one track sounding on the shared music device. PlayBgm checks the settings, reopens the
 * device and starts the timer; each tick then asks the device whether it has stopped and restarts
 * it. StopBgm ends both, and the settings handlers go through these two.
 */
#include "common/music.h"

#include "common/code.h"
#include "platform/music_device.h"

Music::Music(Story& story) : story_(story) { TimerBGM.onTimer = [this] { TimerBGM_Timer(); }; }

Music::~Music() { TimerBGM.setEnabled(false); }

QString Music::dataFile(const QString& stem, const QString& number, const char* ext) const {
  return story_.DataDir + QLatin1Char('/') + stem + number + QLatin1String(ext);
}

void Music::PlayBgm() {
  const QString& track = BgmNo;
  const int n = TextValue(track.toStdString());
  // A jingle needs the effects setting, not the music setting; the ending needs neither. Both
  // tests come before StopBgm, so a refused call leaves the current track playing.
  const bool jingle = n == BgmJingleFail || n == BgmJingleClear;
  if (!story_.MusicOn && BgmTest == 0 && !jingle && n != BgmEnding) return;
  if (jingle && !story_.SoundOn) return;
  StopBgm();
  auto& device = platform::BgmDevice();
  device.open(dataFile(QStringLiteral("BGM"), track, ".mid"));
  device.seekToStart();
  device.play();
  TimerBGM.setEnabled(true);
}

void Music::StopBgm() {
  // The timer goes first, so no tick can touch a device that is closing.
  TimerBGM.setEnabled(false);
  auto& device = platform::BgmDevice();
  device.stop();
  device.close();
}

void Music::PlaySoundEffect(int16_t SoundNo) {
  if (TitleMinimised && TitleMinimised()) return;
  if (!story_.SoundOn) return;
  platform::PlayWave(dataFile(QStringLiteral("Sound"), QString::number(SoundNo), ".wav"));
}

void Music::TimerBGM_Timer() {
  const QString mode = platform::BgmDevice().statusMode().left(7).toUpper();
  if (mode != QLatin1String("STOPPED")) return;
  // With -1, the first tick that finds the device stopped only clears the flag; the next such tick
  // replays the track.
  if (BgmSkipOnce == 0) {
    platform::BgmDevice().playFrom0();
  } else if (BgmSkipOnce == -1) {
    BgmSkipOnce = 0;
  }
}

QString Music::BgmStatusMode() { return platform::BgmDevice().statusMode(); }

void Music::ToggleMusicSetting(bool markWasOn) {
  // Stored before PlayBgm, which reads it.
  story_.MusicOn = !markWasOn;
  if (markWasOn) {
    StopBgm();
  } else {
    PlayBgm();
  }
}

void Music::ToggleSoundSetting(bool markWasOn) { story_.SoundOn = !markWasOn; }

void Music::OnSettingsWindowResize(bool minimised) {
  if (minimised) {
    StopBgm();
  } else {
    PlayBgm();
  }
}
