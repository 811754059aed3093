// Changing screens: the next window is on the screen before the last one
// leaves it, so the desktop never shows between them; the window on its way
// out takes no key meanwhile.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <utility>

#include "editor/form_edit.h"
#include "ending/form_ending.h"
#include "play/form_main.h"
#include "shell/form_title.h"
#include "slots/form_select.h"
#include "tests/screen_fixture.h"
#include "ui/keys.h"
#include "ui/msgbox.h"

namespace {

// Notes each game window shown or hidden, in order ("+FormMain", "-FormTitle").
class WindowLog : public QObject {
 public:
  WindowLog() { qApp->installEventFilter(this); }
  ~WindowLog() override { qApp->removeEventFilter(this); }
  QStringList seen;

 protected:
  bool eventFilter(QObject* obj, QEvent* ev) override {
    auto* f = dynamic_cast<ui::Form*>(obj);
    if (f && f->isWindow() && !ev->spontaneous()) {
      if (ev->type() == QEvent::Show) seen << "+" + f->objectName();
      if (ev->type() == QEvent::Hide) seen << "-" + f->objectName();
    }
    return false;
  }
};

const std::vector<std::string> kStage = {"30 30 30 30", "30 20@ 20Y 30", "30 30 30 30"};

}  // namespace

class ScreenSwitchTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    writeMap({StageFromPicture(1, kStage), StageFromPicture(30, kStage)});
    writeMap({StageFromPicture(1, kStage)}, "YourMD01.DAT");
    startGame();
  }
  // The slot window answers with slot 1 of the first user map file, or cancels.
  void slotWindowAnswers(bool choose) {
    ui::SetModalResponder("FormSelect", [choose](ui::Form& f) {
      auto& s = static_cast<FormSelect&>(f);
      if (!choose) return s.ComCancel_Click();
      s.HScrMap->setValue(1);
      s.OptStage[1]->setValue(true);
      s.ComOK_Click();
    });
  }
};

TEST_F(ScreenSwitchTest, TheNextWindowIsShownBeforeTheLastIsHidden) {
  struct Switch {
    const char* name;
    std::function<void()> make;
    QStringList order;  // what shows and what goes, in this order
  };
  FormTitle& title = forms().Title();
  const Switch switches[] = {
      {"PLAY: title to play screen", [&] { title.ComCont->click(); }, {"+FormMain", "-FormTitle"}},
      {"F8: play screen to title",
       [&] {
         finishIntro();
         key(ui::vbKeyF1 + 7);  // F8
       },
       {"+FormTitle", "-FormMain"}},
      {"EDIT: title to slot window to editor",
       [&] {
         slotWindowAnswers(true);
         title.ComGoEdit->click();
       },
       {"+FormSelect", "-FormTitle", "+FormEdit", "-FormSelect"}},
      {"test play: editor to play screen", [&] { forms().Edit().ComConvert_Click(); }, {"+FormMain", "-FormEdit"}},
      {"back: play screen to editor",
       [&] {
         finishIntro();
         forms().Main().ComTestEnd->click();
       },
       {"+FormEdit", "-FormMain"}},
      {"back: editor to slot window to title",
       [&] {
         slotWindowAnswers(false);
         forms().Edit().ComEnd_Click();
       },
       {"+FormSelect", "-FormEdit", "+FormTitle", "-FormSelect"}},
      {"user play: title to slot window to play screen",
       [&] {
         slotWindowAnswers(true);
         title.mnuOriginal->click();
       },
       {"+FormSelect", "-FormTitle", "+FormMain", "-FormSelect"}},
      {"back: play screen to slot window",
       [&] {
         finishIntro();
         slotWindowAnswers(false);
         forms().Main().ComTestEnd->click();
       },
       {"+FormSelect", "-FormMain", "+FormTitle", "-FormSelect"}},
      {"stage 30 cleared: play screen to ending",
       [&] {
         OpenStage(30);
         finishIntro();
         forms().Main().activateWindow();
         forms().Main().PicAdvice->setFocus();
         key('K', ui::ShiftMaskCtrl | ui::ShiftMaskShift);  // the hidden clear
       },
       {"+FormEnding", "-FormMain"}},
  };
  for (const Switch& s : switches) {
    SCOPED_TRACE(s.name);
    WindowLog log;
    s.make();
    QStringList shownOrHidden;
    for (const QString& e : log.seen)
      if (s.order.contains(e)) shownOrHidden << e;
    EXPECT_EQ(shownOrHidden, s.order);
    const QString last = s.order.back().mid(1);
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* f = dynamic_cast<ui::Form*>(w);
      if (f && f->objectName() == last) {
        EXPECT_FALSE(f->isVisible()) << "the last window has left the screen";
      }
    }
  }
}

TEST_F(ScreenSwitchTest, AWindowOnItsWayOutTakesNoKeyAndLeavesWhenTheGameWaits) {
  FormTitle& title = forms().Title();
  title.Hide();
  EXPECT_FALSE(title.Visible()) << "gone for the player";
  EXPECT_TRUE(title.isVisible()) << "still on the screen";
  EXPECT_FALSE(title.pressKey(ui::vbKeyF1 + 1)) << "F2 would start a new game";
  EXPECT_FALSE(forms().Main().Visible());
  ui::MsgBox(QStringLiteral("?"));
  EXPECT_TRUE(title.isVisible()) << "a question comes over it";
  // Nothing follows it: it goes when the game waits for the player.
  QEventLoop idle;
  QTimer::singleShot(20, &idle, &QEventLoop::quit);
  idle.exec();
  EXPECT_FALSE(title.isVisible());
}

// A window shown again before it has left (the editor after a failed save on
// leaving) stays on the screen: it is neither taken off nor put back.
TEST_F(ScreenSwitchTest, AWindowShownAgainOnItsWayOutStaysOnTheScreen) {
  FormTitle& title = forms().Title();
  WindowLog log;
  title.Hide();
  ui::MsgBox(QStringLiteral("?"));
  title.Show();
  EXPECT_TRUE(title.Visible());
  QEventLoop idle;
  QTimer::singleShot(20, &idle, &QEventLoop::quit);
  idle.exec();
  EXPECT_TRUE(title.isVisible()) << "it has not gone as windows on their way out go";
  EXPECT_FALSE(log.seen.contains("-FormTitle")) << log.seen.join(' ').toStdString();
}
