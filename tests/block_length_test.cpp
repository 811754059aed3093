// A block with a line too many or too few, or a stray end line of its number,
// is damaged for every part of the game: which of its lines holds what cannot
// be told. Play, the slot window, the editor, the slot operations and the
// stage-unit transfer refuse it and change no file, and an export writes only
// a file that the import takes.
#include <QDir>
#include <functional>

#include "common/map_blocks.h"
#include "common/map_files.h"
#include "editor/form_edit.h"
#include "play/form_main.h"
#include "slots/stage_catalogue.h"
#include "slots/stage_unit.h"
#include "tests/slot_fixture.h"

namespace {
struct Damage {
  const char* name;
  QStringList lines;
};

// The ways slot `no` is damaged: its block with an eleventh ground row, its
// block without its hole list, and an end line of its number alone.
std::vector<Damage> Damages(int no) {
  const QStringList whole = SlotStage(no, "five");
  QStringList longer = whole;
  longer.insert(CommentLine - 1, whole[GroundRows - 1]);  // an eleventh ground row
  QStringList shorter = whole;
  shorter.removeAt(HoleList - 1);
  return {{"a line too many", longer}, {"a line too few", shorter}, {"a stray end line", {whole.last()}}};
}
}  // namespace

class BlockLengthTest : public UnitFolderTest {
 protected:
  void SetUp() override {
    UnitFolderTest::SetUp();
    for (int n = 1; n <= 5; ++n) writeUserMap(n, {});
    startGame();
  }
  QString said() const { return ui::AskedMessages().empty() ? QString() : ui::AskedMessages().back().prompt; }
  // Chooses slot `slot` of map 1 for editing or play and hands back whether
  // the window stayed; the window is then left with its back button.
  bool choose(int screen, int slot) {
    bool stayed = false;
    ui::SetModalResponder("FormSelect", [&](ui::Form& f) {
      auto& s = static_cast<FormSelect&>(f);
      s.HScrMap->setValue(1);
      s.OptStage[slot]->setValue(true);
      s.ComOK_Click();
      stayed = s.Visible();
      if (stayed) s.ComCancel_Click();
    });
    game().GoToScreen(screen);
    return stayed;
  }
};

TEST_F(BlockLengthTest, ADamagedBlockIsRefusedEverywhereAndTheFileKeepsItsBytes) {
  const QString damaged = MapFileMessage(userMap(1), BlockChange::EndMissing).prompt;
  // The slot window shows such a slot as held, not empty, so that each
  // action on it says why it is refused; its comment cannot be told.
  for (const Damage& d : Damages(5)) {
    SCOPED_TRACE(d.name);
    writeUserMap(1, {SlotStage(3, "three"), d.lines, SlotStage(7, "seven")});
    openSlots([](FormSelect& s) { EXPECT_EQ(s.OptStage[5]->text(), StoredSlotCaption(5, QString())); });
    EXPECT_EQ(slotWindow().StageExists[1][5], -1);
    EXPECT_EQ(slotWindow().StageCaption[1][3], StoredSlotCaption(3, "three"));
  }

  FormEdit& ed = forms().Edit();
  struct Action {
    const char* name;
    int slot;                      // the slot that is damaged
    std::function<void()> before;  // what happens before the refusal, with the file already damaged
    std::function<void()> refused;
  };
  const Action actions[] = {
      {"choosing it to play", 5, [] {},
       [&] {
         EXPECT_TRUE(choose(ScreenUserPlay, 5));
         EXPECT_FALSE(forms().Main().Visible());
       }},
      {"choosing it to edit", 5, [] {},
       [&] {
         EXPECT_TRUE(choose(ScreenEditStages, 5));
         EXPECT_FALSE(ed.Visible());
       }},
      {"deleting it", 5, [] {},
       [&] {
         openSlots([](FormSelect& s) {
           s.OptStage[5]->setValue(true);
           s.ComDelete_Click();
         });
       }},
      {"copying it", 5, [] {},
       [&] {
         openSlots([](FormSelect& s) {
           rightPress(s, 5);
           rightPress(s, 3);
         });
       }},
      {"copying onto it", 5, [] {},
       [&] {
         openSlots([](FormSelect& s) {
           rightPress(s, 3);
           rightPress(s, 5);
         });
       }},
      {"exporting it", 5, [] {},
       [&] {
         typed = {"exported"};
         chooserConfirms(out);
         exportSlot(1, 5);
       }},
      {"importing onto it", 5, [&] { writeUnit("whole.UNT", SlotStage(9, "whole")); },
       [&] {
         chooserConfirms(out, "whole.UNT");
         importSlot(1, 5);
       }},
      // The editor open on the slot while it was whole: its reload and its
      // save meet the damage another copy or a hand made since.
      {"reloading and saving it in the editor", 5,
       [&] {
         const QByteArray damagedFile = bytes(userMap(1));
         writeUserMap(1, {SlotStage(3, "three"), SlotStage(5, "five")});
         ASSERT_FALSE(choose(ScreenEditStages, 5));
         ASSERT_TRUE(ed.Visible());
         QFile f(userMap(1));
         ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         f.write(damagedFile);
       },
       [&] {
         ed.ComLoad_Click();
         EXPECT_EQ(said(), damaged);
         ed.ComSave_Click();
         ed.Hide();
       }},
      {"a test play beside a damaged test block", 0,
       [&] {
         ASSERT_FALSE(choose(ScreenEditStages, 3));
         ASSERT_TRUE(ed.Visible());
       },
       [&] {
         ed.ComConvert_Click();
         EXPECT_FALSE(story().TestPlay);
         EXPECT_FALSE(forms().Main().Visible());
         ed.Hide();
       }},
  };
  for (const Action& a : actions) {
    for (const Damage& d : Damages(a.slot)) {
      SCOPED_TRACE(std::string(a.name) + ", " + d.name);
      writeUserMap(1, {SlotStage(3, "three"), d.lines, SlotStage(7, "seven")});
      for (const QString& f : QDir(out).entryList(QDir::Files)) QFile::remove(QDir(out).filePath(f));
      a.before();
      const QByteArray before = bytes(userMap(1));
      ui::AskedMessages().clear();
      a.refused();
      EXPECT_EQ(said(), damaged);
      EXPECT_EQ(bytes(userMap(1)), before);
      EXPECT_FALSE(QFile::exists(QDir(out).filePath("exported.UNT")));
    }
  }

  // The block itself as a stage-unit file is refused too.
  for (const Damage& d : Damages(5)) {
    SCOPED_TRACE(d.name);
    writeUnit("damaged.UNT", d.lines);
    const QByteArray before = bytes(userMap(2));
    chooserConfirms(out, "damaged.UNT");
    importSlot(2, 9);
    EXPECT_TRUE(said().startsWith(StageUnitRefusal(QString()))) << said().toStdString();
    EXPECT_EQ(bytes(userMap(2)), before);
  }
}

// Story play refuses such a block with the play screen's words, before any
// of it is shown, as any block it cannot play.
TEST_F(BlockLengthTest, StoryPlayRefusesADamagedStage) {
  for (const Damage& d : Damages(1)) {
    SCOPED_TRACE(d.name);
    writeMap({SlotStage(2, "two"), d.lines});
    story().MapFilePath = path("MapData.DAT");
    story().UserMapPlay = 0;
    story().TestPlay = false;
    story().StageNo = 1;
    ui::AskedMessages().clear();
    EXPECT_THROW(forms().Main().InitialTreat(), ProgramEnded);
    const QString expected = d.lines.size() == 1 ? U("データが見つかりません。")
                                                  : U("ステージデータが壊れています。\n") + BlockEndProblem();
    EXPECT_EQ(said(), expected);
  }
}

// Whatever a map file holds, the export writes only a file that the import
// takes, and that file stores the very block again.
TEST_F(BlockLengthTest, AnExportedUnitFileIsAlwaysOneTheImportTakes) {
  const QStringList whole = SlotStage(5, "five");
  const auto with = [&](int line, const QString& text) {
    QStringList b = whole;
    b[line - BlockHead] = text;
    return b;
  };
  struct Case {
    std::string name;
    QStringList block;
    BlockChange result;
  };
  std::vector<Case> cases = {
      {"a whole block", whole, BlockChange::Done},
      {"a ground row of 19 characters", with(GroundRows + 3, whole[GroundRows + 2].left(19)), BlockChange::BadBlock},
      {"a ground row of 21 characters", with(GroundRows + 3, whole[GroundRows + 2] + "0"), BlockChange::BadBlock},
      {"a comment of 21 characters", with(CommentLine, QString("x").repeated(21)), BlockChange::BadBlock},
      {"a comment with @", with(CommentLine, "a@b"), BlockChange::BadBlock},
      {"a hero line of three characters", with(HeroLine, "123"), BlockChange::BadBlock},
  };
  for (const Damage& d : Damages(5))
    if (d.lines.size() > 1) cases.push_back({d.name, d.lines, BlockChange::EndMissing});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeUserMap(1, {SlotStage(3, "three"), c.block, SlotStage(7, "seven")});
    writeUserMap(2, {});
    for (const QString& f : QDir(out).entryList(QDir::Files)) QFile::remove(QDir(out).filePath(f));
    const QByteArray before = bytes(userMap(1));
    ui::AskedMessages().clear();
    typed = {"unit"};
    chooserConfirms(out);
    exportSlot(1, 5);
    const QString file = QDir(out).filePath("unit.UNT");
    EXPECT_EQ(bytes(userMap(1)), before);
    if (c.result != BlockChange::Done) {
      EXPECT_FALSE(QFile::exists(file));
      EXPECT_EQ(said(), MapFileMessage(c.result == BlockChange::BadBlock ? file : userMap(1), c.result).prompt);
      continue;
    }
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(CheckStageUnit(platform::ReadRawLines(file).lines).ok);
    chooserConfirms(out, "unit.UNT");
    importSlot(2, 5);
    EXPECT_EQ(lines(userMap(2)).mid(2), c.block);
  }
}
