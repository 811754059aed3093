// Quits the way the game quits (EndProgram) while a tune or an effect plays on
// the real sound back end, loaded as the program loads it, so a test can see
// the process end and a benchmark can time it.
//
//   quit_probe DATA_DIR music|effect
//
// Prints "status <the music device's answer>", then "quitting <time of day in
// ns>" just before EndProgram, then nothing.
#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "common/music.h"
#include "platform/music_device.h"
#include "shell/game.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  platform::PrepareAudio();  // as the program: the library loads on a thread
  QCoreApplication app(argc, argv);
  Game game;  // its windows are made only when first needed: none here
  game.story.DataDir = QString::fromLocal8Bit(argv[1]);
  game.story.MusicOn = game.story.SoundOn = true;
  Music& music = game.music;
  if (std::strcmp(argv[2], "music") == 0) {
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
  std::printf("status %s\n", qPrintable(Music::BgmStatusMode().trimmed()));
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::printf("quitting %lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
  std::fflush(stdout);
  game.EndProgram();
}
