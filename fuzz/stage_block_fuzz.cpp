// Fuzz target: a map file's bytes through the stage-block reader, as the play
// screen reads them. Whatever the file holds, nothing reads outside the grids.
#include <cstddef>
#include <cstdint>

#include "common/map_blocks.h"
#include "common/stage_block.h"
#include "platform/text_file.h"
#include "play/move_rule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int blockNo = data[0] % 32;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const QStringList lines = platform::DecodeLines(bytes);
  const FoundBlock found = findBlockForPlay(lines, blockNo);
  if (found.status != BlockSearch::Found) return 0;
  const QString problem = validateStageBlock(found.block);
  Board b;
  QString bgm;
  loadBoard(found.block, b, &bgm);
  if (problem.isEmpty()) {
    for (int16_t facing = 1; facing <= 4; ++facing) {
      b.HeroFacing = facing;
      if (!IsFrontOutside(b)) (void)ClassifyMove(b);
    }
  }
  return 0;
}
