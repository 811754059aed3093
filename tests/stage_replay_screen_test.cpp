// Every built-in stage, played through the real play screen from its stored
// solution, as a player presses the keys, ends in CLEAR; and at every pause on
// the way (walk, spin, splash, jump frames, meter, banners) the screen shows
// the play window as it stands. The companion's stage takes the hero to the
// companion.
#include <QFile>

#include "common/game_text.h"
#include "play/form_main.h"
#include "play/stage_solver.h"
#include "tests/painted.h"
#include "tests/screen_fixture.h"
#include "ui/keys.h"

using namespace ui;

namespace {
const QString kData = QStringLiteral(KORIMO_SOURCE_DIR "/data");
const QString kSolutions = QStringLiteral(KORIMO_SOURCE_DIR "/tests/data/solutions");
}  // namespace

// The shipped stages on the play screen, keys pressed as the player presses them.
class ShippedStageTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_TRUE(QFile::copy(kData + "/MapData.DAT", path("MapData.DAT")));
    startGame();
  }
  void press(const KeyAction& a) {
    switch (a.kind) {
      case KeyKind::Left: key(vbKeyLeft); break;
      case KeyKind::Up: key(vbKeyUp); break;
      case KeyKind::Right: key(vbKeyRight); break;
      case KeyKind::Down: key(vbKeyDown); break;
      case KeyKind::Turn: key(vbKeyShift, ShiftMaskShift); break;
      case KeyKind::Dig: key(vbKeyZ); break;
      case KeyKind::Jump:
        // The meter gains a level every 320 ms after the first X.
        key(vbKeyX);
        advance(320LL * a.charge);
        key(vbKeyX);
        break;
    }
  }
};

class StageReplayTest : public ShippedStageTest, public ::testing::WithParamInterface<int> {};

TEST_P(StageReplayTest, TheStoredSolutionClearsTheStage) {
  const int stage = GetParam();
  std::vector<KeyAction> actions;
  QString error;
  ASSERT_TRUE(ReadSolutionFile(kSolutions + "/stage" + TwoDigits(stage) + ".txt", &actions, &error))
      << error.toStdString();
  ASSERT_FALSE(actions.empty());
  playStage(stage);
  FormMain& m = forms().Main();
  int pauses = 0, unpainted = 0;
  {
    PauseWatch watch([&](int) {
      if (!m.isVisible()) return;
      ++pauses;
      if (!(Painted(m.client()) == Rendered(m.client()))) ++unpainted;
    });
    for (size_t i = 0; i < actions.size(); ++i) {
      ASSERT_EQ(story().StageNo, stage) << "the stage ended early, before action " << i;
      ASSERT_EQ(session().PlayActive(), -1) << "before action " << i;
      press(actions[i]);
    }
  }
  EXPECT_GT(pauses, 0);
  EXPECT_EQ(unpainted, 0) << "pauses that began with changes not yet on the screen, of " << pauses;
  EXPECT_EQ(m.LabelMsg->Caption(), "CLEAR !");
  if (stage < 30) {
    EXPECT_EQ(story().StageNo, stage + 1);
  } else {
    EXPECT_EQ(story().StageNo, 30);
    EXPECT_EQ(story().StageReached, 30) << "the ending has begun";
  }
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, StageReplayTest, ::testing::Range(1, 31),
                         [](const auto& info) { return QString("stage%1").arg(info.param, 2, 10, QChar('0')).toStdString(); });

TEST_F(ShippedStageTest, TheHeroWalksToTheSummonedCompanionAndHearsItsFarewell) {
  playStage(FormMain::CompanionStage);
  FormMain& m = forms().Main();
  for (int i = 0; i < 3; ++i) m.PicMeter->onDblClick();
  ASSERT_TRUE(m.ImgZub->Visible());
  const SolveResult way = ReachCell(board(), session().ZubCol(), session().ZubRow());
  ASSERT_TRUE(way.solved);
  int farewells = 0;
  QString words;
  ui::SetMessageResponder([&](const ui::MessageRecord& msg, QString*) {
    if (msg.title == QString::fromUtf8("凪さんからのメッセージ")) {
      ++farewells;
      words = msg.prompt;
    }
    return int(vbOK);
  });
  for (const KeyAction& a : way.actions) press(a);
  advance(400);
  EXPECT_EQ(board().HeroCol, session().ZubCol());
  EXPECT_EQ(board().HeroRow, session().ZubRow());
  EXPECT_EQ(farewells, 1);
  EXPECT_TRUE(words.contains("WINDFERNS")) << words.toStdString();
  EXPECT_FALSE(m.ImgZub->Visible());
  EXPECT_EQ(session().PlayActive(), -1) << "the stage goes on";
}
