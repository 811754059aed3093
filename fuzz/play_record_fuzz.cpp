// Feeds arbitrary bytes to the play record reader as the game reads the file:
// raw lines, the record line decoded, then the record codec. A record that
// reads as good must write back to a line that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "common/play_record_codec.h"
#include "platform/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const playrecord::DecodedRecord r = playrecord::DecodeRecordFile(platform::SplitRawLines(bytes));
  if (!r.good) {
    if (r.values.StageReached != 1 || r.values.PlayTimeKnown) std::abort();
    return 0;
  }
  if (r.values.StageReached < 1 || r.values.StageReached > playrecord::LastStage) std::abort();
  const playrecord::DecodedRecord again = playrecord::DecodeRecord({playrecord::EncodeRecordLine(r.values)});
  if (!again.good || again.values.StageReached != r.values.StageReached ||
      again.values.PlayTimeKnown != r.values.PlayTimeKnown || again.values.PlaySeconds != r.values.PlaySeconds ||
      again.values.BgmOn != r.values.BgmOn || again.values.SoundOn != r.values.SoundOn)
    std::abort();
  return 0;
}
