// Playing stages from the keyboard on the real play screen: walking, pushing,
// digging, giving up, MISS and CLEAR with their banners, sounds and waits.
#include <QCoreApplication>
#include <QKeyEvent>
#include <functional>

#include "common/codes.h"
#include "common/play_record.h"
#include "common/play_record_codec.h"
#include "play/form_main.h"
#include "shell/form_title.h"
#include "tests/screen_fixture.h"
#include "ui/keys.h"

using namespace ui;

namespace {
// Hero at (1,1); a yellow flower two cells right; spikes below the hero; a
// stone right of the flower with a hole beyond it.
const std::vector<std::string> kMeadow = {
    "30 30 30 30 30 30 30 30 30 30",
    "30 20@ 20 20Y 20S 13 20 20 20 30",
    "30 29 22 20 20 20 20 20 20 30",
    "30 20 20 20R 20 20 32 20 20 30",
    "30 30 30 30 30 30 30 30 30 30",
};
const std::vector<std::string> kSecond = {"20@ 20Y"};
}  // namespace

class PlayScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    writeMap({StageFromPicture(1, kMeadow), StageFromPicture(2, kSecond), StageFromPicture(3, kSecond)});
    startGame();
  }
};

TEST_F(PlayScreenTest, AStepTakesFourQuarterStepsWithThreePausesAndSoundsAtItsEnd) {
  playStage(1);
  const int64_t t0 = platform::NowMs();
  key(vbKeyRight);
  EXPECT_EQ(platform::NowMs() - t0, 180);
  EXPECT_EQ(board().HeroCol, 2);
  EXPECT_EQ(board().ObjectMap[1][1], "NO");
  EXPECT_EQ(board().ObjectMap[2][1], "QW");
  EXPECT_EQ(m().ImgPirol->LeftTwips(), 960);
  EXPECT_EQ(m().ImgPirol->Picture(), m().PicElm[18]) << "standing, facing right";
  EXPECT_EQ(sounds(), QStringList{"Sound0"});
  EXPECT_TRUE(m().KeyPreview());
}

TEST_F(PlayScreenTest, TurningDiggingAndRefusals) {
  playStage(1);
  key(vbKeyShift, ShiftMaskShift);  // down -> left
  EXPECT_EQ(board().HeroFacing, 1);
  EXPECT_EQ(m().ImgPirol->Picture(), m().PicElm[19]);
  key(vbKeyLeft);  // a wall: facing only, no sound, no walk
  EXPECT_EQ(board().HeroCol, 1);
  key(vbKeyUp);  // wall above
  EXPECT_EQ(board().HeroFacing, 2);
  EXPECT_EQ(m().ImgPirol->Picture(), m().PicElm[19]) << "a refused step does not turn the picture";
  key(vbKeyZ);  // a wall cannot be dug
  key(vbKeyX);  // not a jump pad
  key(vbKeyRight);  // to (2,1)
  key(vbKeyDown);   // onto the dark grass "22" at (2,2)
  EXPECT_EQ(board().HeroRow, 2);
  key(vbKeyRight);  // (3,2) light grass
  key(vbKeyShift, ShiftMaskShift);  // right -> down: faces (3,3) which holds the red flower
  key(vbKeyZ);  // a flower stands there
  key(vbKeyShift, ShiftMaskShift);  // down -> left: faces (2,2), dark grass
  key(vbKeyZ);
  EXPECT_EQ(board().GroundMap[2][2], "14");
  EXPECT_EQ(board().ObjectMap[2][2], "EH");
  EXPECT_EQ(sounds(), (QStringList{"Sound7", "Sound6", "Sound15", "Sound0", "Sound0", "Sound0", "Sound7", "Sound6",
                                   "Sound7", "Sound5"}));
}

TEST_F(PlayScreenTest, GiveUpShowsItsBannerForThreeAndAHalfSecondsThenTheSameStage) {
  playStage(1);
  key(vbKeyRight);
  platform::ClearRecordedAudio();
  const int64_t t0 = platform::NowMs();
  key(vbKeyDelete);
  EXPECT_EQ(platform::NowMs() - t0, 3500);
  EXPECT_EQ(m().LabelMsg->Caption(), "GIVE UP!");
  EXPECT_EQ(m().LabelMsg->ForeColor(), QColor(0, 0, 128));
  EXPECT_EQ(m().LabelMsg->BackColor(), QColor(255, 255, 192));
  EXPECT_FALSE(m().LabelMsg->isVisible()) << "hidden again by the rebuild";
  EXPECT_TRUE(music().contains("open BGM10"));
  // The same stage, from its intro.
  EXPECT_EQ(story().StageNo, 1);
  EXPECT_EQ(board().HeroCol, 1);
  EXPECT_EQ(session().PlayActive(), 0);
  EXPECT_FALSE(m().KeyPreview());
  finishIntro();
  EXPECT_EQ(session().PlayActive(), -1);
}

TEST_F(PlayScreenTest, WithoutSoundTheBannerWaitsOnlyOnePointThreeSeconds) {
  playStage(1);
  story().SoundOn = false;
  game().SettingsChanged();
  const int64_t t0 = platform::NowMs();
  key(vbKeyDelete);
  EXPECT_EQ(platform::NowMs() - t0, 1300);
  EXPECT_FALSE(music().contains("open BGM10"));
}

TEST_F(PlayScreenTest, StepOntoSpikesSpinsTheHeroThenMiss) {
  playStage(1);
  const int64_t t0 = platform::NowMs();
  key(vbKeyDown);  // spikes below the hero
  // Walk 180 ms, spin facing down: 8, 5, 6, 1 with three pauses, then MISS 3.5 s.
  EXPECT_EQ(platform::NowMs() - t0, 180 + 450 + 3500);
  EXPECT_EQ(m().LabelMsg->Caption(), "MISS !");
  EXPECT_EQ(m().LabelMsg->ForeColor(), QColor(255, 255, 255));
  EXPECT_EQ(m().LabelMsg->BackColor(), QColor(255, 0, 0));
  EXPECT_EQ(sounds().mid(0, 2), (QStringList{"Sound3", "Sound4"}));
  EXPECT_EQ(story().StageNo, 1) << "a miss plays the same stage again";
}

TEST_F(PlayScreenTest, ClearGoesOnToTheNextStageAfterSixSeconds) {
  playStage(2);
  const int64_t t0 = platform::NowMs();
  key(vbKeyRight);  // the only flower
  EXPECT_EQ(platform::NowMs() - t0, 180 + 4500 + 1500);
  EXPECT_EQ(m().LabelMsg->Caption(), "CLEAR !");
  EXPECT_EQ(m().LabelMsg->BackColor(), QColor(0, 0, 128));
  EXPECT_EQ(sounds().first(), "Sound8");
  EXPECT_TRUE(music().contains("open BGM11"));
  EXPECT_EQ(story().StageNo, 3) << "stage 2 cleared leads to stage 3";
}

TEST_F(PlayScreenTest, PushingAStoneIntoAHoleFillsIt) {
  playStage(1);
  key(vbKeyRight);
  key(vbKeyRight);  // takes the yellow flower at (3,1)
  platform::ClearRecordedAudio();
  key(vbKeyRight);  // pushes the stone at (4,1) into the hole at (5,1)
  EXPECT_EQ(board().MoveKind, MoveStoneFillsHole13);
  EXPECT_EQ(sounds(), QStringList{"Sound4"}) << "filling a hole is no plain push";
  EXPECT_EQ(board().GroundMap[5][1], "23");
  EXPECT_EQ(board().ObjectMap[5][1], "NO");
  EXPECT_FALSE(m().ImgStone[0]->Visible());
  EXPECT_EQ(board().HeroCol, 4);
}

TEST_F(PlayScreenTest, KeysPressedDuringAWalkAreDropped) {
  playStage(1);
  // A key press waiting in the queue is handled while the walk lets events run.
  QCoreApplication::postEvent(&m(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
  QCoreApplication::postEvent(&m(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
  key(vbKeyRight);
  platform::DoEvents();
  EXPECT_EQ(board().HeroCol, 2) << "only the first step was walked";
}

TEST_F(PlayScreenTest, HoldingAnArrowWalksStepAfterStep) {
  playStage(1);
  for (int i = 0; i < 3; ++i) key(vbKeyRight);
  EXPECT_EQ(board().HeroCol, 4) << "a step, the flower, the stone into the hole";
  EXPECT_EQ(board().YellowTaken, 1);
  EXPECT_EQ(board().GroundMap[5][1], "23");
}

TEST_F(PlayScreenTest, KeysDoNothingWhilePlayIsNotActive) {
  playStage(1);
  session().setPlayActive(false);
  m().QuarterStep = 3;
  key(vbKeyRight);
  key(vbKeyShift, ShiftMaskShift);
  EXPECT_EQ(board().HeroCol, 1);
  EXPECT_EQ(board().HeroFacing, 4);
  EXPECT_EQ(m().QuarterStep, 3);
}

TEST_F(PlayScreenTest, PlayTimeCountsStoryPlayOnly) {
  playStage(1);
  const int32_t before = story().PlaySeconds;
  advance(90000);
  EXPECT_EQ(story().PlaySeconds - before, 90);
  // The banner and the next intro do not count.
  key(vbKeyDelete);
  const int32_t afterOutcome = story().PlaySeconds;
  finishIntro();
  EXPECT_EQ(story().PlaySeconds, afterOutcome);
}

// A record whose time is near the largest it holds: the clock stops there,
// never turning negative, and the record written on leaving holds that time,
// whether the play screen saves it (F9, Yes) or the title's quit does.
TEST_F(PlayScreenTest, PlayTimeStopsAtTheLargestTheRecordHolds) {
  constexpr int F8 = vbKeyF1 + 7, F9 = vbKeyF1 + 8;
  const std::pair<const char*, std::function<void()>> leavings[] = {
      {"F9 at a stage beyond the furthest, Yes", [this] { key(F9); }},
      {"F8, then the title's quit",
       [this] {
         answers = {vbNo};
         key(F8);
         ASSERT_TRUE(forms().Title().Visible());
         forms().Title().mnuPlayTime->click();
         EXPECT_EQ(ui::AskedMessages().back().prompt,
                   QString::fromUtf8("総プレイング時間は、 596523時間 14分 7秒です。"));
         forms().Title().mnuEnd->click();
       }},
  };
  for (const auto& [name, leave] : leavings) {
    SCOPED_TRACE(name);
    playrecord::PlayRecordValues v;
    v.PlayTimeKnown = true;
    v.PlaySeconds = playrecord::LargestPlaySeconds - 3;  // 2147483644
    ASSERT_EQ(platform::WriteTextLines(PlayInfoPath(dir.path()), playrecord::EncodeRecord(v, "stamp")),
              platform::FileStatus::Ok);
    newGame();
    startGame();
    ASSERT_EQ(story().PlaySeconds, 2147483644);
    playStage(2);
    advance(10000);
    EXPECT_EQ(story().PlaySeconds, playrecord::LargestPlaySeconds);
    EXPECT_THROW(leave(), ProgramEnded);
    EXPECT_EQ(platform::ProcessEndStatus(), ExitQuit);
    const auto saved = playrecord::DecodeRecord(platform::ReadTextLines(PlayInfoPath(dir.path())).lines);
    EXPECT_TRUE(saved.good);
    EXPECT_TRUE(saved.values.PlayTimeKnown) << "the record keeps its time";
    EXPECT_EQ(saved.values.PlaySeconds, playrecord::LargestPlaySeconds);
  }
}

TEST_F(PlayScreenTest, UserPlayCountsNoTimeAndAsksToPlayAgainAfterClear) {
  writeMap({StageFromPicture(4, kSecond)}, "YourMD01.DAT");
  story().UserMapPlay = -1;
  story().StageNo = 4;
  story().MapFilePath = path("YourMD01.DAT");
  openPlayScreen();
  EXPECT_TRUE(m().ComTestEnd->isVisible());
  EXPECT_FALSE(m().mnuEndP->Visible());
  EXPECT_TRUE(m().mnuAns->Enabled());
  advance(5000);
  EXPECT_EQ(story().PlaySeconds, 0);
  answers = {vbYes};
  key(vbKeyRight);
  EXPECT_EQ(ui::AskedMessages().back().prompt, QString::fromUtf8("もう一度しますか？"));
  EXPECT_EQ(ui::AskedMessages().back().title, "TRY AGAIN?");
  EXPECT_EQ(story().StageNo, 4);
  EXPECT_TRUE(m().Visible());
  finishIntro();
  answers = {vbNo};
  bool slotWindowShown = false;
  ui::SetModalResponder("FormSelect", [&](ui::Form& f) {
    slotWindowShown = true;
    slotWindow().SelectOK = 0;
    f.Hide();
  });
  key(vbKeyRight);
  EXPECT_TRUE(slotWindowShown);
  EXPECT_FALSE(m().Visible()) << "No leaves for the slot window";
  EXPECT_EQ(story().UserMapPlay, 0);
}

TEST_F(PlayScreenTest, TheHiddenClearKeyOnTheAdvicePicture) {
  playStage(1);
  m().PicAdvice_KeyDown('K', ShiftMaskCtrl);  // part of the modifier set: nothing
  EXPECT_EQ(story().StageNo, 1);
  m().PicAdvice_KeyDown('K', ShiftMaskCtrl | ShiftMaskShift);
  EXPECT_EQ(story().StageNo, 2);
}
