// Plays and quits the way the game does (EndProgram), on the real sound back
// end loaded as the program loads it, so a test can see the process end and
// what the sound card was given, and a benchmark can time it.
//
//   quit_probe DATA_DIR music|effect|jingle|start [MS]
//
// music: the title's tune, music and sound on; effect: an effect about a
// second long; jingle: music off and sound on, the GIVE UP jingle as the first
// sound of the run, waited for as a stage's outcome waits; start: nothing
// asked, quitting MS ms (default 0) after the library began loading.
// Prints "status <the music device's answer>", then "quitting <time of day in
// ns>" just before EndProgram, then nothing.
#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/music.h"
#include "platform/clock.h"
#include "platform/music_device.h"
#include "shell/game.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  platform::PrepareAudio();  // as the program: the library loads on a thread
  QCoreApplication app(argc, argv);
  Game game;  // its windows are made only when first needed: none here
  game.story.DataDir = QString::fromLocal8Bit(argv[1]);
  game.story.MusicOn = game.story.SoundOn = true;
  platform::StartAudioLoading();  // as Game::Main
  Music& music = game.music;
  const std::string what = argv[2];
  auto status = [] { std::printf("status %s\n", qPrintable(Music::BgmStatusMode().trimmed())); };
  if (what == "jingle") {
    // As a stage's outcome: the jingle, the status asked at once, the wait.
    game.story.MusicOn = false;
    music.StopBgm();
    music.BgmNo = QString::number(BgmJingleFail);
    music.PlayBgm();
    music.BgmSkipOnce = -1;
    music.TimerBGM.setEnabled(false);
    platform::DoEvents();
    status();
    platform::Sleep(3500);  // no event runs
    music.StopBgm();
  } else if (what == "start") {
    QThread::msleep(argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 0);
    status();
  } else {
    if (what == "music") {
      music.BgmNo = QString::number(BgmTitle);
      music.PlayBgm();
    } else {
      music.PlaySoundEffect(SoundChime);  // about a second long
    }
    // Long enough for the sound card's thread to be well into its work.
    for (int i = 0; i < 30; ++i) {
      QCoreApplication::processEvents();
      QThread::msleep(10);
    }
    status();
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::printf("quitting %lld\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
  std::fflush(stdout);
  game.EndProgram();
}
