// Jumps on the real play screen: the charge held between two X presses decides
// the distance; other keys cancel; the flight keeps the keys out.
#include "play/form_main.h"
#include "tests/screen_fixture.h"
#include "ui/keys.h"

using namespace ui;

namespace {
// The hero on a jump pad at the top of column 4, facing down a column of grass.
const std::vector<std::string> kPad = {
    "20 20 20 20 28@ 20 20 20 20 20",
    "20 20 20 20 20 20 20 20 20 20", "20 20 20 20 20 20 20 20 20 20", "20 20 20 20 20 20 20 20 20 20",
    "20 20 20 20 20 20 20 20 20 20", "20 20 20 20 20 20 20 20 20 20", "20 20 20 20 20 20 20 20 20 20",
    "20 20 20 20 20 20 20 20 20 20", "20 20 20 20 20 20 20 20 20 20", "20Y 20 20 20 20 20 20 20 20 20",
};
// A tick every 20 ms that holds the thread 300 ms: level k is reached 320 k ms
// after the first X, and level k + 1 comes 20 ms later.
int64_t holdFor(int level) { return 320LL * level; }
}  // namespace

class JumpScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    writeMap({StageFromPicture(1, kPad)});
    startGame();
    playStage(1);
  }
  void charge(int level) {
    key(vbKeyX);
    advance(holdFor(level));
  }
};

TEST_F(JumpScreenTest, EachChargeLevelJumpsItsDistance) {
  const int cells[8] = {0, 1, 1, 2, 2, 3, 4, 5};
  for (int level = 1; level <= 7; ++level) {
    SCOPED_TRACE(level);
    // Back to the pad after each jump.
    board().ObjectMap[4][board().HeroRow] = "NO";
    board().HeroRow = 0;
    board().ObjectMap[4][0] = "QW";
    board().HeroFacing = 4;
    m().ImgPirol->moveTwips(4 * 480, 0);
    charge(level);
    EXPECT_EQ(session().JumpCharge(), level);
    key(vbKeyX);
    EXPECT_EQ(board().HeroRow, cells[level]);
    EXPECT_EQ(board().ObjectMap[4][cells[level]], "QW");
    EXPECT_EQ(session().JumpCharging(), 0);
    EXPECT_NEAR(m().ImgPirol->TopTwips(), cells[level] * 480.0, 1.0) << "the arc ends a hair above the cell";
    EXPECT_TRUE(m().KeyPreview());
  }
}

TEST_F(JumpScreenTest, AFiveCellJumpSoundsChargeBigJumpAndLandingAndTakesTwoSeconds) {
  charge(7);
  const int64_t t0 = platform::NowMs();
  key(vbKeyX);
  EXPECT_EQ(platform::NowMs() - t0, 2000);
  EXPECT_EQ(sounds(), (QStringList{"Sound14", "Sound16", "Sound0"}));
  EXPECT_EQ(m().ImgPirol->Picture(), m().PicElm[4 + 45]) << "the landing pose stays";
}

TEST_F(JumpScreenTest, AnotherKeyWhileChargingCancelsWithSoundFifteen) {
  charge(3);
  key(vbKeyDown);
  EXPECT_EQ(session().JumpCharging(), 0);
  EXPECT_EQ(board().HeroRow, 0) << "the arrow does not walk";
  EXPECT_FALSE(m().TimerJump.Enabled());
  key(vbKeyX);
  advance(holdFor(2));
  key(vbKeyDelete);
  EXPECT_EQ(session().StageRunning(), -1) << "Delete does not give up while charging";
  EXPECT_EQ(sounds(), (QStringList{"Sound14", "Sound15", "Sound14", "Sound15"}));
  EXPECT_EQ(m().PicMeter->surface().pixelColor(5, 5), QColor(Qt::white)) << "the meter is cleared";
}

TEST_F(JumpScreenTest, ReleaseAtChargeZeroAndOverchargeGiveNoJump) {
  key(vbKeyX);
  key(vbKeyX);
  EXPECT_EQ(board().HeroRow, 0);
  EXPECT_EQ(session().JumpCharging(), 0);
  charge(8);  // the eighth tick overcharges
  EXPECT_EQ(session().JumpCharging(), 0);
  EXPECT_EQ(sounds(), (QStringList{"Sound14", "Sound15", "Sound14", "Sound15"}));
}

TEST_F(JumpScreenTest, XOffAJumpPadIsRefused) {
  charge(1);
  key(vbKeyX);  // now on row 1, plain grass
  platform::ClearRecordedAudio();
  key(vbKeyX);
  EXPECT_EQ(sounds(), QStringList{"Sound15"});
  EXPECT_EQ(session().JumpCharging(), 0);
}

TEST_F(JumpScreenTest, KeysDuringTheFlightAreDropped) {
  ui::Timer during(1000);  // fires while the hero is in the air
  int tries = 0;
  during.onTimer = [&] {
    ++tries;
    m().pressKey(vbKeyRight);
    during.setEnabled(false);
  };
  charge(5);
  during.setEnabled(true);
  key(vbKeyX);
  EXPECT_EQ(tries, 1);
  EXPECT_EQ(board().HeroRow, 3);
  EXPECT_EQ(board().HeroCol, 4) << "the arrow pressed in the air did not walk";
}

TEST_F(JumpScreenTest, TheMeterFillsOneColouredSegmentPerLevel) {
  charge(7);
  const QImage& meter = m().PicMeter->surface();
  const int seg = meter.width() / 7;
  EXPECT_EQ(meter.pixelColor(seg / 2, 5), QColor(0, 255, 255));
  EXPECT_EQ(meter.pixelColor(seg * 4 + seg / 2, 5), QColor(0, 0, 128));
  EXPECT_EQ(meter.pixelColor(seg * 6 + seg / 2, 5), QColor(255, 0, 0));
  key(vbKeyX);
  EXPECT_EQ(m().PicMeter->surface().pixelColor(seg * 6 + seg / 2, 5), QColor(Qt::white));
}

// The hidden warp of story stage 16 and the last stage's CLEAR.
class WarpTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // On a pad at (7,3): turned to face up, a charge of 5 jumps three cells into
    // the water at (7,0).
    const std::vector<std::string> warp = {
        "20 20 20 20 20 20 20 32 20 20",
        "20 20 20 20 20 20 20 20 20 20",
        "20 20 20 20 20 20 20 20 20 20",
        "20Y 20 20 20 20 20 20 28@ 20 20",
    };
    writeMap({StageFromPicture(16, warp), StageFromPicture(25, {"20@ 20Y"}), StageFromPicture(30, {"20@ 20Y"})});
    startGame();
  }
};

TEST_F(WarpTest, FallingIntoTheWarpCellOfStageSixteenGoesToStageTwentyFive) {
  playStage(16);
  key(vbKeyShift, ShiftMaskShift);  // down -> left
  key(vbKeyShift, ShiftMaskShift);  // left -> up
  platform::ClearRecordedAudio();
  key(vbKeyX);
  advance(holdFor(5));
  const int64_t t0 = platform::NowMs();
  key(vbKeyX);
  // Flight 2 s, the fall 200 ms, the warp 2 s, the banner 3.5 s and 1.5 s more.
  EXPECT_EQ(platform::NowMs() - t0, 2000 + 200 + 2000 + 3500 + 1500);
  EXPECT_EQ(m().LabelMsg->Caption(), "WARP !!!");
  EXPECT_EQ(m().LabelMsg->BackColor(), QColor(0, 0, 0));
  EXPECT_EQ(sounds(), (QStringList{"Sound14", "Sound13", "Sound0", "Sound2", "Sound23"}));
  EXPECT_TRUE(music().contains("open BGM11"));
  EXPECT_EQ(story().StageNo, 25);
}

TEST_F(WarpTest, TheSameFallInUserPlayIsAMiss) {
  story().UserMapPlay = -1;
  story().StageNo = 16;
  forms().Main().InitialTreat();
  finishIntro();
  key(vbKeyShift, ShiftMaskShift);
  key(vbKeyShift, ShiftMaskShift);
  key(vbKeyX);
  advance(holdFor(5));
  key(vbKeyX);
  EXPECT_EQ(m().LabelMsg->Caption(), "MISS !");
  EXPECT_EQ(story().StageNo, 16);
}

TEST_F(WarpTest, ClearingStageThirtyStartsTheEndingAfterSevenAndAHalfSeconds) {
  playStage(30);
  const int64_t t0 = platform::NowMs();
  key(vbKeyRight);
  // The ending then holds its first picture for 7 s before the banner.
  EXPECT_EQ(platform::NowMs() - t0, 180 + 4500 + 3000 + 7000);
  EXPECT_EQ(story().StageNo, 30) << "no stage 31 is set up";
}
