// The window-toolkit layer: menus and their shortcuts, key preview, the raster
// operations of picture boxes, message boxes answered by a test.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>

#include "ui/controls.h"
#include "ui/form.h"
#include "ui/keys.h"
#include "ui/msgbox.h"
#include "ui/testing.h"

namespace {
// Notes the keys that reach its handler, so tests can tell those from keys taken by a shortcut, by
// the default button or by a closed key preview.
class Probe : public ui::Form {
 public:
  Probe() : ui::Form("Probe") {
    menu = addMenu("M");
    item = menu->addItem("Item", ui::vbKeyF1 + 7);
    mark = menu->addItem("Mark");
    // Starts out checked, so a mark flipped by the toolkit itself would show as a lost check.
    mark->setChecked(true);
    setClientSizeTwips(3000, 3000);
  }
  void Form_KeyDown(int KeyCode, int Shift) override { keys.push_back({KeyCode, Shift}); }
  ui::Menu* menu;
  ui::MenuItem* item;
  ui::MenuItem* mark;
  std::vector<std::pair<int, int>> keys;
};
}  // namespace

TEST(Toolkit, CheckMarksChangeOnlyWhenTheProgramSetsThem) {
  Probe p;
  int clicks = 0;
  p.mark->onClick = [&] { ++clicks; };
  p.mark->click();
  EXPECT_TRUE(p.mark->Checked());
  // Qt flips a checkable action by itself when it is triggered, so the mark must be held against
  // that. Both ways of choosing still run onClick, hence two clicks.
  p.mark->action()->trigger();  // as the user choosing it
  EXPECT_TRUE(p.mark->Checked());
  EXPECT_EQ(clicks, 2);
}

TEST(Toolkit, AHiddenMenuMakesItsShortcutsDead) {
  Probe p;
  int clicks = 0;
  p.item->onClick = [&] { ++clicks; };
  EXPECT_TRUE(p.pressKey(ui::vbKeyF1 + 7));
  p.menu->setVisible(false);
  p.pressKey(ui::vbKeyF1 + 7);
  p.item->click();
  // The one click is from before the menu was hidden; neither the key nor the direct click after
  // it adds another.
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(p.keys.empty()) << "a shortcut never reaches the key handler";
}

TEST(Toolkit, KeyPreviewOffDropsKeysAndTheyNeverArriveLater) {
  Probe p;
  p.setKeyPreview(true);
  p.pressKey(ui::vbKeyLeft, ui::ShiftMaskCtrl);
  p.setKeyPreview(false);
  p.pressKey(ui::vbKeyRight);
  // A posted event waits in the queue, which owns it from then on, hence new. It is still waiting
  // when preview is switched on again, and would be delivered late if it were not dropped.
  QCoreApplication::postEvent(&p, new QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier));
  p.setKeyPreview(true);  // the waiting press is dropped as input opens again
  QCoreApplication::processEvents();
  ASSERT_EQ(p.keys.size(), 1u);
  EXPECT_EQ(p.keys[0], std::make_pair(int(ui::vbKeyLeft), int(ui::ShiftMaskCtrl)));
}

TEST(Toolkit, RasterOperationsOfPictureBoxes) {
  QWidget host;
  ui::PictureBox pic(&host);
  pic.resizeTwips(ui::Twips(2), ui::Twips(1));
  pic.FillBox(0, 0, ui::Twips(2), ui::Twips(1), QColor(0xF0, 0x0F, 0xAA));
  QImage src(2, 1, QImage::Format_ARGB32);
  src.setPixelColor(0, 0, QColor(0xFF, 0xFF, 0xFF));
  src.setPixelColor(1, 0, QColor(0x0F, 0xF0, 0x00));
  // The box holds F0 0F AA, whose inverse is 0F F0 55. ANDed with white that stays 0F F0 55, and
  // with 0F F0 00 it becomes 0F F0 00.
  pic.PaintPicture(src, 0, 0, ui::vbSrcErase);  // source AND NOT destination
  EXPECT_EQ(pic.surface().pixelColor(0, 0), QColor(0x0F, 0xF0, 0x55));
  EXPECT_EQ(pic.surface().pixelColor(1, 0), QColor(0x0F, 0xF0, 0x00));
  // Works on the result of the step before: 0F F0 55 OR white is white, and 0F F0 00 OR itself
  // stays the same.
  pic.PaintPicture(src, 0, 0, ui::vbSrcPaint);  // source OR destination
  EXPECT_EQ(pic.surface().pixelColor(0, 0), QColor(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(pic.surface().pixelColor(1, 0), QColor(0x0F, 0xF0, 0x00));
  QImage clear(2, 1, QImage::Format_ARGB32);
  clear.fill(Qt::transparent);
  pic.PaintPicture(clear, 0, 0);  // a plain copy keeps what transparent pixels cover
  EXPECT_EQ(pic.surface().pixelColor(1, 0), QColor(0x0F, 0xF0, 0x00));
}

TEST(Toolkit, MessageBoxesAreAnsweredAndRecorded) {
  // The record is shared by the whole process and would otherwise still hold boxes from earlier
  // tests, which the count and the indexes below do not allow for.
  ui::AskedMessages().clear();
  ui::SetMessageResponder([](const ui::MessageRecord& m, QString* text) {
    if (m.isInput) {
      *text = "typed";
      return int(ui::vbOK);
    }
    return int(ui::vbNo);
  });
  EXPECT_EQ(ui::MsgBox("q?", ui::vbYesNo | ui::vbQuestion, "T"), ui::vbNo);
  EXPECT_EQ(ui::InputBox("name?", "T", "x"), "typed");
  ASSERT_EQ(ui::AskedMessages().size(), 2u);
  EXPECT_EQ(ui::AskedMessages()[0].style, ui::vbYesNo | ui::vbQuestion);
  EXPECT_EQ(ui::AskedMessages()[1].defaultText, "x");
  ui::SetMessageResponder([](const ui::MessageRecord&, QString*) { return int(ui::vbOK); });
}

TEST(Toolkit, ModalWindowsAreAnsweredByTheTest) {
  Probe p;
  bool asked = false;
  ui::SetModalResponder("Probe", [&](ui::Form& f) {
    // Notes that the window was already showing when the responder ran. The Hide that follows is
    // what lets ShowModal return.
    asked = f.Visible();
    f.Hide();
  });
  p.ShowModal();
  EXPECT_TRUE(asked);
  EXPECT_FALSE(p.Visible());
  ui::ClearModalResponders();
  EXPECT_THROW(p.ShowModal(), std::logic_error) << "never hangs waiting for a user";
}

TEST(Toolkit, EveryRealKeyPressArrivesOnce) {
  Probe p;
  p.setKeyPreview(true);
  // The window system hands presses over one after another, often from the
  // same place in memory; each must count, and only once.
  for (int i = 0; i < 3; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(&p, &press);
  }
  QKeyEvent ctrlE(QEvent::KeyPress, Qt::Key_E, Qt::ControlModifier);
  // Sent to the client area and not to the form, as when a child has the focus; the form's handler
  // must still get it, once.
  QCoreApplication::sendEvent(p.client(), &ctrlE);
  ASSERT_EQ(p.keys.size(), 4u);
  EXPECT_EQ(p.keys[3], std::make_pair(int('E'), int(ui::ShiftMaskCtrl)));
}

TEST(Toolkit, AnOpenDropDownListKeepsItsOwnEnter) {
  Probe p;
  auto* combo = new ui::ComboBox(p.client());
  combo->AddItem("1");
  combo->AddItem("2");
  auto* play = new ui::Button(p.client(), "PLAY");
  int plays = 0;
  play->onClick = [&] { ++plays; };
  p.DefaultButton = play;
  p.Show();
  combo->showPopup();
  QWidget* list = combo->view();
  // Having a window of its own, the list lies outside the form, so the form's handling of Enter
  // must not reach into it.
  ASSERT_NE(list->window(), &p) << "the list opens in a popup of its own";
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(list, &enter);
  EXPECT_EQ(plays, 0) << "Enter picks the entry, it does not press the default button";
  combo->hidePopup();
  // The counterpart: with the list closed the same key does press PLAY. Without this, the zero
  // above could also mean that the button never worked.
  EXPECT_TRUE(p.pressKey(ui::vbKeyReturn));
  EXPECT_EQ(plays, 1);
}

TEST(Toolkit, BoxesShowTheirPromptsAsWritten) {
  // A prompt may carry a file name: nothing in it is markup or an Alt key.
  const QString prompt = "<b>Tom&Jerry</b>\rnext line";
  const QString written = "<b>Tom&Jerry</b>\nnext line";
  int boxes = 0;
  ui::SetMessageBoxWatcher([&](QDialog& box) {
    ++boxes;
    auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    // Only the message box gives its label that name; the input box is found by its first label
    // instead.
    if (!label) label = box.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // The input box's label leads to its text field, which makes an "&" in it
    // an Alt key unless doubled.
    if (label->buddy()) {
      EXPECT_TRUE(QKeySequence::mnemonic(label->text()).isEmpty());
      EXPECT_EQ(ui::UnescapeMnemonics(label->text()), written);
    } else {
      EXPECT_EQ(label->text(), written);
    }
  });
  ui::MsgBox(prompt);
  ui::InputBox(prompt);
  // The watcher refers to locals of this test, so it has to be removed before they go.
  ui::SetMessageBoxWatcher(nullptr);
  // The checks sit inside the watcher and would pass unseen if it were never called, so the count
  // proves that both boxes were looked at.
  EXPECT_EQ(boxes, 2);
}
