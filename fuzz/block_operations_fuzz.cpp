// Fuzz target: a map file of arbitrary bytes, damaged in any way, read by the
// slot catalogue and run through every block change: a stage stored in a slot
// (replace), a slot removed, a slot copied within the file and into another
// map file, each through the real files. The first bytes choose the operation
// and the slots, the rest is the map file.
//
// What must hold: the catalogue sees the slots the block operations see. A
// change either is refused and leaves the file as it was, or stores exactly
// what it was given where every reader finds it, and leaves every block of
// another number byte for byte as it was; a block that cannot be told apart
// from its neighbours is never changed; the file written reads back.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/map_blocks.h"
#include "common/map_files.h"
#include "platform/text_file.h"
#include "slots/stage_catalogue.h"

namespace {

const QString& dataDir() {
  // On a memory disk where there is one: every run writes the files again.
  static QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/korimo-fuzz-XXXXXX")
                                                     : QDir::tempPath() + "/korimo-fuzz-XXXXXX");
  static const QString path = dir.path();
  return path;
}

void put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) std::abort();
}

QByteArray get(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

QList<QByteArray> stage(int no) {
  QList<QByteArray> b{"@00"};
  for (int row = 0; row < FieldSize; ++row) b << "20202020202020202020";
  b << "stored" << "00" << "*" << "*" << "*" << "*" << "*" << "0" << "0" << "END@00";
  return RenumberedBlock(b, static_cast<int16_t>(no));
}

// The lines of every block not numbered `skip`, block by block, in file order.
std::vector<QList<QByteArray>> others(const QList<QByteArray>& lines, int skip) {
  std::vector<QList<QByteArray>> out;
  for (const MapBlock& b : MapBlocksOf(lines).blocks)
    if (b.no != skip) out.push_back(lines.mid(b.head, b.end - b.head));
  return out;
}

// What a change of block n to `block` (nothing: a removal) came to, checked on
// the lines before and after.
void checkChange(const QList<QByteArray>& before, int16_t n, const QList<QByteArray>& block, BlockChange result,
                 const QByteArray& beforeBytes, const QByteArray& now, bool madeNothing) {
  const MapBlocks blocks = MapBlocksOf(before);
  if (!blocks.sound(n) && result != BlockChange::EndMissing) std::abort();
  if (result != BlockChange::Done) {
    if (now != beforeBytes) std::abort();
    return;
  }
  if (madeNothing) {
    if (now != QByteArray("<none>")) std::abort();
    return;
  }
  const QList<QByteArray> after = platform::SplitRawLines(now);
  if (now.size() > platform::MaxTextFileBytes || after.size() > platform::MaxTextFileLines) std::abort();
  if (others(after, n) != others(before, n)) std::abort();
  const MapBlocks found = MapBlocksOf(after);
  if (!found.sound(n)) std::abort();
  const MapBlock* b = found.first(n);
  if (block.isEmpty()) {
    if (b) std::abort();
    return;
  }
  if (!b || after.mid(b->head, b->end - b->head) != block) std::abort();
  // The pick-up finds it as it was stored.
  const PickedBlock picked = PickUpBlockLines(after, n);
  if (picked.status != BlockChange::Done || picked.lines != block) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 1 << 16) return 0;
  const int op = data[0] % 4;
  const auto n = static_cast<int16_t>(data[1] % 32), k = static_cast<int16_t>(data[2] % 32);
  const QByteArray bytes(reinterpret_cast<const char*>(data + 3), static_cast<qsizetype>(size - 3));
  const QList<QByteArray> lines = platform::SplitRawLines(bytes);

  // The catalogue shows the very slots the block operations see held or damaged.
  std::vector<int> seen;
  for (const CataloguedBlock& b : CatalogueBlocks(platform::DecodeLines(bytes))) seen.push_back(b.no);
  std::vector<int> operated;
  const MapBlocks held = MapBlocksOf(lines);
  for (int no = 0; no <= MaxBlockNo; ++no)
    if (SlotBlockOf(held, no) != SlotBlock::Empty) operated.push_back(no);
  if (seen != operated) std::abort();

  const QString map1 = MapFileOf(dataDir(), 1), map2 = MapFileOf(dataDir(), 2);
  put(map1, bytes);
  QFile::remove(map2);

  QList<QByteArray> block;
  QString changed = map1;
  BlockChange result = BlockChange::Done;
  switch (op) {
    case 0: block = stage(n); result = ReplaceBlock(map1, n, block); break;
    case 1: result = DeleteStageBlock(map1, n); break;
    case 2:
    case 3: {
      const PickedBlock picked = PickUpBlockLines(lines, k);
      const PickedBlock pickedFromFile = PickUpBlock(map1, k);
      if (pickedFromFile.status != picked.status || pickedFromFile.lines != picked.lines) std::abort();
      if (picked.status == BlockChange::Done) block = RenumberedBlock(picked.lines, n);
      if (op == 3) changed = map2;
      const CopyResult copy = CopyStageBlock(dataDir(), k, 1, n, op == 2 ? 1 : 2);
      result = copy.change;
      if (picked.status != BlockChange::Done) {
        // A damaged source: nothing is changed.
        if (MapBlocksOf(lines).sound(k) || result != BlockChange::EndMissing || get(map1) != bytes) std::abort();
        return 0;
      }
      break;
    }
  }
  // The lines a block change would give, on the lines alone, agree with the file.
  const QList<QByteArray> before =
      changed == map1 ? lines : QList<QByteArray>{"<YourMD02.DAT>", "<KORIMO MAPDATA FOR USERS>"};
  const ReplacedLines expected = ReplaceBlockLines(before, n, block);
  if (result != expected.status) std::abort();
  const bool madeNothing = changed == map2 && block.isEmpty();
  const QByteArray beforeBytes = changed == map1 ? bytes : QByteArray("<none>");
  checkChange(before, n, block, result, beforeBytes, get(changed), madeNothing);
  if (changed == map2 && get(map1) != bytes) std::abort();  // the source stays as it was
  return 0;
}
