// The answer guide: recording an answer-making test play, the answer files
// (*.ANS) written and read back, and the blinking mark that leads through a
// loaded answer.
#include "common/game_text.h"
#include "play/answer_file.h"
#include "play/form_main.h"
#include "slots/form_sd.h"
#include "tests/screen_fixture.h"
#include "ui/keys.h"
#include "ui/menu.h"

using namespace ui;

namespace {

// Expected result of ReadAnswerSteps(): the step lines joined without separators, and whether the
// file counts as an answer. The two are separate, as a refused file may still yield steps.
struct StepsCase {
  const char* name;
  QStringList lines;
  QString steps;
  bool accepted;
};

// Lines of "@" open and close a section in turn, and a step line gives at most its first three
// characters: "045", "2460" and "13" become 045, 246 and 13, with nothing padded. With "@", "045",
// "@", "@", "146" the second section is never closed, so the steps are 045146 but the file is
// refused.
const StepsCase kStepsCases[] = {
    {"a written file", {"[a.ANS]", "<Korimo Answer Data>", "", "@", "045", "146", "", "@"}, "045146", true},
    {"long and short step lines", {"@", "045", "2460", "13", "@"}, "04524613", true},
    {"title and tag are not examined", {"anything", "@", "001", "@", "trailing"}, "001", true},
    {"several sections are joined", {"@", "001", "@", "x", "@", "110", "@"}, "001110", true},
    {"no section", {"[a.ANS]", "<Korimo Answer Data>", "045"}, "", false},
    {"the last section left open", {"@", "045", "@", "@", "146"}, "045146", false},
    {"only empty lines inside", {"@", "", "", "@"}, "", false},
    {"an empty file", {}, "", false},
};
}  // namespace

// Checks the reader on plain lists; the malformed files further down go through the same rules by
// way of the play screen.
TEST(AnswerFileTest, StepsOfAnAnswerFile) {
  for (const StepsCase& c : kStepsCases) {
    SCOPED_TRACE(c.name);
    const AnswerSteps s = ReadAnswerSteps(c.lines);
    EXPECT_EQ(s.steps, c.steps);
    EXPECT_EQ(s.accepted, c.accepted);
  }
}

// The whole record is one line to the writer, with its carriage returns inside. Thus "045\r146\r"
// ends up as "146\r\r\n" before the closing "@", and the reader has to accept a bare carriage
// return as a line end to get the steps back.
TEST(AnswerFileTest, TheFileSeparatesStepsByBareCarriageReturns) {
  QTemporaryDir dir;
  const QString file = dir.filePath("a.ANS");
  struct Case {
    QString record;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"045\r146\r", "[a.ANS]\r\n<Korimo Answer Data>\r\n\r\n@\r\n045\r146\r\r\n@\r\n"},
      {"", "[a.ANS]\r\n<Korimo Answer Data>\r\n\r\n@\r\n\r\n@\r\n"},
  };
  // The order of the cases matters: the last one leaves a file with an empty record, which the
  // first check after the loop reads.
  for (const Case& c : cases) {
    ASSERT_EQ(platform::WriteTextLines(file, AnswerFileLines("a.ANS", c.record)), platform::FileStatus::Ok);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), c.bytes);
  }
  // Read back, the recording becomes the guide's text.
  EXPECT_EQ(ReadAnswerSteps(platform::ReadTextLines(file).lines).accepted, false) << "no steps";
  platform::WriteTextLines(file, AnswerFileLines("a.ANS", "045\r146\r"));
  EXPECT_EQ(ReadAnswerSteps(platform::ReadTextLines(file).lines).steps, "045146");
}

// Slashes and backslashes are dropped, while dots and colons stay: "../up" becomes "..up.ANS". If
// nothing is left, as with "/", the name is empty and not a bare ".ANS".
TEST(AnswerFileTest, ATypedNameIsAFileNameNeverAPath) {
  const std::pair<QString, QString> cases[] = {
      {"stage", "stage.ANS"},          {U("柚の答え"), U("柚の答え.ANS")}, {"../up", "..up.ANS"},
      {"C:\\dir\\x", "C:dirx.ANS"},    {"/", ""},                         {"", ""},
  };
  for (const auto& [typed, name] : cases) EXPECT_EQ(AnswerFileName(typed), name) << typed.toStdString();
}

// ---------------------------------------------------------------------------
// On the play screen.

namespace {
// Hero at (0,0); a jump pad at (1,1); the flower at (1,4) ends the stage.
const std::vector<std::string> kCourse = {
    "20@ 20 20 20",
    "20 28 20 20",
    "20 20 20 20",
    "20 20 20 20",
    "20 20Y 20 20",
};
// The steps that clear it: walk down, walk right onto the pad, dig (2,1), turn
// down, a two-cell jump to (1,3), walk onto the flower.
const QString kCourseRecord = "001\r011\r121\r213\r014\r";
}  // namespace

// Drives recording, saving and guiding on the play screen, with message boxes and the file chooser
// answered from the fields below. The course is stored both as block 0 and as stage 1, so test
// play and user play meet the same cells. A step is three digits, kind, column and row, with kind
// 0 for a walk, 1 for a dig and 2 for a landing: 213 is a landing on (1,3).
class AnswerGuideTest : public ScreenTest {
 protected:
  // The folder the chooser reports. A test may point it at a folder that does not exist to make a
  // write fail.
  QString answerDir;
  int chooserShows = 0;
  // Copied while the chooser is open, since a save gives it other texts only for that time.
  QString chooserCaption, chooserButton, chooserMessage;
  bool fileListEnabled = true;
  QString typedName;       // what the input box answers; empty = cancel
  QString pickedFile;      // what the chooser confirms, or empty = cancel

  void SetUp() override {
    ScreenTest::SetUp();
    writeMap({StageFromPicture(0, kCourse), StageFromPicture(1, kCourse)});
    QDir(dir.path()).mkdir("answers");
    answerDir = dir.filePath("answers");
    startGame();
    // Answers OK even for an empty name, so it is the empty text that stands for a cancelled input
    // box.
    ui::SetMessageResponder([this](const MessageRecord& m, QString* text) {
      if (m.isInput) {
        *text = typedName;
        return int(vbOK);
      }
      return int(vbOK);
    });
    SetModalResponder("FormSD", [this](Form& f) {
      auto& sd = static_cast<FormSD&>(f);
      ++chooserShows;
      chooserCaption = sd.Caption();
      chooserButton = sd.ComDet->text();
      chooserMessage = sd.LabelMsg->Caption();
      fileListEnabled = sd.FileSD->isEnabled();
      // -1 stands for a confirmed choice and 0 for a cancelled one. The folder and file are filled
      // in only when confirmed, and hiding the form ends the modal call.
      slotWindow().chooser.ChooserOK = pickedFile.isEmpty() ? 0 : -1;
      if (!pickedFile.isEmpty()) {
        slotWindow().chooser.ChosenDir = answerDir;
        slotWindow().chooser.ChosenFile = pickedFile;
      }
      sd.Hide();
    });
  }
  // The record outlives a run, so it is emptied here before the screen opens; otherwise steps from
  // earlier play would stand in front of the new ones.
  void testPlay(bool answerMaking) {
    story().StageNo = 1;
    story().TestPlay = true;
    session().setAnswerText(QString());
    story().AnsMake = answerMaking;
    openPlayScreen();
  }
  // Leaves the test-play flag as it is, so a test that comes from testPlay() must clear that flag
  // itself.
  void userPlay() {
    story().StageNo = 1;
    story().UserMapPlay = -1;
    openPlayScreen();
  }
  void writeAnswer(const QString& name, const QStringList& lines) {
    ASSERT_EQ(platform::WriteTextLines(QDir(answerDir).filePath(name), lines), platform::FileStatus::Ok);
  }
  // Needs the guide to be stopped, because Ctrl+A ends a running guide instead of opening the
  // chooser. Sounds are cleared first, so later counts start with the loading.
  void loadAnswer(const QString& name) {
    pickedFile = name;
    platform::ClearRecordedAudio();
    key('A', ShiftMaskCtrl);
  }
  // The course as the player makes it, up to the landing on (1,3).
  void walkToLanding() {
    key(vbKeyDown);
    key(vbKeyRight);
    key(vbKeyZ);
    key(vbKeyShift, ShiftMaskShift);  // right -> down
    key(vbKeyX);
    // The time between the two presses sets the length of the jump: three times 320 ms gives two
    // cells, from (1,1) to (1,3), while a single 320 ms gives one.
    advance(320 * 3);
    key(vbKeyX);
  }
  QStringList messageTitles() const {
    QStringList out;
    for (const auto& msg : AskedMessages()) out << msg.title;
    return out;
  }
  int count(const QString& sound) const { return static_cast<int>(sounds().count(sound)); }
  // The mark's position in twips divided by the cell size of 480 gives its column and row.
  std::pair<int, int> markCell() { return {int(m().ImgGuide->LeftTwips() / 480), int(m().ImgGuide->TopTwips() / 480)}; }
};

// Follows one recording from the first step to the saved file. The last walk clears the stage and
// runs the whole save dialogue before key() returns, so the messages, the chooser's texts and the
// file can be checked straight after it.
TEST_F(AnswerGuideTest, AnAnswerMakingTestPlayRecordsEveryStepAndSavesThemAfterClear) {
  editor().StageComment = U("近道");
  typedName = U("近道");
  // Any text that is not empty confirms the chooser. A save takes only the folder from it, and the
  // file name comes from the input box.
  pickedFile = "-";  // the chooser confirms a folder
  testPlay(true);
  walkToLanding();
  EXPECT_EQ(session().AnswerText(), "001\r011\r121\r213\r");
  key(vbKeyDown);  // onto the flower: CLEAR, then the answer is saved
  EXPECT_EQ(session().AnswerText(), kCourseRecord) << "the record stays for the next run";

  const MessageRecord& input = AskedMessages().front();
  EXPECT_TRUE(input.isInput);
  EXPECT_EQ(input.prompt, U("ファイル名を入力してください。\r拡張子(.ANS)は不要です。"));
  EXPECT_EQ(input.title, U("アンサーファイル保存"));
  EXPECT_EQ(input.defaultText, U("近道"));
  EXPECT_EQ(chooserCaption, U("アンサーファイルの保存"));
  EXPECT_EQ(chooserButton, U("保存"));
  EXPECT_EQ(chooserMessage, U("[近道.ANS]を保存する場所を指定してください。"));
  EXPECT_FALSE(fileListEnabled) << "only a folder is chosen";
  // The file list is switched off just for the save, so it must be usable again once the chooser
  // has closed.
  EXPECT_TRUE(forms().SD().FileSD->isEnabled());
  EXPECT_NE(forms().SD().Caption(), U("アンサーファイルの保存")) << "the chooser's own caption comes back";

  QFile f(QDir(answerDir).filePath(U("近道.ANS")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The extra line end after the record is the writer's own, added behind the carriage return of
  // the last step.
  EXPECT_EQ(platform::DecodeCp932(f.readAll()),
            U("[近道.ANS]\r\n<Korimo Answer Data>\r\n\r\n@\r\n") + kCourseRecord + "\r\n@\r\n");
  EXPECT_TRUE(sounds().contains("Sound20"));
  EXPECT_EQ(session().StageRunning(), 0) << "the test stage starts again";
}

// Recording needs both conditions, so each half of the test takes one away: first the
// answer-making mode, then the test play.
TEST_F(AnswerGuideTest, NothingIsRecordedWithoutTheAnswerMakingMode) {
  testPlay(false);
  walkToLanding();
  EXPECT_EQ(session().AnswerText(), "");
  story().TestPlay = false;
  userPlay();
  story().AnsMake = true;
  walkToLanding();
  EXPECT_EQ(session().AnswerText(), "") << "only a test play records";
}

// Without the turn the jump goes right, into the cell (2,1) dug just before. The record therefore
// holds the dig 121 and the landing 221, and the next try adds its 001 behind them instead of
// starting afresh.
TEST_F(AnswerGuideTest, ALandingThatMissesIsRecordedAndTheRetryKeepsTheRecord) {
  testPlay(true);
  key(vbKeyDown);
  key(vbKeyRight);
  key(vbKeyZ);
  key(vbKeyX);
  advance(320);
  key(vbKeyX);  // one cell, into the fresh hole: MISS
  ASSERT_EQ(m().LabelMsg->Caption(), "MISS !");
  EXPECT_EQ(session().AnswerText(), "001\r011\r121\r221\r");
  finishIntro();
  key(vbKeyDown);
  EXPECT_EQ(session().AnswerText(), "001\r011\r121\r221\r001\r");
}

// A comment of the form "24/05/01 12:00:00" is not offered as a name, while "2024/05/01", with a
// four-digit year and no time, is kept as ordinary text. The input box is answered with an empty
// name, so each pass ends after one message.
TEST_F(AnswerGuideTest, TheDefaultNameIsTheCommentUnlessItIsADate) {
  const std::pair<QString, QString> cases[] = {
      {"24/05/01 12:00:00", ""}, {"2024/05/01", "2024/05/01"}, {"my stage", "my stage"}, {"", ""}};
  for (const auto& [comment, offered] : cases) {
    AskedMessages().clear();
    editor().StageComment = comment;
    typedName.clear();
    m().SaveAnsData();
    ASSERT_EQ(AskedMessages().size(), 1u);
    EXPECT_EQ(AskedMessages()[0].defaultText, offered);
  }
  EXPECT_EQ(chooserShows, 0) << "an empty name ends the dialogue";
}

// The name is accepted but the folder is not, and the dialogue ends there: no file, no sound and
// no second question.
TEST_F(AnswerGuideTest, CancellingTheChooserSavesNothing) {
  typedName = "kept";
  pickedFile.clear();
  m().SaveAnsData();
  EXPECT_EQ(chooserShows, 1);
  EXPECT_TRUE(QDir(answerDir).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(sounds().isEmpty());
}

// The three messages are the name, the error and the name again. The default comes from the stage
// comment each time, and the mouse pointer must be back to normal even though the write failed.
TEST_F(AnswerGuideTest, AFailedWriteSaysSoAndStartsTheDialogueAgain) {
  session().setAnswerText("001\r");
  editor().StageComment = "name";
  typedName = "name";
  pickedFile = "-";
  answerDir = dir.filePath("no such folder");
  int inputs = 0;
  // Replaces the fixture's responder, because a fixed name would fail again and again. The second
  // input is answered with an empty name, which ends the dialogue.
  ui::SetMessageResponder([&](const MessageRecord& msg, QString* text) {
    if (msg.isInput) *text = ++inputs == 1 ? QString("name") : QString();
    return int(vbOK);
  });
  m().SaveAnsData();
  ASSERT_EQ(AskedMessages().size(), 3u);
  EXPECT_EQ(AskedMessages()[1].prompt,
            "[ " + QDir(answerDir).filePath("name.ANS") + " ]\r" +
                U("ファイルが書きこめません。\r保存ファイル名を変更すると書きこめるようになる可能性はあります。"));
  EXPECT_EQ(AskedMessages()[1].title, U("エラー"));
  EXPECT_EQ(AskedMessages()[1].style, vbOKOnly | vbCritical);
  EXPECT_EQ(AskedMessages()[2].defaultText, "name") << "again with the same default";
  EXPECT_FALSE(sounds().contains("Sound20"));
  EXPECT_EQ(m().MousePointer(), Pointer::Default);
}

// The name is the file's first line, in the Japanese code page: a name it
// cannot hold is refused as a stage comment is, and asked again.
TEST_F(AnswerGuideTest, ANameTheCodePageCannotHoldIsRefusedAndAskedAgain) {
  session().setAnswerText("001\r");
  editor().StageComment = "name";
  pickedFile = "-";
  // One name for each expected question. Two refusals between three inputs make five messages,
  // with the refusals at places 1 and 3.
  QStringList names = {U("e😀"), U("雪☃だるま☃"), U("e")};
  ui::SetMessageResponder([&](const MessageRecord& msg, QString* text) {
    if (msg.isInput) *text = names.takeFirst();
    return int(vbOK);
  });
  m().SaveAnsData();
  const auto& asked = AskedMessages();
  ASSERT_EQ(asked.size(), 5u);
  // The second name holds the snowman twice, but the message lists it once. The emoji takes two
  // UTF-16 units and must still be shown as one whole character.
  const std::pair<int, QString> refusals[] = {{1, U("😀")}, {3, U("☃")}};
  for (const auto& [i, chars] : refusals) {
    EXPECT_EQ(asked[i].prompt, U("「") + chars + U("」はファイルに記録できない文字のため、使えません。"));
    EXPECT_EQ(asked[i].title, U("エラー"));
    EXPECT_EQ(asked[i].style, vbOKOnly | vbInformation);
    EXPECT_EQ(asked[i + 1].defaultText, "name") << "asked again with the same default";
  }
  EXPECT_EQ(chooserShows, 1) << "only for the name that can be kept";
  EXPECT_EQ(QDir(answerDir).entryList(QDir::Files), QStringList{"e.ANS"});
  QFile f(QDir(answerDir).filePath("e.ANS"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().startsWith("[e.ANS]\r\n"));
}

// With its slashes dropped, "../../outside" turns into "....outside.ANS", a plain name inside the
// chosen folder, and nothing is written to the folder above it.
TEST_F(AnswerGuideTest, ANameWithFoldersIsSavedInTheChosenFolder) {
  typedName = "../../outside";
  pickedFile = "-";
  session().setAnswerText("001\r");
  m().SaveAnsData();
  EXPECT_TRUE(QFile::exists(QDir(answerDir).filePath("....outside.ANS")));
  EXPECT_FALSE(QFile::exists(dir.filePath("outside.ANS")));
}

// Plays the recorded course while the guide runs. Each matching step is taken off the front of the
// text, and the mark then moves to the next cell with the picture for its kind: 0 for a walk, 1
// for a dig, 2 for a landing.
TEST_F(AnswerGuideTest, TheGuideLeadsThroughALoadedAnswer) {
  writeAnswer("course.ANS", AnswerFileLines("course.ANS", kCourseRecord));
  userPlay();
  EXPECT_TRUE(m().mnuAns->Enabled());
  loadAnswer("course.ANS");
  EXPECT_EQ(chooserCaption, U("アンサーファイルの読込"));
  EXPECT_EQ(chooserButton, U("読込"));
  EXPECT_EQ(chooserMessage, U("読み込むファイルを指定してください。"));
  EXPECT_TRUE(fileListEnabled);
  ASSERT_TRUE(m().TimerAns.Enabled());
  EXPECT_TRUE(m().mnuAns->Checked());
  EXPECT_EQ(markCell(), std::make_pair(0, 1));
  EXPECT_EQ(m().ImgGuide->Picture(), m().PicGuide[0]);

  // The mark blinks every 200 ms.
  const bool shown = m().ImgGuide->Visible();
  // Whether the mark starts out shown is left open; one period must change it and a second must
  // bring it back.
  advance(200);
  EXPECT_NE(m().ImgGuide->Visible(), shown);
  advance(200);
  EXPECT_EQ(m().ImgGuide->Visible(), shown);

  key(vbKeyDown);  // the shown walk
  EXPECT_EQ(count("Sound25"), 1);
  EXPECT_EQ(markCell(), std::make_pair(1, 1));
  key(vbKeyRight);
  EXPECT_EQ(markCell(), std::make_pair(2, 1));
  EXPECT_EQ(m().ImgGuide->Picture(), m().PicGuide[1]) << "a dig is next";
  platform::ClearRecordedAudio();
  // Only a matching walk plays Sound25. The dig and the landing move the mark without it, hence
  // the cleared sounds just before.
  key(vbKeyZ);  // compared at the dug cell, silently
  EXPECT_EQ(markCell(), std::make_pair(1, 3));
  EXPECT_EQ(m().ImgGuide->Picture(), m().PicGuide[2]);
  EXPECT_EQ(count("Sound25"), 0);
  key(vbKeyShift, ShiftMaskShift);
  key(vbKeyX);
  advance(320 * 3);
  key(vbKeyX);  // the landing on the shown cell
  EXPECT_EQ(markCell(), std::make_pair(1, 4));
  EXPECT_EQ(count("Sound25"), 0);
  EXPECT_TRUE(m().TimerAns.Enabled());
}

// The slide is compared cell by cell as landings on (0,2), (0,3) and (0,4). With 202, 204 the
// guide passes over (0,3) and takes 204 at the next cell. With 202, 003, 204 it stops at 003, a
// walk that no landing can match, so 003204 is left.
TEST_F(AnswerGuideTest, ALandingThatSlidesOnOverIceIsALandingOnEveryCell) {
  // From the pad at (0,0) a two-cell jump lands on the ice at (0,2) and slides
  // on over (0,3) to the grass at (0,4).
  writeMap({StageFromPicture(1, {"28@", "20", "53", "53", "20", "20", "20", "20", "20", "20 20 20 20 20 20 20 20 20 20Y"})});
  struct Case {
    const char* name;
    QStringList steps;
    QString left;  // the steps still to come after the jump
  };
  const Case cases[] = {
      {"every cell of the slide shown in turn", {"202", "203", "204", "005"}, "005"},
      {"a cell of the slide left out: the guide waits for the next", {"202", "204", "005"}, "005"},
      {"a walk shown where the slide passes", {"202", "003", "204"}, "003204"},
  };
  for (const Case& c : cases) {
    // The guide is still running when a pass ends, so the next pass depends on userPlay() to stop
    // it; otherwise Ctrl+A would do that instead of opening the chooser.
    SCOPED_TRACE(c.name);
    writeAnswer("ice.ANS", QStringList{"@"} + c.steps + QStringList{"@"});
    userPlay();
    loadAnswer("ice.ANS");
    key(vbKeyX);
    advance(320 * 3);
    key(vbKeyX);
    ASSERT_EQ(std::make_pair(int(board().HeroCol), int(board().HeroRow)), std::make_pair(0, 4));
    EXPECT_EQ(session().AnswerText(), c.left);
    // The second and third digits of what is left name the cell the mark must stand on: "005"
    // means (0,5).
    EXPECT_EQ(markCell(), std::make_pair(c.left[1].digitValue(), c.left[2].digitValue()));
    EXPECT_TRUE(m().TimerAns.Enabled());
  }
}

// The carriage returns of the record are gone after loading, so the guide's text is the bare
// digits. Only the loading sound is expected, since loadAnswer() clears the one from the save.
TEST_F(AnswerGuideTest, ASavedAnswerLoadsBackAsTheSameSteps) {
  session().setAnswerText(kCourseRecord);
  typedName = "round";
  pickedFile = "-";
  m().SaveAnsData();
  userPlay();
  loadAnswer("round.ANS");
  EXPECT_EQ(session().AnswerText(), "001011121213014");
  EXPECT_EQ(sounds(), QStringList{"Sound24"});
  EXPECT_TRUE(m().TimerAns.Enabled());
  EXPECT_EQ(markCell(), std::make_pair(0, 1));
}

// The walk counts as 010 and the guide waits for 110: the cell is right but the kind differs, so
// nothing is consumed and no sound is played.
TEST_F(AnswerGuideTest, AStepOfAnotherCellOrKindWaits) {
  writeAnswer("a.ANS", {"@", "110", "@"});  // a dig of (1,0)
  userPlay();
  loadAnswer("a.ANS");
  key(vbKeyRight);  // a walk onto (1,0): the shown cell, but not a dig
  EXPECT_EQ(session().AnswerText(), "110");
  EXPECT_TRUE(m().TimerAns.Enabled());
  EXPECT_EQ(count("Sound25"), 0);
}

// A guide that reaches its end stops the timer but leaves the menu checked. Ctrl+A therefore has
// to go by whether the guide is running and not by the check mark, or the second load would only
// uncheck the menu.
TEST_F(AnswerGuideTest, AfterTheLastStepTheMenuKeepsItsMarkAndLoadsAgain) {
  writeAnswer("one.ANS", {"@", "001", "@"});
  userPlay();
  loadAnswer("one.ANS");
  key(vbKeyDown);
  EXPECT_FALSE(m().TimerAns.Enabled());
  EXPECT_TRUE(m().mnuAns->Checked());
  EXPECT_EQ(session().AnswerText(), "");
  loadAnswer("one.ANS");
  EXPECT_EQ(chooserShows, 2) << "Ctrl+A opens the chooser instead of stopping";
  EXPECT_TRUE(m().TimerAns.Enabled());
}

TEST_F(AnswerGuideTest, TheMenuStopsARunningGuideAndSoDoesTheNextTry) {
  writeAnswer("a.ANS", AnswerFileLines("a.ANS", kCourseRecord));
  userPlay();
  loadAnswer("a.ANS");
  key('A', ShiftMaskCtrl);
  EXPECT_FALSE(m().TimerAns.Enabled());
  EXPECT_FALSE(m().ImgGuide->Visible());
  EXPECT_FALSE(m().mnuAns->Checked());
  // Still one: the second Ctrl+A stopped the guide without opening the chooser.
  EXPECT_EQ(chooserShows, 1);
  loadAnswer("a.ANS");
  key(vbKeyDelete);  // GIVE UP
  EXPECT_FALSE(m().TimerAns.Enabled());
  EXPECT_FALSE(m().ImgGuide->Visible());
  EXPECT_FALSE(m().mnuAns->Checked());
}

// "001", "0110", "13" is read as 001, 011 and a leftover 13, which is too short for a step, so the
// guide ends after two walks. Kind 7 has no mark and ends it after one. In "0x0" the letter counts
// as 0, which makes it a walk back to (0,0).
TEST_F(AnswerGuideTest, ShortLongAndUnknownStepsEndTheGuideWithoutHarm) {
  struct Case {
    const char* name;
    QStringList lines;
    std::vector<int> keys;  // each one a guided walk
  };
  const Case cases[] = {
      {"leftover digits after two steps", {"@", "001", "0110", "13", "@"}, {vbKeyDown, vbKeyRight}},
      {"a step of kind 7", {"@", "001", "711", "@"}, {vbKeyDown}},
      {"letters read as zero: back to (0,0)", {"@", "001", "0x0", "@"}, {vbKeyDown, vbKeyUp}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeAnswer("s.ANS", c.lines);
    userPlay();
    loadAnswer("s.ANS");
    for (int k : c.keys) key(k);
    // The guide must have accepted each key as a shown walk before it ended.
    EXPECT_EQ(count("Sound25"), static_cast<int>(c.keys.size()));
    EXPECT_FALSE(m().TimerAns.Enabled());
  }
}

// A first step that cannot be shown must also clear what the previous guide left behind. Each pass
// therefore first runs a one-step guide to its end, so that the mark and the menu check are really
// there to be removed.
TEST_F(AnswerGuideTest, AFirstStepWithNoMarkEndsTheGuideAtOnce) {
  struct Case {
    const char* name;
    QStringList lines;
  };
  const Case cases[] = {
      {"kind 3", {"@", "311", "001", "@"}},
      {"kind 9", {"@", "911", "@"}},
      {"two digits", {"@", "01", "@"}},
  };
  writeAnswer("one.ANS", {"@", "001", "@"});
  writeAnswer("good.ANS", AnswerFileLines("good.ANS", kCourseRecord));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    userPlay();
    // A guide that ended by itself leaves its mark shown on its last cell.
    loadAnswer("one.ANS");
    // One blink period brings the mark into its shown phase before the last step freezes it; the
    // asserts below make sure of that.
    advance(200);
    key(vbKeyDown);
    ASSERT_TRUE(m().ImgGuide->Visible());
    ASSERT_TRUE(m().mnuAns->Checked());

    writeAnswer("s.ANS", c.lines);
    loadAnswer("s.ANS");
    EXPECT_TRUE(AskedMessages().empty());
    EXPECT_FALSE(m().TimerAns.Enabled());
    EXPECT_FALSE(m().ImgGuide->Visible());
    EXPECT_FALSE(m().mnuAns->Checked());
    // Five blink periods, enough for a timer left running to show the mark again.
    advance(1000);
    EXPECT_FALSE(m().ImgGuide->Visible()) << "no mark blinks";

    // Remembers the count so far, as each pass opens the chooser several times.
    const int shows = chooserShows;
    loadAnswer("good.ANS");
    EXPECT_EQ(chooserShows, shows + 1) << "Ctrl+A opens the chooser";
    EXPECT_TRUE(m().TimerAns.Enabled());
    EXPECT_TRUE(m().mnuAns->Checked());
    EXPECT_EQ(markCell(), std::make_pair(0, 1));
  }
}

// There are two kinds of refusal. A file that is missing or too large cannot be read and gets the
// general error, while one that is read but has no accepted steps is named as not being an answer
// file. Either way the guide stays off and the menu unchecked.
TEST_F(AnswerGuideTest, MalformedAnswerFilesAreRefusedWithTheirMessage) {
  userPlay();
  const QString notAnswer = U("アンサーファイル読み込みエラー"), error = U("エラー");
  struct Case {
    const char* name;
    QByteArray bytes;  // empty: no file at all
    QString title;
  };
  const Case cases[] = {
      {"missing", QByteArray(), error},
      {"too large", QByteArray("@\r\n") + QByteArray(5 * 1024 * 1024, '1') + "\r\n@\r\n", error},
      {"no section", "[x.ANS]\r\n<Korimo Answer Data>\r\n001\r\n", notAnswer},
      {"section left open", "@\r\n001\r\n", notAnswer},
      {"only empty lines", "@\r\n\r\n\r\n@\r\n", notAnswer},
      {"binary", QByteArray("\x00\xff\x81@\x01\x02", 6), notAnswer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = QDir(answerDir).filePath("bad.ANS");
    // Removes the file of the previous pass, so a case with no bytes really finds none.
    QFile::remove(file);
    if (!c.bytes.isEmpty()) {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.bytes);
    }
    AskedMessages().clear();
    loadAnswer("bad.ANS");
    ASSERT_EQ(AskedMessages().size(), 1u);
    EXPECT_EQ(AskedMessages()[0].title, c.title);
    EXPECT_EQ(AskedMessages()[0].style, vbOKOnly | vbCritical);
    if (c.title == error) {
      EXPECT_EQ(AskedMessages()[0].prompt, U("ファイルが読めません。"));
    } else {
      EXPECT_EQ(AskedMessages()[0].prompt, "[ " + file + U(" ]\rは、アンサーファイルではありません。"));
    }
    EXPECT_FALSE(m().TimerAns.Enabled());
    EXPECT_FALSE(m().mnuAns->Checked());
    EXPECT_EQ(m().MousePointer(), Pointer::Default);
  }
  pickedFile.clear();
  AskedMessages().clear();
  key('A', ShiftMaskCtrl);
  EXPECT_TRUE(AskedMessages().empty()) << "a cancelled chooser says nothing";
}

// The unlock needs button 2 with exactly Shift and Ctrl. The near misses before it use the wrong
// button, add Alt or leave out Shift, and must neither enable the menu nor make a sound.
TEST_F(AnswerGuideTest, TheHiddenUnlockEnablesTheGuideUntilTheNextSetUp) {
  playStage(1);
  EXPECT_FALSE(m().mnuAns->Enabled());
  m().PicNext->onMouseDown(1, ShiftMaskShift | ShiftMaskCtrl, 0, 0);
  m().PicNext->onMouseDown(2, ShiftMaskShift | ShiftMaskCtrl | ShiftMaskAlt, 0, 0);
  m().PicNext->onMouseDown(2, ShiftMaskCtrl, 0, 0);
  EXPECT_FALSE(m().mnuAns->Enabled());
  EXPECT_TRUE(sounds().isEmpty());
  m().PicNext->onMouseDown(2, ShiftMaskShift | ShiftMaskCtrl, 0, 0);
  EXPECT_TRUE(m().mnuAns->Enabled());
  EXPECT_EQ(sounds(), QStringList{"Sound19"});
  key(vbKeyDelete);
  EXPECT_FALSE(m().mnuAns->Enabled()) << "the next try disables it again";
}

// Recording and guiding share one text. Recording appends to it and a guided step takes from its
// front, so with a guide switched on by hand the dig of (1,0) must give "110" followed by "110\r"
// and leave the mark where it was.
TEST_F(AnswerGuideTest, InAnAnswerMakingTestPlayADigIsRecordedButNotGuided) {
  testPlay(true);
  session().setAnswerText("110");  // the guide shows a dig of (1,0)
  // PutGuide() takes the cell and the kind apart, so "10" and "1" together are the step 110 set
  // above.
  m().PutGuide("10", "1");
  m().TimerAns.setEnabled(true);
  // Each press turns the hero a quarter clockwise. He starts facing down, so three presses are
  // needed before the dig goes to the right.
  key(vbKeyShift, ShiftMaskShift);  // down -> left
  key(vbKeyShift, ShiftMaskShift);  // left -> up
  key(vbKeyShift, ShiftMaskShift);  // up -> right: faces (1,0)
  key(vbKeyZ);
  EXPECT_EQ(session().AnswerText(), "110110\r") << "recorded, not consumed";
  EXPECT_EQ(markCell(), std::make_pair(1, 0));
}
