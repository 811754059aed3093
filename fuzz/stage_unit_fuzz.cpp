// Fuzz target: a stage-unit file's bytes through the import's structure check,
// and the catalogue reader over the same lines. A file the check accepts must
// store, as the raw lines the import writes, as one whole block: 21 lines,
// markers only at its ends, so the map file it goes into still reads block by
// block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/text_file.h"
#include "slots/stage_catalogue.h"
#include "slots/stage_unit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QStringList lines = platform::DecodeLines(bytes);
  for (const CataloguedBlock& b : CatalogueBlocks(lines))
    if (b.no < 0 || b.no > 30) std::abort();
  const StageUnitCheck r = CheckStageUnit(platform::SplitRawLines(bytes));
  if (!r.ok) {
    if (r.reason.isEmpty()) std::abort();
    return 0;
  }
  if (r.block.size() != 21 || !r.block.first().startsWith('@') || !r.block.last().startsWith("END@")) std::abort();
  QList<QByteArray> stored{"header", "header", "@07"};
  stored << r.block.mid(1, 19) << "END@07";
  QByteArray file;
  for (const QByteArray& l : stored) file += l + "\r\n";
  const std::vector<CataloguedBlock> found = CatalogueBlocks(platform::DecodeLines(file));
  if (found.size() != 1 || found[0].no != 7 || found[0].comment != r.comment) std::abort();
  return 0;
}
