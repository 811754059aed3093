#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <vector>

#include "common/music.h"
#include "platform/clock.h"
#include "platform/music_device.h"
#include "platform/testing.h"
#include "play/form_main.h"
#include "shell/form_title.h"
#include "shell/game.h"
#include "tests/scoped_env.h"
#include "ui/menu.h"
#include "ui/timer.h"

namespace {

struct ProgramEnded {};

const QString kData = QStringLiteral(KORIMO_SOURCE_DIR "/data");

// The music routines and the two settings, on the recording back end with the
// real tunes, on the virtual clock.
class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SelectAudioBackend(platform::AudioBackendKind::Recording);
    platform::ClearRecordedAudio();
    setSettings(true, true);
    story.DataDir = kData;
    music.BgmSkipOnce = 0;
    music.BgmTest = 0;
  }
  void TearDown() override {
    music.StopBgm();
    platform::SetProcessEndHook(nullptr);
    platform::SelectAudioBackend(platform::AudioBackendKind::Sdl);
  }

  void setSettings(bool musicOn, bool soundOn) {
    story.MusicOn = musicOn;
    story.SoundOn = soundOn;
  }
  static QString track(const QString& n) { return QStringLiteral("open ") + kData + "/BGM" + n + ".mid"; }
  static QStringList log() { return platform::RecordedAudio(); }
  // Times (virtual ms since start) at which the track was started again.
  std::vector<int64_t> restartsWithin(int64_t ms) {
    std::vector<int64_t> at;
    const int64_t start = platform::NowMs();
    int seen = log().size();
    while (platform::NowMs() - start < ms) {
      platform::AdvanceMs(50);
      const QStringList l = log();
      for (; seen < l.size(); ++seen)
        if (l[seen] == QLatin1String("play")) at.push_back(platform::NowMs() - start);
    }
    return at;
  }

  Story story;
  Music music{story};
};

TEST_F(MusicTest, PlayBgmFollowsTheSettingsTable) {
  struct Case {
    bool music, sound;
    int16_t bgmTest;
    const char* track;
    bool plays;
  };
  const Case cases[] = {
      {true, true, 0, "0", true},    {true, true, 0, "4", true},    {true, true, 0, "12", true},
      {true, true, 0, "10", true},   {true, true, 0, "11", true},   {true, true, 0, "13", true},
      {false, true, 0, "0", false},  {false, true, 0, "3", false},  {false, true, 0, "12", false},
      {false, true, 0, "10", true},  {false, true, 0, "11", true},  {false, true, 0, "13", true},
      {true, false, 0, "2", true},   {true, false, 0, "12", true},  {true, false, 0, "10", false},
      {true, false, 0, "11", false}, {false, false, 0, "13", true}, {false, false, 0, "11", false},
      {false, true, -1, "3", true},  {false, false, -1, "1", true}, {false, false, -1, "10", false},
  };
  for (const Case& c : cases) {
    music.StopBgm();
    setSettings(c.music, c.sound);
    music.BgmTest = c.bgmTest;
    music.BgmNo = c.track;
    platform::ClearRecordedAudio();
    music.PlayBgm();
    const QString trace = QStringLiteral("music %1 sound %2 test %3 track %4: %5")
                              .arg(c.music).arg(c.sound).arg(c.bgmTest).arg(c.track).arg(log().join(", "));
    if (c.plays) {
      EXPECT_EQ(log(), QStringList({track(c.track), "play"})) << trace.toStdString();
      EXPECT_TRUE(music.TimerBGM.Enabled()) << trace.toStdString();
      EXPECT_EQ(Music::BgmStatusMode().left(7).toUpper(), "PLAYING") << trace.toStdString();
    } else {
      EXPECT_TRUE(log().isEmpty()) << trace.toStdString();
      EXPECT_FALSE(music.TimerBGM.Enabled()) << trace.toStdString();
    }
  }
}

TEST_F(MusicTest, ARefusedTrackLeavesThePlayingOneAlone) {
  music.BgmNo = "0";
  music.PlayBgm();
  setSettings(true, false);
  music.BgmNo = "10";
  platform::ClearRecordedAudio();
  music.PlayBgm();
  EXPECT_TRUE(log().isEmpty());
  EXPECT_TRUE(music.TimerBGM.Enabled());
  // A new track closes the old one before it opens.
  music.BgmNo = "12";
  music.PlayBgm();
  EXPECT_EQ(log(), QStringList({"stop", "close", track("12"), "play"}));
}

TEST_F(MusicTest, ATrackRestartsAboutASecondAfterItsLastEvent) {
  music.BgmNo = "10";  // 3000 ms
  music.PlayBgm();
  const std::vector<int64_t> at = restartsWithin(10000);
  ASSERT_EQ(at.size(), 3u);
  int64_t started = 0;
  for (size_t k = 0; k < at.size(); ++k) {
    EXPECT_GE(at[k] - started, 3000) << "restart " << k;
    EXPECT_LE(at[k] - started, 3000 + 1050) << "restart " << k;
    started = at[k];
  }
}

TEST_F(MusicTest, AfterAJingleTheNextTrackLoopsOneTickLater) {
  for (const int16_t skip : {int16_t(0), int16_t(-1)}) {
    music.BgmNo = "11";
    music.PlayBgm();
    music.BgmSkipOnce = skip;  // as the outcome does after starting its jingle
    music.TimerBGM.setEnabled(false);
    platform::AdvanceMs(3500);
    EXPECT_EQ(Music::BgmStatusMode().left(7).toUpper(), "STOPPED");
    music.BgmNo = "10";  // the next stage's track (3000 ms)
    music.PlayBgm();
    const std::vector<int64_t> at = restartsWithin(8000);
    ASSERT_GE(at.size(), 2u) << "skip " << skip;
    const int64_t later = skip ? 1000 : 0;
    EXPECT_GE(at[0], 3000 + later) << "skip " << skip;
    EXPECT_LE(at[0], 3000 + later + 1050) << "skip " << skip;
    EXPECT_LE(at[1] - at[0], 3000 + 1050) << "later loops come at the usual pace";
    EXPECT_EQ(music.BgmSkipOnce, 0);
  }
}

TEST_F(MusicTest, TheLoopCheckIgnoresTheSettingsUntilStopBgm) {
  music.BgmNo = "10";
  music.PlayBgm();
  setSettings(false, false);
  EXPECT_EQ(restartsWithin(4500).size(), 1u);
  music.StopBgm();
  EXPECT_FALSE(music.TimerBGM.Enabled());
  EXPECT_EQ(log().mid(log().size() - 2), QStringList({"stop", "close"}));
  platform::ClearRecordedAudio();
  platform::AdvanceMs(5000);
  EXPECT_TRUE(log().isEmpty());
  music.StopBgm();  // safe when nothing plays
  EXPECT_TRUE(log().isEmpty());
}

// The settings menus of the title and of the play screen, on the real windows.
TEST_F(MusicTest, SettingsFromEitherWindowKeepTheMarksEqual) {
  Game game;
  game.story.DataDir = kData;
  FormTitle& title = game.forms.Title();
  FormMain& main = game.forms.Main();
  auto marksEqual = [&] {
    EXPECT_EQ(title.mnuBGM->Checked(), main.mnuBGM->Checked());
    EXPECT_EQ(title.mnuSound->Checked(), main.mnuSound->Checked());
  };
  for (const bool fromTitle : {true, false}) {
    ui::MenuItem& bgm = *(fromTitle ? title.mnuBGM : main.mnuBGM);
    ui::MenuItem& sound = *(fromTitle ? title.mnuSound : main.mnuSound);
    game.story.MusicOn = game.story.SoundOn = true;
    game.SettingsChanged();
    game.music.BgmNo = "12";
    game.music.PlayBgm();
    platform::ClearRecordedAudio();
    bgm.click();  // off: stops at once
    EXPECT_FALSE(title.mnuBGM->Checked());
    marksEqual();
    EXPECT_EQ(log(), QStringList({"stop", "close"}));
    EXPECT_FALSE(game.music.TimerBGM.Enabled());
    platform::ClearRecordedAudio();
    bgm.click();  // on: the current track from its start
    EXPECT_TRUE(title.mnuBGM->Checked());
    marksEqual();
    EXPECT_EQ(log(), QStringList({track("12"), "play"}));

    game.music.BgmNo = "11";  // a jingle that is playing goes on when effects are switched off
    game.music.PlayBgm();
    platform::ClearRecordedAudio();
    sound.click();
    EXPECT_FALSE(title.mnuSound->Checked());
    marksEqual();
    sound.click();
    EXPECT_TRUE(title.mnuSound->Checked());
    marksEqual();
    EXPECT_TRUE(log().isEmpty());
  }
  // The play screen's menu toggles from its own mark.
  main.mnuBGM->setChecked(false);
  game.music.StopBgm();
  platform::ClearRecordedAudio();
  main.mnuBGM->click();
  EXPECT_TRUE(title.mnuBGM->Checked());
  marksEqual();
  EXPECT_EQ(log(), QStringList({track("11"), "play"}));
}

TEST_F(MusicTest, MinimisingStopsAndRestoringRestartsFromTheStart) {
  music.BgmNo = "3";
  music.PlayBgm();
  platform::AdvanceMs(2000);
  platform::ClearRecordedAudio();
  music.OnSettingsWindowResize(true);
  EXPECT_EQ(log(), QStringList({"stop", "close"}));
  music.OnSettingsWindowResize(false);
  EXPECT_EQ(log(), QStringList({"stop", "close", track("3"), "play"}));
  setSettings(false, true);
  platform::ClearRecordedAudio();
  music.OnSettingsWindowResize(false);  // music off: the restore stays silent
  EXPECT_TRUE(log().isEmpty());
}

TEST_F(MusicTest, EffectsPlayOnlyWithSoundOnAndTheTitleNotMinimised) {
  bool minimised = false;
  music.TitleMinimised = [&] { return minimised; };
  music.PlaySoundEffect(SoundYellow);
  EXPECT_EQ(log(), QStringList({"wave " + kData + "/Sound8.wav"}));
  minimised = true;
  music.PlaySoundEffect(SoundYellow);
  minimised = false;
  setSettings(true, false);
  music.PlaySoundEffect(SoundRed);
  EXPECT_EQ(log().size(), 1);
  setSettings(false, true);  // the music setting does not count
  music.PlaySoundEffect(SoundGuideStep);
  EXPECT_EQ(log().last(), "wave " + kData + "/Sound25.wav");
}

// The end of the program is the shell's; it stops the music first.
TEST_F(MusicTest, EndProgramStopsTheMusicFirst) {
  platform::SetProcessEndHook([] { throw ProgramEnded(); });
  Game game;
  game.story.DataDir = kData;
  game.music.BgmNo = "13";
  game.music.PlayBgm();
  platform::ClearRecordedAudio();
  EXPECT_THROW(game.EndProgram(), ProgramEnded);
  EXPECT_EQ(log(), QStringList({"stop", "close"}));
  EXPECT_FALSE(game.music.TimerBGM.Enabled());
}

// Bad or missing files and no sound card: silent, no crash, and the loop check
// never mistakes a failed query for the end of a track.
TEST_F(MusicTest, BadFilesAndNoDeviceAreSilent) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  QFile good(kData + "/BGM10.mid");
  ASSERT_TRUE(good.open(QIODevice::ReadOnly));
  const QByteArray midi = good.readAll();
  write("BGM1.mid", QByteArray());
  write("BGM2.mid", QByteArray(300, '\x5a'));
  write("BGM3.mid", midi.left(30));
  write("BGM4.mid", "RIFF....WAVEfmt ");
  write("Sound1.wav", QByteArray());
  write("Sound2.wav", QByteArray(500, '\x11'));
  write("Sound3.wav", "RIFF\xff\xff\xff\x7fWAVEfmt \x10\x00\x00\x00");
  // The tunes the SDL back end plays, beside good MIDI files. Neither a FIFO
  // nor a folder at a sound file's name may hold the game up.
  QFile goodTune(kData + "/BGM10.ogg");
  ASSERT_TRUE(goodTune.open(QIODevice::ReadOnly));
  for (const char* n : {"5", "6", "7", "8"}) write(QStringLiteral("BGM%1.mid").arg(n), midi);
  write("BGM6.ogg", QByteArray(3000, '\x33'));
  write("BGM7.ogg", goodTune.readAll().left(200));  // cut inside its headers
  ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("BGM8.ogg")).constData(), 0600), 0);
  ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("Sound4.wav")).constData(), 0600), 0);
  ASSERT_TRUE(QDir(dir.path()).mkdir("BGM5.ogg") && QDir(dir.path()).mkdir("Sound5.wav"));
  story.DataDir = dir.path();

  struct Back {
    platform::AudioBackendKind kind;
    const char* driver;
  };
  const Back backs[] = {{platform::AudioBackendKind::Recording, "dummy"},
                        {platform::AudioBackendKind::Sdl, "dummy"},
                        {platform::AudioBackendKind::Sdl, "no_such_driver"}};
  const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  for (const Back& b : backs) {
    qputenv("SDL_AUDIODRIVER", b.driver);
    platform::SelectAudioBackend(b.kind);
    platform::ClearRecordedAudio();
    for (const char* n : {"0", "1", "2", "3", "4", "5", "6", "7", "8"}) {  // 0 is missing
      // The recording back end hears only the MIDI file, and those are good.
      if (QString(n).toInt() >= 5 && b.kind == platform::AudioBackendKind::Recording) continue;
      music.BgmNo = n;
      music.PlayBgm();
      EXPECT_FALSE(platform::BgmDevice().isOpen()) << b.driver << " track " << n;
      EXPECT_EQ(Music::BgmStatusMode(), QString(16, ' ')) << "a failed query leaves the reply as it was";
      platform::AdvanceMs(2500);
      music.StopBgm();
    }
    for (int16_t s : {0, 1, 2, 3, 4, 5}) music.PlaySoundEffect(s);
    for (const QString& line : platform::RecordedAudio())
      EXPECT_FALSE(line.startsWith("open") || line.startsWith("play")) << line.toStdString();
  }
  // A real track with no sound card: silent, and nothing claims it stopped.
  story.DataDir = kData;
  music.BgmNo = "10";
  music.PlayBgm();
  EXPECT_NE(Music::BgmStatusMode().left(7).toUpper(), "STOPPED");
  music.StopBgm();
}

}  // namespace
