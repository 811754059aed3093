// The ending on the virtual clock: the opening, the banner, the staff roll
// typed letter by letter with its pictures, the dissolves, the closing screen
// with the playing time, and Esc.
#include <QEvent>
#include <QObject>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "common/game_text.h"
#include "common/play_record.h"
#include "ending/form_ending.h"
#include "play/form_main.h"
#include "platform/system.h"
#include "shell/form_title.h"
#include "tests/screen_fixture.h"
#include "ui/keys.h"
#include "ui/timer.h"

using namespace ui;

namespace {

// Calls back whenever the watched widget is shown.
class ShowSpy : public QObject {
 public:
  explicit ShowSpy(std::function<void()> f) : f_(std::move(f)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Show) f_();
    return false;
  }

 private:
  std::function<void()> f_;
};

struct StaffCase {
  int step;
  int label;
  const char* text;
  double cx, cy;  // expected centre as fractions of W and H
};
// Roles down the left third, names to the right of and below them.
const StaffCase kStaff[] = {
    {7, 0, " GAME DESIGN ", 1 / 3.0, 1 / 3.0 - 1 / 8.0},
    {8, 1, " PROGRAM ", 1 / 3.0, 1 / 3.0},
    {9, 2, " MUSIC ", 1 / 3.0, 1 / 3.0 + 1 / 8.0},
    {10, 3, " Team K ", 1 / 3.0 + 1 / 2.5, 1 / 3.0 + 2 / 8.0 + 1 / 6.0},
    {11, 0, " ARTS ", 1 / 3.0, 1 / 3.0 - 1 / 8.0},
    {12, 1, " GAME DESIGN ", 1 / 3.0, 1 / 3.0},
    {13, 2, " Team K ", 1 / 3.0 + 1 / 2.5, 1 / 3.0 + 1 / 8.0 + 1 / 4.0},
    {14, 0, "Special Thanks to:", 1 / 3.0, 1 / 3.0 - 1 / 8.0},
    {15, 1, " Qt 6 ", 1 / 3.0 + 1 / 2.5, 1 / 3.0 + 1 / 4.0},
    {16, 2, " FluidSynth ", 1 / 3.0 + 1 / 2.5, 1 / 3.0 + 1 / 8.0 + 1 / 4.0},
};

// Every cell of the 10 x 10 dissolve grid of a picture.
int cellsWhere(const QImage& img, const std::function<bool(int x, int y)>& pixelDone) {
  const int w = (img.width() + 9) / 10, h = (img.height() + 9) / 10;
  int n = 0;
  for (int c = 0; c < 10; ++c)
    for (int r = 0; r < 10; ++r) {
      bool all = true;
      for (int y = r * h; all && y < std::min((r + 1) * h, img.height()); ++y)
        for (int x = c * w; all && x < std::min((c + 1) * w, img.width()); ++x) all = pixelDone(x, y);
      n += all ? 1 : 0;
    }
  return n;
}
}  // namespace

class EndingTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    platform::ResetRandom();
    writeMap({StageFromPicture(30, {"20@ 20Y"})});
  }
  FormEnding& e() { return forms().Ending(); }
  int16_t step() const { return forms().Ending().EndingStep; }
  // Story play of stage 30 up to the end of its intro.
  void playStageThirty() {
    startGame();
    playStage(30);
  }
  // Clears stage 30, which starts the ending; then sets the playing time.
  void startEnding(int32_t seconds, int16_t known) {
    playStageThirty();
    key(vbKeyRight);  // takes the only flower
    ASSERT_EQ(step(), -1);
    story().PlaySeconds = seconds;
    story().PlayTimeKnown = known;
    platform::ClearRecordedAudio();
  }
  void advanceToStep(int s) {
    ASSERT_TRUE(platform::AdvanceUntil([&] { return step() >= s; }, 200000)) << "step " << s;
  }
  int16_t savedStage() {
    story().StageReached = 0;
    game().LoadPlayInfo();
    return story().StageReached;
  }
  QPointF centre(const SizingLabel* l) const { return {l->Left() + l->Width() / 2.0, l->Top() + l->Height() / 2.0}; }
  int asked() const { return static_cast<int>(AskedMessages().size()); }
};

TEST_F(EndingTest, OpeningSavesStageThirtyPlaysTrackThirteenAndWaits) {
  story().StageReached = 12;
  playStageThirty();
  forms().Main().mnuBGM->click();  // music off: the ending plays all the same
  platform::ClearRecordedAudio();
  const int64_t t0 = platform::NowMs();
  game().StartEnding();
  EXPECT_EQ(platform::NowMs() - t0, 7000);
  EXPECT_TRUE(e().Visible());
  EXPECT_FALSE(forms().Main().Visible());
  EXPECT_FALSE(forms().Title().Visible());
  EXPECT_EQ(e().width(), e().W());
  EXPECT_EQ(e().height(), e().H());
  EXPECT_TRUE(music().contains("open BGM13"));
  EXPECT_EQ(step(), -1);
  EXPECT_TRUE(e().LabelHappy->isVisible());
  EXPECT_EQ(e().LabelHappy->Caption(), "");
  EXPECT_TRUE(e().TimerEnding.Enabled());
  EXPECT_TRUE(e().TimerStringShine.Enabled());
  EXPECT_EQ(savedStage(), 30);
}

TEST_F(EndingTest, BannerGrowsFromItsMiddleFlashesAndTurnsRedWithSoundFour) {
  startEnding(10, -1);
  const char* texts[] = {"ULAT", "ATULATIO", "GRATULATIONS", "ONGRATULATIONS !", " CONGRATULATIONS !! "};
  std::set<QRgb> colours;
  for (int s = 0; s <= 4; ++s) {
    SCOPED_TRACE(s);
    advanceToStep(s);
    EXPECT_EQ(e().LabelHappy->Caption(), texts[s]);
    EXPECT_NEAR(centre(e().LabelHappy).x(), e().W() / 2.0, 1.0) << "the banner stays centred";
    for (int i = 0; i < 4; ++i) {
      advance(50);
      colours.insert(e().LabelHappy->ForeColor().rgb());
    }
  }
  EXPECT_GE(colours.size(), 3u) << "the banner flashes in random colours";
  EXPECT_TRUE(sounds().isEmpty());

  const int64_t t0 = platform::NowMs();
  advanceToStep(5);  // holds the red banner 10 s, then the grey picture 3 s
  EXPECT_EQ(step(), 5);
  EXPECT_GE(platform::NowMs() - t0, 13000);
  EXPECT_EQ(sounds(), QStringList{"Sound4"});
  EXPECT_EQ(e().LabelHappy->ForeColor(), QColor(255, 0, 0));
  EXPECT_FALSE(e().LabelHappy->isVisible());
  EXPECT_TRUE(e().PicEnding[1]->isVisible());
  EXPECT_FALSE(e().PicEnding[0]->isVisible());
  EXPECT_FALSE(e().TimerStringShine.Enabled());
}

// The whole staff roll and the closing screen, once with a known playing time
// and once with an invalid one.
TEST_F(EndingTest, StaffRollPicturesAndClosingScreen) {
  struct TimeCase {
    int16_t known;
    bool shown;
  };
  for (const TimeCase tc : {TimeCase{-1, true}, TimeCase{0, false}}) {
    SCOPED_TRACE(tc.known);
    newGame();
    platform::ResetRandom();
    startEnding(3725, tc.known);
    advanceToStep(5);

    // The pictures beside the names: when shown, where and which.
    struct Shown {
      int step;
      QImage picture;
      QPoint at;
      QPoint nameRightTop;
    };
    std::vector<Shown> pictures;
    ShowSpy spy([&] {
      if (step() < 7 || step() > 16) {
        ADD_FAILURE() << "picture shown at step " << step();
        return;
      }
      const auto& grp = kStaff[step() - 7];
      const SizingLabel* name = e().LabelStaff[grp.label];
      pictures.push_back({step(), e().PicStaff[0]->surface(), e().PicStaff[0]->pos(),
                          QPoint(name->x() + name->width(), name->y())});
    });
    e().PicStaff[0]->installEventFilter(&spy);

    QStringList firstShown;  // label 0's text each time it is shown
    ShowSpy staffSpy([&] {
      firstShown << e().LabelStaff[0]->Caption();
      if (step() == 6) {
        EXPECT_NEAR(centre(e().LabelStaff[0]).x(), e().W() / 2.0, 1.0);
      }
    });
    e().LabelStaff[0]->installEventFilter(&staffSpy);

    std::map<int, QStringList> typedTexts;  // by step: the texts of its label, in order
    std::map<int, QPointF> centres;
    // Bounded by the time since the roll began: the clock runs on from earlier tests.
    const int64_t rollBegan = platform::NowMs();
    while (step() < 19 && platform::NowMs() - rollBegan < 400000) {
      advance(10);
      const int s = step();
      if (s >= 7 && s <= 16) {
        const SizingLabel* l = e().LabelStaff[kStaff[s - 7].label];
        QStringList& seen = typedTexts[s];
        if (l->isVisible() && (seen.isEmpty() || seen.back() != l->Caption())) seen << l->Caption();
        centres[s] = centre(l);
      }
    }
    ASSERT_EQ(step(), 19);
    ASSERT_FALSE(firstShown.isEmpty());
    EXPECT_EQ(firstShown.front(), " STAFF ");

    for (const StaffCase& c : kStaff) {
      SCOPED_TRACE(c.step);
      const QString text = U(c.text);
      QStringList letterByLetter;
      for (int n = 1; n <= text.size(); ++n) letterByLetter << text.left(n);
      QStringList seen = typedTexts[c.step];
      if (!seen.isEmpty() && seen.front().isEmpty()) seen.removeFirst();
      EXPECT_EQ(seen, letterByLetter);
      // Every label stands at its own place, a name with its picture still
      // inside the picture's right edge.
      const SizingLabel* l = e().LabelStaff[c.label];
      const bool withPicture = c.step == 10 || c.step == 13;
      const double room = 4 + (withPicture ? 50.0 / ui::TwipsPerPixel + 32 : 0);  // a few pixels from the edge
      EXPECT_NEAR(centres[c.step].x(), e().W() * c.cx, 1.0);
      EXPECT_NEAR(centres[c.step].y(), e().H() * c.cy, 1.0);
      EXPECT_LE(centres[c.step].x() + l->widthFor(text) / 2.0, e().W() - room);
    }

    ASSERT_EQ(pictures.size(), 2u) << "group 3 shows no picture";
    EXPECT_EQ(pictures[0].step, 10);
    EXPECT_EQ(pictures[0].picture, e().PicStaff[1]->surface());
    EXPECT_EQ(pictures[1].step, 13);
    EXPECT_EQ(pictures[1].picture, e().PicStaff[2]->surface());
    for (const Shown& p : pictures) {
      EXPECT_NEAR(p.at.x(), p.nameRightTop.x() + 50.0 / ui::TwipsPerPixel, 1.0) << "just right of the name";
      EXPECT_EQ(p.at.y(), p.nameRightTop.y());
      EXPECT_LE(p.at.x() + p.picture.width(), e().W()) << "the picture stays on the picture";
    }
    EXPECT_EQ(sounds(), (QStringList{"Sound4", "Sound20", "Sound20"}));
    EXPECT_FALSE(e().PicStaff[0]->isVisible());

    // The closing picture came in over black, and the closing texts stand.
    EXPECT_EQ(e().PicEnding[1]->surface(), e().PicEnding[3]->surface());
    EXPECT_EQ(e().LabelStaff[0]->Caption(), "Thank You For Playing !");
    EXPECT_NEAR(centre(e().LabelStaff[0]).x(), e().W() / 2.0, 1.0);
    EXPECT_NEAR(centre(e().LabelStaff[0]).y(), e().H() / 2.0, 1.0);
    EXPECT_TRUE(e().LabelEsc->isVisible());
    EXPECT_EQ(e().LabelEsc->x() + e().LabelEsc->width(), e().W());
    EXPECT_EQ(e().LabelEsc->y() + e().LabelEsc->height(), e().H());
    EXPECT_EQ(e().LabelPlayTime->Caption(), "Total Playing Time   01:02:05") << "set either way";
    EXPECT_EQ(e().LabelPlayTime->isVisible(), tc.shown);
    EXPECT_EQ(e().LabelPlayTime->x(), 0);
    EXPECT_EQ(e().LabelPlayTime->y() + e().LabelPlayTime->height(), e().H());
    EXPECT_FALSE(e().TimerEnding.Enabled());

    // The thank-you label flashes its background from now on.
    std::set<QRgb> backs;
    for (int i = 0; i < 20; ++i) {
      advance(50);
      backs.insert(e().LabelStaff[0]->BackColor().rgb());
    }
    EXPECT_GE(backs.size(), 3u);
    EXPECT_EQ(step(), 19);
    e().PicStaff[0]->removeEventFilter(&spy);
    e().LabelStaff[0]->removeEventFilter(&staffSpy);
  }
}

TEST_F(EndingTest, PlayingTimeText) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "Total Playing Time   00:00:00"},
      {3725, "Total Playing Time   01:02:05"},
      {100 * 3600 + 5, "Total Playing Time   100:00:05"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(FormEnding::PlayingTimeText(seconds), text) << seconds;
}

// Each dissolve visits every cell once, one new cell between each pause, and
// ends with the whole picture changed.
TEST_F(EndingTest, DissolvesCoverEveryCellExactlyOnce) {
  FormEnding& f = e();
  f.Load();
  f.PicEnding[1]->show();
  const QImage& vis = f.PicEnding[1]->surface();
  const QImage target = f.PicEnding[2]->surface();
  ASSERT_EQ(cellsWhere(vis, [&](int x, int y) { return qGray(vis.pixel(x, y)) == 0; }), 0);

  struct Pass {
    const char* name;
    std::function<void()> run;
    std::function<bool(int, int)> done;
    int64_t ms;
  };
  const Pass passes[] = {
      {"FadeOut", [&] { f.FadeOut(1); }, [&](int x, int y) { return (vis.pixel(x, y) & 0xFFFFFF) == 0; }, 99 * 5},
      {"FadeIn", [&] { f.FadeIn(2); }, [&](int x, int y) { return vis.pixel(x, y) == target.pixel(x, y); }, 99},
  };
  for (const Pass& p : passes) {
    SCOPED_TRACE(p.name);
    std::vector<int> counts;
    Timer watch(1);
    watch.onTimer = [&] { counts.push_back(cellsWhere(vis, p.done)); };
    watch.setEnabled(true);
    const int64_t t0 = platform::NowMs();
    p.run();
    watch.setEnabled(false);
    EXPECT_EQ(platform::NowMs() - t0, p.ms);
    ASSERT_FALSE(counts.empty());
    for (size_t i = 1; i < counts.size(); ++i) EXPECT_EQ(counts[i], counts[i - 1] + 1) << "one new cell at a time";
    EXPECT_EQ(counts.back(), 100);
  }
  EXPECT_EQ(vis, target) << "the revealed picture is exact over black";
}

TEST_F(EndingTest, EscAsksBeforeTheClosingScreenAndEndsAtOnceAfter) {
  struct Case {
    int atStep;
    int answer;  // 0: no question expected
    bool ends;
  };
  const Case cases[] = {
      {-1, vbNo, false}, {2, vbNo, false}, {9, vbNo, false}, {2, vbYes, true},
      {9, vbYes, true},  {18, 0, true},    {19, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.atStep);
    SCOPED_TRACE(c.answer);
    newGame();
    startEnding(0, -1);
    if (c.atStep >= 0) advanceToStep(c.atStep);
    ASSERT_EQ(step(), c.atStep);
    AskedMessages().clear();
    e().pressKey(vbKeyReturn);
    EXPECT_EQ(asked(), 0) << "only Esc acts";
    if (c.answer) answers = {c.answer};
    const bool ended = endsTheProgram([&] { e().pressKey(vbKeyEscape); });
    EXPECT_EQ(ended, c.ends);
    if (c.answer) {
      ASSERT_EQ(asked(), 1);
      EXPECT_EQ(AskedMessages().back().prompt, U("終了しますか？"));
      EXPECT_EQ(AskedMessages().back().title, U("柚さん -Korimo-"));
      EXPECT_EQ(AskedMessages().back().style, int(vbYesNo));
    } else {
      EXPECT_EQ(asked(), 0);
    }
    if (!ended) {
      // No: the sequence goes on from where it was.
      advanceToStep(c.atStep + 1);
      EXPECT_EQ(step(), c.atStep + 1);
    }
    EXPECT_EQ(savedStage(), 30) << "saved as soon as the ending started";
  }
}

TEST_F(EndingTest, ClearingStoryStageThirtyStartsTheEnding) {
  playStageThirty();
  key(vbKeyRight);  // takes the only flower
  EXPECT_EQ(forms().Main().LabelMsg->Caption(), "CLEAR !");
  EXPECT_TRUE(e().Visible());
  EXPECT_FALSE(forms().Main().Visible());
  EXPECT_FALSE(forms().Title().Visible());
  EXPECT_EQ(step(), -1);
  EXPECT_TRUE(music().contains("open BGM13"));
  EXPECT_EQ(savedStage(), 30);
  advanceToStep(0);
  EXPECT_EQ(e().LabelHappy->Caption(), "ULAT");
}
