// What is on the screen while the game pauses: every change made before a
// pause is painted when the pause starts, in the toolkit and on the screens
// where it matters most (the outcome banners, the intro, the ending).
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <functional>
#include <optional>

#ifdef KORIMO_HAVE_XCB
#include <xcb/xcb.h>

#include <QGuiApplication>
#endif

#include "ending/form_ending.h"
#include "play/form_main.h"
#include "shell/form_title.h"
#include "slots/form_select.h"
#include "tests/painted.h"
#include "tests/screen_fixture.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/keys.h"

using namespace ui;

namespace {

// A window with one label, its client painted in a colour of its own; its key
// handler and its timer make the change under test.
class PaintProbe : public Form {
 public:
  PaintProbe() : Form("PaintProbe") {
    setClientSizeTwips(3000, 1500);
    client()->setAutoFillBackground(true);
    QPalette pal = client()->palette();
    pal.setColor(QPalette::Window, QColor(40, 90, 40));
    client()->setPalette(pal);
    label = new Label(client(), "before");
    label->moveTwips(300, 300);
    label->resizeTwips(1800, 450);
    label->setBackColor(QColor(255, 255, 192));
    setKeyPreview(true);
    tick.onTimer = [this] { change(*label); };
  }
  void Form_KeyDown(int, int) override { change(*label); }
  Label* label;
  Timer tick{100};
  std::function<void(Label&)> change;
};

// How the change comes, and when the screen is looked at.
enum class Moment { EventsRunThenPause, PauseAtOnce, AfterATimerTick, AfterAKeyPress };

struct ChangeCase {
  const char* name;
  bool labelShownAtFirst;
  std::function<void(Label&)> change;
  Moment moment;
};

const ChangeCase kChanges[] = {
    {"shown, events run, pause", false, [](Label& l) { l.show(); }, Moment::EventsRunThenPause},
    {"text changed, events run, pause", true, [](Label& l) { l.setCaption("after"); }, Moment::EventsRunThenPause},
    {"colours changed, pause at once", true,
     [](Label& l) {
       l.setForeColor(Qt::white);
       l.setBackColor(Qt::red);
     },
     Moment::PauseAtOnce},
    {"moved, pause at once", true, [](Label& l) { l.moveTwips(900, 750); }, Moment::PauseAtOnce},
    {"hidden, pause at once", true, [](Label& l) { l.hide(); }, Moment::PauseAtOnce},
    {"text changed by a timer tick", true, [](Label& l) { l.setCaption("tick"); }, Moment::AfterATimerTick},
    {"shown by a key press", false, [](Label& l) { l.show(); }, Moment::AfterAKeyPress},
};

}  // namespace

TEST(PaintedPixels, EveryChangeIsOnTheScreenBeforeAPauseAndAfterATickOrAKey) {
  for (const ChangeCase& c : kChanges) {
    SCOPED_TRACE(c.name);
    PaintProbe probe;
    probe.change = c.change;
    probe.label->setVisible(c.labelShownAtFirst);
    probe.Show();
    platform::DoEvents();
    std::optional<QImage> painted;
    QImage rendered;
    auto look = [&] {
      painted = Painted(probe.client());
      rendered = Rendered(probe.client());
    };
    switch (c.moment) {
      case Moment::EventsRunThenPause:
      case Moment::PauseAtOnce: {
        c.change(*probe.label);
        if (c.moment == Moment::EventsRunThenPause) platform::DoEvents();
        PauseWatch watch([&](int) {
          if (!painted) look();
        });
        platform::Sleep(500);
        break;
      }
      case Moment::AfterATimerTick:
        probe.tick.setEnabled(true);
        probe.tick.fire();  // as the clock does when the tick is due
        look();
        break;
      case Moment::AfterAKeyPress:
        probe.pressKey(vbKeyA);
        look();
        break;
    }
    ASSERT_TRUE(painted.has_value());
    ASSERT_FALSE(painted->isNull()) << "the window was never painted";
    EXPECT_TRUE(*painted == rendered) << "the change is not on the screen yet";
  }
}

// ---------------------------------------------------------------------------
// The play screen.

namespace {
// Hero at (1,1) with spikes below him and a flower to his right.
const std::vector<std::string> kField = {
    "30 30 30 30",
    "30 20@ 20Y 30",
    "30 29 20 30",
    "30 30 30 30",
};
}  // namespace

class PaintedPlayTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    writeMap({StageFromPicture(1, kField)});
  }
  void startStage() {
    startGame();
    OpenStage(1);
  }
};

TEST_F(PaintedPlayTest, TheOutcomeBannerIsOnTheScreenForTheWholeWait) {
  struct BannerCase {
    const char* name;
    int key;
    QColor back;
  };
  // One after the other in one run: the rebuild of a stage must not leave the
  // next banner unpainted.
  const BannerCase cases[] = {
      {"GIVE UP", vbKeyDelete, QColor(255, 255, 192)},
      {"GIVE UP again", vbKeyDelete, QColor(255, 255, 192)},
      {"MISS on spikes", vbKeyDown, QColor(255, 0, 0)},
      {"MISS again", vbKeyDown, QColor(255, 0, 0)},
  };
  startStage();
  for (const BannerCase& c : cases) {
    SCOPED_TRACE(c.name);
    finishIntro();
    std::optional<QImage> painted;
    QImage rendered;
    {
      PauseWatch watch([&](int ms) {
        if (painted || ms < 1300) return;  // the banner's own wait
        painted = Painted(m().LabelMsg);
        rendered = Rendered(m().LabelMsg);
      });
      key(c.key);
    }
    ASSERT_TRUE(painted.has_value());
    ASSERT_FALSE(painted->isNull());
    EXPECT_TRUE(*painted == rendered) << "the banner is not what the screen shows";
    EXPECT_GT(PixelsOf(*painted, c.back), painted->width() * painted->height() / 2);
  }
}

TEST_F(PaintedPlayTest, EachStepOfTheIntroIsOnTheScreenWhenItsTickEnds) {
  startStage();
  finishIntro();
  key(vbKeyDelete);  // the stage is built again, with its intro
  for (int tick = 1; tick <= 8; ++tick) {
    SCOPED_TRACE(tick);
    m().TimerStageOpen.fire();  // as the clock does every 200 ms
    const int v = std::min(32 * tick, 255);
    const QImage caption = Painted(m().LabelStageMsg);
    ASSERT_FALSE(caption.isNull());
    EXPECT_GT(PixelsOf(caption, QColor(v, v, v)), 20) << "the caption in its grey of this tick";
    const QImage field = Painted(m().PicMain->canvas());
    EXPECT_EQ(QColor(field.pixel(5, 5)), QColor(Qt::black)) << "the cover hides the field";
  }
  m().TimerStageOpen.fire();  // the cover lifts and the pieces come
  const QImage field = Painted(m().PicMain->canvas());
  EXPECT_TRUE(field == Rendered(m().PicMain->canvas()));
  EXPECT_NE(QColor(field.pixel(5, 5)), QColor(Qt::black));
}

// ---------------------------------------------------------------------------
// A stage at rest, music off: no timer ticks but the play screen's own, nothing is
// painted again and, on a display, nothing is asked of the X server.

namespace {
// Counts the timer ticks and paints of every object while it lives.
class EventCount : public QObject {
 public:
  EventCount() { qApp->installEventFilter(this); }
  ~EventCount() override { qApp->removeEventFilter(this); }
  int timers = 0, paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* ev) override {
    timers += ev->type() == QEvent::Timer ? 1 : 0;
    paints += ev->type() == QEvent::Paint ? 1 : 0;
    return false;
  }
};

#ifdef KORIMO_HAVE_XCB
// How many requests this program has sent the X server: the sequence number
// of a round trip made now. Zero without a display.
uint32_t XRequestsSoFar() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return 0;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return 0;
  const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(c);
  free(xcb_get_input_focus_reply(c, cookie, nullptr));
  return cookie.sequence;
}
#else
uint32_t XRequestsSoFar() { return 0; }
#endif
}  // namespace

TEST_F(PaintedPlayTest, AStageAtRestPaintsNothingAndAsksNothingOfTheDisplay) {
  story().MusicOn = false;
  startStage();
  finishIntro();
  advance(1000);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  const uint32_t before = XRequestsSoFar();
  EventCount seen;
  // Ten seconds of the game's own timers, then half a second of the toolkit's.
  advance(10000);
  QEventLoop loop;
  QTimer::singleShot(500, &loop, &QEventLoop::quit);
  loop.exec();
  const uint32_t after = XRequestsSoFar();
  EXPECT_EQ(seen.timers, 1) << "a timer ticks at rest (the one counted ends the wait)";
  EXPECT_EQ(seen.paints, 0) << "something is painted again at rest";
  if (before > 0) {
    EXPECT_EQ(after - before, 1u) << "requests to the X server at rest (the one counted asks the count)";
  }
  EXPECT_EQ(story().PlaySeconds, 11) << "the play-time clock runs";
}

// ---------------------------------------------------------------------------
// The ending, reached as a player does: a play record at stage 30, continue,
// and the hidden clear.

TEST_F(PaintedPlayTest, TheWholeEndingIsOnTheScreenAtEveryPause) {
  writeMap({StageFromPicture(30, kField)});
  // The same record the smoke test starts the real program with.
  ASSERT_TRUE(QFile::copy(KORIMO_SOURCE_DIR "/tests/data/PlayInfo-stage30.DAT", path("PlayInfo.DAT")));
  startGame();
  ASSERT_EQ(story().StageReached, 30);
  forms().Title().mnuContinue->click();
  finishIntro();
  ASSERT_EQ(story().StageNo, 30);

  struct Seen {
    int step;
    QImage painted, rendered;
  };
  std::vector<Seen> staffHeading, staffPictures;
  int pauses = 0, unpainted = 0;
  {
    PauseWatch watch([&](int ms) {
      const int step = forms().Ending().EndingStep;
      if (step == 0) return;  // not yet begun
      FormEnding& e = forms().Ending();
      if (!e.isVisible()) return;
      ++pauses;
      if (!(Painted(e.client()) == Rendered(e.client()))) ++unpainted;
      if (step < 6 || ms != 4000) return;  // the staff roll holds each sight 4 s
      if (step == 6 && e.LabelStaff[0]->isVisible())
        staffHeading.push_back({step, Painted(e.LabelStaff[0]), Rendered(e.LabelStaff[0])});
      if (e.PicStaff[0]->isVisible())
        staffPictures.push_back(
            {step, Painted(e.PicStaff[0]), e.PicStaff[0]->surface().convertToFormat(QImage::Format_RGB32)});
    });
    // The advice picture takes the keyboard when clicked; then the hidden clear.
    m().activateWindow();
    m().PicAdvice->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), m().PicAdvice);
    key('K', ShiftMaskCtrl | ShiftMaskShift);
    ASSERT_EQ(forms().Ending().EndingStep, -1) << "the ending has begun";
    ASSERT_TRUE(platform::AdvanceUntil([] { return forms().Ending().EndingStep >= 19; }, 400000));
    advance(2000);  // the closing screen flashes
  }
  EXPECT_GT(pauses, 300) << "the dissolves pause at each of their cells";
  EXPECT_EQ(unpainted, 0) << "pauses that began with changes not yet on the screen, of " << pauses;
  ASSERT_EQ(staffHeading.size(), 1u);
  EXPECT_TRUE(staffHeading[0].painted == staffHeading[0].rendered) << "\" STAFF \" is not on the screen";
  ASSERT_EQ(staffPictures.size(), 2u) << "one picture after each of the first two groups";
  for (const Seen& s : staffPictures) {
    SCOPED_TRACE(s.step);
    EXPECT_TRUE(s.painted == s.rendered) << "the staff picture is not on the screen";
  }
}

// ---------------------------------------------------------------------------
// The title's stage box: every stage number whole, clear of the drop-down arrow.

namespace {
// The first and last columns of a rectangle of an image that hold dark ink;
// first > last when none does.
std::pair<int, int> InkColumns(const QImage& img, const QRect& area) {
  int first = area.right() + 1, last = area.left() - 1;
  for (int x = area.left(); x <= area.right(); ++x)
    for (int y = area.top(); y <= area.bottom(); ++y)
      if (qGray(img.pixel(x, y)) < 96) {
        first = std::min(first, x);
        last = std::max(last, x);
        break;
      }
  return {first, last};
}
}  // namespace

TEST_F(PaintedPlayTest, EveryStageNumberOfTheTitleIsPaintedWholeBesideTheArrow) {
  ASSERT_TRUE(QFile::copy(KORIMO_SOURCE_DIR "/tests/data/PlayInfo-stage30.DAT", path("PlayInfo.DAT")));
  startGame();
  ComboBox* box = forms().Title().ComboStg;
  ASSERT_EQ(box->ListCount(), 30);
  EXPECT_EQ(box->width(), ui::Px(975)) << "the box keeps its width";
  QStyleOptionComboBox option;
  option.initFrom(box);
  const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
  for (int i = 0; i < box->ListCount(); ++i) {
    SCOPED_TRACE(box->List(i).toStdString());
    box->setListIndex(i);
    platform::DoEvents();
    const QImage painted = Painted(box);
    ASSERT_FALSE(painted.isNull());
    const auto [first, last] = InkColumns(painted, field);
    ASSERT_LE(first, last) << "no number painted";
    EXPECT_LT(last, field.right()) << "the number runs into the arrow";
    // The same number drawn on its own, nothing cut off.
    QImage alone(field.width() * 2, painted.height(), QImage::Format_RGB32);
    alone.fill(Qt::white);
    {
      QPainter p(&alone);
      p.setFont(box->font());
      p.setPen(Qt::black);
      p.drawText(alone.rect(), Qt::AlignCenter, box->List(i));
    }
    const auto [aloneFirst, aloneLast] = InkColumns(alone, alone.rect());
    // A pixel either way is the smoothing of the edges at another subpixel place.
    EXPECT_NEAR(last - first, aloneLast - aloneFirst, 1) << "the number is not whole";
  }
}

// ---------------------------------------------------------------------------
// The slot window's buttons: a long comment ends in an ellipsis, and the copy
// mark's red is painted.

TEST(PaintedPixels, ASlotCaptionTooLongForItsButtonEndsInAnEllipsisInItsColour) {
  PaintProbe probe;
  auto* slot = new SlotOption(probe.client());
  slot->setGeometry(10, 10, 165, 19);
  slot->setFont(GameFont(12));
  const QString caption = QString::fromUtf8("01:26/12/17 12:25:37 とても長いコメント");
  slot->setText(caption);
  slot->setForeColor(Qt::red);
  // Without the focus, as the slots are when the window opens: the focus mark
  // paints over the caption's colour.
  slot->setFocusPolicy(Qt::NoFocus);
  probe.Show();
  platform::DoEvents();
  const QImage painted = Painted(slot);
  ASSERT_FALSE(painted.isNull());
  EXPECT_EQ(slot->text(), caption) << "the caption itself stays whole";
  EXPECT_GT(PixelsOf(painted, Qt::red), 20) << "the copy mark's colour";
  // The ellipsis's three dots stand at the end: the last column of text is not a cut character.
  EXPECT_EQ(PixelsOf(painted.copy(painted.width() - 3, 0, 3, painted.height()), Qt::red), 0);
}
