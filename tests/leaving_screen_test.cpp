// Leaving the play screen: F8 to the title, F9 and the close box, with the save
// question when the stage lies beyond the furthest one saved; "戻る" in user play.
#include <sys/wait.h>
#include <unistd.h>

#include "common/map_files.h"
#include "platform/system.h"
#include "play/form_main.h"
#include "shell/form_title.h"
#include "slots/form_select.h"
#include "tests/screen_fixture.h"
#include "ui/keys.h"

using namespace ui;

namespace {
const std::vector<std::string> kStage = {"20@ 20 20Y"};
constexpr int F8 = vbKeyF1 + 7, F9 = vbKeyF1 + 8;
}  // namespace

// The tests choose the saved progress and the stage played, leave, and then read the questions
// asked, the record file and the screens shown. The end of the program arrives as a ProgramEnded
// exception, so a test goes on and can look at the state left behind.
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
    // Progress is set before the stage opens, and the messages are cleared afterwards, so
    // questions() counts only what leaving asks.
    story().StageReached = static_cast<int16_t>(reached);
    playStage(stage);
    ui::AskedMessages().clear();
  }
  // Counts by exact wording and passes over other messages. If the prompt is reworded this text
  // must follow, or the tests that expect 0 would hold without checking anything.
  int questions() const {
    int n = 0;
    for (const auto& m : ui::AskedMessages())
      if (m.prompt == QString::fromUtf8("セーヴして終了します。")) ++n;
    return n;
  }
  bool recordSaved() const { return QFile::exists(dir.filePath("PlayInfo.DAT")); }
};

// Stage 2 with 4 reached lies well inside the saved progress; stage 4 with 4 reached is the
// boundary, and it too must leave without a question or a new record.
TEST_F(LeavingTest, AtAStageNotBeyondTheFurthestNothingIsAsked) {
  playAt(2, 4);
  key(F8);
  EXPECT_EQ(questions(), 0);
  EXPECT_FALSE(m().Visible());
  EXPECT_TRUE(forms().Title().Visible());
  EXPECT_EQ(story().LeftPlayScreen, -1);
  EXPECT_FALSE(m().TimerPlayTime.Enabled());

  const std::pair<const char*, std::function<void()>> ends[] = {
      {"F9", [this] { key(F9); }},
      {"close box", [this] { m().clickCloseBox(); }},
  };
  for (const auto& [name, leave] : ends) {
    SCOPED_TRACE(name);
    playAt(4, 4);
    EXPECT_THROW(leave(), ProgramEnded);
    EXPECT_EQ(questions(), 0);
    EXPECT_FALSE(recordSaved());
    EXPECT_EQ(story().StageReached, 4);
  }
}

// Stage 5 is played with 3 saved. Yes raises StageReached to 5 and writes the record, No leaves
// with 3 and no file, and Cancel changes nothing and stays on the screen.
TEST_F(LeavingTest, F8AndF9AnswerYesNoAndCancel) {
  struct Case {
    int key;
    int answer;
    bool left;
    int reached;
    bool saved;
  };
  const Case cases[] = {{F8, vbYes, true, 5, true},  {F8, vbNo, true, 3, false}, {F8, vbCancel, false, 3, false},
                        {F9, vbYes, true, 5, true},  {F9, vbNo, true, 3, false}, {F9, vbCancel, false, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key == F8 ? "F8" : "F9");
    SCOPED_TRACE(c.answer);
    // A record written by an earlier Yes would make recordSaved() true for the No and Cancel that
    // follow.
    QFile::remove(dir.filePath("PlayInfo.DAT"));
    playAt(5, 3);
    answers = {c.answer};
    const bool ended = endsTheProgram([&] { key(c.key); });
    EXPECT_EQ(ended, c.left && c.key == F9) << "F9 ends the program, F8 shows the title";
    if (ended) {
      EXPECT_EQ(platform::ProcessEndStatus(), ExitQuit);
    }
    EXPECT_EQ(questions(), 1);
    // The low three bits of a message box style hold the set of buttons; the icon and the default
    // button lie above them.
    EXPECT_EQ(ui::AskedMessages().back().style & 7, int(vbYesNoCancel));
    EXPECT_EQ(ui::AskedMessages().back().title, QString::fromUtf8("終了"));
    EXPECT_EQ(story().StageReached, c.reached);
    EXPECT_EQ(recordSaved(), c.saved);
    if (!c.left) {
      EXPECT_TRUE(m().Visible());
      EXPECT_TRUE(m().TimerPlayTime.Enabled()) << "cancel keeps the stage running with its clock";
      key(F8);  // leave for the next case; answers default to Yes
    } else if (c.key == F8) {
      EXPECT_FALSE(m().Visible());
      EXPECT_EQ(forms().Title().ComboStg->ListCount(), c.reached) << "the list shows stages 1..StageReached";
    }
  }
}

// SetUp wrote only stages 1 to 6, so the map is written again up to CompanionStage. The companion
// and the guide both run on timers, which the question must leave running when it is cancelled.
TEST_F(LeavingTest, CancelOnF8KeepsTheCompanionAndTheAnswerGuide) {
  QList<QStringList> blocks;
  for (int i = 1; i <= FormMain::CompanionStage; ++i) blocks << StageFromPicture(i, kStage);
  writeMap(blocks);
  ASSERT_EQ(platform::WriteTextLines(path("a.ANS"), {"@", "001", "011", "@"}), platform::FileStatus::Ok);
  ui::SetModalResponder("FormSD", [this](ui::Form& f) {
    slotWindow().chooser.ChooserOK = -1;
    slotWindow().chooser.ChosenDir = dir.path();
    slotWindow().chooser.ChosenFile = "a.ANS";
    f.Hide();
  });
  playAt(FormMain::CompanionStage, 3);
  for (int i = 0; i < 3; ++i) m().PicMeter->onDblClick();
  m().PicNext->onMouseDown(2, ShiftMaskShift | ShiftMaskCtrl, 0, 0);  // the hidden unlock of the guide
  key('A', ShiftMaskCtrl);
  ASSERT_TRUE(m().TimerZub.Enabled());
  ASSERT_TRUE(m().TimerAns.Enabled());

  answers = {vbCancel};
  key(F8);
  EXPECT_EQ(questions(), 1);
  EXPECT_TRUE(m().Visible());
  EXPECT_TRUE(m().TimerPlayTime.Enabled());
  EXPECT_TRUE(m().TimerZub.Enabled());
  EXPECT_TRUE(m().ImgZub->Visible());
  EXPECT_TRUE(m().ImgZub->Enabled());
  EXPECT_TRUE(m().TimerAns.Enabled());
  EXPECT_TRUE(m().mnuAns->Checked());
  EXPECT_EQ(session().AnswerText(), "001011");
  // The blink may be in either phase here, so its state is noted and then expected to have
  // flipped.
  const bool shown = m().ImgGuide->Visible();
  advance(200);
  EXPECT_NE(m().ImgGuide->Visible(), shown) << "the mark still blinks";
  // One right move uses up three characters: "001011" becomes "011", the second line of the answer
  // file.
  key(vbKeyDown);
  EXPECT_EQ(session().AnswerText(), "011") << "and still leads";
}

TEST_F(LeavingTest, TheCloseBoxOffersOnlyYesAndNo) {
  playAt(5, 3);
  answers = {vbYes};
  // The call leaves by an exception, yet the record must exist afterwards: Yes saves before the
  // program ends.
  EXPECT_THROW(m().clickCloseBox(), ProgramEnded);
  EXPECT_EQ(ui::AskedMessages().back().style & 7, int(vbYesNo));
  EXPECT_TRUE(recordSaved());
}

TEST_F(LeavingTest, UserPlayHidesTheMenuAndItsShortcutsAndLeavesByBack) {
  writeMap({StageFromPicture(0, kStage), StageFromPicture(3, kStage)}, "YourMD01.DAT");
  story().UserMapPlay = -1;
  story().StageNo = 3;
  story().MapFilePath = path("YourMD01.DAT");
  m().InitialTreat();
  m().Show();
  finishIntro();
  key(F8);
  key(F9);
  EXPECT_TRUE(m().Visible()) << "the hidden menu's shortcuts are dead";
  // Back leads to the slot window of user play: an empty slot is refused
  // there, a stored one is played.
  int16_t userPlayShown = 0;
  QStringList blockZero;
  // The responder runs while the slot window is open, so the mode and the map file are noted
  // before a slot is chosen. Slot 5 has no block in the file and keeps the window open; slot 3 has
  // one, and play starts again from it.
  ui::SetModalResponder("FormSelect", [&](ui::Form& f) {
    auto& s = static_cast<FormSelect&>(f);
    userPlayShown = story().UserMapPlay;
    blockZero = platform::ReadTextLines(path("YourMD01.DAT")).lines;
    s.HScrMap->setValue(1);
    s.OptStage[5]->setValue(true);
    s.ComOK_Click();
    EXPECT_TRUE(s.Visible()) << "an empty slot is refused in user play";
    s.OptStage[3]->setValue(true);
    s.ComOK_Click();
  });
  m().ComTestEnd->click();
  EXPECT_EQ(userPlayShown, -1);
  EXPECT_FALSE(blockZero.contains("@00")) << "a test block left in the user map file is removed";
  EXPECT_TRUE(blockZero.contains("@03"));
  EXPECT_TRUE(sounds().contains("Sound6"));
  EXPECT_TRUE(m().Visible());
  EXPECT_EQ(story().UserMapPlay, -1);
  EXPECT_EQ(story().StageNo, 3);
  EXPECT_TRUE(m().ComTestEnd->isVisibleTo(&m()));
}

TEST_F(LeavingTest, TheCloseBoxInUserPlayEndsAtOnce) {
  writeMap({StageFromPicture(3, kStage)}, "YourMD01.DAT");
  story().UserMapPlay = -1;
  story().StageNo = 3;
  story().MapFilePath = path("YourMD01.DAT");
  m().InitialTreat();
  finishIntro();
  EXPECT_THROW(m().clickCloseBox(), ProgramEnded);
  EXPECT_EQ(questions(), 0);
}

// The status reaches whoever started the process: a launcher tells the end
// after a fatal error from a quit.
TEST(ProcessEnd, TheExitStatusReachesTheLauncher) {
  for (int status : {int(ExitQuit), int(ExitFatalError)}) {
    SCOPED_TRACE(status);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Only the child's copy of the hook is removed, so EndProcess really ends the child while
      // the parent keeps its own. Were the call to return, the child would run on into the
      // parent's checks.
      platform::SetProcessEndHook(nullptr);
      platform::EndProcess(status);
    }
    int waited = 0;
    ASSERT_EQ(waitpid(child, &waited, 0), child);
    // WEXITSTATUS has a meaning only for a child that exited, not for one killed by a signal.
    ASSERT_TRUE(WIFEXITED(waited));
    EXPECT_EQ(WEXITSTATUS(waited), status);
  }
}
