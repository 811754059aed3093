#include "common/music.h"

#include <cstdio>
#include <cstdlib>

#include "common/code.h"
#include "common/game_state.h"
#include "platform/music_device.h"
#include "ui/timer.h"

namespace {

std::function<void()>& endProgramHook() {
  static std::function<void()> hook;
  return hook;
}

std::function<bool()>& titleMinimisedQuery() {
  static std::function<bool()> query;
  return query;
}

QString dataFile(const QString& stem, const QString& number, const char* ext) {
  return GS().DataDir + QLatin1Char('/') + stem + number + QLatin1String(ext);
}

}  // namespace

void PlayBgm() {
  const QString& track = GS().BgmNo;
  const int n = TextValue(track.toStdString());
  const bool jingle = n == BgmJingleFail || n == BgmJingleClear;
  if (!GS().MusicOn && GS().BgmTest == 0 && !jingle && n != BgmEnding) return;
  if (jingle && !GS().SoundOn) return;
  StopBgm();
  auto& device = platform::BgmDevice();
  device.open(dataFile(QStringLiteral("BGM"), track, ".mid"));
  device.seekToStart();
  device.play();
  TimerBGM().setEnabled(true);
}

void StopBgm() {
  // The timer goes first, so no tick can touch a device that is closing.
  TimerBGM().setEnabled(false);
  auto& device = platform::BgmDevice();
  device.stop();
  device.close();
}

void PlaySoundEffect(int16_t SoundNo) {
  const auto& minimised = titleMinimisedQuery();
  if (minimised && minimised()) return;
  if (!GS().SoundOn) return;
  platform::PlayWave(dataFile(QStringLiteral("Sound"), QString::number(SoundNo), ".wav"));
}

void SetEndProgramHook(std::function<void()> hook) { endProgramHook() = std::move(hook); }

void EndProgram() {
  StopBgm();
  if (endProgramHook()) endProgramHook()();
  // Let go of the sound card before leaving; no window's unload handler runs.
  platform::ShutdownAudio();
  std::fflush(nullptr);
  std::_Exit(0);
}

void TimerBGM_Timer() {
  const QString mode = platform::BgmDevice().statusMode().left(7).toUpper();
  if (mode != QLatin1String("STOPPED")) return;
  if (GS().BgmSkipOnce == 0) {
    platform::BgmDevice().playFrom0();
  } else if (GS().BgmSkipOnce == -1) {
    GS().BgmSkipOnce = 0;
  }
}

ui::Timer& TimerBGM() {
  // Never destroyed: it may be asked for while the program shuts down.
  static ui::Timer* timer = [] {
    auto* t = new ui::Timer(1000);
    t->onTimer = TimerBGM_Timer;
    return t;
  }();
  return *timer;
}

QString BgmStatusMode() { return platform::BgmDevice().statusMode(); }

void ToggleMusicSetting(bool markWasOn) {
  GS().MusicOn = !markWasOn;
  if (markWasOn) {
    StopBgm();
  } else {
    PlayBgm();
  }
}

void ToggleSoundSetting(bool markWasOn) { GS().SoundOn = !markWasOn; }

void OnSettingsWindowResize(bool minimised) {
  if (minimised) {
    StopBgm();
  } else {
    PlayBgm();
  }
}

void SetTitleMinimisedQuery(std::function<bool()> isMinimised) {
  titleMinimisedQuery() = std::move(isMinimised);
}
