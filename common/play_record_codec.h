#pragma once
// The play record's text form, without files or windows: the record line with
// its check characters, and the reading of a whole record back into values.
// The check characters make a record edited by hand, or damaged, unreadable.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <limits>

#include "common/story.h"

namespace playrecord {

// The five fixed numbers of the check characters. With them every computed
// character is printable ASCII other than the blank: progress 41..84, progress
// checks 78..121, time checks 'A'..'Z'.
constexpr int ProgressBase = 40;
constexpr int SlotStep = 7;
constexpr int CheckDifference = 37;
constexpr int TimeOffset = 65;
constexpr int TimeModulus = 26;

using ::LastStage;  // common/story.h

// The longest playing time the record writes and reads back: the clock stops
// there instead of running over into a negative time that no record holds.
constexpr int32_t LargestPlaySeconds = std::numeric_limits<int32_t>::max();

extern const char* const RecordTitle;  // "<Players' Information> For Korimo"

struct PlayRecordValues {
  bool BgmOn = true;
  bool SoundOn = true;
  int16_t ProgressSlots[3] = {1, 1, 1};
  int16_t StageReached = 1;
  int32_t PlaySeconds = 0;
  bool PlayTimeKnown = false;
};

// The record line, "PI" first. The time part is written only while the time
// is known.
QString EncodeRecordLine(const PlayRecordValues& v);
// The whole file: title line, the stamp (the date and time of writing), record line.
QStringList EncodeRecord(const PlayRecordValues& v, const QString& stamp);

struct DecodedRecord {
  // False when the record must be thrown away (no record line, too short, a
  // progress check that fails): the player starts again from stage 1. The
  // settings read before the failure stay in values.
  bool good = false;
  PlayRecordValues values;
};
DecodedRecord DecodeRecord(const QStringList& lines);
// The record of a file's raw lines: the first line that begins with "PI" is
// decoded and judged; the title line and the date line are never read, so
// what they hold cannot spoil the record.
DecodedRecord DecodeRecordFile(const QList<QByteArray>& rawLines);

// What a copy of the game saves over the record another copy may have saved
// since this one read it: the furthest stage of the two, and the time saved
// there plus what this copy played since it last read or wrote the record
// (playedSince), up to the largest time; the settings are this copy's. A time
// the saved record does not know leaves this copy's as it is.
PlayRecordValues MergeRecords(const PlayRecordValues& saved, PlayRecordValues mine, int32_t playedSince);

}  // namespace playrecord
