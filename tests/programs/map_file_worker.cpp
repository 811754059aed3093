// One copy of the game's file layer, for the test of two copies on one data
// folder: it starts as the game does (removing what interrupted writes left
// behind), then changes one block of a map file again and again, and after
// each change appends to its report what the game would have shown: "done" or
// "failed". The test kills it at any moment and reads the report.
//
//   map_file_worker MAP BLOCK FIRST COUNT REPORT
//
// Change i stores the block with the comment "<BLOCK>-<i>", except every
// fourth, which removes the block.
//
//   map_file_worker sweep FOLDER
//
// Copies of the game starting one after another, as fast as they can: it
// removes what interrupted writes left in the folder, again and again, until
// it is killed.
//
//   map_file_worker record FOLDER COUNT
//
// A copy that reads the play record of the folder once, then plays a second
// and saves it, COUNT times; it exits 1 when a save failed.
#include <QByteArray>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "common/game_text.h"
#include "common/map_blocks.h"
#include "common/map_files.h"
#include "common/play_record.h"
#include "platform/text_file.h"

namespace {
QList<QByteArray> blockLines(int no, long long i) {
  QList<QByteArray> b{BlockHeadLine(no)};
  for (int r = 0; r < 10; ++r) b << "20202020202020202020";
  b << TwoDigits(no).toLatin1() + "-" + QByteArray::number(i) << "00" << "*" << "*" << "*" << "*" << "*" << "0" << "0"
    << BlockEndLine(no);
  return b;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && QByteArray(argv[1]) == "sweep") {
    const QString folder = QString::fromLocal8Bit(argv[2]);
    for (;;) platform::RemoveTempFiles(folder);
  }
  if (argc == 4 && QByteArray(argv[1]) == "record") {
    Story story;
    story.DataDir = QString::fromLocal8Bit(argv[2]);
    LoadPlayInfo(story);
    for (long long i = std::atoll(argv[3]); i > 0; --i) {
      ++story.PlaySeconds;
      if (!SavePlayInfo(story)) return 1;
    }
    return 0;
  }
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s MAP BLOCK FIRST COUNT REPORT | sweep FOLDER | record FOLDER COUNT\n", argv[0]);
    return 2;
  }
  const QString map = QString::fromLocal8Bit(argv[1]);
  const int no = std::atoi(argv[2]);
  const long long first = std::atoll(argv[3]), count = std::atoll(argv[4]);
  const int report = ::open(argv[5], O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (report < 0) return 2;
  platform::RemoveTempFiles(QFileInfo(map).absolutePath());
  for (long long i = first; i < first + count; ++i) {
    const QList<QByteArray> block = i % 4 == 3 ? QList<QByteArray>() : blockLines(no, i);
    const BlockChange r = ReplaceBlock(map, static_cast<int16_t>(no), block);
    // One write per line, so a kill never leaves half of one.
    const QByteArray line = QByteArray::number(i) + (r == BlockChange::Done ? " done\n" : " failed\n");
    if (::write(report, line.constData(), static_cast<size_t>(line.size())) != line.size()) return 2;
  }
  return 0;
}
