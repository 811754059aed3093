#pragma once
// Screen tests of the stage editor: a started game whose first user map file
// is open in the editor, as the slot window leaves it for GoToScreen(ScreenEditStages).
#include <QPainter>

#include "common/game_text.h"
#include "common/map_files.h"
#include "editor/edit_stage.h"
#include "editor/form_edit.h"
#include "play/form_main.h"
#include "tests/screen_fixture.h"
#include "ui/keys.h"
#include "ui/testing.h"

class EditorTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    writeMap({StageFromPicture(1, {"20@ 20Y"})});
    startGame();
    // Leaving the editor shows the slot window again; these tests cancel it.
    ui::SetModalResponder("FormSelect", [](ui::Form& f) {
      slotWindow().SelectOK = 0;
      f.Hide();
    });
  }

  QString mapPath() const { return path("YourMD01.DAT"); }
  // The user map file with these blocks after its two header lines.
  void writeUserMap(const QList<QStringList>& blocks) { writeMap(blocks, "YourMD01.DAT"); }

  // What GoToScreen(ScreenEditStages) does once a slot is chosen.
  void openSlot(int slot) {
    Story& g = story();
    if (!QFile::exists(mapPath())) writeUserMap({});
    g.MapFilePath = mapPath();
    g.StageNo = static_cast<int16_t>(slot);
    ed().EditStart();
    ed().Show();
    ui::AskedMessages().clear();
  }

  // Another copy of the game stores `block` as block `no` of the user map
  // file, or with no block removes that block.
  void otherCopy(int no, const QStringList& block) { StoreAsAnotherCopy(mapPath(), no, block); }
  FormEdit& ed() { return forms().Edit(); }
  void press(int cell, int button, int shift = 0) { ed().PicEdit[cell]->onMouseDown(button, shift, 0, 0); }
  void left(int cell, int shift = 0) { press(cell, 1, shift); }
  void right(int cell, int shift = 0) { press(cell, 2, shift); }
  void pick(int code) { ed().PicElm[code]->onClick(); }
  // Places the right brush `code` on each cell.
  void place(int code, std::initializer_list<int> cells) {
    pick(code);
    for (int c : cells) right(c);
  }

  bool modified() { return ed().Caption().endsWith(QString::fromUtf8("～更新あり")); }

  QStringList mapLines() const { return platform::ReadTextLines(mapPath()).lines; }
  // The lines of every block numbered n, in file order.
  QList<QStringList> blocks(int n) const {
    const QString head = "@" + TwoDigits(n);
    QList<QStringList> out;
    const QStringList lines = mapLines();
    for (int i = 0; i < lines.size(); ++i) {
      if (lines[i] != head) continue;
      QStringList b;
      for (int k = i; k < lines.size(); ++k) {
        b << lines[k];
        if (lines[k] == "END" + head) break;
      }
      out << b;
    }
    return out;
  }

  int asked(const char* prompt) const {
    int n = 0;
    for (const auto& m : ui::AskedMessages())
      if (m.prompt == QString::fromUtf8(prompt)) ++n;
    return n;
  }

  // What a grid cell should show: its ground with its object drawn over it.
  QImage expectedCell(int ground, int object = -1) {
    QImage img = ed().ElementPicture(ground).convertToFormat(QImage::Format_ARGB32);
    if (object >= 0) {
      QPainter p(&img);
      p.drawImage(0, 0, ed().ElementPicture(object));
    }
    return img;
  }
  bool cellShows(int cell, int ground, int object = -1) {
    return ed().PicEdit[cell]->surface().convertToFormat(QImage::Format_ARGB32) == expectedCell(ground, object);
  }
};
