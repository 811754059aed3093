#pragma once
// Music and sound effects: the track and effect numbers, the common routines
// PlayBgm / StopBgm / PlaySoundEffect, the loop check of TimerBGM,
// and what the two settings (music on, effects on) do when they change. There
// is one music device; the shell owns the one Music of the run.
#include <QString>
#include <cstdint>
#include <functional>

#include "common/codes.h"
#include "common/story.h"
#include "ui/timer.h"

// Music track numbers: files DataDir/BGMn.mid.
enum : int16_t {
  BgmStage = 0,  // stage tracks 0..4
  BgmJingleFail = 10,
  BgmJingleClear = 11,
  BgmTitle = 12,
  BgmEnding = 13,
};

// Sound effect numbers (files DataDir/Soundn.wav) are SoundEffect in common/codes.h.

class Music {
 public:
  // Reads the data folder and the settings from the story.
  explicit Music(Story& story);
  ~Music();
  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;

  // The track number in its text form ("" = no value yet). A number set by
  // code is its decimal digits; a stage block's BGM line is kept as read.
  QString BgmNo;
  // -1: the loop check lets the next stop pass once (after a jingle).
  int16_t BgmSkipOnce = 0;
  // -1 while the editor's music test starts a track: the music setting does not count.
  int16_t BgmTest = 0;

  // Plays track BgmNo from its start, when the settings allow it.
  void PlayBgm();
  // Stops and closes the music device; safe when nothing plays.
  void StopBgm();
  // Plays effect SoundNo asynchronously, when effects are on and the title
  // window is not minimised.
  void PlaySoundEffect(int16_t SoundNo);

  // The loop check, run by TimerBGM every 1000 ms while enabled.
  void TimerBGM_Timer();
  // The loop check's timer, whatever screen is shown: enabled from PlayBgm to
  // the next StopBgm (the outcome stops it at a jingle), every 1000 ms.
  ui::Timer TimerBGM{1000};

  // The music device's answer to "status BGM mode", for the outcome's wait:
  // compare its first 7 characters, upper-cased, with "PLAYING".
  static QString BgmStatusMode();

  // The settings menus' items (mnuBGM, mnuSound of the title and the play
  // screen) change the setting of the story to the opposite of the clicked
  // window's mark. Music switched off stops at once; switched on, the current
  // track plays from its start. The caller shows the new settings on the marks.
  void ToggleMusicSetting(bool markWasOn);
  void ToggleSoundSetting(bool markWasOn);
  // Resize of the title or the play screen: minimised stops the music,
  // anything else plays the current track again from its start.
  void OnSettingsWindowResize(bool minimised);

  // The title window's state, which silences the effects while it is minimised
  // (also while another window is shown). Set by the title window.
  std::function<bool()> TitleMinimised;

 private:
  QString dataFile(const QString& stem, const QString& number, const char* ext) const;
  Story& story_;
};
