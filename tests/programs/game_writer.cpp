// Makes one of the game's writes of the player's files (tests/programs/
// game_writes.h), for the tests that need it done by another user than the
// one running them:
//
//   game_writer KIND DIR ROUND
//
// KIND is the file's name in the table ("YourMD01.DAT", "PlayInfo.DAT", ...).
// Exits 0 when the write was done, 1 when it was refused, 2 on a bad call.
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/programs/game_writes.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s KIND DIR ROUND\n", argv[0]);
    return 2;
  }
  for (const gamewrites::Writer& w : gamewrites::Writers())
    if (std::strcmp(w.file, argv[1]) == 0) return w.write(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3])) ? 0 : 1;
  std::fprintf(stderr, "%s: no such kind of file: %s\n", argv[0], argv[1]);
  return 2;
}
