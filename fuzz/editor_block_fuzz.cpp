// Fuzz target: a map file's bytes as the editor opens a slot and saves it: the
// block found as every reader finds it, read into the editor's layers. Whatever
// the block holds, the layers come out whole and consistent; the save keeps
// the file's structure: it is refused for a damaged slot and for a block
// beyond its lines' limits, and otherwise leaves every other block byte for
// byte, stores one whole block with no marker inside, and that block reads
// back into the very same layers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <vector>

#include "common/map_blocks.h"
#include "common/map_files.h"
#include "editor/edit_stage.h"
#include "platform/text_file.h"

namespace {

void checkLayers(const EditorState& g) {
  int counted[4] = {};
  const char* codes[] = {"12", "10", "11", "15"};
  for (int i = 0; i < EditCells; ++i) {
    if (g.EditFloor[i].size() != 2) std::abort();
    const QString& item = g.EditItem[i];
    if (item == QLatin1String("00")) {
      if (g.EditHeroCell != i) std::abort();
      continue;
    }
    bool known = item == QLatin1String("NO");
    for (int k = 0; k < 4; ++k)
      if (item == QLatin1String(codes[k])) ++counted[k], known = true;
    if (!known) std::abort();
  }
  if (counted[0] != g.ManyST || counted[1] != g.ManyYF || counted[2] != g.ManyRF || counted[3] != g.ManyPX) std::abort();
  if (g.EditHeroCell != NoHeroCell && (g.EditHeroCell < 0 || g.EditHeroCell >= EditCells)) std::abort();
}

bool sameLayers(const EditorState& a, const EditorState& b) {
  for (int i = 0; i < EditCells; ++i)
    if (a.EditFloor[i] != b.EditFloor[i] || a.EditItem[i] != b.EditItem[i]) return false;
  return a.EditHeroCell == b.EditHeroCell && a.StageComment == b.StageComment;
}

std::vector<QList<QByteArray>> others(const QList<QByteArray>& lines, int skip) {
  std::vector<QList<QByteArray>> out;
  for (const MapBlock& b : MapBlocksOf(lines).blocks)
    if (b.no != skip) out.push_back(lines.mid(b.head, b.end - b.head));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 << 16) return 0;
  const int blockNo = data[0] % 32;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const QList<QByteArray> raw = platform::SplitRawLines(bytes);
  const SlotBlock slot = SlotBlockOf(MapBlocksOf(raw), blockNo);
  const QList<QByteArray> anyStage = RenumberedBlock({"@00", "20202020202020202020", "new", "END@00"}, int16_t(blockNo));
  if (slot == SlotBlock::Damaged) {
    // The editor opens it empty, and its save changes nothing.
    if (ReplaceBlockLines(raw, int16_t(blockNo), anyStage).status != BlockChange::EndMissing) std::abort();
    return 0;
  }
  if (slot == SlotBlock::Empty) return 0;
  const FoundBlock found = findBlockForPlay(platform::DecodeLines(bytes), blockNo);
  // The editor ends the program with its message for a block it cannot read whole.
  if (found.status != BlockSearch::Found || found.block.lineCount < StageBlockContentLines) return 0;
  EditorState g;
  const EditControls controls = LoadEditLayers(found.block, g);
  if (controls.firstFlower < 0 || controls.firstFlower > 1 || controls.bgm < 0 || controls.bgm > 4) std::abort();
  checkLayers(g);

  QList<QByteArray> block;
  for (const QString& line : stageBlockLines(EditStageBlock(g, controls.firstFlower == 0, controls.bgm), blockNo))
    block << platform::EncodeCp932(line);
  const ReplacedLines out = ReplaceBlockLines(raw, int16_t(blockNo), block);
  if (!StoredBlockProblem(block).isEmpty()) {
    // Only the comment comes from the file as it stands.
    const QString& comment = g.StageComment;
    if (out.status != BlockChange::BadBlock || (comment.size() <= 20 && !comment.contains(QLatin1Char('@'))))
      std::abort();
    return 0;
  }
  if (out.status == BlockChange::EndMissing) {
    // Refused only where taking the old block out would hand the lines after
    // it to a damaged block before it.
    QList<QByteArray> taken;
    qsizetype from = 0;
    for (const MapBlock& b : MapBlocksOf(raw).blocks) {
      if (b.no != blockNo) continue;
      taken += raw.mid(from, b.head - from);
      from = b.end;
    }
    taken += raw.mid(from);
    if (others(taken, blockNo) == others(raw, blockNo)) std::abort();
    return 0;
  }
  if (out.status != BlockChange::Done || others(out.lines, blockNo) != others(raw, blockNo)) std::abort();
  const MapBlocks after = MapBlocksOf(out.lines);
  const MapBlock* stored = after.first(blockNo);
  if (!after.sound(blockNo) || !stored || stored->end != out.lines.size() || stored->end - stored->head != 21)
    std::abort();
  QByteArray saved;
  for (const QByteArray& line : out.lines) saved += line + "\r\n";
  const FoundBlock again = findBlockForPlay(platform::DecodeLines(saved), blockNo);
  if (again.status != BlockSearch::Found || again.block.lineCount != StageBlockContentLines) std::abort();
  EditorState h;
  const EditControls controlsAgain = LoadEditLayers(again.block, h);
  if (!sameLayers(g, h) || controlsAgain.firstFlower != controls.firstFlower || controlsAgain.bgm != controls.bgm)
    std::abort();
  return 0;
}
