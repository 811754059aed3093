#pragma once
// The title window: stage choice, new game and continue, editor and user-stage
// play, total playing time, deleting the play data, the music and sound
// settings, help, the version box, quitting, and the hero's blinking eyes.
#include <QImage>
#include <cstdint>

#include "common/music.h"
#include "common/screen_flow.h"
#include "common/story.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/timer.h"

class FormTitle : public ui::Form {
 public:
  FormTitle(Story& story, Music& music, ScreenFlow& flow);
  ~FormTitle() override;

  ui::PictureBox* PicPirolTitle = nullptr;
  ui::Label* Label1 = nullptr;
  ui::ComboBox* ComboStg = nullptr;
  ui::Button* ComCont = nullptr;
  ui::Button* ComGoEdit = nullptr;
  ui::Button* ComStart = nullptr;
  ui::PictureBox* PicPirolEye[3] = {nullptr, nullptr, nullptr};
  ui::Timer TimerAnime{4000};

  ui::Menu* mnuGame = nullptr;
  ui::MenuItem* mnuStart = nullptr;
  ui::MenuItem* mnuContinue = nullptr;
  ui::MenuItem* mnuPlayTime = nullptr;
  ui::MenuItem* mnuDelPlayData = nullptr;
  ui::MenuItem* mnuEdit = nullptr;
  ui::MenuItem* mnuOriginal = nullptr;
  ui::MenuItem* mnuEnd = nullptr;
  ui::Menu* mnuConfig = nullptr;
  ui::MenuItem* mnuBGM = nullptr;
  ui::MenuItem* mnuSound = nullptr;
  ui::Menu* mnuHelp = nullptr;
  ui::MenuItem* mnuHelpIndex = nullptr;
  ui::MenuItem* mnuVer = nullptr;

  // Kept for the whole run: counted presses of the unlock gesture, and the
  // eyes (0 open, 1 closed).
  int16_t UnlockClicks = 0;
  int16_t EyeState = 0;

  // The stage list offers 1..upTo and shows upTo.
  void FillStageList(int16_t upTo);

  // The text of the total playing time box.
  static QString PlayTimeText(int32_t seconds, bool known);

  // The settings marks show the settings.
  void ShowSettings();

  void ComCont_Click();
  void ComStart_Click();
  void ComGoEdit_Click();
  void mnuStart_Click();
  void mnuContinue_Click();
  void mnuEdit_Click();
  void mnuOriginal_Click();
  void mnuPlayTime_Click();
  void mnuDelPlayData_Click();
  void mnuEnd_Click();
  void mnuBGM_Click();
  void mnuSound_Click();
  void mnuHelpIndex_Click();
  void mnuVer_Click();
  void PicPirolTitle_MouseDown(int Button, int Shift, double X, double Y);
  void TimerAnime_Timer();

  void Form_Load() override;
  void Form_Unload(int& Cancel) override;
  void Form_Resize() override;

 private:
  Story& story_;
  Music& music_;
  ScreenFlow& flow_;
  void buildControls();
  void buildMenus();
};
