#include "common/play_record.h"

#include "common/play_record_codec.h"
#include "platform/system.h"
#include "platform/text_file.h"

namespace {

void takeValues(const playrecord::PlayRecordValues& v, Story& gs) {
  for (int i = 0; i < 3; ++i) gs.ProgressSlots[i] = v.ProgressSlots[i];
  gs.StageReached = v.StageReached;
  gs.PlaySeconds = v.PlaySeconds;
  gs.PlayTimeKnown = v.PlayTimeKnown ? -1 : 0;
  gs.RecordPlaySeconds = v.PlaySeconds;
}

playrecord::PlayRecordValues valuesOf(const Story& gs) {
  playrecord::PlayRecordValues v;
  v.BgmOn = gs.MusicOn;
  v.SoundOn = gs.SoundOn;
  v.StageReached = gs.StageReached;
  v.PlaySeconds = gs.PlaySeconds;
  v.PlayTimeKnown = gs.PlayTimeKnown != 0;
  return v;
}

}  // namespace

QString PlayInfoPath(const QString& DataDir) { return platform::JoinPath(DataDir, QStringLiteral("PlayInfo.DAT")); }

ui::Message BadRecordMessage() {
  return {QString::fromUtf8("セーヴデータが読めません。\rこれまでセーヴされたものは、すべて無効となります。"),
          ui::vbOKOnly | ui::vbCritical, QString::fromUtf8("エラー")};
}

ui::Message RecordNotReadMessage() {
  return {QString::fromUtf8("[PlayInfo.DAT]が読めませんでした。\rプレイデータはセーヴされません。"),
          ui::vbOKOnly | ui::vbCritical, QString::fromUtf8("エラー")};
}

ui::Message RecordNotSavedMessage() {
  return {QString::fromUtf8("[PlayInfo.DAT]に書きこめませんでした。\rプレイデータはセーヴされていません。"),
          ui::vbOKOnly | ui::vbExclamation, QString::fromUtf8("エラー")};
}

RecordRead LoadPlayInfo(Story& gs) {
  gs.MusicOn = true;
  gs.SoundOn = true;
  gs.PlayRecordKept = false;

  // Only the record line counts, so a file of any size is read as far as the
  // size limit and searched for it there.
  const platform::RawRead read = platform::ReadLeadingRawLines(PlayInfoPath(gs.DataDir));
  if (read.status == platform::FileStatus::NotFound) {
    // A first start: nothing played yet, so the playing time is known and 0.
    playrecord::PlayRecordValues first;
    first.PlayTimeKnown = true;
    takeValues(first, gs);
    return RecordRead::FirstStart;
  }
  if (read.status != platform::FileStatus::Ok) {
    // Whatever it holds is unknown: the player's progress may be in it.
    takeValues(playrecord::PlayRecordValues(), gs);
    gs.PlayRecordKept = true;
    return RecordRead::NotRead;
  }

  const playrecord::DecodedRecord rec = playrecord::DecodeRecordFile(read.lines);
  if (!rec.values.BgmOn) gs.MusicOn = false;
  if (!rec.values.SoundOn) gs.SoundOn = false;
  if (!rec.good) {
    takeValues(playrecord::PlayRecordValues(), gs);
    return RecordRead::Damaged;
  }
  takeValues(rec.values, gs);
  return RecordRead::Read;
}

bool SavePlayInfo(Story& gs, RecordSave how) {
  if (gs.PlayRecordKept) return false;
  const QString path = PlayInfoPath(gs.DataDir);
  // Another copy of the game may save between this read and this rename:
  // what it saved would be lost.
  const platform::FileChangeLock lock(path);
  if (!lock.held()) return false;
  const platform::RawRead read = platform::ReadLeadingRawLines(path);
  // Whatever a record that cannot be read holds may be the player's progress.
  if (read.status != platform::FileStatus::Ok && read.status != platform::FileStatus::NotFound) return false;
  playrecord::PlayRecordValues v = valuesOf(gs);
  if (how == RecordSave::Merge && read.status == platform::FileStatus::Ok) {
    const playrecord::DecodedRecord saved = playrecord::DecodeRecordFile(read.lines);
    if (saved.good) v = playrecord::MergeRecords(saved.values, v, gs.PlaySeconds - gs.RecordPlaySeconds);
  }
  const QStringList lines = playrecord::EncodeRecord(v, platform::NowDateTimeText());
  // A failure leaves the old record as it was; the game goes on.
  if (platform::WriteTextLines(path, lines) != platform::FileStatus::Ok) return false;
  takeValues(v, gs);
  return true;
}
