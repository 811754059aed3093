// Leaving the play screen: F8 to the title, F9 and the close box, with the save
// question when the stage lies beyond the furthest one saved; "戻る" in user play.
#include "common/map_files.h"
#include "play/form_main.h"
#include "shell/form_title.h"
#include "tests/screen_fixture.h"
#include "ui/keys.h"

using namespace ui;

namespace {
const std::vector<std::string> kStage = {"20@ 20 20Y"};
constexpr int F8 = vbKeyF1 + 7, F9 = vbKeyF1 + 8;
}  // namespace

class LeavingTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    QList<QStringList> blocks;
    for (int i = 1; i <= 6; ++i) blocks << StageFromPicture(i, kStage);
    writeMap(blocks);
    startGame();
  }
  // Story play at a stage, with the furthest saved stage given.
  void playAt(int stage, int reached) {
    GS().StageReached = static_cast<int16_t>(reached);
    GS().StageNo = static_cast<int16_t>(stage);
    GoToScreen(2);
    finishIntro();
    ui::AskedMessages().clear();
  }
  int questions() const {
    int n = 0;
    for (const auto& m : ui::AskedMessages())
      if (m.prompt == QString::fromUtf8("セーヴして終了します。")) ++n;
    return n;
  }
  bool recordSaved() const { return QFile::exists(dir.filePath("PlayInfo.DAT")); }
  FormMain& m() { return Forms::Main(); }
};

TEST_F(LeavingTest, F8AtAStageNotBeyondTheFurthestAsksNothing) {
  playAt(2, 4);
  key(F8);
  EXPECT_EQ(questions(), 0);
  EXPECT_FALSE(m().Visible());
  EXPECT_TRUE(Forms::Title().Visible());
  EXPECT_EQ(GS().LeftPlayScreen, -1);
  EXPECT_FALSE(m().TimerPlayTime.Enabled());
}

TEST_F(LeavingTest, F8AnswersYesNoAndCancel) {
  struct Case {
    int answer;
    bool left;
    int reached;
    bool saved;
  };
  const Case cases[] = {{vbYes, true, 5, true}, {vbNo, true, 3, false}, {vbCancel, false, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    QFile::remove(dir.filePath("PlayInfo.DAT"));
    playAt(5, 3);
    answers = {c.answer};
    key(F8);
    EXPECT_EQ(questions(), 1);
    EXPECT_EQ(ui::AskedMessages().back().style & 7, int(vbYesNoCancel));
    EXPECT_EQ(ui::AskedMessages().back().title, QString::fromUtf8("終了"));
    EXPECT_EQ(m().Visible(), !c.left);
    EXPECT_EQ(GS().StageReached, c.reached);
    EXPECT_EQ(recordSaved(), c.saved);
    if (c.left) {
      EXPECT_EQ(Forms::Title().ComboStg->ListCount(), c.reached) << "the list shows stages 1..StageReached";
    } else {
      EXPECT_TRUE(m().TimerPlayTime.Enabled()) << "cancel keeps the stage running with its clock";
      key(F8);  // leave for the next case; answers default to Yes
    }
  }
}

TEST_F(LeavingTest, F9AsksThenEnds) {
  playAt(5, 3);
  answers = {vbCancel};
  key(F9);
  EXPECT_TRUE(m().Visible());
  answers = {vbNo};
  EXPECT_THROW(key(F9), ProgramEnded);
  EXPECT_FALSE(recordSaved());
}

TEST_F(LeavingTest, TheCloseBoxOffersOnlyYesAndNo) {
  playAt(5, 3);
  answers = {vbYes};
  EXPECT_THROW(m().clickCloseBox(), ProgramEnded);
  EXPECT_EQ(ui::AskedMessages().back().style & 7, int(vbYesNo));
  EXPECT_TRUE(recordSaved());
}

TEST_F(LeavingTest, UserPlayHidesTheMenuAndItsShortcutsAndLeavesByBack) {
  writeMap({StageFromPicture(0, kStage), StageFromPicture(3, kStage)}, "YourMD01.DAT");
  GS().UserMapPlay = -1;
  GS().StageNo = 3;
  GS().MapFilePath = path("YourMD01.DAT");
  m().InitialTreat();
  m().Show();
  finishIntro();
  key(F8);
  key(F9);
  EXPECT_TRUE(m().Visible()) << "the hidden menu's shortcuts are dead";
  // Back leads to the slot window; leaving that by its back button shows the title.
  ui::Form::SetModalResponder("FormSelect", [](ui::Form& f) {
    GS().SelectOK = 0;
    f.Hide();
  });
  m().ComTestEnd->click();
  EXPECT_FALSE(m().Visible());
  const QStringList lines = platform::ReadTextLines(path("YourMD01.DAT")).lines;
  EXPECT_FALSE(lines.contains("@00")) << "a test block left in the user map file is removed";
  EXPECT_TRUE(lines.contains("@03"));
  EXPECT_TRUE(Forms::Title().Visible());
}

TEST_F(LeavingTest, TheCloseBoxInUserPlayEndsAtOnce) {
  writeMap({StageFromPicture(3, kStage)}, "YourMD01.DAT");
  GS().UserMapPlay = -1;
  GS().StageNo = 3;
  GS().MapFilePath = path("YourMD01.DAT");
  m().InitialTreat();
  finishIntro();
  EXPECT_THROW(m().clickCloseBox(), ProgramEnded);
  EXPECT_EQ(questions(), 0);
}
