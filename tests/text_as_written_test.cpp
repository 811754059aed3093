// Texts that come from files (advice, stage comments, file names and paths)
// are shown as written: never read as markup, every character as it stands,
// and laid out at once.
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>

#include "editor/form_edit.h"
#include "play/form_advice.h"
#include "tests/slot_fixture.h"
#include "tests/thread_cpu.h"
#include "ui/keys.h"

namespace {
// Read as markup, these 23 characters keep the layout busy for minutes.
const QString kFreezing = "<td style=padding:1e8>x";

// The label shows the text as written and is laid out and painted at once.
void expectAsWritten(QLabel* label, const QString& text) {
  ASSERT_NE(label, nullptr);
  ASSERT_EQ(label->textFormat(), Qt::PlainText) << "never read as markup";
  EXPECT_EQ(label->text(), text);
  const double before = ThreadCpuSeconds();
  label->window()->grab();
  EXPECT_LT(ThreadCpuSeconds() - before, 1.0) << "laid out at once";
}

// A box with the prompt of a message box as the player sees it: its lines
// broken at each CR.
QString shownPrompt(const ui::MessageRecord& m) { return QString(m.prompt).replace('\r', '\n'); }
}  // namespace

class TextAsWrittenTest : public SlotTest {
 protected:
  void SetUp() override {
    SlotTest::SetUp();
    writeUserMap(1, {SlotStage(1, kFreezing), SlotStage(2, "Tom&Jerry"), SlotStage(3, "plain")});
    for (int n = 2; n <= 5; ++n) writeUserMap(n, {});
    startGame();
    ui::AskedMessages().clear();
  }
  // Every message box asked from now on is looked at as the player would see it.
  void watchBoxes() {
    ui::SetMessageBoxWatcher([this](QDialog& d) {
      auto* box = qobject_cast<QMessageBox*>(&d);
      ASSERT_NE(box, nullptr);
      ASSERT_FALSE(ui::AskedMessages().empty());
      ++watched;
      expectAsWritten(box->findChild<QLabel*>("qt_msgbox_label"), shownPrompt(ui::AskedMessages().back()));
    });
  }
  int watched = 0;
};

TEST_F(TextAsWrittenTest, AnAdviceLine) {
  ASSERT_EQ(platform::WriteTextLines(path("Advice.dat"), {"@01", kFreezing, "*", ""}), platform::FileStatus::Ok);
  playStage(1);
  bool shown = false;
  ui::SetModalResponder("FormAdvice", [&](ui::Form& f) {
    auto& box = static_cast<FormAdvice&>(f);
    shown = true;
    expectAsWritten(box.LabelAdvice, kFreezing + "\r\n");
    box.ComAR->click();
  });
  m().PicAdvice->onClick();
  EXPECT_TRUE(shown);
}

TEST_F(TextAsWrittenTest, StageCommentsInTheSlotWindowAndTheEditor) {
  openSlots([](FormSelect& s) {
    EXPECT_EQ(s.OptStage[1]->text(), "01:" + kFreezing);
    EXPECT_EQ(s.OptStage[2]->text(), "02:Tom&Jerry");
    // The "&" is a character of the comment, not the mark of an Alt key.
    const QAbstractButton* shown = s.OptStage[2];
    EXPECT_TRUE(QKeySequence::mnemonic(shown->text()).isEmpty()) << shown->text().toStdString();
    s.grab();
  });
  FormEdit& ed = forms().Edit();
  // Plain before a comment comes in: the editor sizes the label to its text.
  ASSERT_EQ(ed.LabelComment->textFormat(), Qt::PlainText);
  story().MapFilePath = userMap(1);
  for (int slot : {1, 2}) {
    story().StageNo = static_cast<int16_t>(slot);
    ed.EditStart();
    ed.Show();
    ASSERT_NO_FATAL_FAILURE(expectAsWritten(ed.LabelComment, slot == 1 ? kFreezing : QString("Tom&Jerry")));
  }
}

TEST_F(TextAsWrittenTest, AnAnswerFilesName) {
  const QString name = kFreezing + ".ANS";
  ASSERT_EQ(platform::WriteTextLines(path(name), {"no answer here"}), platform::FileStatus::Ok);
  story().MapFilePath = userMap(1);
  story().StageNo = 3;
  story().UserMapPlay = -1;
  openPlayScreen();
  chooserConfirms(dir.path(), name);
  watchBoxes();
  m().pressKey('A', ui::ShiftMaskCtrl);
  ASSERT_EQ(watched, 1);
  EXPECT_TRUE(ui::AskedMessages().back().prompt.contains(name));
}

TEST_F(TextAsWrittenTest, ThePathInTheUnitImportsQuestion) {
  const QString name = kFreezing + ".UNT";
  ASSERT_EQ(platform::WriteTextLines(path(name), SlotStage(9, "unit")), platform::FileStatus::Ok);
  chooserConfirms(dir.path(), name);
  watchBoxes();
  importSlot(1, 3);
  ASSERT_EQ(watched, 1);
  EXPECT_TRUE(ui::AskedMessages().back().prompt.startsWith(QDir(dir.path()).filePath(name)));
}
