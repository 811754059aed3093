// Fuzz target: the block operations on a map file of arbitrary bytes: a stage
// stored in a slot (replace), a slot removed, a slot copied within the file
// and into another map file, each through the real files. The first bytes
// choose the operation and the slots, the rest is the map file.
//
// What must hold: a change either is refused and leaves the file as it was,
// or stores exactly what it was given, where the block operations' own reader
// finds it again; storing the same again changes nothing more; removing it
// again gives the file the removal alone would have given.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/map_files.h"
#include "platform/text_file.h"

namespace {

const QString& dataDir() {
  // On a memory disk where there is one: every run writes the files again.
  static QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/korimo-fuzz-XXXXXX")
                                                     : QDir::tempPath() + "/korimo-fuzz-XXXXXX");
  static const QString path = dir.path();
  return path;
}

QByteArray joined(const QList<QByteArray>& lines) {
  QByteArray out;
  for (const QByteArray& l : lines) out += l + "\r\n";
  return out;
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
  QList<QByteArray> b{"@00", "20202020202020202020"};
  b << "stored" << "00" << "*" << "END@00";
  return RenumberedBlock(b, static_cast<int16_t>(no));
}

// What replacing block n by `block` must give, checked on the lines alone.
void checkReplace(const QList<QByteArray>& lines, int16_t n, const QList<QByteArray>& block, const ReplacedLines& r) {
  const ReplacedLines removed = ReplaceBlockLines(lines, n, {});
  if (r.status != BlockChange::Done) {
    if (r.status != BlockChange::EndMissing || !r.lines.isEmpty()) std::abort();
    // A removal is refused only for a head of its own number without an end.
    if (block.isEmpty() && PickUpBlockLines(lines, n).status != BlockChange::PickUpEndMissing) std::abort();
    return;
  }
  if (removed.status != BlockChange::Done || r.lines != removed.lines + block) std::abort();
  const PickedBlock found = PickUpBlockLines(r.lines, n);
  if (found.status != BlockChange::Done || found.lines != block) std::abort();
  const ReplacedLines twice = ReplaceBlockLines(r.lines, n, block);
  if (twice.status != BlockChange::Done || twice.lines != r.lines) std::abort();
  const ReplacedLines undone = ReplaceBlockLines(r.lines, n, {});
  if (undone.status != BlockChange::Done || undone.lines != removed.lines) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 1 << 16) return 0;
  const int op = data[0] % 4;
  const auto n = static_cast<int16_t>(data[1] % 32), k = static_cast<int16_t>(data[2] % 32);
  const QByteArray bytes(reinterpret_cast<const char*>(data + 3), static_cast<qsizetype>(size - 3));
  const QList<QByteArray> lines = platform::SplitRawLines(bytes);
  const QString map1 = MapFileOf(dataDir(), 1), map2 = MapFileOf(dataDir(), 2);
  put(map1, bytes);
  QFile::remove(map2);

  QList<QByteArray> block;
  QString changed = map1;
  BlockChange result = BlockChange::Done;
  switch (op) {
    case 0: block = stage(n); result = ReplaceBlock(map1, n, block); break;
    case 1: result = RemoveBlock(n, map1); break;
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
        // A source block without its end line: nothing is changed.
        if (result != BlockChange::PickUpEndMissing || get(map1) != bytes) std::abort();
        return 0;
      }
      break;
    }
  }
  // The file the change went to, as the lines said it must be.
  const QList<QByteArray> before = changed == map1 ? lines : QList<QByteArray>{"<YourMD02.DAT>", "<KORIMO MAPDATA FOR USERS>"};
  const ReplacedLines expected = ReplaceBlockLines(before, n, block);
  checkReplace(before, n, block, expected);
  if (result != expected.status) std::abort();
  const QByteArray now = get(changed);
  if (expected.status == BlockChange::Done) {
    const bool madeNothing = changed == map2 && block.isEmpty();
    if (now != (madeNothing ? QByteArray("<none>") : joined(expected.lines))) std::abort();
  } else if (now != (changed == map1 ? bytes : QByteArray("<none>"))) {
    std::abort();
  }
  if (changed == map2 && get(map1) != bytes) std::abort();  // the source stays as it was
  return 0;
}
