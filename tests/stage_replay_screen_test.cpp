// Every built-in stage, played through the real play screen from its stored
// solution, as a player presses the keys, ends in CLEAR; and at every pause on
// the way (walk, spin, splash, jump frames, meter, banners) the screen shows
// the play window as it stands.
#include <QFile>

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

class StageReplayTest : public ScreenTest, public ::testing::WithParamInterface<int> {
 protected:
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

TEST_P(StageReplayTest, TheStoredSolutionClearsTheStage) {
  const int stage = GetParam();
  ASSERT_TRUE(QFile::copy(kData + "/MapData.DAT", path("MapData.DAT")));
  std::vector<KeyAction> actions;
  QString error;
  ASSERT_TRUE(ReadSolutionFile(kSolutions + QString("/stage%1.txt").arg(stage, 2, 10, QChar('0')), &actions, &error))
      << error.toStdString();
  ASSERT_FALSE(actions.empty());
  startGame();
  story().StageNo = static_cast<int16_t>(stage);
  game().GoToScreen(2);
  finishIntro();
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
