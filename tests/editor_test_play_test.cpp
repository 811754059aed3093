// Test play from the editor: the test block 00, the play screen playing it,
// the way back to the editor, closing the play window during a test, and the
// answer-making mode.
#include <QCloseEvent>
#include <QCoreApplication>
#include <cerrno>

#include "tests/editor_fixture.h"

using namespace ui;

class EditorTestPlayTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    openSlotFive();
  }
  void openSlotFive() {
    writeUserMap({StageFromPicture(5, {"20@ 20 20Y"})});
    openSlot(5);
  }
  // The program started again from nothing, slot 5 open in the editor.
  void restart() {
    newGame();
    startGame();
    openSlotFive();
  }
  void startTest() {
    ed().ComConvert->click();
    finishIntro();
  }
  void closeEditorAsTheTestStarts();
};

TEST_F(EditorTestPlayTest, NoHeroRefusesTheTest) {
  place(Element::Stone, {0});  // the stone takes the hero's cell
  ASSERT_EQ(editor().EditHeroCell, NoHeroCell);
  ed().ComConvert->click();
  EXPECT_EQ(ui::AskedMessages().size(), 1u);
  EXPECT_EQ(ui::AskedMessages().back().prompt, QString::fromUtf8("主人公の初期位置は必ず指定してください。"));
  EXPECT_EQ(ui::AskedMessages().back().title, QString::fromUtf8("エラー"));
  EXPECT_TRUE(blocks(0).isEmpty());
  EXPECT_FALSE(story().TestPlay);
  EXPECT_TRUE(ed().Visible());
  EXPECT_FALSE(m().Visible());
}

TEST_F(EditorTestPlayTest, AStageThePlayScreenWouldRefuseIsNeitherTestedNorSavedSilently) {
  struct Case {
    const char* name;
    int line;  // the block line made bad
    QString text;
    const char* problem;
    std::function<void()> fix;
  };
  const Case cases[] = {
      {"a ground code the play screen does not know", 2, "20209920202020202020",
       "地形の 2 行目が正しくありません。", [this] { pick(20), left(21); }},
      {"sixteen yellow flowers", 14, "10111213141516171819202122232425", "黄色い花が多すぎます（最大 15 個）。",
       [this] { place(Element::Eraser, {25}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList bad = StageFromPicture(6, {"20@"});
    bad[c.line] = c.text;
    writeUserMap({bad});
    openSlot(6);
    ed().ComSave->click();
    ASSERT_EQ(ui::AskedMessages().size(), 1u) << "the save says so";
    EXPECT_EQ(ui::AskedMessages().back().prompt,
              QString::fromUtf8("記憶しましたが、このステージはこのままではプレイできません。\r") + QString::fromUtf8(c.problem));
    EXPECT_EQ(blocks(6).value(0).value(c.line), c.text) << "and keeps the stage as it is";

    place(Element::Stone, {55});  // an edit not saved
    ui::AskedMessages().clear();
    ed().pressKey(vbKeyF1 + 4);  // F5
    ASSERT_EQ(ui::AskedMessages().size(), 1u);
    EXPECT_EQ(ui::AskedMessages().back().prompt,
              QString::fromUtf8("このステージはテストプレイできません。\r") + QString::fromUtf8(c.problem));
    EXPECT_EQ(ui::AskedMessages().back().title, QString::fromUtf8("エラー"));
    EXPECT_FALSE(story().TestPlay);
    EXPECT_TRUE(ed().Visible());
    EXPECT_FALSE(m().Visible());
    EXPECT_TRUE(blocks(0).isEmpty());
    EXPECT_EQ(editor().EditItem[55], "12");
    EXPECT_TRUE(modified());

    // "Save, then test" stores the stage and says once why it is not tested.
    ui::AskedMessages().clear();
    const auto stored = blocks(6);
    ed().pressKey('R', ShiftMaskCtrl);
    ASSERT_EQ(ui::AskedMessages().size(), 1u);
    EXPECT_EQ(ui::AskedMessages().back().prompt,
              QString::fromUtf8("このステージはテストプレイできません。\r") + QString::fromUtf8(c.problem));
    EXPECT_NE(blocks(6), stored) << "the edit is stored";
    EXPECT_FALSE(modified());
    EXPECT_FALSE(m().Visible());

    c.fix();
    ed().pressKey(vbKeyF1 + 4);
    EXPECT_TRUE(story().TestPlay) << "once mended, the stage is tested";
    EXPECT_TRUE(m().Visible());
    finishIntro();
    m().ComTestEnd->click();
  }
}

TEST_F(EditorTestPlayTest, TestStartWritesBlockZeroAndThePlayScreenPlaysIt) {
  // An old test block is replaced, never doubled.
  QStringList lines = mapLines();
  lines << StageFromPicture(0, {"20@"});
  ASSERT_EQ(platform::WriteTextLines(mapPath(), lines), platform::FileStatus::Ok);
  place(Element::Hero, {11});
  place(Element::Stone, {21});
  const QStringList slotBefore = blocks(5).value(0);
  session().setAnswerText("000\r");
  ed().pressKey(vbKeyReturn);  // the default button

  EXPECT_TRUE(story().TestPlay);
  ASSERT_EQ(blocks(0).size(), 1);
  const QStringList test = blocks(0)[0];
  EXPECT_EQ(test.size(), 21);
  EXPECT_EQ(test.last(), "END@00");
  EXPECT_EQ(test[12], "11");
  EXPECT_EQ(test[13], "21");
  EXPECT_EQ(blocks(5).value(0), slotBefore) << "the slot's own block is not touched";
  EXPECT_TRUE(modified()) << "the marks stay";
  EXPECT_TRUE(session().AnswerText().isEmpty());
  EXPECT_FALSE(ed().Visible());
  EXPECT_TRUE(m().Visible());
  EXPECT_TRUE(m().ComTestEnd->isVisibleTo(&m()));
  EXPECT_EQ(m().LabelStageMsg->Caption().trimmed(), "STAGE 5");
  EXPECT_EQ(board().HeroCol, 1);
  EXPECT_EQ(board().HeroRow, 1);
  EXPECT_EQ(board().StoneTotal, 1);
}

TEST_F(EditorTestPlayTest, BackFromTheTestRemovesBlockZeroAndShowsTheEditorAsItWas) {
  place(Element::Hero, {33});
  place(Element::YellowFlower, {34});
  pick(53);
  left(35);
  const QString caption = ed().Caption();
  const EditorState before = editor();
  ed().ComConvert->click();
  finishIntro();
  m().ComTestEnd->click();
  EXPECT_TRUE(blocks(0).isEmpty());
  EXPECT_FALSE(story().TestPlay);
  EXPECT_FALSE(m().Visible());
  EXPECT_TRUE(ed().Visible());
  EXPECT_EQ(ed().Caption(), caption);
  const EditorState& g = editor();
  for (int i = 0; i < EditCells; ++i) {
    EXPECT_EQ(g.EditFloor[i], before.EditFloor[i]);
    EXPECT_EQ(g.EditItem[i], before.EditItem[i]);
  }
  EXPECT_EQ(g.EditHeroCell, 33);
  EXPECT_EQ(g.ManyYF, before.ManyYF);
  EXPECT_EQ(g.LeftBrush, "53");
  EXPECT_TRUE(cellShows(34, 20, Element::YellowFlower));
}

TEST_F(EditorTestPlayTest, NewUnchangedStageStaysNewThroughATest) {
  openSlot(7);
  ASSERT_EQ(editor().NewStage, -1);
  // Any press on the grid would mark the stage, so the hero is set directly.
  editor().EditHeroCell = 0;
  editor().EditItem[0] = "00";
  ed().ComConvert->click();
  finishIntro();
  m().ComTestEnd->click();
  EXPECT_EQ(editor().NewStage, -1);
  answers = {vbOK};
  ed().ComEnd->click();
  EXPECT_EQ(asked("新しいデータを作ろうとしましたが、変更がありません。\r新規作成はなかったものとします。"), 1);
  EXPECT_TRUE(blocks(7).isEmpty());
}

TEST_F(EditorTestPlayTest, ClosingThePlayWindowRunsTheEditorsQuestions) {
  place(Element::Hero, {44});
  ed().ComConvert->click();
  finishIntro();
  answers = {vbYes};
  EXPECT_THROW(m().clickCloseBox(), ProgramEnded);
  EXPECT_EQ(asked("更新があります。保存して終了しますか？"), 1);
  EXPECT_TRUE(blocks(0).isEmpty());
  EXPECT_EQ(blocks(5).value(0).value(12), "44") << "Yes saved the slot";
  EXPECT_FALSE(story().TestPlay);
}

TEST_F(EditorTestPlayTest, ClosingThePlayWindowWhenTheSaveFailsGoesBackToTheEditor) {
  place(Element::Hero, {44});
  ed().ComConvert->click();
  finishIntro();
  const QList<QStringList> stored = blocks(5);
  answers = {vbYes};
  // The test block's removal writes the map file; the editor's save then
  // fails to write it.
  platform::ResetFileCalls();
  platform::FailFileCallOf(platform::FileCall::Write, 2, ENOSPC);
  EXPECT_NO_THROW(m().clickCloseBox());
  platform::StopWatchingFileCalls();
  EXPECT_EQ(ui::AskedMessages().back().title, QString::fromUtf8("エラー"));
  EXPECT_FALSE(m().Visible());
  EXPECT_TRUE(ed().Visible());
  EXPECT_TRUE(modified());
  EXPECT_EQ(editor().EditHeroCell, 44);
  EXPECT_FALSE(story().TestPlay);
  EXPECT_TRUE(blocks(0).isEmpty());
  EXPECT_EQ(blocks(5), stored);
}

// The play screen lets events run while it builds the stage, with the editor
// still on screen: a close box clicked then comes in the middle of the start.
void EditorTestPlayTest::closeEditorAsTheTestStarts() {
  QCoreApplication::postEvent(&ed(), new QCloseEvent);
  ed().ComConvert->click();
}

TEST_F(EditorTestPlayTest, EveryWayOutOfATestTakesTheTestBlockAlong) {
  struct Case {
    const char* name;
    std::function<void()> leave;
    int answer;  // to the editor's question
    bool programEnds;
  };
  const Case cases[] = {
      {"戻る", [this] { startTest(), m().ComTestEnd->click(); }, vbYes, false},
      {"the play window's close box, No", [this] { startTest(), m().clickCloseBox(); }, vbNo, true},
      {"the play window's close box, Yes", [this] { startTest(), m().clickCloseBox(); }, vbYes, true},
      {"the hidden editor's close box, No", [this] { startTest(), ed().clickCloseBox(); }, vbNo, true},
      {"the hidden editor's close box, Yes", [this] { startTest(), ed().clickCloseBox(); }, vbYes, true},
      {"the editor's close box as the test starts, No", [this] { closeEditorAsTheTestStarts(); }, vbNo, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    place(Element::Hero, {44});
    bool built = false;
    ui::SetMessageResponder([&](const ui::MessageRecord&, QString*) {
      built = board().HeroCol == 4 && board().HeroRow == 4;
      return c.answer;
    });
    EXPECT_EQ(endsTheProgram(c.leave), c.programEnds);
    EXPECT_TRUE(blocks(0).isEmpty());
    EXPECT_FALSE(story().TestPlay);
    if (c.programEnds) {
      EXPECT_EQ(asked("更新があります。保存して終了しますか？"), 1);
      EXPECT_TRUE(built) << "asked once the test stage was built";
      EXPECT_EQ(blocks(5).value(0).value(12), c.answer == vbYes ? "44" : "00");
    } else {
      EXPECT_TRUE(ed().Visible());
      EXPECT_FALSE(m().Visible());
    }
  }
}

TEST_F(EditorTestPlayTest, F8AndF9CannotLeaveATest) {
  place(Element::Hero, {44});
  startTest();
  for (int k : {vbKeyF1 + 7, vbKeyF1 + 8}) {
    EXPECT_NO_THROW(m().pressKey(k));
    EXPECT_TRUE(m().Visible());
    EXPECT_TRUE(story().TestPlay);
    EXPECT_EQ(blocks(0).size(), 1);
  }
}

TEST_F(EditorTestPlayTest, ClosingTheEditorDuringATestWhenTheSaveFailsGoesBackToTheEditor) {
  const QList<QStringList> stored = blocks(5);
  place(Element::Hero, {44});
  // Yes to the editor's question; its save reads the map file and fails to write it.
  ui::SetMessageResponder([](const ui::MessageRecord& msg, QString*) {
    if (msg.title != QString::fromUtf8("面エディタ終了")) return int(vbOK);
    platform::ResetFileCalls();
    platform::FailFileCallOf(platform::FileCall::Write, 1, ENOSPC);
    return int(vbYes);
  });
  struct Case {
    const char* name;
    std::function<void()> close;
  };
  const Case cases[] = {
      {"while it runs", [this] { startTest(), ed().clickCloseBox(); }},
      {"as it starts", [this] { closeEditorAsTheTestStarts(), finishIntro(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::AskedMessages().clear();
    EXPECT_NO_THROW(c.close());
    platform::StopWatchingFileCalls();
    EXPECT_EQ(ui::AskedMessages().back().title, QString::fromUtf8("エラー"));
    EXPECT_TRUE(ed().Visible());
    EXPECT_FALSE(m().Visible());
    EXPECT_TRUE(modified());
    EXPECT_FALSE(story().TestPlay);
    EXPECT_TRUE(blocks(0).isEmpty());
    EXPECT_EQ(blocks(5), stored);
    EXPECT_NE(Music::BgmStatusMode(), "playing") << "no stage music under the editor";
    advance(3000);
    EXPECT_EQ(story().PlaySeconds, 0) << "no play-time clock";
  }
}

// "Save, then test" with a save that fails: the message, and no test.
TEST_F(EditorTestPlayTest, SaveThenTestStopsWhenTheSaveFails) {
  place(Element::Hero, {22});
  platform::ResetFileCalls();
  platform::FailFileCallOf(platform::FileCall::Rename, 1, EIO);  // the rename of the new map file
  ed().pressKey('R', ShiftMaskCtrl);
  platform::StopWatchingFileCalls();
  EXPECT_EQ(ui::AskedMessages().size(), 1u);
  EXPECT_FALSE(story().TestPlay);
  EXPECT_TRUE(ed().Visible());
  EXPECT_FALSE(m().Visible());
  EXPECT_TRUE(modified());
  EXPECT_TRUE(blocks(0).isEmpty());
}

TEST_F(EditorTestPlayTest, SaveThenTestClearsTheMarkF5LeavesIt) {
  place(Element::Hero, {22});
  ed().pressKey(vbKeyF1 + 4);  // F5
  EXPECT_TRUE(story().TestPlay);
  EXPECT_TRUE(modified());
  EXPECT_EQ(blocks(5).value(0).value(12), "00") << "F5 does not save the slot";
  finishIntro();
  m().ComTestEnd->click();

  ed().LabelSaveTime->setCaption(QString());
  ed().pressKey('R', ShiftMaskCtrl);
  EXPECT_TRUE(story().TestPlay);
  EXPECT_FALSE(modified());
  EXPECT_FALSE(ed().LabelSaveTime->Caption().isEmpty());
  EXPECT_EQ(blocks(5).value(0).value(12), "22");
  ASSERT_EQ(blocks(0).size(), 1);
}

TEST_F(EditorTestPlayTest, AnswerMakingMarkTogglesAndStaysAcrossTestsAndSlots) {
  EXPECT_FALSE(ed().mnuAnsMake->Checked());
  EXPECT_EQ(story().AnsMake, ed().mnuAnsMake->Checked());
  ed().mnuAnsMake->click();
  EXPECT_TRUE(ed().mnuAnsMake->Checked());
  ed().ComConvert->click();
  finishIntro();
  m().ComTestEnd->click();
  openSlot(6);
  EXPECT_TRUE(ed().mnuAnsMake->Checked());
  ed().mnuAnsMake->click();
  EXPECT_FALSE(ed().mnuAnsMake->Checked());
}

// A test plays the block its start has just stored and never reads the map
// file back for it: another copy's test start may store its own block 00 in
// between.
TEST_F(EditorTestPlayTest, ATestStartPlaysTheBlockItStoredWithoutReadingItBack) {
  writeUserMap({StageFromPicture(5, {"20@ 20 20Y"})});
  openSlot(5);
  platform::ResetFileCalls();
  startTest();
  const std::vector<platform::FileCallRecord> calls = platform::WatchedFileCalls();
  platform::StopWatchingFileCalls();
  size_t stored = calls.size();
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i].call == platform::FileCall::Rename) stored = i;
  ASSERT_LT(stored, calls.size()) << "the start stores the block";
  for (size_t i = stored + 1; i < calls.size(); ++i)
    EXPECT_FALSE(calls[i].call == platform::FileCall::Open && QFileInfo(calls[i].path) == QFileInfo(mapPath()))
        << "the map file is read again after the block was stored";
  EXPECT_EQ(board().YellowTotal, 1);
  EXPECT_EQ(board().ObjectMap[2][0].first(), 'Y');
  EXPECT_TRUE(session().PlayActive());
}

// Another copy of the game starts a test of its own while this copy's test
// runs: its test block 00 takes the place of this one's. Leaving this test, by
// 戻る or by the close box, leaves the other copy's block byte for byte.
TEST_F(EditorTestPlayTest, LeavingATestKeepsTheTestBlockAnotherCopyStoredSince) {
  struct Case {
    const char* name;
    std::function<void()> leave;
    bool programEnds;
  };
  const Case cases[] = {
      {"戻る", [this] { m().ComTestEnd->click(); }, false},
      {"the close box", [this] { m().clickCloseBox(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    startTest();
    otherCopy(0, StageFromPicture(0, {"20 20 20@ 20R"}));
    const QByteArray before = bytes(mapPath());
    EXPECT_EQ(endsTheProgram(c.leave), c.programEnds);
    EXPECT_FALSE(story().TestPlay);
    EXPECT_EQ(bytes(mapPath()), before);
    EXPECT_TRUE(ui::AskedMessages().empty()) << "nothing said";
  }
}

// Another copy of the game test-plays another slot of the same map file: its
// test start writes block 00 over this copy's, and its 戻る removes it. Each
// retry of this copy's test still plays this copy's stage, and nothing ends.
TEST_F(EditorTestPlayTest, TwoCopiesTestPlayingTwoSlotsOfOneFileEachRetryTheirOwnStage) {
  writeUserMap({StageFromPicture(5, {"20@ 20 20Y"}), StageFromPicture(6, {"20 20 20@ 20R"})});
  openSlot(5);
  const auto ownStage = [this] {
    const Board& b = board();
    return b.HeroCol == 0 && b.HeroRow == 0 && b.YellowTotal == 1 && b.RedTotal == 0 && b.ObjectMap[2][0].first() == 'Y';
  };
  struct Step {
    const char* name;
    std::function<void()> meanwhile;  // what the other copy does first
    std::function<void()> retry;
  };
  const auto giveUp = [this] { key(vbKeyDelete); };
  const auto clear = [this] { key(vbKeyRight), key(vbKeyRight); };  // the flower: CLEAR, the test again
  const Step steps[] = {
      {"its test starts, then a GIVE UP", [&] { otherCopy(0, StageFromPicture(0, {"20 20 20@ 20R"})); }, giveUp},
      {"a CLEAR while its test runs", [] {}, clear},
      {"its 戻る removes block 00, then a GIVE UP", [&] { otherCopy(0, {}); }, giveUp},
      {"a CLEAR with no block 00 in the file", [] {}, clear},
  };
  startTest();
  ASSERT_TRUE(ownStage());
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.meanwhile();
    EXPECT_NO_THROW(s.retry());
    finishIntro();
    EXPECT_TRUE(ownStage());
    EXPECT_TRUE(story().TestPlay);
    EXPECT_EQ(story().StageNo, 5);
    EXPECT_TRUE(m().Visible());
    EXPECT_TRUE(session().PlayActive());
    EXPECT_TRUE(ui::AskedMessages().empty()) << "nothing said";
  }
  m().ComTestEnd->click();
  EXPECT_TRUE(ed().Visible());
  EXPECT_TRUE(blocks(0).isEmpty());

  // A new test reads the block it has just written.
  place(Element::Hero, {44});
  startTest();
  EXPECT_EQ(board().HeroCol, 4);
  EXPECT_EQ(board().HeroRow, 4);
}
