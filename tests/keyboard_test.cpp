// The windows are worked from the keyboard as forms are: each opens with the
// focus on a sensible control, Enter takes the focused button or else the
// default one, Esc the cancel button, Space the focused button. The play
// screen keeps its keys for the field, and Esc there is 戻る.
#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

#include "play/form_advice.h"
#include "shell/form_title.h"
#include "slots/form_sd.h"
#include "slots/form_select.h"
#include "tests/editor_fixture.h"

using namespace ui;

namespace {
// The hero at (0,0) beside a jump pad at (1,0); a flower far off keeps the stage open.
const std::vector<std::string> kField = {"20@ 28 20 20", "20 20 20 20", "20 20 20 20Y"};

// The window given the keyboard, as a window manager gives it to the window in
// front; the control that takes its keys.
QWidget* focusIn(QWidget* window) {
  window->activateWindow();
  QApplication::processEvents();
  return window->focusWidget();
}

// A key on a window given the keyboard.
void keyOn(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  focusIn(window);
  SendKey(window, key, mods);
}
}  // namespace

class KeyboardTest : public EditorTest {
 protected:
  void userPlay() {
    writeUserMap({StageFromPicture(5, kField)});
    story().UserMapPlay = -1;
    story().StageNo = 5;
    story().MapFilePath = mapPath();
    openPlayScreen();
  }
  // The editor's stage test-played, started by Enter.
  void testPlay() {
    writeUserMap({StageFromPicture(5, kField)});
    openSlot(5);
    keyOn(&ed(), Qt::Key_Return);
    ASSERT_TRUE(story().TestPlay) << "Enter is テスト";
    finishIntro();
  }
};

TEST_F(KeyboardTest, EachWindowOpensWithTheFocusOnItsFirstControl) {
  EXPECT_EQ(focusIn(&forms().Title()), forms().Title().ComboStg) << "the stage list, whose arrows pick a stage";

  QWidget* focus = nullptr;
  ui::SetModalResponder("FormSelect", [&](ui::Form& f) {
    auto& s = static_cast<FormSelect&>(f);
    focus = focusIn(&s);
    // Tab goes on to the back button, which Space presses.
    keyOn(&s, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), s.ComCancel);
    keyOn(&s, Qt::Key_Space);
    EXPECT_FALSE(s.Visible());
    if (s.Visible()) s.ComCancel_Click();
  });
  slotWindow().SelectOK = -1;
  forms().Select().ShowStageSelect();
  EXPECT_EQ(focus, forms().Select().ComOK);
  EXPECT_EQ(slotWindow().SelectOK, 0);

  openSlot(1);
  EXPECT_EQ(focusIn(&ed()), ed().ComConvert) << "the default button, テスト";

  for (bool saving : {false, true}) {
    SCOPED_TRACE(saving);
    ui::SetModalResponder("FormSD", [&](ui::Form& f) {
      focus = focusIn(&f);
      static_cast<FormSD&>(f).ComCancel_Click();
    });
    forms().SD().Run(KindFlagAnswer, "caption", "OK", "message", saving);
    EXPECT_EQ(focus, saving ? static_cast<QWidget*>(forms().SD().ComDet) : forms().SD().FileSD)
        << "the file list, or without one the confirm button";
  }

  ASSERT_EQ(platform::WriteTextLines(path("Advice.dat"), {"@01", "advice", "*", ""}), platform::FileStatus::Ok);
  playStage(1);
  QImage marked, unmarked;
  ui::SetModalResponder("FormAdvice", [&](ui::Form& f) {
    auto& box = static_cast<FormAdvice&>(f);
    focus = focusIn(&box);
    // The player sees which button has the keys.
    marked = box.ComAR->grab().toImage();
    box.ComAR->clearFocus();
    unmarked = box.ComAR->grab().toImage();
    box.ComAR->click();
  });
  m().PicAdvice->onClick();
  EXPECT_EQ(focus, forms().Advice().ComAR);
  EXPECT_FALSE(marked == unmarked) << "the focused button is drawn marked";
}

TEST_F(KeyboardTest, TheAdviceBoxClosesWithEnterSpaceOrEsc) {
  ASSERT_EQ(platform::WriteTextLines(path("Advice.dat"), {"@01", "advice", "*", ""}), platform::FileStatus::Ok);
  playStage(1);
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Escape}) {
    SCOPED_TRACE(key);
    bool closed = false;
    ui::SetModalResponder("FormAdvice", [&](ui::Form& f) {
      keyOn(&f, key);
      closed = !f.Visible();
      if (!closed) static_cast<FormAdvice&>(f).ComAR->click();
    });
    m().PicAdvice->onClick();
    EXPECT_TRUE(closed);
  }
}

// In user play and test play the field keeps every play key while 戻る is
// shown, and Esc presses 戻る.
TEST_F(KeyboardTest, ThePlayKeysActOnTheFieldAndEscIsBack) {
  for (bool test : {false, true}) {
    SCOPED_TRACE(test ? "test play" : "user play");
    if (test)
      testPlay();
    else
      userPlay();
    ASSERT_TRUE(m().ComTestEnd->isVisible());
    FormMain* screen = &m();

    keyOn(screen, Qt::Key_Right);
    EXPECT_EQ(board().HeroCol, 1) << "the arrow walks";
    keyOn(screen, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(board().HeroFacing, 4) << "Shift turns";
    keyOn(screen, Qt::Key_Z);
    EXPECT_NE(board().GroundMap[1][1], Ground::LightGrass) << "Z digs";
    keyOn(screen, Qt::Key_X);
    EXPECT_EQ(session().JumpCharging(), -1) << "X charges on the pad";
    keyOn(screen, Qt::Key_Escape);
    EXPECT_EQ(session().JumpCharging(), 0) << "another key, Esc too, drops the charge";
    EXPECT_TRUE(m().Visible());
    keyOn(screen, Qt::Key_Delete);
    finishIntro();
    EXPECT_EQ(board().HeroCol, 0) << "Delete gives up: the stage starts again";
    EXPECT_EQ(board().GroundMap[1][1], Ground::LightGrass);

    const int helps = platform::HelpOpenCount();
    keyOn(screen, Qt::Key_F1);
    EXPECT_EQ(platform::HelpOpenCount(), helps + 1);
    int chooserShows = 0;
    ui::SetModalResponder("FormSD", [&](ui::Form& f) {
      ++chooserShows;
      static_cast<FormSD&>(f).ComCancel_Click();
    });
    keyOn(screen, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(chooserShows, test ? 0 : 1) << "the answer guide, in user play";
    EXPECT_NE(QApplication::focusWidget(), m().ComTestEnd) << "戻る never takes the keys of the field";

    int slotShows = 0;
    ui::SetModalResponder("FormSelect", [&](ui::Form& f) {
      ++slotShows;
      slotWindow().SelectOK = 0;
      f.Hide();
    });
    // Pressed while a step is walked, Esc is dropped as every play key is.
    QCoreApplication::postEvent(screen->windowHandle(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(screen->windowHandle(), &right);
    EXPECT_TRUE(m().Visible());
    EXPECT_EQ(board().HeroCol, 1);
    keyOn(screen, Qt::Key_Escape);
    EXPECT_FALSE(m().Visible()) << "Esc is 戻る";
    EXPECT_EQ(slotShows, test ? 0 : 1) << "user play goes back to the slot window";
    EXPECT_EQ(ed().Visible(), test) << "a test play goes back to the editor";
    EXPECT_FALSE(story().TestPlay);
    story().UserMapPlay = 0;
  }
}
