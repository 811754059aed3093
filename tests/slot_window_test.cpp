// The slot window: the catalogue of the map files, choosing a slot for editing
// and for play, the back button, and the slot operations (delete, copy by the
// right button, clear all with its backup).
#include <QKeyEvent>
#include <QWindow>
#include <sys/stat.h>
#include <cerrno>

#include "common/map_files.h"
#include "editor/form_edit.h"
#include "play/form_main.h"
#include "shell/form_title.h"
#include "slots/stage_catalogue.h"
#include "tests/slot_fixture.h"
#include "ui/keys.h"

using namespace ui;

namespace {
// Drives the slot window with scripted clicks and checks what it shows, what slotWindow() and
// story() hold afterwards and what the map files contain. Many tests go through openSlots, which
// runs a lambda while the window is up and cancels the window if the lambda left it open; the
// later ones start from GoToScreen and follow the choice on into the editor or the play screen.
// SetUp's map files are the common starting point, otherCopy changes them behind the window's
// back, and recorded prompts and sounds tell an action from a refusal.
QString empty(int n) { return EmptySlotCaption(n); }
}  // namespace

// Map 1 holds slots 3 and 7 and the block 00; map 2 holds slots 5 and 9 and a second block 05.
// Maps 3 to 5 have no stages but must exist, or opening the window would create them and add three
// messages to the prompts that tests count.
class SlotWindowTest : public SlotTest {
 protected:
  void SetUp() override {
    SlotTest::SetUp();
    writeUserMap(1, {SlotStage(3, "alpha"), SlotStage(7, ""), SlotStage(0, "test block")});
    writeUserMap(2, {SlotStage(5, "first"), SlotStage(9, "nine"), SlotStage(5, "second")});
    for (int n = 3; n <= 5; ++n) writeUserMap(n, {});
    startGame();
    ui::AskedMessages().clear();
  }
  // Another copy of the game stores `block` as slot `slot` of map file `map`,
  // or with no block deletes the slot.
  void otherCopy(int map, int slot, const QStringList& block) { StoreAsAnotherCopy(userMap(map), slot, block); }
  QStringList shownCaptions(FormSelect& s) {
    QStringList out;
    for (int i = 1; i <= 30; ++i) out << s.OptStage[i]->text();
    return out;
  }
};

TEST_F(SlotWindowTest, CatalogueReadsEveryMapFileAndCreatesTheMissingOnes) {
  // SetUp has already started the game, so the files vanish between start-up and the opening of
  // the window, and it is the window's reading of the catalogue that has to make them again.
  for (int n = 3; n <= 5; ++n) QFile::remove(userMap(n));
  QStringList shown1, shown2;
  QString label1, label2;
  openSlots([&](FormSelect& s) {
    label1 = s.LabelMap->Caption();
    shown1 = shownCaptions(s);
    s.HScrMap->setValue(2);
    label2 = s.LabelMap->Caption();
    shown2 = shownCaptions(s);
  });
  const SlotState& g = slotWindow();
  EXPECT_EQ(label1, "MAP FILE No.1");
  EXPECT_EQ(label2, "MAP FILE No.2");
  EXPECT_EQ(shown1[2], "03:alpha");
  EXPECT_EQ(shown1[6], "07:") << "an empty comment leaves the number and the colon";
  EXPECT_EQ(shown1[0], U("*01: データ未記憶"));
  EXPECT_EQ(shown2[4], "05:first") << "of two blocks 05 the first, the one played and edited, gives the caption";
  EXPECT_EQ(shown2[8], "09:nine");
  // StageExists is indexed by map file, then slot, with -1 for present and 0 for absent. Map 0 is
  // the built-in file, which is why [0][1] goes with the caption 01:built-in.
  EXPECT_EQ(g.StageExists[1][0], -1);
  EXPECT_EQ(g.StageCaption[1][0], "test block") << "block 00 is catalogued raw and never shown";
  EXPECT_EQ(g.StageExists[0][1], -1);
  EXPECT_EQ(g.StageCaption[0][1], "01:built-in");
  EXPECT_EQ(g.StageExists[1][4], 0);

  // Maps 3..5 were missing: each is announced and created with its path and hyphens.
  ASSERT_EQ(ui::AskedMessages().size(), 3u);
  for (int n = 3; n <= 5; ++n) {
    SCOPED_TRACE(n);
    const auto& m = ui::AskedMessages()[n - 3];
    EXPECT_EQ(m.prompt, MapFileOf(story().DataDir, n) + U("が見つかりませんので、新規に作成します。"));
    EXPECT_EQ(m.title, U("エラー"));
    EXPECT_EQ(m.style, int(vbOKOnly));
    EXPECT_EQ(lines(userMap(n)), QStringList({MapFileOf(story().DataDir, n), "---------------"}));
    for (int s = 1; s <= 30; ++s) EXPECT_EQ(g.StageCaption[n][s], empty(s));
  }

  // A second opening finds them all and asks nothing.
  ui::AskedMessages().clear();
  openSlots([](FormSelect&) {});
  EXPECT_TRUE(ui::AskedMessages().empty());
}

TEST_F(SlotWindowTest, MapFilesThatCannotBeReadThroughAreShownAsFarAsTheyGoAndLeftAlone) {
  // 45 lies beyond slot 30, so the scan goes on past that line and the x to @04. That block has
  // one row before the file ends, so it counts as present with an empty comment.
  const QByteArray broken = "<YourMD03.DAT>\r\n<KORIMO MAPDATA FOR USERS>\r\n@45\r\nx\r\n@04\r\n2020\r\n";
  QFile f(userMap(3));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(broken);
  f.close();
  openSlots([](FormSelect&) {});
  EXPECT_EQ(bytes(userMap(3)), broken);
  for (int s = 0; s <= 30; ++s) EXPECT_EQ(slotWindow().StageExists[3][s], s == 4 ? -1 : 0) << s;
  EXPECT_EQ(slotWindow().StageCaption[3][4], "04:") << "a number out of range makes no head and swallows nothing";

  const QByteArray cut = "h\r\nh\r\n@06\r\n2020\r\n";
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(cut);
  f.close();
  openSlots([](FormSelect&) {});
  EXPECT_EQ(bytes(userMap(3)), cut);
  EXPECT_EQ(slotWindow().StageCaption[3][6], "06:") << "a block cut before its comment is there, without a comment";
}

TEST_F(SlotWindowTest, OkHandsBackTheSlotAndItsMapFile) {
  struct Case {
    const char* name;
    int16_t userPlay;
    int map, slot;
    bool chosen;
  };
  // An empty slot is a valid answer for editing, where it means a new stage, but is refused for
  // play. Slot 4 of map 1 goes through both ways to show that UserMapPlay decides.
  const Case cases[] = {
      {"stored slot for editing", 0, 1, 3, true},
      {"empty slot for editing", 0, 1, 4, true},
      {"stored slot for play", -1, 2, 9, true},
      {"empty slot for play is refused", -1, 1, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    story().UserMapPlay = c.userPlay;
    story().StageNo = 30;
    story().MapFilePath = "unchanged";
    platform::ClearRecordedAudio();
    bool stayed = false;
    openSlots([&](FormSelect& s) {
      s.HScrMap->setValue(c.map);
      s.OptStage[c.slot]->setValue(true);
      s.ComOK_Click();
      // Has to be read inside the lambda: openSlots cancels a window that is still up once the
      // lambda returns, and that cancel is also what turns SelectOK from -1 to 0 in the refused
      // case.
      stayed = s.Visible();
    });
    EXPECT_EQ(stayed, !c.chosen);
    EXPECT_EQ(slotWindow().SelectOK, c.chosen ? -1 : 0);
    if (c.chosen) {
      EXPECT_EQ(story().StageNo, c.slot);
      EXPECT_EQ(story().MapFilePath, MapFileOf(story().DataDir, c.map));
      EXPECT_EQ(count("Sound6"), 0);
    } else {
      EXPECT_EQ(story().MapFilePath, "unchanged");
      EXPECT_EQ(count("Sound6"), 1);
    }
  }
}

TEST_F(SlotWindowTest, KeysAndDoubleClickActAsTheButtons) {
  // Enter is OK.
  openSlots([&](FormSelect& s) {
    s.OptStage[3]->setValue(true);
    s.pressKey(vbKeyReturn);
  });
  EXPECT_EQ(slotWindow().SelectOK, -1);
  EXPECT_EQ(story().StageNo, 3);

  // Esc is the back button and leaves the slot and the map file alone.
  story().MapFilePath = "kept";
  openSlots([&](FormSelect& s) {
    s.OptStage[7]->setValue(true);
    s.pressKey(vbKeyEscape);
    EXPECT_FALSE(s.Visible());
  });
  EXPECT_EQ(slotWindow().SelectOK, 0);
  EXPECT_EQ(story().StageNo, 3);
  EXPECT_EQ(story().MapFilePath, "kept");

  // A double-click chooses the slot clicked.
  openSlots([&](FormSelect& s) {
    s.HScrMap->setValue(2);
    // Qt delivers a double-click as press, release, double-click. The window closes on the third
    // event, without waiting for the second release, and hands back the slot under the mouse.
    mouse(s.OptStage[9], QEvent::MouseButtonPress, Qt::LeftButton);
    mouse(s.OptStage[9], QEvent::MouseButtonRelease, Qt::LeftButton);
    mouse(s.OptStage[9], QEvent::MouseButtonDblClick, Qt::LeftButton);
    EXPECT_FALSE(s.Visible());
  });
  EXPECT_EQ(slotWindow().SelectOK, -1);
  EXPECT_EQ(story().StageNo, 9);
  EXPECT_EQ(story().MapFilePath, MapFileOf(story().DataDir, 2));
}

TEST_F(SlotWindowTest, TheKeyboardRunsOkBackDeleteTheMapNumberThenTheSlots) {
  QList<QWidget*> visited;
  openSlots([&](FormSelect& s) {
    // QApplication::focusWidget() is null while no window of the program is active, so the window
    // is activated and the events are processed before the first focus is noted.
    s.activateWindow();
    QApplication::processEvents();
    visited << QApplication::focusWidget();
    // Keys as the window system brings them.
    auto press = [&s](Qt::Key k) {
      QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
      QCoreApplication::sendEvent(s.windowHandle(), &e);
    };
    // Starting on OK, four Tabs reach the back button, delete, the map number and slot 1. Two
    // Rights and one Left take the map through 1, 2, 3, 2, so the last Tab happens with map 2
    // shown.
    for (int i = 0; i < 4; ++i) {
      press(Qt::Key_Tab);
      visited << QApplication::focusWidget();
      // On the map number the arrows move it.
      if (QApplication::focusWidget() == s.HScrMap) {
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        EXPECT_EQ(s.LabelMap->Caption(), "MAP FILE No.3");
        press(Qt::Key_Left);
        EXPECT_EQ(s.ShownMap(), 2);
      }
    }
    // Enter takes the button that has the focus, here the back button.
    s.ComCancel->setFocus();
    // Slot 3 is selected so that OK would be accepted and leave SelectOK at -1; the 0 expected
    // below shows that Enter did not act as OK.
    s.OptStage[3]->setValue(true);
    s.pressKey(vbKeyReturn);
  });
  FormSelect& s = sel();
  EXPECT_EQ(visited, (QList<QWidget*>{s.ComOK, s.ComCancel, s.ComDelete, s.HScrMap, s.OptStage[1]}));
  EXPECT_EQ(slotWindow().SelectOK, 0);
}

TEST_F(SlotWindowTest, CaptionsKeepTheirFontAndTheMapNumberFits) {
  openSlots([&](FormSelect& s) {
    const QFont font = s.FrameMap->font();
    for (int map = 1; map <= 5; ++map) {
      s.HScrMap->setValue(map);
      EXPECT_LE(s.LabelMap->sizeHint().width(), s.LabelMap->width()) << map;
      EXPECT_EQ(s.OptStage[1]->font(), font) << "after a map change";
    }
    rightPress(s, 4);
    ASSERT_EQ(s.OptStage[4]->ForeColor(), QColor(Qt::red));
    s.ensurePolished();
    for (int i : {1, 4}) EXPECT_EQ(s.OptStage[i]->font(), font) << "after a copy mark";
  });
}

TEST_F(SlotWindowTest, OkWithNoSlotSelectedIsRefused) {
  // StageNo still holds a valid slot number from earlier play. OK has to go by the option buttons
  // and not by this value, or it would hand back slot 12.
  story().StageNo = 12;  // a built-in stage played before
  bool stayed = false;
  openSlots([&](FormSelect& s) {
    s.ComOK_Click();
    stayed = s.Visible();
  });
  EXPECT_TRUE(stayed);
  EXPECT_EQ(count("Sound6"), 1);
  EXPECT_EQ(slotWindow().SelectOK, 0);
}

TEST_F(SlotWindowTest, ReopeningKeepsMapAndSelectionAndRereadsTheFiles) {
  openSlots([](FormSelect& s) {
    s.HScrMap->setValue(2);
    s.OptStage[9]->setValue(true);
    rightPress(s, 9);
  });
  ASSERT_EQ(slotWindow().CopyMarked, -1);
  // The file changes between the two openings: slot 9 gets a new comment and slot 5 is gone. Map
  // and selection are kept by the window, while the captions must come from the file.
  writeUserMap(2, {SlotStage(9, "renamed")});
  openSlots([](FormSelect& s) {
    EXPECT_EQ(s.ShownMap(), 2);
    EXPECT_EQ(s.SelectedSlot(), 9);
    EXPECT_EQ(s.OptStage[9]->text(), "09:renamed");
    EXPECT_EQ(s.OptStage[5]->text(), empty(5));
    EXPECT_EQ(s.OptStage[9]->ForeColor(), QColor(Qt::black)) << "the copy mark is cleared";
  });
  EXPECT_EQ(slotWindow().CopyMarked, 0);
}

TEST_F(SlotWindowTest, DeleteAsksAndEmptiesTheSlot) {
  // In user play OK refuses an empty slot, so the OK after the delete checks that the slot counts
  // as empty at once.
  story().UserMapPlay = -1;
  const QString before = story().MapFilePath;
  bool refused = false;
  openSlots([&](FormSelect& s) {
    s.OptStage[7]->setValue(true);
    answers = {vbCancel};
    s.ComDelete_Click();
    EXPECT_EQ(s.OptStage[7]->text(), "07:") << "Cancel deletes nothing";
    answers = {vbOK};
    s.ComDelete_Click();
    EXPECT_EQ(s.OptStage[7]->text(), U("*07:削除されました。"));
    s.ComOK_Click();
    refused = s.Visible();
  });
  EXPECT_TRUE(refused) << "a deleted slot is empty for play";
  const auto& asked = ui::AskedMessages();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].prompt, U("ステージ番号7のデータを消去します。"));
  EXPECT_EQ(asked[1].style, int(vbOKCancel));
  EXPECT_EQ(asked[1].title, U("削除"));
  // The window shows the wording for a deleted slot while the catalogue already holds the plain
  // empty caption, so that wording is lost as soon as the files are read again.
  EXPECT_EQ(slotWindow().StageCaption[1][7], empty(7));
  EXPECT_EQ(story().MapFilePath, before);
  EXPECT_EQ(count("Sound4"), 1);
  const QStringList left = lines(userMap(1));
  EXPECT_FALSE(left.contains("@07"));
  EXPECT_TRUE(left.contains("@03"));
  EXPECT_TRUE(left.contains("@00"));
}

// Another copy of the game on the same data folder changes a map file while
// this window shows it: the window reads the files again before it acts on a
// slot (or when it is activated again, below), not while it only shows them;
// its own changes it shows without reading them.
TEST_F(SlotWindowTest, ACatalogueAnotherCopyMadeOutOfDateIsReadAgainBeforeASlotIsActedOn) {
  openSlots([&](FormSelect& s) {
    s.OptStage[7]->setValue(true);
    answers = {vbOK};
    s.ComDelete_Click();
    EXPECT_EQ(s.OptStage[7]->text(), U("*07:削除されました。"));
    otherCopy(1, 9, SlotStage(9, "other copy"));
    otherCopy(1, 3, {});
    EXPECT_EQ(s.OptStage[9]->text(), empty(9)) << "nothing is read while the window only shows";
    // Slot 12 has no stage to remove; what matters is that its delete reads the file again first
    // and so brings in the changes to slots 9 and 3.
    s.OptStage[12]->setValue(true);
    answers = {vbOK};
    s.ComDelete_Click();
    EXPECT_EQ(s.OptStage[9]->text(), "09:other copy");
    EXPECT_EQ(s.OptStage[3]->text(), empty(3));
    EXPECT_EQ(s.OptStage[7]->text(), empty(7)) << "read again: the slot is simply empty";
    EXPECT_EQ(s.OptStage[12]->text(), U("*12:削除されました。"));
    // Since the last read the file was changed by the window's own delete of slot 12. If that
    // counted as a foreign change, another read would turn slot 12's deleted wording into the
    // plain empty caption.
    s.OptStage[9]->setValue(true);
    answers = {vbOK};
    s.ComDelete_Click();
    EXPECT_EQ(s.OptStage[12]->text(), U("*12:削除されました。")) << "its own delete is not read again";
  });

  // In user play a slot another copy emptied is refused, and shows it.
  writeUserMap(1, {SlotStage(3, "alpha")});
  story().UserMapPlay = -1;
  bool stayed = false;
  // The window opens with slot 3 stored, and the other copy deletes it afterwards. OK reads again
  // before it judges the slot, so it meets an empty one and refuses, though the caption still
  // promised a stage.
  openSlots([&](FormSelect& s) {
    otherCopy(1, 3, {});
    s.OptStage[3]->setValue(true);
    s.ComOK_Click();
    stayed = s.Visible();
    EXPECT_EQ(s.OptStage[3]->text(), empty(3));
  });
  EXPECT_TRUE(stayed);
  EXPECT_EQ(count("Sound6"), 1);
}

// Back in the slot window from another window or program, perhaps another
// copy of the game that changed a map file meanwhile: the window reads the
// files again and shows them as they are.
TEST_F(SlotWindowTest, TheCatalogueIsReadAgainWhenTheWindowIsActivatedAgain) {
  const auto activated = [](FormSelect& s) {
    QEvent e(QEvent::WindowActivate);
    QApplication::sendEvent(&s, &e);
  };
  openSlots([&](FormSelect& s) {
    activated(s);
    EXPECT_EQ(s.OptStage[9]->text(), empty(9));
    otherCopy(1, 9, SlotStage(9, "other copy"));
    otherCopy(1, 3, {});
    EXPECT_EQ(s.OptStage[3]->text(), "03:alpha");
    activated(s);
    EXPECT_EQ(s.OptStage[9]->text(), "09:other copy");
    EXPECT_EQ(s.OptStage[3]->text(), empty(3));
    EXPECT_EQ(slotWindow().StageCaption[1][9], "09:other copy");
  });
  EXPECT_EQ(prompts(), QStringList()) << "nothing said";
}

TEST_F(SlotWindowTest, DeleteOfABlockWithoutItsEndLineChangesNothing) {
  // The last line of a block is its end line, here END@04. Without it the delete cannot tell where
  // slot 4 stops, so it gives up and leaves the file as it is.
  QStringList broken = SlotStage(4, "cut");
  broken.removeLast();
  writeUserMap(1, {SlotStage(3, "alpha"), broken});
  const QByteArray before = bytes(userMap(1));
  openSlots([](FormSelect& s) {
    s.OptStage[4]->setValue(true);
    s.ComDelete_Click();
    EXPECT_EQ(s.OptStage[4]->text(), "04:cut");
  });
  EXPECT_EQ(bytes(userMap(1)), before);
  EXPECT_EQ(count("Sound4"), 0);
  EXPECT_TRUE(prompts().contains(U("データブロックの終端が見つかりません！")));
}

TEST_F(SlotWindowTest, DeleteWithNoSlotSelectedTouchesNothing) {
  // A delete that took "nothing selected" as slot 0 would remove the block 00 that SetUp wrote;
  // the byte comparison would show it.
  const QByteArray before = bytes(userMap(1));
  openSlots([](FormSelect& s) { s.ComDelete_Click(); });
  EXPECT_EQ(bytes(userMap(1)), before) << "the editor's test block stays";
  EXPECT_TRUE(ui::AskedMessages().empty());
}

TEST_F(SlotWindowTest, ClearAllBacksUpTheMapFileFirst) {
  const QByteArray before = bytes(userMap(1));
  openSlots([&](FormSelect& s) {
    answers = {vbNo};
    s.mnuAllClear->click();
    EXPECT_EQ(s.OptStage[3]->text(), "03:alpha");
    // No answer is set for this click and the question is accepted, so the stages go.
    // AskedMessages then holds the refused question, the accepted one and the report, at indexes 0
    // to 2.
    s.mnuAllClear->click();
    for (int i = 1; i <= 30; ++i) EXPECT_EQ(s.OptStage[i]->text(), DeletedSlotCaption(i));
  });
  EXPECT_EQ(bytes(path("YourMD01.BAK")), before);
  EXPECT_EQ(lines(userMap(1)), QStringList({"<YourMD01.DAT>", "<KORIMO MAPDATA FOR USERS>"}));
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(slotWindow().StageCaption[1][i], empty(i));
  EXPECT_EQ(count("Sound4"), 1);
  const auto& asked = ui::AskedMessages();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[1].prompt, U("MAP FILE No.1 内にあるステージデータをすべて消去します。\r本当にいいですか？"));
  EXPECT_EQ(asked[1].title, U("マップデータのクリア"));
  EXPECT_EQ(asked[1].style, int(vbYesNo | vbInformation));
  EXPECT_EQ(asked[2].prompt, U("削除されました。\r削除前の内容は、[YourMD01.BAK]にバックアップされます。"));
  EXPECT_EQ(asked[2].title, U("削除完了"));
}

TEST_F(SlotWindowTest, ClearAllWithoutABackupKeepsTheStages) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("YourMD01.BAK"));  // a backup that cannot be written
  const QByteArray before = bytes(userMap(1));
  openSlots([](FormSelect& s) {
    s.mnuAllClear->click();
    EXPECT_EQ(s.OptStage[3]->text(), "03:alpha");
  });
  EXPECT_EQ(bytes(userMap(1)), before);
  EXPECT_EQ(count("Sound4"), 0);
  EXPECT_EQ(ui::AskedMessages().back().title, U("エラー"));
}

TEST_F(SlotWindowTest, RightButtonCopiesASlotAcrossMapFiles) {
  openSlots([&](FormSelect& s) {
    mouse(s.OptStage[3], QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_EQ(slotWindow().CopyMarked, 0) << "the left button only selects";
    // The first right press marks the source, the next press picks the target. The mark belongs to
    // a map and a slot together, so slot 3 turns black on map 2 although the button is the same
    // widget.
    rightPress(s, 3);
    EXPECT_EQ(slotWindow().CopyMarked, -1);
    EXPECT_EQ(s.OptStage[3]->ForeColor(), QColor(Qt::red));
    s.HScrMap->setValue(2);
    EXPECT_EQ(s.OptStage[3]->ForeColor(), QColor(Qt::black)) << "red only on its own map";
    s.HScrMap->setValue(1);
    EXPECT_EQ(s.OptStage[3]->ForeColor(), QColor(Qt::red));
    s.HScrMap->setValue(2);
    // The middle button works like the right one here: with a mark set, it makes slot 7 of map 2
    // the target, and the copy ends the mark.
    mouse(s.OptStage[7], QEvent::MouseButtonPress, Qt::MiddleButton);
    EXPECT_EQ(s.OptStage[7]->text(), "07:alpha");
    for (int i = 1; i <= 30; ++i) EXPECT_EQ(s.OptStage[i]->ForeColor(), QColor(Qt::black));
  });
  EXPECT_EQ(slotWindow().CopyMarked, 0);
  EXPECT_EQ(slotWindow().StageCaption[2][7], "07:alpha");
  EXPECT_EQ(sounds().filter("Sound").mid(sounds().indexOf("Sound8")), QStringList({"Sound8", "Sound9"}));
  const auto& asked = ui::AskedMessages();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].prompt, U("MAP FILE No.1 STAGE 3のデータを、\rMAP FILE No.2 STAGE 7のデータにコピー（上書き）します。"));
  EXPECT_EQ(asked[0].title, U("複写"));
  EXPECT_EQ(asked[0].style, int(vbYesNo | vbInformation));
  // The copy differs from its source in the first and last lines alone, which carry the slot
  // number. It has 21 lines and stands at the end of the file, hence the last 21 lines below.
  QStringList expected = SlotStage(3, "alpha");
  expected.first() = "@07";
  expected.last() = "END@07";
  EXPECT_EQ(lines(userMap(2)).mid(lines(userMap(2)).size() - 21), expected);
}

TEST_F(SlotWindowTest, CopyMarkEndsOnTheSourceAndOnNo) {
  const QByteArray map1 = bytes(userMap(1));
  openSlots([&](FormSelect& s) {
    rightPress(s, 3);
    rightPress(s, 3);
    EXPECT_EQ(slotWindow().CopyMarked, 0);
    EXPECT_EQ(s.OptStage[3]->ForeColor(), QColor(Qt::black));
    rightPress(s, 3);
    answers = {vbNo};
    rightPress(s, 4);
    EXPECT_EQ(s.OptStage[4]->text(), empty(4));
    EXPECT_EQ(slotWindow().CopyMarked, 0);
  });
  EXPECT_EQ(bytes(userMap(1)), map1);
  EXPECT_EQ(ui::AskedMessages().size(), 1u) << "pressing the source again asks nothing";
  // Of the four right presses, the first and third set a mark and play Sound8. The second takes
  // the mark off its source, and the fourth names a target, where No drops the mark with neither
  // copy nor Sound9.
  EXPECT_EQ(count("Sound8"), 2);
  EXPECT_EQ(count("Sound9"), 0);
}

TEST_F(SlotWindowTest, CopyOntoABlockWithoutItsEndLineChangesNothing) {
  // The damaged block stands before slot 9, so removing too much would take slot 9 with it, and
  // appending the copy would leave two blocks 04, of which the damaged first one would count.
  QStringList broken = SlotStage(4, "cut");
  broken.removeLast();
  writeUserMap(2, {broken, SlotStage(9, "nine")});
  const QByteArray before = bytes(userMap(2));
  openSlots([](FormSelect& s) {
    rightPress(s, 3);
    s.HScrMap->setValue(2);
    rightPress(s, 4);
    EXPECT_EQ(s.OptStage[4]->text(), "04:cut");
  });
  EXPECT_EQ(bytes(userMap(2)), before) << "nothing appended after the damaged block";
  EXPECT_EQ(slotWindow().StageCaption[2][4], "04:cut");
  EXPECT_EQ(count("Sound9"), 0);
  EXPECT_EQ(ui::AskedMessages().back().prompt, U("データブロックの終端が見つかりません！"));
  EXPECT_EQ(ui::AskedMessages().back().title, U("致命的なエラー"));
}

TEST_F(SlotWindowTest, AMissingMapFileThatCannotBeMadeIsSaidSo) {
  QFile::remove(userMap(4));
  // Counting starts here, so calls made by start-up do not shift it. Four maps with three calls
  // make 12, looking for map 4 is 13, the lock takes 14 and 15, and 16 opens the new file. A
  // change in how the catalogue opens or reads files moves this number.
  platform::ResetFileCalls();
  // Maps 0 to 3 are read (open, read, close each) and map 4 is looked for
  // (open); its folder's lock is taken (open, lock) and the new file opened.
  platform::FailFileCall(16, EACCES);
  openSlots([](FormSelect&) {});
  platform::StopWatchingFileCalls();
  EXPECT_EQ(prompts(), QStringList({userMap(4) + U("が見つかりませんので、新規に作成します。"),
                                    userMap(4) + U("を作成できませんでした。")}));
  EXPECT_FALSE(QFile::exists(userMap(4)));
  EXPECT_TRUE(QDir(dir.path()).entryList({"*" + QString(platform::TempFileSuffix)}, QDir::Files).isEmpty());
}

TEST_F(SlotWindowTest, CopyFromAnEmptySlotEmptiesTheTarget) {
  openSlots([&](FormSelect& s) {
    // Slot 12 has no block to put in place of slot 3, so the copy just removes the old block. It
    // amounts to a delete, but is shown with the plain empty caption.
    rightPress(s, 12);
    rightPress(s, 3);
    EXPECT_EQ(s.OptStage[3]->text(), empty(3));
  });
  EXPECT_EQ(slotWindow().StageCaption[1][3], empty(3));
  EXPECT_FALSE(lines(userMap(1)).contains("@03"));
  EXPECT_TRUE(lines(userMap(1)).contains("@07"));
}

TEST_F(SlotWindowTest, UserPlayGoesFromTheSlotWindowToThePlayScreen) {
  // The row puts the hero in column 0, Y in column 1 and R in column 2; ObjectMap, indexed by
  // column and then row, is checked for the last two once slot 5 is loaded.
  writeUserMap(2, {SlotStage(5, "five", "20@ 20Y 20R")});
  ui::SetModalResponder("FormSelect", [](ui::Form& f) {
    auto& s = static_cast<FormSelect&>(f);
    s.HScrMap->setValue(2);
    s.OptStage[5]->setValue(true);
    s.ComOK_Click();
  });
  game().GoToScreen(ScreenUserPlay);
  finishIntro();
  EXPECT_TRUE(forms().Main().Visible());
  EXPECT_FALSE(forms().Title().Visible());
  EXPECT_EQ(story().UserMapPlay, -1);
  EXPECT_EQ(story().StageNo, 5);
  EXPECT_EQ(story().MapFilePath, MapFileOf(story().DataDir, 2));
  EXPECT_EQ(board().ObjectMap[1][0].first(), 'Y');
  EXPECT_EQ(board().ObjectMap[2][0].first(), 'R');

  // Back to the title when the window is cancelled.
  forms().Main().Hide();
  ui::SetModalResponder("FormSelect", [](ui::Form& f) { static_cast<FormSelect&>(f).ComCancel_Click(); });
  game().GoToScreen(ScreenUserPlay);
  EXPECT_TRUE(forms().Title().Visible());
  EXPECT_EQ(story().UserMapPlay, 0);
}

// Another copy of the game stores a new stage in the slot being played, or
// deletes it: each retry plays the stage this play began with, and nothing
// ends; a new play of the slot reads it as it is then.
TEST_F(SlotWindowTest, AUserStageRetryPlaysTheStageItsPlayBeganWith) {
  writeUserMap(2, {SlotStage(5, "five", "20@ 20Y")});
  ui::SetModalResponder("FormSelect", [](ui::Form& f) {
    auto& s = static_cast<FormSelect&>(f);
    s.HScrMap->setValue(2);
    s.OptStage[5]->setValue(true);
    s.ComOK_Click();
  });
  // Tells the stages apart by the column of the yellow object: 1 in the stage the play began with,
  // 3 in the one the other copy stores. HeroCol 0 shows that the hero is back at the start.
  const auto yellowAt = [](int col) {
    const Board& b = board();
    return b.HeroCol == 0 && b.YellowTotal == 1 && b.RedTotal == 0 && b.ObjectMap[col][0].first() == 'Y';
  };
  struct Step {
    const char* name;
    std::function<void()> meanwhile;  // what the other copy does first
    std::function<void()> retry;
  };
  const auto giveUp = [this] { key(vbKeyDelete); };
  const auto clearAndAgain = [this] {
    answers = {vbYes};
    key(vbKeyRight);  // the flower: CLEAR, and Yes to playing it again
  };
  // The steps build on each other: in the second the slot still holds the foreign stage, in the
  // fourth it is gone. If a retry read the file, the second would find yellow in column 3 and the
  // fourth no stage at all.
  const Step steps[] = {
      {"the slot stored anew, then a GIVE UP", [&] { otherCopy(2, 5, SlotStage(5, "other", "20@ 20 20 20Y")); }, giveUp},
      {"a CLEAR played again", [] {}, clearAndAgain},
      {"the slot deleted, then a GIVE UP", [&] { otherCopy(2, 5, {}); }, giveUp},
      {"a CLEAR of the deleted slot played again", [] {}, clearAndAgain},
  };
  game().GoToScreen(ScreenUserPlay);
  finishIntro();
  ASSERT_TRUE(yellowAt(1));
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    ui::AskedMessages().clear();
    s.meanwhile();
    EXPECT_NO_THROW(s.retry());
    finishIntro();
    EXPECT_TRUE(yellowAt(1));
    EXPECT_TRUE(forms().Main().Visible());
    EXPECT_TRUE(session().PlayActive());
    EXPECT_EQ(story().UserMapPlay, -1);
    EXPECT_EQ(story().StageNo, 5);
    QStringList said = prompts();
    said.removeAll(U("もう一度しますか？"));
    EXPECT_EQ(said, QStringList());
  }

  // No goes back to the slot window, where slot 5 is chosen again.
  otherCopy(2, 5, SlotStage(5, "other", "20@ 20 20 20Y"));
  // The third step deleted the slot, so it has just been stored again. The responder still chooses
  // slot 5, and as this is a new play the file is read: yellow now stands in column 3.
  answers = {vbNo};
  key(vbKeyRight);
  finishIntro();
  EXPECT_TRUE(yellowAt(3));
}

TEST_F(SlotWindowTest, EditingGoesFromTheSlotWindowToTheEditor) {
  ui::SetModalResponder("FormSelect", [](ui::Form& f) {
    auto& s = static_cast<FormSelect&>(f);
    s.OptStage[4]->setValue(true);  // an empty slot: a new stage
    s.ComOK_Click();
  });
  game().GoToScreen(ScreenEditStages);
  EXPECT_TRUE(forms().Edit().Visible());
  EXPECT_FALSE(forms().Title().Visible());
  EXPECT_EQ(story().StageNo, 4);
  EXPECT_EQ(story().MapFilePath, MapFileOf(story().DataDir, 1));
  forms().Edit().Hide();

  ui::SetModalResponder("FormSelect", [](ui::Form& f) { static_cast<FormSelect&>(f).ComCancel_Click(); });
  game().GoToScreen(ScreenEditStages);
  EXPECT_FALSE(forms().Edit().Visible());
  EXPECT_TRUE(forms().Title().Visible());
}

// Editing a slot of a map file the window cannot read, or whose block is cut
// short: the slot is refused with the message, the window stays, nothing is
// changed, and another slot still opens the editor.
TEST_F(SlotWindowTest, ASlotOfADamagedMapFileIsRefusedForEditingAndTheGameGoesOn) {
  const QStringList cut = SlotStage(5, "cut").mid(0, 15);
  // One way to damage map 2: `put` changes the file and `said` is the reason whose message OK must
  // give. ReadFailed goes with a file that cannot be read through, EndMissing with a readable one
  // whose block 05 has no end line.
  struct Damage {
    std::string name;
    std::function<void(const QString& path)> put;
    BlockChange said;
    bool failOpen = false;  // the open of the slot's check fails (root reads any file)
  };
  const auto replaced = [](const std::function<void(const QString&)>& put) {
    return [put](const QString& path) {
      ASSERT_TRUE(QFile::remove(path));
      put(path);
    };
  };
  const auto written = [this](const QByteArray& tail) {
    return [this, tail](const QString& path) {
      QByteArray b = "<YourMD02.DAT>\r\n<KORIMO MAPDATA FOR USERS>\r\n";
      for (const QString& l : SlotStage(9, "nine")) b += platform::EncodeCp932(l) + "\r\n";
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(b + tail);
    };
  };
  QByteArray cutBytes;
  for (const QString& l : cut) cutBytes += platform::EncodeCp932(l) + "\r\n";
  // The block for slot 5 is complete here. The padding is as long as the limit itself and takes
  // the file past MaxTextFileBytes, so the refusal comes from the size and not from the block.
  QByteArray tooLarge;
  for (const QString& l : SlotStage(5, "five")) tooLarge += platform::EncodeCp932(l) + "\r\n";
  tooLarge += QByteArray(platform::MaxTextFileBytes, 'x');
  // The first 20 of 21 lines lack just END@05, and a complete slot 7 follows. The search for the
  // end must not run on into that block and take END@07 for its own.
  QByteArray unended;
  for (const QString& l : SlotStage(5, "five").mid(0, 20) + SlotStage(7, "seven")) unended += platform::EncodeCp932(l) + "\r\n";
  const Damage cases[] = {
      {"a folder", replaced([](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }), BlockChange::ReadFailed},
      {"a link to nothing", replaced([](const QString& p) { ASSERT_TRUE(QFile::link(p + ".gone", p)); }),
       BlockChange::ReadFailed},
      {"a pipe", replaced([](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0644), 0); }),
       BlockChange::ReadFailed},
      {"a file that may not be read", [](const QString&) {}, BlockChange::ReadFailed, true},
      {"a file too large", written(tooLarge), BlockChange::ReadFailed},
      {"a block cut short", written(cutBytes), BlockChange::EndMissing},
      {"a head on the last line", written("@05\r\n"), BlockChange::EndMissing},
      {"a whole block without its end line, before another", written(unended), BlockChange::EndMissing},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    writeUserMap(2, {SlotStage(5, "five")});
    c.put(userMap(2));
    const QFileInfo before(userMap(2));
    // Bytes are compared for regular files alone: a folder and a dangling link have none to read,
    // and opening a pipe that has no writer would block the test.
    const QByteArray bytesBefore = before.isFile() ? bytes(userMap(2)) : QByteArray();
    forms().Edit().Hide();
    ui::AskedMessages().clear();
    bool stayed = false;
    ui::SetModalResponder("FormSelect", [&](ui::Form& f) {
      auto& s = static_cast<FormSelect&>(f);
      s.HScrMap->setValue(2);
      s.OptStage[5]->setValue(true);
      // Armed right before OK, so that the first open counted belongs to the check of the chosen
      // slot and not to the reading done when the window opened.
      if (c.failOpen) {
        platform::ResetFileCalls();
        platform::FailFileCallOf(platform::FileCall::Open, 1, EACCES);
      }
      ui::AskedMessages().clear();
      s.ComOK_Click();
      platform::StopWatchingFileCalls();
      stayed = s.Visible();
      EXPECT_EQ(prompts(), QStringList{MapFileMessage(userMap(2), c.said).prompt});
      // The game goes on: a slot of a sound file opens the editor.
      s.HScrMap->setValue(1);
      s.OptStage[3]->setValue(true);
      s.ComOK_Click();
    });
    EXPECT_NO_THROW(game().GoToScreen(ScreenEditStages));
    EXPECT_TRUE(stayed) << "refused";
    EXPECT_TRUE(forms().Edit().Visible());
    EXPECT_EQ(story().StageNo, 3);
    EXPECT_EQ(story().MapFilePath, userMap(1));
    EXPECT_EQ(QFileInfo(userMap(2)).isDir(), before.isDir());
    EXPECT_EQ(QFileInfo(userMap(2)).isSymLink(), before.isSymLink());
    if (before.isFile()) {
      EXPECT_EQ(bytes(userMap(2)), bytesBefore) << "nothing changed";
    }
    // Clears the name for the next case whatever the damage was: remove takes away files, links
    // and pipes, rmdir the folder. The call that does not apply just fails.
    QFile::remove(userMap(2));
    QDir().rmdir(userMap(2));
  }
}

// A slot this window has just emptied, by its delete or by the clear-all,
// opens in the editor as the empty slot it now is: a new stage, nothing said.
TEST_F(SlotWindowTest, ASlotEmptiedInTheWindowOpensForEditingAsANewStage) {
  const struct {
    const char* name;
    std::function<void(FormSelect&)> empty;
  } cases[] = {
      {"deleted", [](FormSelect& s) { s.ComDelete_Click(); }},
      {"cleared with the rest", [](FormSelect& s) { s.mnuAllClear->click(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeUserMap(1, {SlotStage(3, "alpha"), SlotStage(7, "")});
    forms().Edit().Hide();
    QStringList said;
    ui::SetModalResponder("FormSelect", [&](ui::Form& f) {
      auto& s = static_cast<FormSelect&>(f);
      s.HScrMap->setValue(1);
      s.OptStage[7]->setValue(true);
      c.empty(s);
      // Deleting and clearing put up messages of their own; dropping them leaves what OK says,
      // which has to be nothing.
      ui::AskedMessages().clear();
      s.ComOK_Click();
      said = prompts();
      if (s.Visible()) s.ComCancel_Click();
    });
    game().GoToScreen(ScreenEditStages);
    EXPECT_EQ(said, QStringList());
    EXPECT_TRUE(forms().Edit().Visible());
    EXPECT_EQ(editor().NewStage, -1);
    EXPECT_EQ(story().StageNo, 7);
  }
}

// Another copy of the game deletes the slot chosen between the slot window's
// OK and the read of its block, by the editor or by the play screen: that is
// said, the slot window comes back and shows the slot empty, and the game goes
// on. No new stage takes the place of the one that has gone.
TEST_F(SlotWindowTest, ASlotDeletedBetweenTheWindowAndItsReadIsSaidAndTheWindowComesBack) {
  const struct {
    const char* name;
    int16_t mode;
  } cases[] = {{"editing", ScreenEditStages}, {"user play", ScreenUserPlay}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeUserMap(1, {SlotStage(3, "alpha"), SlotStage(7, "")});
    // Doubles as the flag that tells the first showing of the window from the second. It is filled
    // after the deletion and cannot stay empty, since slot 7 is still in the file.
    QByteArray afterDeletion;
    QStringList shownAgain;
    ui::SetModalResponder("FormSelect", [&](ui::Form& f) {
      auto& s = static_cast<FormSelect&>(f);
      if (afterDeletion.isEmpty()) {
        s.HScrMap->setValue(1);
        s.OptStage[3]->setValue(true);
        ui::AskedMessages().clear();
        s.ComOK_Click();
        // OK has already accepted slot 3, but the responder has not returned, so the editor or the
        // play screen finds the block gone when it comes to read it.
        otherCopy(1, 3, {});
        afterDeletion = bytes(userMap(1));
        return;
      }
      shownAgain << s.OptStage[3]->text();
      s.ComCancel_Click();
    });
    EXPECT_NO_THROW(game().GoToScreen(c.mode));
    EXPECT_EQ(shownAgain, QStringList{empty(3)}) << "the slot window came back once";
    EXPECT_EQ(prompts(), QStringList{U("データが見つかりません。")});
    for (const auto& m : ui::AskedMessages()) EXPECT_EQ(m.title, U("エラー"));
    EXPECT_FALSE(forms().Edit().Visible());
    EXPECT_FALSE(forms().Main().Visible());
    EXPECT_TRUE(forms().Title().Visible());
    EXPECT_EQ(bytes(userMap(1)), afterDeletion);
  }
}

// A stored stage the play screen cannot play (here a ground row of unknown
// codes) is refused in the slot window with the play screen's words, instead
// of the game ending after them; another slot then plays.
TEST_F(SlotWindowTest, AStageThePlayScreenWouldRefuseIsRefusedForUserPlay) {
  QStringList bad = SlotStage(5, "bad");
  // Index 0 of a block is its head line, so index 3 is the third ground row, the one the message
  // names. Twenty characters make ten cells of two, here all with the code 99.
  bad[3] = QString(20, QLatin1Char('9'));
  writeUserMap(2, {bad, SlotStage(6, "good")});
  const QByteArray before = bytes(userMap(2));
  bool stayed = false;
  QStringList said;
  ui::SetModalResponder("FormSelect", [&](ui::Form& f) {
    auto& s = static_cast<FormSelect&>(f);
    s.HScrMap->setValue(2);
    s.OptStage[5]->setValue(true);
    ui::AskedMessages().clear();
    s.ComOK_Click();
    stayed = s.Visible();
    said = prompts();
    s.OptStage[6]->setValue(true);
    s.ComOK_Click();
  });
  EXPECT_NO_THROW(game().GoToScreen(ScreenUserPlay));
  EXPECT_TRUE(stayed) << "refused";
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said[0].contains(QString::fromUtf8("地形の 3 行目"))) << said[0].toStdString();
  EXPECT_TRUE(forms().Main().Visible());
  EXPECT_EQ(story().StageNo, 6);
  EXPECT_EQ(bytes(userMap(2)), before);
}

TEST_F(SlotWindowTest, HelpItemOpensTheHelp) {
  int opened = 0;
  // Takes the request for help in place of a viewer, so the count shows that one click asks for it
  // once.
  ui::SetHelpHandler([&] { ++opened; });
  openSlots([](FormSelect& s) {
    EXPECT_EQ(s.mnuHelpStage->shortcutKey(), 0) << "F1 stands in the caption only";
    s.mnuHelpStage->click();
  });
  EXPECT_EQ(opened, 1);
}
