#pragma once
// The four kinds of file the game writes for the player, each written as the
// game writes it: a map file's slot, the play record (read at start-up, then
// saved), an answer file and a stage-unit export. Shared by the permission
// tests and the program that makes the same writes as another user.
#include <QDir>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

#include "common/map_files.h"
#include "common/play_record.h"
#include "common/story.h"
#include "platform/text_file.h"
#include "play/answer_file.h"

namespace gamewrites {

struct Writer {
  const char* name;
  const char* file;
  // True when the write was done; round makes each write's content its own.
  std::function<bool(const QString& dir, int round)> write;
};

inline QList<QByteArray> stage(int round) {
  QList<QByteArray> b{"@05"};
  for (int r = 0; r < 10; ++r) b << "20202020202020202020";
  b << "round " + QByteArray::number(round) << "00" << "*" << "*" << "*" << "*" << "*" << "0" << "0" << "END@05";
  return b;
}

inline const std::vector<Writer>& Writers() {
  static const std::vector<Writer> writers = {
      {"map file", "YourMD01.DAT",
       [](const QString& dir, int round) {
         return ReplaceBlock(QDir(dir).filePath("YourMD01.DAT"), 5, stage(round)) == BlockChange::Done;
       }},
      {"play record", "PlayInfo.DAT",
       [](const QString& dir, int round) {
         Story story;
         story.DataDir = dir;
         LoadPlayInfo(story);
         story.StageReached = static_cast<int16_t>(1 + round);
         return SavePlayInfo(story);
       }},
      {"answer file", "route.ANS",
       [](const QString& dir, int round) {
         return platform::WriteTextLines(QDir(dir).filePath("route.ANS"),
                                         AnswerFileLines("route.ANS", QString("%1%1%1\r").arg(round % 10))) ==
                platform::FileStatus::Ok;
       }},
      {"unit file", "stage.UNT",
       [](const QString& dir, int round) {
         return platform::WriteRawLines(QDir(dir).filePath("stage.UNT"), stage(round)) == platform::FileStatus::Ok;
       }},
  };
  return writers;
}

}  // namespace gamewrites
