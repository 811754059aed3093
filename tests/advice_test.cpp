// The advice of the built-in stages (the advice file, the adviser's picture and
// the advice box) and the companion summoned from the jump meter.
#include <QApplication>

#include "common/game_text.h"
#include "play/advice_file.h"
#include "play/form_advice.h"
#include "play/form_main.h"
#include "tests/screen_fixture.h"
#include "ui/controls.h"
#include "ui/keys.h"

using namespace ui;

namespace {
// The last advice line gets this ending too, so a section holding just "a" is expected as "a\r\n".
const QString CRLF = "\r\n";

// One call of FindAdvice(): the file as a list of lines, the stage asked for, and the text and cut
// flag expected back. A closing empty string in the list stands for a line break after the last
// real line, and it matters: it tells an ended section from a cut one.
struct AdviceCase {
  const char* name;
  QStringList lines;
  int stage;
  QString text;
  bool cut;
};

// A start line must be exactly "@" and two digits, so for stage 7 neither "@7", "@07 " nor " @07"
// matches, while an end line need only begin with "*". The cut flag is expected once the start
// line is found and the list runs out at or before the end line: "@07", "a", "b", "*" is cut but
// keeps its text, and a further "" after "*" would make it whole.
const AdviceCase kAdviceCases[] = {
    {"two lines", {"@07", "first", "second", "*", ""}, 7, "first" + CRLF + "second" + CRLF, false},
    {"no section for the stage", {"@06", "six", "*", ""}, 7, "", false},
    {"no advice lines", {"@07", "*", ""}, 7, "", false},
    {"one digit is not the start", {"@7", "x", "*", ""}, 7, "", false},
    {"a blank after the number", {"@07 ", "x", "*", ""}, 7, "", false},
    {"a blank before the @", {" @07", "x", "*", ""}, 7, "", false},
    {"@ and empty lines inside are advice", {"@07", "@08", "", "end", "*", ""}, 7,
     "@08" + CRLF + CRLF + "end" + CRLF, false},
    {"the end line's rest is not read", {"@07", "a", "*** more", "b", ""}, 7, "a" + CRLF, false},
    {"the first of two sections counts", {"@07", "one", "*", "@07", "two", "*", ""}, 7, "one" + CRLF, false},
    {"sections in any order, lines between skipped",
     {"header", "@30", "thirty", "*", "between", "@05", "five", "*", ""}, 5, "five" + CRLF, false},
    {"stage thirty", {"@05", "five", "*", "@30", "thirty", "*", ""}, 30, "thirty" + CRLF, false},
    {"the end line is the file's last line", {"@07", "a", "b", "*"}, 7, "a" + CRLF + "b" + CRLF, true},
    {"no end line at all", {"@07", "a", "b", "c"}, 7, "a" + CRLF + "b" + CRLF, true},
    {"the start line is the last line", {"x", "@07"}, 7, "", true},
    {"an empty file", {}, 7, "", false},
};
}  // namespace

// Works on the lists directly, without a file or a screen, so a failure here lies in the search
// and not in reading or decoding.
TEST(AdviceFileTest, SectionsOfTheAdviceFile) {
  for (const AdviceCase& c : kAdviceCases) {
    SCOPED_TRACE(c.name);
    const AdviceSection s = FindAdvice(c.lines, c.stage);
    EXPECT_EQ(s.text, c.text);
    EXPECT_EQ(s.cut, c.cut);
  }
}

namespace {
// Story stages 12 and 13 (the companion's): the hero one cell left of the
// companion's cell (9, 0), facing right; a flower far off keeps the stage open.
const std::vector<std::string> kCorner = {
    "20 20 20 20 20 20 20 20 20@ 20",
    "20 20 20 20 20 20 20 20 28 20",
    "20 20 20 20 20 20 20 20 20 20",
    "20Y",
};
}  // namespace

// Runs the play screen over thirteen stages that share one picture, so a test may pick a stage by
// its number alone and still know where the hero stands.
class AdviceScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    QList<QStringList> blocks;
    for (int n = 1; n <= 13; ++n) blocks << StageFromPicture(n, kCorner);
    writeMap(blocks);
    startGame();
  }
  // Takes raw bytes for contents that a list of lines cannot express, such as an invalid
  // character. A failed ASSERT leaves only this helper, not the test that called it.
  void writeAdvice(const QByteArray& bytes) {
    QFile f(path("Advice.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  void writeAdvice(const QStringList& lines) {
    ASSERT_EQ(platform::WriteTextLines(path("Advice.dat"), lines), platform::FileStatus::Ok);
  }
  // The stage in story play, user play or a test play (whose block 00 is
  // added to the map file), up to the end of its intro.
  void play(int stage, int16_t userPlay = 0, bool test = false) {
    // All three mode fields are set on each call, so a loop over cases does not carry user or test
    // play from one pass into the next.
    story().StageNo = static_cast<int16_t>(stage);
    story().UserMapPlay = userPlay;
    story().TestPlay = test;
    if (test) {
      QStringList lines = platform::ReadTextLines(path("MapData.DAT")).lines;
      lines << StageFromPicture(0, kCorner);
      ASSERT_EQ(platform::WriteTextLines(path("MapData.DAT"), lines), platform::FileStatus::Ok);
    }
    openPlayScreen();
    // Messages from before this point are dropped, so later counts such as farewells() cover only
    // what the test itself causes.
    ui::AskedMessages().clear();
  }
  int modalShows = 0;
  QString shownAdvice;
  // Stands in for the player in the modal box. It has to be installed before the adviser is
  // clicked, because it runs while the box is open; it copies the caption first and then presses
  // the button that closes the box.
  void answerAdviceBox() {
    SetModalResponder("FormAdvice", [this](Form& f) {
      ++modalShows;
      auto& box = static_cast<FormAdvice&>(f);
      shownAdvice = box.LabelAdvice->Caption();
      box.ComAR->click();
    });
  }
};

// The section for stage 6 comes first to show that the stage number selects the text, not the
// position in the file.
TEST_F(AdviceScreenTest, ClickOnTheAdviserShowsTheStagesAdviceInTheBox) {
  writeAdvice(QStringList{"@06", "not this", "*", "@07", U("ジャンプ台を使おう。"), U("花の順番に注意。"), "*", ""});
  answerAdviceBox();
  play(7);
  EXPECT_EQ(session().AdviceText(), U("ジャンプ台を使おう。\r\n花の順番に注意。\r\n"));
  EXPECT_TRUE(m().PicAdvice->isVisible());
  m().PicAdvice->onClick();
  EXPECT_EQ(sounds(), QStringList{"Sound21"});
  EXPECT_EQ(modalShows, 1);
  EXPECT_EQ(shownAdvice, session().AdviceText());
  EXPECT_FALSE(forms().Advice().Visible()) << "了解 closes the box";
}

// A section with no lines is treated like a missing one: both give empty advice, so the click
// plays the other sound and the box stays shut. The exact sound list in the second pass relies on
// play() starting with no sounds recorded.
TEST_F(AdviceScreenTest, NoAdviceGivesSoundTwentyTwoAndNoBox) {
  struct Case {
    const char* name;
    QStringList lines;
  };
  const Case cases[] = {
      {"no section", {"@06", "six", "*", ""}},
      {"a section without lines", {"@07", "*", ""}},
  };
  answerAdviceBox();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeAdvice(c.lines);
    play(7);
    m().PicAdvice->onClick();
    EXPECT_EQ(sounds(), QStringList{"Sound22"});
    EXPECT_EQ(modalShows, 0);
  }
}

// The list has no closing empty string, so the file stops right after its "*" line and counts as
// cut. The beep comes during set-up, which is why the running total is read before play().
TEST_F(AdviceScreenTest, ACutSectionBeepsAtSetUpAndKeepsItsAdvice) {
  writeAdvice(QStringList{"@07", "a", "b", "*"});
  const int beeps = ui::BeepCount();
  play(7);
  EXPECT_EQ(ui::BeepCount(), beeps + 1);
  EXPECT_EQ(session().AdviceText(), "a\r\nb\r\n");
}

TEST_F(AdviceScreenTest, MissingHugeAndBrokenAdviceFilesGiveNoAdvice) {
  const int beeps = ui::BeepCount();
  play(7);  // no file at all
  EXPECT_EQ(session().AdviceText(), "");
  // The section itself is well formed, so the empty advice comes from the size of the file, a
  // little over 5 MB.
  writeAdvice(QByteArray("@07\r\n") + QByteArray(5 * 1024 * 1024, 'x') + "\r\n*\r\n\r\n");
  play(7);
  EXPECT_EQ(session().AdviceText(), "");
  writeAdvice(QByteArray("@07\r\n\x81\r\n*\r\n\r\n"));  // a cut double-byte character
  play(7);
  // Only the number of line ends is checked: the broken line is kept as one line, whatever its bad
  // byte is turned into. Like the missing and the huge file, it causes no beep.
  EXPECT_EQ(session().AdviceText().count("\r\n"), 1);
  EXPECT_EQ(ui::BeepCount(), beeps);
}

// The file does hold advice for stage 7, so an empty text shows that the mode kept it out. The
// second play() sets user play back to 0 and so tests the test-play flag alone.
TEST_F(AdviceScreenTest, UserAndTestPlayHideTheAdviser) {
  writeAdvice(QStringList{"@07", "seven", "*", ""});
  play(7, -1);
  EXPECT_FALSE(m().PicAdvice->isVisible());
  EXPECT_EQ(session().AdviceText(), "") << "the file is not searched";
  play(7, 0, true);
  EXPECT_FALSE(m().PicAdvice->isVisible());
  EXPECT_EQ(session().AdviceText(), "");
}

TEST_F(AdviceScreenTest, TheAdviceBoxHasOnlyItsButtonAsAWayOut) {
  FormAdvice& box = forms().Advice();
  EXPECT_EQ(box.Caption(), "Advice from TORVEN");
  EXPECT_EQ(box.ComAR->text(), U("了解"));
  EXPECT_EQ(box.LabelAdvice->BackColor(), QColor(255, 255, 192));
  EXPECT_TRUE(box.LabelAdvice->wordWrap());
  box.Show();
  // Shown without a modal loop here, so the test can try the close box and look at the result
  // before it presses the button.
  box.clickCloseBox();
  EXPECT_TRUE(box.Visible()) << "no close box";
  box.ComAR->click();
  EXPECT_FALSE(box.Visible());
}

// Input must be blocked by the open box while timers keep running. The key is therefore sent to
// the window rather than to a handler, and the same key is sent again afterwards to prove that it
// would have walked.
TEST_F(AdviceScreenTest, TheAdviceBoxIsModal) {
  writeAdvice(QStringList{"@07", "seven", "*", ""});
  play(7);
  // A key press as the window system brings it to the play window.
  auto pressRight = [this] { SendKey(&m(), Qt::Key_Right); };
  ASSERT_NE(m().windowHandle(), nullptr);
  // Starting at -1 makes the column check fail if the responder never runs.
  int col = -1, seconds = 0;
  SetModalResponder("FormAdvice", [&](Form& f) {
    EXPECT_EQ(QApplication::activeModalWidget(), &f);
    seconds = story().PlaySeconds;
    pressRight();
    // Three seconds pass inside the modal call. The hero must still be in column 8 at the end of
    // them, while the play-time clock must have gained at least 3.
    advance(3000);
    col = board().HeroCol;
    static_cast<FormAdvice&>(f).ComAR->click();
  });
  m().PicAdvice->onClick();
  EXPECT_EQ(col, 8) << "the play screen takes no input while the box is open";
  EXPECT_GE(story().PlaySeconds, seconds + 3) << "its clock goes on";
  pressRight();
  EXPECT_EQ(board().HeroCol, 9) << "once the box is closed, the same key walks";
}

// ---------------------------------------------------------------------------
// The companion.

class CompanionTest : public AdviceScreenTest {
 protected:
  // Calls the meter's handler directly, so no time passes between the clicks.
  void dblClicks(int n) {
    for (int i = 0; i < n; ++i) m().PicMeter->onDblClick();
  }
  // Counts the farewells among the messages asked since play() last cleared the list.
  int farewells() const {
    int n = 0;
    for (const auto& msg : ui::AskedMessages())
      if (msg.title == U("凪さんからのメッセージ")) ++n;
    return n;
  }
};

// Two double clicks have no visible effect; the third summons the companion and sets the count
// back to 0. A cell is 480 twips wide, so column 9 puts its left edge at 4320.
TEST_F(CompanionTest, ThirdDoubleClickSummonsItToTheTopRightCell) {
  play(FormMain::CompanionStage);
  dblClicks(2);
  EXPECT_FALSE(m().TimerZub.Enabled());
  EXPECT_TRUE(sounds().isEmpty());
  dblClicks(1);
  EXPECT_EQ(sounds(), QStringList{"Sound12"});
  EXPECT_TRUE(m().ImgZub->Visible());
  EXPECT_TRUE(m().TimerZub.Enabled());
  EXPECT_EQ(m().ImgZub->LeftTwips(), 9 * 480);
  EXPECT_EQ(m().ImgZub->TopTwips(), 0);
  EXPECT_EQ(session().ZubCol(), 9);
  EXPECT_EQ(session().ZubRow(), 0);
  EXPECT_EQ(m().MeterClicks, 0);
}

// One tick is 400 ms. The cycle is 0, 0, 1, 2, 3, 3, 2, 1, and the last four entries check that it
// starts over. The hero stays in column 8, so no farewell interrupts it.
TEST_F(CompanionTest, ItAnimatesBackAndForthEightTicksToACycle) {
  play(FormMain::CompanionStage);
  dblClicks(3);
  const int expected[] = {0, 0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2};
  for (int frame : expected) {
    advance(400);
    EXPECT_EQ(m().ImgZub->Picture(), m().PicZub[frame]) << "frame " << frame;
  }
}

// Each case breaks one condition. A zero count alone would prove little, as a successful summoning
// also resets it, so the timer and the sounds are checked as well.
TEST_F(CompanionTest, OnlyTheCompanionsStageInStoryPlayCounts) {
  struct Case {
    const char* name;
    int stage;
    int16_t user;
    bool test;
  };
  const Case cases[] = {
      {"another story stage", FormMain::CompanionStage - 1, 0, false},
      {"user play", FormMain::CompanionStage, -1, false},
      {"test play", FormMain::CompanionStage, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    play(c.stage, c.user, c.test);
    dblClicks(3);
    EXPECT_FALSE(m().TimerZub.Enabled());
    EXPECT_EQ(m().MeterClicks, 0) << "nothing counted";
    EXPECT_TRUE(sounds().isEmpty());
  }
}

// Of four clicks, three summon it and the fourth is ignored, leaving 0 and not 1. After it has
// left, two clicks before a retry and one after add up to three, so a retry must not clear the
// count.
TEST_F(CompanionTest, ClicksWhileItIsThereAreNotCountedAndTheCountSurvivesARetry) {
  play(FormMain::CompanionStage);
  dblClicks(4);
  EXPECT_EQ(m().MeterClicks, 0) << "the fourth is not counted";
  key(vbKeyDelete);  // GIVE UP: it leaves without a word
  EXPECT_FALSE(m().ImgZub->Visible());
  EXPECT_FALSE(m().TimerZub.Enabled());
  EXPECT_EQ(farewells(), 0);
  finishIntro();
  dblClicks(2);
  key(vbKeyDelete);
  finishIntro();
  platform::ClearRecordedAudio();
  dblClicks(1);
  EXPECT_TRUE(m().TimerZub.Enabled()) << "two before the retry, one after";
  EXPECT_EQ(sounds(), QStringList{"Sound12"});
}

TEST_F(CompanionTest, TheHeroReachingItsCellBringsTheFarewell) {
  play(FormMain::CompanionStage);
  dblClicks(3);
  // Removes the Sound12 of the summoning, so the one expected below belongs to the farewell.
  platform::ClearRecordedAudio();
  key(vbKeyRight);
  // The meeting is noticed by the companion's timer and not by the walk, so one tick must pass
  // after the key.
  advance(400);
  ASSERT_EQ(farewells(), 1);
  const auto& msg = ui::AskedMessages().back();
  EXPECT_EQ(msg.prompt, U("合言葉は、\r「WINDFERNS」だ。\r\rじゃあな！また会おうや。"));
  EXPECT_EQ(msg.style, vbOKOnly);
  EXPECT_EQ(sounds(), (QStringList{"Sound0", "Sound12"}));
  EXPECT_FALSE(m().ImgZub->Visible());
  EXPECT_FALSE(m().TimerZub.Enabled());
  // Time for five more ticks, none of which may bring a second farewell.
  advance(2000);
  EXPECT_EQ(farewells(), 1);
  dblClicks(3);
  EXPECT_TRUE(m().TimerZub.Enabled()) << "three more bring it back";
}

// Timers can fire while the message is still open, so the companion's own tick could run again
// inside its farewell. The responder forces this by advancing the clock 2000 ms, or five ticks,
// before it answers.
TEST_F(CompanionTest, TicksWhileTheFarewellIsOpenDoNothing) {
  play(FormMain::CompanionStage);
  dblClicks(3);
  key(vbKeyRight);
  int openFarewells = 0;
  ui::SetMessageResponder([&](const ui::MessageRecord&, QString*) {
    // The player reads the box for a while; the play screen's timers go on.
    if (++openFarewells == 1) platform::AdvanceMs(2000);
    return int(vbOK);
  });
  platform::ClearRecordedAudio();
  const int seconds = story().PlaySeconds;
  advance(400);
  EXPECT_EQ(openFarewells, 1) << "only one farewell is ever open";
  EXPECT_GE(story().PlaySeconds, seconds + 2) << "the play-time clock went on meanwhile";
  EXPECT_EQ(sounds().count("Sound12"), 1);
  EXPECT_FALSE(m().TimerZub.Enabled());
  advance(2000);
  EXPECT_EQ(openFarewells, 1);
}

// The hero is already on (9, 0) when the companion appears there, so the first tick must find the
// meeting without any further step.
TEST_F(CompanionTest, SummonedOntoTheHerosCellItSaysGoodbyeAtTheFirstTick) {
  play(FormMain::CompanionStage);
  key(vbKeyRight);
  dblClicks(3);
  advance(400);
  EXPECT_EQ(farewells(), 1);
  EXPECT_EQ(m().ZubFrame, 0) << "no frame was shown";
}

// play() is not used because it runs on to the end of the intro. The clicks come before
// finishIntro(), which must leave the companion in place.
TEST_F(CompanionTest, DoubleClicksDuringTheIntroCount) {
  story().StageNo = FormMain::CompanionStage;
  m().InitialTreat();
  m().Show();
  dblClicks(3);
  EXPECT_TRUE(m().TimerZub.Enabled());
  finishIntro();
  EXPECT_TRUE(m().ImgZub->Visible()) << "set-up leaves it be";
}
