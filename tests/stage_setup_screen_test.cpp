// Start-up, screen switching and the set-up of a stage with its intro, on the
// real windows.
#include <QFile>

#include "common/play_record_codec.h"
#include "play/form_main.h"
#include "shell/form_title.h"
#include "tests/screen_fixture.h"
#include "ui/keys.h"

namespace {
// Each cell is a ground code with an optional mark for the piece on it: @ hero, S stone, Y and R
// flowers, P a PX block. The 13 in column 3, row 3 has no mark, yet the set-up test finds a hole
// object there.
const std::vector<std::string> kFirst = {
    "30 30 30 30 30 30 30 30 30 30",  //
    "30 20@ 20 20Y 20 20 20R 20 32 30",
    "30 20 20S 20 21 21 20 20 32 30",
    "30 20 20 13 21 36 20 20 32 30",
    "30 20P 20 20 20 20 20 20 20 30",
    "30 30 30 30 30 30 30 30 30 30",
};
// The hero stands at column 1, row 1, with a flower on its right; the test of dropped keys relies
// on that start column.
const std::vector<std::string> kSecond = {
    "20 20 20",
    "20 20@ 20Y",
};
}  // namespace

// The map is written but the game is not started, so a test can still replace the map or add a
// saved record before it calls startGame.
class StageSetupTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    writeMap({StageFromPicture(1, kFirst, 1, 2), StageFromPicture(2, kSecond)});
  }
};

TEST_F(StageSetupTest, MainShowsTheTitleWithItsMusic) {
  startGame();
  FormTitle& title = forms().Title();
  EXPECT_TRUE(title.Visible());
  EXPECT_EQ(title.Caption(), QString::fromUtf8("柚さん -Korimo- Ver.1.10"));
  EXPECT_EQ(session().StepDelayMs(), 60);
  EXPECT_EQ(game().music.BgmNo, "12");
  EXPECT_TRUE(music().contains("open BGM12"));
  EXPECT_FALSE(forms().Main().Visible());
}

// The play screen is made only when it is first needed, after the record was
// read: its settings marks must still be the title's.
TEST_F(StageSetupTest, ThePlayScreenMadeLaterShowsTheSavedSettings) {
  // Only the music setting is changed, so the sound mark, still checked, shows that the settings
  // are carried over one by one.
  playrecord::PlayRecordValues saved;
  saved.BgmOn = false;
  ASSERT_EQ(platform::WriteTextLines(path("PlayInfo.DAT"), playrecord::EncodeRecord(saved, "now")),
            platform::FileStatus::Ok);
  startGame();
  EXPECT_FALSE(forms().Title().mnuBGM->Checked());
  OpenStage(1);
  EXPECT_FALSE(forms().Main().mnuBGM->Checked());
  EXPECT_TRUE(forms().Main().mnuSound->Checked());
  EXPECT_FALSE(music().contains("open BGM2")) << "no stage music with music off";
}

TEST_F(StageSetupTest, PlayOpensTheStageAndTheIntroFadesInThenOpensInput) {
  startGame();
  OpenStage(1);
  FormMain& m = forms().Main();
  const Board& g = board();
  EXPECT_TRUE(m.Visible());
  EXPECT_FALSE(forms().Title().Visible());
  // Set-up: grids, hero, pieces, the NEXT box and the stage's music.
  EXPECT_EQ(g.GroundMap[0][0], "30");
  EXPECT_EQ(g.GroundMap[3][3], "13");
  // The first index is the column and the second the row, as in the picture: [3][1] is the yellow
  // flower in the second line.
  EXPECT_EQ(g.ObjectMap[3][3], "EH");
  EXPECT_EQ(g.ObjectMap[1][1], "QW");
  EXPECT_EQ(g.ObjectMap[2][2], "S 0");
  EXPECT_EQ(g.ObjectMap[3][1], "Y 0");
  EXPECT_EQ(g.ObjectMap[6][1], "R 0");
  EXPECT_EQ(g.ObjectMap[1][4], "P 0");
  // The last two arguments given with the first picture come back here: 1 as the next flower and 2
  // as the music.
  EXPECT_EQ(g.NextFlower, 1);
  EXPECT_EQ(game().music.BgmNo, "2");
  EXPECT_TRUE(music().contains("open BGM2"));
  // A cell is 480 twips wide, so the hero in column 1 sits at 480 and the stone in column 2 at
  // 960.
  EXPECT_EQ(m.ImgPirol->LeftTwips(), 480);
  EXPECT_EQ(m.ImgPirol->TopTwips(), 480);
  EXPECT_EQ(m.ImgStone[0]->LeftTwips(), 960);
  // The map has one stone and one yellow flower, so the second image of each kind stays disabled.
  EXPECT_FALSE(m.ImgStone[1]->Enabled());
  EXPECT_FALSE(m.ImgYFlw[1]->Enabled());

  // Intro: input closed, the pieces hidden under the cover, the caption fading in.
  EXPECT_FALSE(m.KeyPreview());
  EXPECT_EQ(session().PlayActive(), 0);
  EXPECT_TRUE(m.LabelBlack->isVisible());
  EXPECT_EQ(m.LabelStageMsg->Caption(), "STAGE 1");
  EXPECT_FALSE(m.ImgPirol->Visible());
  // The caption brightens by 32 every 200 ms. One tick gives 32; eight ticks, 1600 ms, would give
  // 256 and stop at 255; the ninth, at 1800 ms, lifts the cover and opens input.
  advance(200);
  EXPECT_EQ(m.LabelStageMsg->ForeColor(), QColor(32, 32, 32));
  advance(1400);
  EXPECT_EQ(m.LabelStageMsg->ForeColor(), QColor(255, 255, 255));
  EXPECT_EQ(session().PlayActive(), 0) << "the cover lifts only at the ninth tick";
  advance(200);
  EXPECT_EQ(session().PlayActive(), -1);
  EXPECT_EQ(session().StageRunning(), -1);
  EXPECT_TRUE(m.KeyPreview());
  EXPECT_FALSE(m.LabelBlack->isVisible());
  EXPECT_FALSE(m.LabelStageMsg->isVisible());
  EXPECT_TRUE(m.ImgPirol->Visible());
  EXPECT_TRUE(m.ImgStone[0]->Visible());
  EXPECT_TRUE(m.TimerPlayTime.Enabled()) << "story play counts its time";
  EXPECT_TRUE(m.mnuEndP->Visible());
  EXPECT_FALSE(m.ComTestEnd->isVisible());
}

TEST_F(StageSetupTest, NewGameAlwaysStartsAtStageOne) {
  startGame();
  // Both values start at 2 to show the difference: a new game sets the stage back to 1 but keeps
  // the furthest stage reached.
  story().StageNo = 2;
  story().StageReached = 2;
  game().GoToScreen(ScreenNewGame);
  EXPECT_EQ(story().StageNo, 1);
  EXPECT_EQ(story().StageReached, 2);
  finishIntro();
  EXPECT_EQ(session().PlayActive(), -1);
}

TEST_F(StageSetupTest, KeysDuringTheIntroAreDroppedNotDeliveredLater) {
  startGame();
  OpenStage(2);
  key(ui::vbKeyRight);
  EXPECT_EQ(board().HeroFacing, 4);
  finishIntro();
  // Column and facing are both checked, so a late key would show whether it moved the hero or only
  // turned it.
  EXPECT_EQ(board().HeroCol, 1) << "the key pressed in the intro never arrives";
  EXPECT_EQ(board().HeroFacing, 4);
}

TEST_F(StageSetupTest, AnUnknownModeReturnsToTheTitle) {
  startGame();
  game().GoToScreen(7);
  EXPECT_TRUE(forms().Title().Visible());
  EXPECT_FALSE(forms().Main().Visible());
}

TEST_F(StageSetupTest, UserStageWithoutHeroStartsTheHeroInTheCorner) {
  // This replaces the fixture's map, and has to come before the game starts. The picture has no @
  // mark.
  writeMap({StageFromPicture(1, {"20 20Y"})});
  startGame();
  OpenStage(1);
  EXPECT_EQ(board().ObjectMap[0][0], "QW");
  EXPECT_EQ(board().HeroCol, 0);
  EXPECT_EQ(board().HeroRow, 0);
}

// A map file that cannot give the stage gets a message and an orderly end.
struct BadMap {
  const char* name;
  QByteArray bytes;  // empty name with no file: the file is missing
  // Needed because empty bytes alone are ambiguous: the "empty" case writes a file of no bytes,
  // while "missing" writes none at all.
  bool missing;
};

// Built on ScreenTest and not on StageSetupTest, whose SetUp would write a good map and defeat the
// "missing" case.
class BadMapTest : public ScreenTest, public ::testing::WithParamInterface<BadMap> {};

static QByteArray goodBlockBytes() {
  QByteArray out = "<MapData.DAT>\r\n<KORIMO MAPDATA>\r\n";
  for (const QString& l : StageFromPicture(1, kFirst)) out += l.toLatin1() + "\r\n";
  return out;
}

TEST_P(BadMapTest, EndsWithAMessageAndNoCrash) {
  const BadMap& bad = GetParam();
  if (!bad.missing) {
    QFile f(path("MapData.DAT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bad.bytes);
  }
  // startGame is not called here, so the paths and the stage number that InitialTreat works from
  // are set by hand.
  story().DataDir = dir.path();
  story().MapFilePath = path("MapData.DAT");
  story().StageNo = 1;
  EXPECT_THROW(forms().Main().InitialTreat(), ProgramEnded);
  EXPECT_EQ(platform::ProcessEndStatus(), ExitFatalError) << "a launcher tells it from a quit";
  ASSERT_FALSE(ui::AskedMessages().empty());
  EXPECT_EQ(ui::AskedMessages().back().title, QString::fromUtf8("エラー"));
  EXPECT_FALSE(ui::AskedMessages().back().prompt.isEmpty());
}

// Changes the first match only, and from must occur in b. With @01 that is the head, while END@01
// stays; with a row of 30s it is the top wall, and later equal rows stay whole.
static QByteArray replaced(QByteArray b, const QByteArray& from, const QByteArray& to) {
  return b.replace(b.indexOf(from), from.size(), to);
}

// The damaged rows each break one rule: 6 or 22 characters instead of 20, or a bad ninth code in a
// row of the right length. In the cp932 case the literal is split before 30 because a hex escape
// takes in every hex digit that follows it. Names use only letters, digits and underscores, as
// GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Files, BadMapTest,
    ::testing::Values(
        BadMap{"missing", {}, true}, BadMap{"empty", "", false},
        BadMap{"truncated", goodBlockBytes().left(goodBlockBytes().size() / 2), false},
        BadMap{"no_block", replaced(goodBlockBytes(), "@01", "@07"), false},
        BadMap{"head_is_last_line", "<x>\r\n@01", false},
        BadMap{"short_row", replaced(goodBlockBytes(), "30303030303030303030", "303030"), false},
        BadMap{"long_row", replaced(goodBlockBytes(), "30303030303030303030", "3030303030303030303030"), false},
        BadMap{"non_hex_code", replaced(goodBlockBytes(), "30303030303030303030", "3030303030303030zz30"), false},
        BadMap{"unknown_code", replaced(goodBlockBytes(), "30303030303030303030", "30303030303030309930"), false},
        BadMap{"cp932_invalid", replaced(goodBlockBytes(), "30303030303030303030", "3030303030303030\x81\x7f"
                                                                                    "30"),
               false},
        BadMap{"lf_only", goodBlockBytes().replace("\r\n", "\n"), false},
        BadMap{"huge", QByteArray(5 * 1024 * 1024, 'x'), false}),
    [](const auto& info) { return std::string(info.param.name); });
