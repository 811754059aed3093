#pragma once
// Music and sound effects: the track and effect numbers, the common routines
// PlayBgm / StopBgm / PlaySoundEffect / EndProgram, the loop check of TimerBGM,
// and the two settings (music on, effects on) kept in the check marks of the
// title's and the play screen's menus.
#include <QString>
#include <cstdint>
#include <functional>

#include "common/codes.h"

namespace ui {
class Timer;
}

// Music track numbers: files DataDir/BGMn.mid.
enum : int16_t {
  BgmStage = 0,  // stage tracks 0..4
  BgmJingleFail = 10,
  BgmJingleClear = 11,
  BgmTitle = 12,
  BgmEnding = 13,
};

// Sound effect numbers (files DataDir/Soundn.wav) are SoundEffect in common/codes.h.

// Plays track GS().BgmNo from its start, when the settings allow it.
void PlayBgm();
// Stops and closes the music device; safe when nothing plays.
void StopBgm();
// Plays effect SoundNo asynchronously, when effects are on and the title
// window is not minimised.
void PlaySoundEffect(int16_t SoundNo);
// Stops the music and ends the program; never returns.
[[noreturn]] void EndProgram();
// The program ends through this hook (the default exits the process). Tests
// install one that throws; a hook that returns still ends the process.
void SetEndProgramHook(std::function<void()> hook);

// The loop check, run by TimerBGM every 1000 ms while enabled.
void TimerBGM_Timer();
// The loop-check timer of the play screen (interval 1000, disabled at start).
ui::Timer& TimerBGM();

// The music device's answer to "status BGM mode", for the outcome's wait:
// compare its first 7 characters, upper-cased, with "PLAYING".
QString BgmStatusMode();

// The settings menus' items (mnuBGM, mnuSound of the title and the play
// screen): the setting becomes the opposite of the clicked window's mark. Music
// switched off stops at once; switched on, the current track plays from its
// start. The caller shows the new settings on the marks.
void ToggleMusicSetting(bool markWasOn);
void ToggleSoundSetting(bool markWasOn);
// Resize of the title or the play screen: minimised stops the music,
// anything else plays the current track again from its start.
void OnSettingsWindowResize(bool minimised);

// The title window's state, which silences the effects while it is minimised
// (also while another window is shown). Set by the title window.
void SetTitleMinimisedQuery(std::function<bool()> isMinimised);
