// Editing one slot: opening it, the block the editor writes, reloading,
// clearing, the first flower, the music number, the comment, and leaving with
// its questions. Malformed blocks never crash the editor.
#include <QRegularExpression>
#include <cerrno>

#include "common/game_text.h"
#include "common/map_blocks.h"
#include "common/music.h"
#include "platform/system.h"
#include "shell/form_title.h"
#include "tests/editor_fixture.h"

using namespace ui;

namespace {
const char* kDropNew = "新しいデータを作ろうとしましたが、変更がありません。\r新規作成はなかったものとします。";
const char* kSaveQuestion = "更新があります。保存して終了しますか？";
const char* kNotFound = "データが見つかりません。";
}  // namespace

// The fixture adds only a way to script input boxes. Yes/No style boxes still take their replies
// from the shared answers queue, so a test that uses both must fill both.
class EditorSlotTest : public EditorTest {
 protected:
  // Types the answers into the next input boxes, in order.
  void typeComments(QStringList texts) {
    // The lambda is mutable because it owns its copy of the texts and uses them up. Another call
    // to typeComments therefore starts a fresh list. Once the list runs out, an input box gets an
    // empty text, which leaves the comment as it was.
    ui::SetMessageResponder([this, texts](const ui::MessageRecord& m, QString* text) mutable {
      if (m.isInput) {
        *text = texts.isEmpty() ? QString() : texts.takeFirst();
        return int(vbOK);
      }
      // With no answer queued, a plain message box is acknowledged with OK, so refusals that only
      // need dismissing take nothing from the test's script.
      if (answers.empty()) return int(vbOK);
      const int a = answers.front();
      answers.pop_front();
      return a;
    });
  }
};

TEST_F(EditorSlotTest, EmptySlotGetsAFirstBlockAtOnce) {
  openSlot(7);
  const auto found = blocks(7);
  ASSERT_EQ(found.size(), 1);
  const QStringList& b = found[0];
  // The 21 lines are the head (0), ten ground rows (1 to 10), the comment (11), the hero cell
  // (12), stones (13), yellow flowers (14), red flowers (15), PxBlock (16), holes (17), the first
  // flower (18), the music number (19) and the end line (20). The tests below index blocks by
  // these positions.
  ASSERT_EQ(b.size(), 21);
  // A row is ten cells of two digits, so untouched ground "20" repeated ten times gives 20
  // characters.
  for (int r = 1; r <= 10; ++r) EXPECT_EQ(b[r], QString("20").repeated(10));
  EXPECT_FALSE(b[11].isEmpty());
  // Head lines start with '@', and a typed comment may not hold a half-width one. The automatic
  // comment has to keep the same rule.
  EXPECT_FALSE(b[11].contains('@'));
  EXPECT_EQ(b[11], editor().StageComment);
  EXPECT_EQ(ed().LabelComment->Caption(), b[11]);
  // A list with no cells is stored as a single "*", not as an empty line, so the block keeps its
  // 21 lines.
  for (int r = 12; r <= 17; ++r) EXPECT_EQ(b[r], "*");
  EXPECT_EQ(b[18], "0");
  EXPECT_EQ(b[19], "0");
  EXPECT_EQ(b[20], "END@07");
  EXPECT_EQ(ed().Caption(), QString::fromUtf8("柚さんステージエディタ:[YourMD01.DAT](7) "));
  // -1 marks a slot that was empty when opened; a stored slot gives 0. Leaving such a slot
  // unchanged offers to drop the block written here.
  EXPECT_EQ(editor().NewStage, -1);
  EXPECT_FALSE(ed().LabelSaveTime->Caption().isEmpty());
}

TEST_F(EditorSlotTest, ANewSlotsDateCommentIsNotOfferedAsAnAnswerFileName) {
  openSlot(7);
  const QString comment = editor().StageComment;
  EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(comment).hasMatch())
      << comment.toStdString();
  // One empty reply for the file name box, so the test looks only at the default text it was
  // offered.
  typed = {""};
  forms().Main().SaveAnsData();
  ASSERT_EQ(ui::AskedMessages().size(), 1u);
  EXPECT_TRUE(ui::AskedMessages()[0].isInput);
  EXPECT_EQ(ui::AskedMessages()[0].defaultText, "") << "the date is no name";
}

TEST_F(EditorSlotTest, SaveWritesTheExactBlock) {
  openSlot(5);
  EditorState& g = editor();
  place(Element::Hero, {0});
  // The stones are placed in descending order on purpose: the list is stored ascending with two
  // digits for each cell, so 93 and 5 become "0593".
  place(Element::Stone, {93, 5});
  place(Element::YellowFlower, {40});
  place(Element::RedFlower, {41});
  place(Element::PxBlock, {99});
  pick(13);
  // Cells are numbered down the columns: cell = column * 10 + row, both from 0. Cell 1 is
  // therefore the start of the second row, and cell 55 is row 5, column 5, which puts "39" at
  // characters 10 and 11 of that row.
  left(1);
  pick(39);
  left(55);
  ed().PicSel_Click(1);
  ed().VScrBGM->setValue(3);
  g.StageComment = QString::fromUtf8("雪の池");
  ed().ComSave->click();
  EXPECT_FALSE(modified());
  const auto found = blocks(5);
  ASSERT_EQ(found.size(), 1);
  // The hole list "0155" is never placed as such: it follows from the ground 13 on cell 1 and 39
  // on cell 55.
  const QStringList expected = {
      "@05",
      "20202020202020202020",
      "13202020202020202020",
      "20202020202020202020",
      "20202020202020202020",
      "20202020202020202020",
      "20202020203920202020",
      "20202020202020202020",
      "20202020202020202020",
      "20202020202020202020",
      "20202020202020202020",
      QString::fromUtf8("雪の池"),
      "00",
      "0593",
      "40",
      "41",
      "99",
      "0155",
      "1",
      "3",
      "END@05"};
  EXPECT_EQ(found[0], expected);
  EXPECT_EQ(mapLines().mid(mapLines().size() - 21), expected) << "the saved block goes to the end of the file";
  // Opening the empty slot already stored a block for it, so the save has to replace that block
  // and not add a second one.
  EXPECT_EQ(mapLines().count("@05"), 1);
}

TEST_F(EditorSlotTest, SlotThirtyAndTheHeaderKeepTheirPlaces) {
  writeUserMap({StageFromPicture(30, {"20@"}), StageFromPicture(2, {"20@"})});
  openSlot(30);
  const QStringList lines = mapLines();
  // The header's text is kept as found, even though it names another file than the one that holds
  // it.
  EXPECT_EQ(lines[0], "<MapData.DAT>");
  EXPECT_EQ(lines[2], "@02");
  EXPECT_EQ(lines[23], "@30");
  EXPECT_EQ(lines.last(), "END@30");
}

TEST_F(EditorSlotTest, OpeningAStoredSlotRewritesItInTheEditorsForm) {
  // Lists out of order and a hole list that does not match the ground.
  QStringList stored = StageFromPicture(4, {"13@ 20 20S", "20 38 20P"}, 1, 2, "old");
  stored[13] = "2011";  // stones: cells 20 and 11, out of order
  // The list claims no holes while the ground has 13 on cell 0 and 38 on cell 11, so a list copied
  // from the file would stay "*" instead of becoming "0011".
  stored[17] = "*";
  QStringList other = StageFromPicture(9, {"20@"});
  writeUserMap({stored, other});
  openSlot(4);
  EditorState& g = editor();
  EXPECT_EQ(g.EditHeroCell, 0);
  EXPECT_EQ(g.ManyST, 2);
  EXPECT_EQ(g.ManyPX, 1);
  EXPECT_EQ(g.StageComment, "old");
  EXPECT_TRUE(ed().OptFirst[1]->Value());
  EXPECT_EQ(ed().VScrBGM->Value(), 2);
  EXPECT_EQ(ed().LabelBGM->Caption(), "BGM No. 2");
  EXPECT_EQ(ed().LabelManyST->Caption(), "2");
  EXPECT_TRUE(cellShows(0, 13, Element::Hero));
  EXPECT_TRUE(cellShows(11, 38, Element::Stone));
  EXPECT_FALSE(modified()) << "the open saves, which clears the marks the controls set";
  EXPECT_EQ(g.NewStage, 0);
  const QStringList lines = mapLines();
  EXPECT_EQ(lines[2], "@09") << "the other block moves up";
  const QStringList b = blocks(4).value(0);
  ASSERT_EQ(b.size(), 21);
  EXPECT_EQ(b[13], "1120");
  EXPECT_EQ(b[17], "0011") << "holes come from the ground";
  EXPECT_EQ(lines.last(), "END@04");
}

TEST_F(EditorSlotTest, NewEmptySlotTakesTheFirstFlowerAndMusicShown) {
  openSlot(3);
  ed().PicSel_Click(1);
  ed().VScrBGM->setValue(3);
  ed().ComSave->click();
  // Slot 8 has no stored values of its own, so its first block is built from what the controls
  // still show after slot 3: first flower 1 and music 3.
  openSlot(8);
  const QStringList b = blocks(8).value(0);
  ASSERT_EQ(b.size(), 21);
  EXPECT_EQ(b[18], "1");
  EXPECT_EQ(b[19], "3");
}

TEST_F(EditorSlotTest, ReloadRestoresTheStoredStageWithoutAsking) {
  openSlot(5);
  place(Element::Stone, {44});
  ed().ComSave->click();
  // These edits come after the save and touch both stones and ground, so the reload has to undo
  // both kinds and keep only the stone on cell 44.
  place(Element::Stone, {45, 46});
  pick(32);
  left(44);
  ed().ComLoad->click();
  EditorState& g = editor();
  EXPECT_EQ(g.ManyST, 1);
  EXPECT_EQ(g.EditItem[45], "NO");
  EXPECT_EQ(g.EditFloor[44], "20");
  EXPECT_TRUE(cellShows(44, 20, Element::Stone));
  EXPECT_TRUE(cellShows(45, 20));
  EXPECT_FALSE(modified());
  EXPECT_TRUE(ui::AskedMessages().empty());

  // A stored music number that differs from the one shown marks the stage.
  ed().VScrBGM->setValue(2);
  // The control shows 2 and the file holds 4. Setting the control during the reload raises the
  // mark, and unlike opening a slot, a reload does not save afterwards, so the mark stays.
  QStringList stored = StageFromPicture(5, {"20@"}, 0, 4);
  writeUserMap({stored});
  ed().ComLoad->click();
  EXPECT_EQ(ed().VScrBGM->Value(), 4);
  EXPECT_TRUE(modified());
}

// 記憶取出 when the slot's block is not in the map file: the first save of a
// new slot was refused (the file may not be written, or is at its line
// limit), or another copy of the game has deleted the slot. It is said, the
// game goes on, and the editor keeps the stage it shows, unsaved edits and
// all; the file stays as it was.
TEST_F(EditorSlotTest, ReloadOfABlockThatIsNotThereIsSaidAndTheStageShownStays) {
  const auto mapOf = [this](const QByteArray& tail) {
    // The first case leaves the file read-only. Removing it lets the next case start from a fresh
    // file that can be written.
    QFile::remove(mapPath());
    writeUserMap({StageFromPicture(5, {"20@"})});
    QFile f(mapPath());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(tail);
  };
  struct Case {
    const char* name;
    int slot;
    // The two hooks run on either side of openSlot because the first two cases need the opening
    // save to fail, while in the third the block must vanish after a good open.
    std::function<void()> before;  // before the slot is opened
    std::function<void()> after;   // once it is open
  };
  // For the line limit, the header and slot 5 take 2 + 21 = 23 lines, and the tail adds the limit
  // minus 30. That leaves room for 7 more lines, so the file is still readable but a new block of
  // 21 lines does not fit.
  const Case cases[] = {
      {"a map file that may not be written", 7,
       [&] {
         mapOf({});
         ASSERT_TRUE(QFile::setPermissions(mapPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
       },
       [] {}},
      {"a map file at its line limit", 7, [&] { mapOf(QByteArray("x\r\n").repeated(platform::MaxTextFileLines - 30)); },
       [] {}},
      {"the slot deleted by another copy", 5, [&] { mapOf({}); }, [this] { otherCopy(5, {}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    openSlot(c.slot);
    c.after();
    place(Element::Stone, {61});
    pick(32);
    left(44);
    const QByteArray before = bytes(mapPath());
    // Opening the slot may already have reported a refused save, so the list is emptied to count
    // only what the reload says.
    ui::AskedMessages().clear();
    EXPECT_NO_THROW(ed().pressKey('L', ShiftMaskCtrl));
    ASSERT_EQ(ui::AskedMessages().size(), 1u);
    EXPECT_EQ(ui::AskedMessages()[0].prompt, QString::fromUtf8(kNotFound));
    EXPECT_EQ(ui::AskedMessages()[0].title, QString::fromUtf8("エラー"));
    EXPECT_TRUE(ed().Visible());
    EXPECT_EQ(editor().EditItem[61], "12");
    EXPECT_EQ(editor().EditFloor[44], "32");
    EXPECT_TRUE(cellShows(61, 20, Element::Stone));
    EXPECT_TRUE(cellShows(44, 32));
    EXPECT_TRUE(modified());
    EXPECT_EQ(bytes(mapPath()), before);
  }
}

TEST_F(EditorSlotTest, NewClearsTheGridButKeepsTheAttributes) {
  openSlot(5);
  place(Element::Stone, {44});
  ed().PicSel_Click(1);
  ed().VScrBGM->setValue(2);
  ed().ComSave->click();
  const QString comment = ed().LabelComment->Caption();
  // No is tried first to show that the stone survives a refusal; the count of 2 further down
  // covers both questions.
  answers = {vbNo};
  ed().ComNew->click();
  EXPECT_EQ(editor().ManyST, 1);
  answers = {vbYes};
  ed().ComNew->click();
  EXPECT_EQ(asked("表示中のものを破棄し、新規に作成します。\rよろしいですか？"), 2);
  EXPECT_EQ(editor().ManyST, 0);
  EXPECT_EQ(editor().EditItem[44], "NO");
  EXPECT_TRUE(ed().OptFirst[1]->Value());
  EXPECT_EQ(ed().VScrBGM->Value(), 2);
  EXPECT_EQ(ed().LabelComment->Caption(), comment);
  EXPECT_TRUE(modified());
  EXPECT_EQ(blocks(5).value(0).value(13), "44") << "the file waits for a save";
}

TEST_F(EditorSlotTest, FirstFlowerAndMusicMarkTheStage) {
  openSlot(5);
  ed().PicSel_Click(0);  // already selected: still a change
  EXPECT_TRUE(modified());
  // Each save clears the mark, so the next check proves that the following control alone sets it
  // again.
  ed().ComSave->click();
  ed().PicSel_Click(1);
  EXPECT_TRUE(ed().OptFirst[1]->Value());
  EXPECT_TRUE(modified());
  ed().ComSave->click();
  ed().VScrBGM->setValue(3);
  EXPECT_EQ(ed().LabelBGM->Caption(), "BGM No. 3");
  EXPECT_TRUE(modified());
}

TEST_F(EditorSlotTest, MusicTestPlaysEvenWithTheMusicSettingOff) {
  openSlot(5);
  story().MusicOn = false;
  ed().VScrBGM->setValue(3);
  // Sounds recorded while the slot was opened are dropped, so the "open BGM3" entry can only come
  // from the test button.
  platform::ClearRecordedAudio();
  ed().ComBGMTest->click();
  EXPECT_TRUE(music().contains("open BGM3"));
  EXPECT_EQ(game().music.BgmTest, 0);
  // Moving the music control has already marked the stage, so the stop button is checked for
  // leaving the mark as it is, not for a clear mark.
  const bool modifiedBefore = modified();
  ed().ComBGMTestStop->click();
  EXPECT_EQ(modified(), modifiedBefore);
}

TEST_F(EditorSlotTest, CommentIsCutCheckedAndTrimmed) {
  openSlot(5);
  EditorState& g = editor();
  // The text is cut to 20 characters before it is checked: in the second case the '@' is the 22nd
  // character and falls away, so nothing is refused. Leading blanks go and trailing ones stay, so
  // "  ab " becomes "ab ". A text of blanks alone changes nothing. Characters that cannot be
  // stored are named once each in order of appearance, so "café🐟é" reports "é🐟".
  const struct {
    // One entry for each input box. A refused text brings the box back, so such cases need a
    // second entry.
    QStringList typed;
    QString comment;  // empty: unchanged
    int refusals;
    QString unstorable;  // the characters refused as outside the code page
  } cases[] = {
      {{"abcdefghijklmnopqrstuvwxy"}, "abcdefghijklmnopqrst", 0, ""},
      {{"abcdefghijklmnopqrstu@"}, "abcdefghijklmnopqrst", 0, ""},
      {{"a@b", "  ab "}, "ab ", 1, ""},
      {{QString::fromUtf8("全角＠でも可")}, QString::fromUtf8("全角＠でも可"), 0, ""},
      {{"   "}, QString(), 0, ""},
      {{""}, QString(), 0, ""},
      {{QString::fromUtf8("雪だるま☃"), QString::fromUtf8("雪だるま")}, QString::fromUtf8("雪だるま"), 0,
       QString::fromUtf8("☃")},
      {{QString::fromUtf8("café🐟é"), ""}, QString(), 0, QString::fromUtf8("é🐟")},
      {{QString::fromUtf8("①髙～")}, QString::fromUtf8("①髙～"), 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.join("|").toStdString());
    // Saving first clears the mark of the previous case; otherwise the check that an unchanged
    // comment leaves the stage unmarked would fail.
    ed().ComSave->click();
    const QString before = g.StageComment;
    ui::AskedMessages().clear();
    typeComments(c.typed);
    ed().mnuComment->click();
    EXPECT_EQ(asked("半角の'@'はファイル処理の問題上、使えません。"), c.refusals);
    const QString unstorable =
        QString::fromUtf8("「") + c.unstorable + QString::fromUtf8("」はファイルに記録できない文字のため、使えません。");
    // When nothing is unstorable, the text built above has empty brackets, and this checks that no
    // such message was shown.
    EXPECT_EQ(asked(unstorable.toUtf8().constData()), c.unstorable.isEmpty() ? 0 : 1);
    if (c.comment.isEmpty()) {
      EXPECT_EQ(g.StageComment, before);
      EXPECT_FALSE(modified());
    } else {
      EXPECT_EQ(g.StageComment, c.comment);
      EXPECT_EQ(ed().LabelComment->Caption(), c.comment);
      EXPECT_TRUE(modified());
      ed().ComSave->click();
      EXPECT_EQ(blocks(5).value(0).value(11), c.comment) << "stored as typed";
    }
    // Every question offers the old comment.
    for (const auto& m : ui::AskedMessages()) {
      // The box that returns after a refusal is included: it offers the comment still in force,
      // not the text just refused.
      if (m.isInput) {
        EXPECT_EQ(m.defaultText, before);
      }
    }
  }
}

TEST_F(EditorSlotTest, BackOnANewUnchangedSlotOffersToDropIt) {
  openSlot(7);
  // Cancel has to keep both the editor and the first block in the file, because the same slot is
  // left for good further down.
  answers = {vbCancel};
  ed().pressKey(vbKeyEscape);
  EXPECT_EQ(asked(kDropNew), 1);
  EXPECT_TRUE(ed().Visible());
  EXPECT_EQ(blocks(7).size(), 1);

  answers = {vbOK};
  ed().ComEnd->click();
  EXPECT_FALSE(ed().Visible());
  EXPECT_TRUE(blocks(7).isEmpty());
  EXPECT_FALSE(story().TestPlay);
}

// Two copies of the game on one data folder: this one opens empty slot 7,
// which stores its first block at once; the other opens slot 7 too and stores
// a stage there, or deletes it. Leaving this copy's new, unchanged slot takes
// away its own first block only: what the other copy left stays byte for
// byte, with no word beyond the notice of the drop.
TEST_F(EditorSlotTest, DroppingANewSlotLeavesWhatAnotherCopyStoredThere) {
  struct Case {
    const char* name;
    std::function<void()> leave;
    // The close box ends the program, while the other two ways out go back to the slot window. The
    // drop must behave the same in all three.
    bool programEnds;
  };
  const Case cases[] = {
      {"戻る", [this] { ed().ComEnd->click(); }, false},
      {"Esc", [this] { ed().pressKey(vbKeyEscape); }, false},
      {"the close box", [this] { ed().clickCloseBox(); }, true},
  };
  const QStringList stored = StageFromPicture(7, {"20@ 20S"}, 1, 2, "other copy");
  // The slot window shown after 戻る finds every map file: nothing to announce.
  for (int n = 2; n <= 5; ++n) writeMap({}, "YourMD" + TwoDigits(n) + ".DAT");
  for (const Case& c : cases) {
    for (const bool deleted : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (deleted ? ", the slot deleted" : ", a stage stored"));
      writeUserMap({StageFromPicture(5, {"20@"})});
      openSlot(7);
      ASSERT_EQ(editor().NewStage, -1);
      // The order matters: the other copy must act after this one has stored its first block, so
      // that the slot no longer holds what this editor wrote while NewStage still says -1.
      otherCopy(7, deleted ? QStringList() : stored);
      const QByteArray before = bytes(mapPath());
      answers = {vbOK};
      EXPECT_EQ(endsTheProgram(c.leave), c.programEnds);
      EXPECT_FALSE(ed().Visible());
      EXPECT_EQ(bytes(mapPath()), before);
      // The whole list of prompts is compared, so any extra message about the replaced or missing
      // block fails the test.
      EXPECT_EQ(prompts(), QStringList{QString::fromUtf8(kDropNew)});
    }
  }
}

TEST_F(EditorSlotTest, BackWithChangesAsksToSave) {
  const struct {
    int answer;
    bool leaves;
    bool saved;
  } cases[] = {{vbYes, true, true}, {vbNo, true, false}, {vbCancel, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Each case starts from a map without slot 5. The slot is therefore new, yet the placed stone
    // makes leaving ask about saving instead of dropping.
    writeUserMap({});
    openSlot(5);
    place(Element::Stone, {61});
    ui::AskedMessages().clear();
    answers = {c.answer};
    ed().ComEnd->click();
    EXPECT_EQ(asked(kSaveQuestion), 1);
    // The low three bits of a message style hold its set of buttons; the mask leaves out the icon
    // and default button bits.
    EXPECT_EQ(ui::AskedMessages().front().style & 7, int(vbYesNoCancel));
    EXPECT_EQ(ed().Visible(), !c.leaves);
    EXPECT_EQ(blocks(5).value(0).value(13), c.saved ? "61" : "*");
    // Even after No the slot keeps one block, the one stored on opening, and its stone list is
    // still "*".
    EXPECT_EQ(blocks(5).size(), 1);
  }
}

TEST_F(EditorSlotTest, BackOnASavedStageAsksNothingAndShowsTheSlotWindowAgain) {
  writeUserMap({StageFromPicture(5, {"20@"})});
  openSlot(5);
  ed().ComEnd->click();
  EXPECT_EQ(asked(kSaveQuestion) + asked(kDropNew), 0);
  EXPECT_FALSE(ed().Visible());
  EXPECT_TRUE(forms().Title().Visible()) << "the slot window was cancelled";
}

TEST_F(EditorSlotTest, ClosingTheWindowAsksAndEndsTheProgram) {
  // There is no Cancel case because this question has only Yes and No, unlike the one asked by the
  // button.
  const struct {
    int answer;
    bool saved;
  } cases[] = {{vbYes, true}, {vbNo, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    writeUserMap({});
    openSlot(5);
    place(Element::Stone, {62});
    answers = {c.answer};
    // The end of the program shows up as a ProgramEnded exception, which lets the test go on and
    // inspect the file afterwards.
    EXPECT_THROW(ed().clickCloseBox(), ProgramEnded);
    EXPECT_EQ(asked(kSaveQuestion), 1);
    EXPECT_EQ(ui::AskedMessages().back().style & 7, int(vbYesNo));
    EXPECT_EQ(blocks(5).value(0).value(13), c.saved ? "62" : "*");
  }
  // A new, unchanged slot is dropped with a notice.
  openSlot(9);
  EXPECT_THROW(ed().clickCloseBox(), ProgramEnded);
  EXPECT_EQ(asked(kDropNew), 1);
  // The notice has only an OK button, so the drop cannot be refused here, whereas the Back
  // button's version accepts Cancel.
  EXPECT_EQ(ui::AskedMessages().back().style & 7, int(vbOKOnly));
  EXPECT_TRUE(blocks(9).isEmpty());
}

// Map files damaged by hand, as a user meets them. Opening slot 5 in the
// editor and saving it either stores the stage after every other line, which
// keeps its bytes, or is refused with the damaged file's message and changes
// nothing; the game goes on either way.
TEST_F(EditorSlotTest, DamagedMapFilesNeverLoseAnotherStage) {
  // The file is put together by hand, with CP932 text and CRLF line ends, because the checks below
  // compare it byte for byte.
  const auto join = [](const QList<QStringList>& blocks) {
    QByteArray out = "<YourMD01.DAT>\r\n<KORIMO MAPDATA FOR USERS>\r\n";
    for (const QStringList& b : blocks)
      for (const QString& l : b) out += platform::EncodeCp932(l) + "\r\n";
    return out;
  };
  const auto stage = [](int no, const char* comment) { return StageFromPicture(no, {"20@ 22"}, 0, 0, comment); };
  QStringList blanks = stage(5, "MY PRECIOUS STAGE");
  blanks.first() = "@05  ";
  QStringList twelve = stage(12, "TWELVE");
  // "@0512" begins like slot 5's head but does not count as one. Slot 5 is then absent, so the
  // save is accepted and appends after these lines.
  twelve.first() = "@0512";
  const QStringList cut = stage(5, "CUT").mid(0, 6);
  const QStringList cutAtEnd = stage(5, "CUT").mid(0, 19);
  const struct {
    const char* name;
    QByteArray file;
    bool refused;
  } cases[] = {
      {"a head with two trailing blanks", join({stage(2, "two"), blanks, stage(3, "three")}), true},
      {"a head with a number after it", join({twelve, stage(3, "three")}), false},
      {"a block cut short, another, then a whole one",
       join({cut, stage(7, "SEVEN MUST STAY"), stage(5, "whole")}), true},
      {"a block without its last line and end line", join({stage(2, "two"), cutAtEnd}), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile f(mapPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.file);
    f.close();
    ui::AskedMessages().clear();
    story().MapFilePath = mapPath();
    story().StageNo = 5;
    ASSERT_NO_THROW(ed().EditStart());
    ed().Show();
    place(Element::Stone, {62});
    ASSERT_NO_THROW(ed().ComSave_Click());
    QFile g(mapPath());
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QByteArray after = g.readAll();
    // A refusal must leave the file identical and must blame the damage. "Not found" would be
    // wrong, since the slot's head is there.
    if (c.refused) {
      EXPECT_EQ(after, c.file);
      EXPECT_GE(asked("データブロックの終端が見つかりません！"), 1);
      EXPECT_EQ(asked(kNotFound), 0) << "the slot is there, only damaged";
      continue;
    }
    ASSERT_TRUE(after.startsWith(c.file)) << "every line before stays byte for byte";
    // Only the bytes after the original content are parsed. They must form exactly one intact
    // block, although both the opening and the save wrote to the file.
    const QList<QByteArray> added = platform::SplitRawLines(after.mid(c.file.size()));
    const MapBlocks found = MapBlocksOf(added);
    ASSERT_EQ(found.blocks.size(), 1u);
    EXPECT_TRUE(found.blocks[0].intact);
    EXPECT_EQ(found.blocks[0].no, 5);
    EXPECT_EQ(added.value(13), "62") << "the stored stage holds the stone";
  }
}

TEST_F(EditorSlotTest, MalformedContentOpensAndSavesAWellFormedBlock) {
  // Each kind of line is spoiled in its own way: a short row, a row with a letter, odd-length
  // lists, a letter as first flower and a music number out of range. The results are one stone,
  // one yellow flower, first flower 0 and music 4.
  QStringList bad = StageFromPicture(6, {"20@"});
  bad[3] = "3131";
  bad[5] = "2x20202020202020202070";
  bad[12] = "9";
  bad[13] = "A1A1A";
  bad[14] = "888";
  bad[18] = "x";
  bad[19] = "77";
  writeUserMap({bad});
  openSlot(6);
  EditorState& g = editor();
  EXPECT_EQ(g.ManyST, 1);
  EXPECT_EQ(g.ManyYF, 1);
  EXPECT_EQ(ed().VScrBGM->Value(), 4);
  EXPECT_TRUE(ed().OptFirst[0]->Value());
  const QStringList b = blocks(6).value(0);
  ASSERT_EQ(b.size(), 21);
  for (int r = 1; r <= 10; ++r) EXPECT_EQ(b[r].size(), 20) << r;
  EXPECT_EQ(b[12], "99") << "the hero line's digits name the cell";
  place(Element::Stone, {50});  // editing goes on
  EXPECT_EQ(g.ManyST, 2);
}

TEST_F(EditorSlotTest, BlockWithoutItsEndLineIsNeverDoubled) {
  // Slot 4's end line is missing; slot 8 follows it.
  QStringList damaged = StageFromPicture(4, {"20@"});
  // Without an end line, slot 4's block runs straight into slot 8's head, so it cannot be removed
  // without a guess at where it stops.
  damaged.removeLast();
  writeUserMap({damaged, StageFromPicture(8, {"20@"})});
  const QStringList before = mapLines();
  openSlot(4);
  EXPECT_EQ(mapLines(), before) << "the removal refused, so nothing is appended after it";
  EXPECT_TRUE(modified()) << "the stage is not saved";
}

// A save that does not reach the disk keeps the edits and the mark: leaving
// with Yes then stays in the editor, by the button and by the close box alike,
// and a save that works afterwards leaves as usual.
TEST_F(EditorSlotTest, AFailedSaveKeepsTheEditsAndLeavingWithYesStaysInTheEditor) {
  writeUserMap({StageFromPicture(5, {"20@"})});
  openSlot(5);
  const QList<QStringList> stored = blocks(5);
  place(Element::Stone, {61});
  // The write of the new map file fails.
  const auto diskFull = [] {
    // The reset restarts the count of file calls, so the 1 below means the first write after this
    // point. It is armed again before each save that has to fail.
    platform::ResetFileCalls();
    platform::FailFileCallOf(platform::FileCall::Write, 1, ENOSPC);
  };

  diskFull();
  ed().ComSave->click();
  EXPECT_EQ(ui::AskedMessages().back().prompt,
            QString::fromUtf8("[YourMD01.DAT]に書きこめませんでした。\rステージデータは変更されていません。"));
  EXPECT_EQ(ui::AskedMessages().back().title, QString::fromUtf8("エラー"));
  EXPECT_TRUE(modified());
  EXPECT_EQ(editor().EditItem[61], "12");

  diskFull();
  answers = {vbYes};
  ed().ComEnd->click();
  EXPECT_TRUE(ed().Visible());

  diskFull();
  answers = {vbYes};
  // Yes asks for a save first, and only a save that worked may end the program. A thrown
  // ProgramEnded here would mean the stone on cell 61 was lost.
  EXPECT_NO_THROW(ed().clickCloseBox()) << "the program does not end with the edits";
  EXPECT_TRUE(ed().Visible());
  EXPECT_TRUE(modified());
  EXPECT_EQ(editor().EditItem[61], "12");
  EXPECT_EQ(blocks(5), stored) << "the stored stage is as it was";
  // The new content goes to a temporary file first, so a failed write must not leave that file
  // behind in the data folder.
  EXPECT_EQ(QDir(dir.path()).entryList({"*" + QString(platform::TempFileSuffix)}, QDir::Files), QStringList());

  platform::StopWatchingFileCalls();
  answers = {vbYes};
  ed().ComEnd->click();
  EXPECT_FALSE(ed().Visible());
  EXPECT_EQ(blocks(5).size(), 1);
  EXPECT_EQ(blocks(5).value(0).value(13), "61");
}

// The failed save's message is read with the mark already back in the title.
TEST_F(EditorSlotTest, AFailedSaveIsSaidWithTheModifiedMarkShown) {
  // Each time the write of the new map file fails.
  struct Case {
    const char* name;
    std::function<void()> save;
  };
  // Three paths lead to a save: the button, Ctrl+R, which saves before the test play, and
  // EditStart, which rewrites a stored slot as it opens.
  const Case cases[] = {
      {"記憶", [this] { ed().ComSave->click(); }},
      {"記憶後にテストプレイ", [this] { ed().pressKey('R', ShiftMaskCtrl); }},
      {"opening the slot", [this] { ed().EditStart(); }},
  };
  writeUserMap({StageFromPicture(5, {"20@"})});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openSlot(5);
    place(Element::Stone, {61});
    QString caption;
    // The caption is read while the error box is up. Checking only afterwards could not tell a
    // mark restored before the message from one restored after it.
    ui::SetMessageResponder([&](const ui::MessageRecord& msg, QString*) {
      if (msg.title == QString::fromUtf8("エラー")) caption = ed().Caption();
      return int(vbOK);
    });
    platform::ResetFileCalls();
    platform::FailFileCallOf(platform::FileCall::Write, 1, ENOSPC);
    c.save();
    platform::StopWatchingFileCalls();
    EXPECT_TRUE(caption.endsWith(QString::fromUtf8("～更新あり"))) << caption.toStdString();
    EXPECT_TRUE(modified());
  }
}

// A stored stage the play screen would refuse is stored as it is; the warning
// comes over the editor that shows it.
TEST_F(EditorSlotTest, TheWarningOfAnUnplayableStoredStageComesWithTheEditorOnScreen) {
  QStringList bad = StageFromPicture(6, {"20@"}, 0, 0, "stored");
  // The third pair, 99, is ground that the play screen does not accept. It sits in row 1, column
  // 2, which is cell 21.
  bad[2] = "20209920202020202020";
  writeUserMap({bad});
  story().MapFilePath = mapPath();
  story().StageNo = 6;
  // This plays the part of the user in the slot window: SelectOK of -1 confirms the slot chosen
  // above, and hiding the form ends the modal wait.
  ui::SetModalResponder("FormSelect", [](ui::Form& f) {
    slotWindow().SelectOK = -1;
    f.Hide();
  });
  int warnings = 0;
  bool editorShown = false;
  QString comment;
  ui::SetMessageResponder([&](const ui::MessageRecord& msg, QString*) {
    if (msg.title == QString::fromUtf8("記憶")) {
      ++warnings;
      EXPECT_TRUE(msg.prompt.startsWith(QString::fromUtf8("記憶しましたが、このステージはこのままではプレイできません。")));
      editorShown = ed().isVisible();
      comment = ed().LabelComment->Caption();
    }
    return int(vbOK);
  });
  // The screen change is used instead of calling EditStart directly, because the test is about the
  // order in which the program shows the editor and saves.
  game().GoToScreen(ScreenEditStages);
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(editorShown);
  EXPECT_EQ(comment, "stored");
  EXPECT_TRUE(ed().isVisible());
  EXPECT_EQ(blocks(6).value(0).value(2), bad[2]);
}

TEST_F(EditorSlotTest, AMapFileThatDisappearedIsMadeAgainWithItsHeader) {
  openSlot(5);
  place(Element::Stone, {61});
  ASSERT_TRUE(QFile::remove(mapPath()));
  ed().ComSave->click();
  EXPECT_FALSE(modified());
  EXPECT_EQ(mapLines().mid(0, 2), QStringList({"<YourMD01.DAT>", "<KORIMO MAPDATA FOR USERS>"}));
  ASSERT_EQ(blocks(5).size(), 1);
  EXPECT_EQ(blocks(5)[0].value(13), "61");
  EXPECT_EQ(mapLines().size(), 2 + 21);
}

// A slot whose map file cannot be read never opens as an empty slot whose
// first save would bury the stored stage.
TEST_F(EditorSlotTest, AMapFileThatCannotBeReadNeverOpensTheSlotEmpty) {
  writeUserMap({StageFromPicture(5, {"20@ 20S"})});
  story().MapFilePath = mapPath();
  story().StageNo = 5;
  platform::ResetFileCalls();
  // One failed read must not count as "slot not found": that would open an empty stage and store
  // its first block over the real one. The stone count of 1 proves that the stored stage came
  // through.
  platform::FailFileCall(2, EIO);  // the first look into the file
  ed().EditStart();
  platform::StopWatchingFileCalls();
  EXPECT_EQ(editor().ManyST, 1) << "the stored stage is open";
  EXPECT_EQ(blocks(5).size(), 1);
  EXPECT_EQ(editor().NewStage, 0);

  QFile f(mapPath());
  ASSERT_TRUE(f.open(QIODevice::Append));
  // The added bytes alone reach the size limit, so together with the existing content the file is
  // over it, and this time reading fails for good.
  f.write(QByteArray(platform::MaxTextFileBytes, 'x'));
  f.close();
  const QByteArray before = [&] {
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  f.close();
  // Said, and the slot window comes back.
  bool opened = true;
  // The variable starts as true, so the false checked next can only have come from EditStart.
  EXPECT_NO_THROW(opened = ed().EditStart());
  EXPECT_FALSE(opened);
  EXPECT_EQ(prompts(), QStringList{MapFileMessage(mapPath(), BlockChange::ReadFailed).prompt});
  f.open(QIODevice::ReadOnly);
  EXPECT_EQ(f.readAll(), before);
}

TEST_F(EditorSlotTest, MenuShortcutsRunTheButtonsAndTheHelpItemOpensTheHelp) {
  openSlot(5);
  place(Element::Stone, {12});
  ed().pressKey('S', ShiftMaskCtrl);
  EXPECT_FALSE(modified());
  EXPECT_EQ(blocks(5).value(0).value(13), "12");
  answers = {vbYes};
  ed().pressKey('N', ShiftMaskCtrl);
  EXPECT_EQ(editor().ManyST, 0);
  // The cleared grid was not saved, so the reload brings back the stone that Ctrl+S stored on cell
  // 12.
  ed().pressKey('L', ShiftMaskCtrl);
  EXPECT_EQ(editor().ManyST, 1);
  typeComments({"by menu"});
  ed().pressKey('C', ShiftMaskCtrl);
  EXPECT_EQ(editor().StageComment, "by menu");
  // The count is compared with its earlier value, so help opened before this point does not
  // matter.
  const int helps = platform::HelpOpenCount();
  ed().mnuHelpingEdit->click();
  EXPECT_EQ(platform::HelpOpenCount(), helps + 1);
}
