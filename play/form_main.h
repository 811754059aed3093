#pragma once
// The play screen: the field, the hero and the pieces, the NEXT box, the jump
// meter, the advice picture, and everything that runs a stage.
#include <QImage>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "common/board.h"
#include "common/codes.h"
#include "common/music.h"
#include "common/screen_flow.h"
#include "common/story.h"
#include "play/play_session.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/timer.h"

class FormAdvice;
class ScreenEffects;

// The play screen's window: its controls, the painting of the field and the
// sprites, the keys and the timers. What it plays is the session.
class FormMain : public ui::Form {
 public:
  FormMain(Story& story, Music& music, PlaySession& session, ScreenFlow& flow);
  ~FormMain() override;

  // The advice box, made by whoever owns the windows.
  std::function<FormAdvice&()> AdviceBox;
  // The settings marks show the settings.
  void ShowSettings();

  // Controls.
  ui::Label* Label2 = nullptr;  // "J"
  ui::PictureBox* PicMeter = nullptr;
  ui::Label* Label1 = nullptr;  // "NEXT"
  ui::PictureBox* PicNext = nullptr;
  ui::Button* ComTestEnd = nullptr;
  ui::PictureBox* PicAdvice = nullptr;
  ui::PictureBox* PicMain = nullptr;

  // Sprites and labels on the field, from back to front.
  std::array<ui::ImageSprite*, MaxRedFlowers> ImgRFlw{};
  std::array<ui::ImageSprite*, MaxStones> ImgStone{};
  std::array<ui::ImageSprite*, MaxYellowFlowers> ImgYFlw{};
  std::array<ui::ImageSprite*, MaxPxBlocks> ImgPX{};
  ui::Label* LabelBlack = nullptr;
  ui::ImageSprite* ImgPirol = nullptr;
  ui::Label* LabelMsg = nullptr;
  ui::Label* LabelStageMsg = nullptr;
  ui::ImageSprite* ImgZub = nullptr;
  ui::ImageSprite* ImgGuide = nullptr;

  // The tiles (the editor's palette shows them too), the companion's and the
  // guide's frames. Picture stores, never shown themselves.
  std::array<QImage, 70> PicElm;
  std::array<QImage, 4> PicZub;
  std::array<QImage, 3> PicGuide;

  // Timers (TimerBGM is the music's).
  ui::Timer TimerStageOpen{200};
  ui::Timer TimerJump{20};
  ui::Timer TimerZub{400};
  ui::Timer TimerAns{200};
  ui::Timer TimerPlayTime{1000};

  // Menus.
  ui::Menu* mnuEndP = nullptr;
  ui::MenuItem* mnuEnd = nullptr;
  ui::Menu* mnuConfig = nullptr;
  ui::MenuItem* mnuBGM = nullptr;
  ui::MenuItem* mnuSound = nullptr;
  ui::MenuItem* mnuAns = nullptr;
  ui::Menu* mnuHelp = nullptr;

  // The quarter step of a walk the hero is in; the intro's step.
  int16_t QuarterStep = 0;
  int16_t StageOpenStep = 0;

  // Stage set-up and intro. A play begins with its stage read from the map
  // file; a retry of the same stage builds again from the block read then.
  // False when a user stage could not be read after all (another copy of the
  // game may have removed it since the slot window looked): that is said, and
  // nothing is built or heard.
  enum class StageSource { MapFile, PlayedBlock };
  bool InitialTreat(StageSource source = StageSource::MapFile);
  bool BuildStageMap(int16_t BlockNo, StageSource source = StageSource::MapFile);
  void TimerStageOpen_Timer();
  void Form_Load() override;

  // Play keys and walking.
  void Form_KeyDown(int KeyCode, int Shift) override;
  void Walk();

  // Outcome, jumping, answers.
  void PicAdvice_KeyDown(int KeyCode, int Shift);
  void CancelJump();
  void runJump(int16_t Distance);
  void PutGuide(const QString& LocStr, const QString& ActStr);
  void SaveAnsData();

  // Advice and the companion. The companion comes on one story stage only.
  static constexpr int16_t CompanionStage = 13;
  int16_t MeterClicks = 0;
  int16_t ZubFrame = 0;

  // Leaving the play screen.
  void mnuEnd_Click();
  void Form_Unload(int& Cancel) override;
  void Form_Resize() override;

 private:
  // Sprites and menu items only the screen itself moves.
  ui::ImageSprite* ImgShadow = nullptr;
  ui::ImageSprite* ImgInWater = nullptr;
  ui::MenuItem* mnuToTitle = nullptr;
  ui::MenuItem* mnuHelping = nullptr;
  ui::MenuItem* mnuVersion = nullptr;
  std::array<QImage, 8> PicShore;
  std::array<QImage, 6> PicInWater;
  QImage PicShadow;
  int WalkFrame = 0;
  int16_t ZubFrameDir = 0;

  // Stage set-up and intro.
  bool ReadStageBlock(QString Rows[10], int16_t BlockNo, StageSource source);
  // Block BlockNo of the map file, or the test block in a test play. A block
  // that cannot be found or played is said; in story play and in a test play
  // the program then ends, in user play nothing comes back and the game goes on.
  std::optional<StageBlock> readPlayBlock(int16_t BlockNo);
  void PlaceStagePieces();
  void HideStagePieces();
  void ShowStagePieces();
  void ShowStageIntro();
  void setPiecesVisible(bool on);

  // Field painting.
  void PaintTile(int Col, int Row, const Code& ground);
  void PaintAllShoreEdges();
  void PaintShoreEdge(int16_t Col, int16_t Row, int16_t Dir, int16_t EdgeGroup);

  // Walking.
  void LetUsWalk();
  void endWalk();
  void ShowSplash(int16_t Col, int16_t Row);

  // Outcome. A rule's outcome waits until the rule has returned.
  void EndStage(int16_t Outcome);
  void SpinHero();
  void TimerPlayTime_Timer();

  // Jumping.
  void TimerJump_Timer();
  void ReleaseJump(int KeyCode, int Shift);

  // Answer guide and answer files.
  void AnswerAppend(int16_t DatX, int16_t DatY, int16_t ActFlag);
  void AnswerDig(int16_t Col, int16_t Row);
  // The hero has done ActMode at (Col, Row): the guide moves on when that is
  // the step it shows.
  void CheckGuideNext(int16_t Col, int16_t Row, int16_t ActMode);
  void TimerAns_Timer();
  void mnuAns_Click();
  void PicNext_MouseDown(int Button, int Shift, double X, double Y);
  void LoadAnsData();

  // Advice and the companion.
  void AdviceCheck();
  void PicAdvice_Click();
  void PicMeter_DblClick();
  void ShowZub(int16_t Col, int16_t Row);
  void TimerZub_Timer();
  void ShowZubFarewell();

  // Leaving the play screen.
  void mnuToTitle_Click();
  void ComTestEnd_Click();
  void mnuVersion_Click();

  // The cell size in twips (the size of a tile).
  double cellW() const { return PicElm[0].isNull() ? 480.0 : ui::Twips(PicElm[0].width()); }
  double cellH() const { return PicElm[0].isNull() ? 480.0 : ui::Twips(PicElm[0].height()); }
  QImage standingPicture(int facing) const;

  void loadPictures();
  // The outcome a board rule reported, run once the rule has returned.
  void runReportedOutcome();
  // A test play records its steps as an answer.
  bool answerMaking() const { return story_.TestPlay && story_.AnsMake; }
  Story& story_;
  Music& music_;
  PlaySession& session_;
  ScreenFlow& flow_;
  void buildControls();
  void buildMenus();
  void playShutdown();
  void connectAnswerGuide();
  void connectAdviceAndCompanion();
  void jumpArc(int signedDistance);
  void slideOneCell(int delayMs);
  std::unique_ptr<ScreenEffects> fx_;
  friend class ScreenEffects;
};
