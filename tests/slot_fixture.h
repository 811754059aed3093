#pragma once
// The slot window on the real start-up, with user map files written by the
// test, typed answers for input boxes and scripted answers for the slot window
// and the file chooser.
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <functional>

#include "common/game_text.h"
#include "play/form_main.h"
#include "slots/form_sd.h"
#include "slots/form_select.h"
#include "tests/screen_fixture.h"
#include "ui/testing.h"

// A small stage with the given comment; the picture tells the stages apart.
inline QStringList SlotStage(int no, const QString& comment, const std::string& row = "20@ 20 20Y") {
  return StageFromPicture(no, {row}, 0, 0, comment);
}

class SlotTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    writeMap({SlotStage(1, "built-in")});
  }

  void writeUserMap(int n, const QList<QStringList>& blocks) {
    writeMap(blocks, "YourMD" + TwoDigits(n) + ".DAT");
  }
  QString userMap(int n) const { return path("YourMD" + TwoDigits(n) + ".DAT"); }
  QStringList lines(const QString& p) const { return platform::ReadTextLines(p).lines; }

  FormSelect& sel() { return forms().Select(); }
  FormSD& sd() { return forms().SD(); }

  // Opens the slot window; `act` works in it while it is shown and must close it
  // (unless it already has); the window is closed by the back button if not.
  void openSlots(const std::function<void(FormSelect&)>& act) {
    ui::SetModalResponder("FormSelect", [act](ui::Form& f) {
      auto& s = static_cast<FormSelect&>(f);
      act(s);
      if (s.Visible()) s.ComCancel_Click();
    });
    slotWindow().SelectOK = -1;
    forms().Select().ShowStageSelect();
  }
  // Opens the slot window with a slot of a map chosen and runs `act` there.
  void onSlot(int map, int slot, const std::function<void(FormSelect&)>& act) {
    openSlots([=](FormSelect& s) {
      s.HScrMap->setValue(map);
      s.OptStage[slot]->setValue(true);
      act(s);
    });
  }
  void exportSlot(int map, int slot) { onSlot(map, slot, [](FormSelect& s) { s.mnuUNTSave->click(); }); }
  void importSlot(int map, int slot) { onSlot(map, slot, [](FormSelect& s) { s.mnuUNTLoad->click(); }); }
  // The chooser's answer for the next time it is shown: confirm in a folder
  // with a file (or with none while saving), or cancel.
  void chooserConfirms(const QString& folder, const QString& file = QString()) {
    ui::SetModalResponder("FormSD", [this, folder, file](ui::Form&) {
      chooserCaptions << sd().Caption();
      sd().DirSD->setPath(folder);
      sd().DirSD_Change();
      for (int i = 0; i < sd().FileSD->count(); ++i)
        if (sd().FileSD->item(i)->text() == file) sd().FileSD->setListIndex(i);
      sd().ComDet_Click();
    });
  }
  void chooserCancels() {
    ui::SetModalResponder("FormSD", [this](ui::Form&) {
      chooserCaptions << sd().Caption();
      sd().ComCancel_Click();
    });
  }
  QStringList chooserCaptions;

  static void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton b) {
    QMouseEvent e(type, QPointF(5, 5), QPointF(5, 5), b, b, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  static void rightPress(FormSelect& s, int slot) { mouse(s.OptStage[slot], QEvent::MouseButtonPress, Qt::RightButton); }

  int count(const QString& sound) const { return sounds().count(sound); }
};

// Slot tests that move stage units in and out: "out" is the folder the
// chooser is pointed at.
class UnitFolderTest : public SlotTest {
 protected:
  QString out;

  void SetUp() override {
    SlotTest::SetUp();
    ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
    out = QDir(path("out")).absolutePath();
  }
  void writeUnit(const QString& name, const QStringList& l) {
    ASSERT_EQ(platform::WriteTextLines(QDir(out).filePath(name), l), platform::FileStatus::Ok);
  }
};
