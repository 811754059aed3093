#include "common/play_record_codec.h"

#include <algorithm>

#include "platform/text_file.h"

namespace playrecord {

const char* const RecordTitle = "<Players' Information> For Korimo";

namespace {

constexpr int ShortestRecord = 10;      // "PI", two settings, three progress, three checks
constexpr int ShortestTimedRecord = 12; // ... plus at least one digit and its check

int digitValue(QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 0; }

QChar timeCheckOf(const QString& digits) {
  long long sum = 0;
  for (QChar c : digits) sum += digitValue(c);
  return QChar(static_cast<char16_t>(TimeOffset + sum % TimeModulus));
}

// Only blanks are trimmed, as the record line is read as plain text.
QString trimBlanks(const QString& s) {
  qsizetype from = 0, to = s.size();
  while (from < to && s[from] == QLatin1Char(' ')) ++from;
  while (to > from && s[to - 1] == QLatin1Char(' ')) --to;
  return s.mid(from, to - from);
}

// The stored seconds, or -1 when the digits are not a plain non-negative
// number that fits: a record tampered with that way cannot give a time.
int32_t secondsOf(const QString& digits) {
  if (digits.isEmpty()) return -1;
  long long v = 0;
  for (QChar c : digits) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
    v = v * 10 + (c.unicode() - '0');
    if (v > LargestPlaySeconds) return -1;
  }
  return static_cast<int32_t>(v);
}

}  // namespace

QString EncodeRecordLine(const PlayRecordValues& v) {
  const int reached = std::clamp<int>(v.StageReached, 1, LastStage);
  QString line = QStringLiteral("PI");
  line += v.BgmOn ? QLatin1Char('1') : QLatin1Char('0');
  line += v.SoundOn ? QLatin1Char('1') : QLatin1Char('0');
  for (int i = 0; i < 3; ++i) line += QChar(static_cast<char16_t>(ProgressBase + reached + SlotStep * i));
  for (int i = 0; i < 3; ++i)
    line += QChar(static_cast<char16_t>(ProgressBase + reached + SlotStep * i + CheckDifference));
  if (v.PlayTimeKnown && v.PlaySeconds >= 0) {
    const QString digits = QString::number(v.PlaySeconds);
    line += digits;
    line += timeCheckOf(digits);
  }
  return line;
}

QStringList EncodeRecord(const PlayRecordValues& v, const QString& stamp) {
  return {QString::fromLatin1(RecordTitle), stamp, EncodeRecordLine(v)};
}

DecodedRecord DecodeRecord(const QStringList& lines) {
  DecodedRecord r;
  PlayRecordValues& v = r.values;
  // The search looks at the first two characters before any trimming.
  const auto found = std::find_if(lines.begin(), lines.end(),
                                  [](const QString& l) { return l.startsWith(QLatin1String("PI")); });
  if (found == lines.end()) return r;
  const QString line = trimBlanks(*found);
  if (line.size() < ShortestRecord) return r;

  if (line[2] == QLatin1Char('0')) v.BgmOn = false;
  if (line[3] == QLatin1Char('0')) v.SoundOn = false;

  int16_t slotValues[3];
  for (int i = 0; i < 3; ++i) {
    const int progress = line[4 + i].unicode();
    if (line[7 + i].unicode() != progress + CheckDifference) return r;
    const int slot = progress - SlotStep * i - ProgressBase;
    // A consistent pair beyond the last stage was not written by the game.
    if (slot > LastStage) return r;
    slotValues[i] = static_cast<int16_t>(slot);
  }
  std::copy(slotValues, slotValues + 3, v.ProgressSlots);
  v.StageReached = std::max<int16_t>({int16_t(1), slotValues[0], slotValues[1], slotValues[2]});
  r.good = true;

  if (line.size() < ShortestTimedRecord) return r;
  const QString part = line.mid(10);
  const QString digits = part.chopped(1);
  if (part.back() != timeCheckOf(digits)) return r;
  const int32_t seconds = secondsOf(digits);
  if (seconds < 0) return r;
  v.PlaySeconds = seconds;
  v.PlayTimeKnown = true;
  return r;
}

DecodedRecord DecodeRecordFile(const QList<QByteArray>& rawLines) {
  for (const QByteArray& line : rawLines)
    if (line.startsWith("PI")) return DecodeRecord({platform::DecodeCp932(line)});
  return DecodeRecord({});
}

PlayRecordValues MergeRecords(const PlayRecordValues& saved, PlayRecordValues mine, int32_t playedSince) {
  mine.StageReached = std::max(saved.StageReached, mine.StageReached);
  if (saved.PlayTimeKnown) {
    const long long total = static_cast<long long>(saved.PlaySeconds) + std::max(playedSince, 0);
    mine.PlaySeconds = static_cast<int32_t>(std::min<long long>(total, LargestPlaySeconds));
    mine.PlayTimeKnown = true;
  }
  return mine;
}

}  // namespace playrecord
