// Fuzz target: a map file's bytes as the editor opens a slot: the block found
// as the play screen finds it, read into the editor's layers. Whatever the
// block holds, the layers come out whole and consistent, and the block the
// editor then saves reads back into the very same layers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 << 16) return 0;
  const int blockNo = data[0] % 32;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const FoundBlock found = findBlockForPlay(platform::DecodeLines(bytes), blockNo);
  // The editor ends the program with its message for a block it cannot read whole.
  if (found.status != BlockSearch::Found || found.block.lineCount < StageBlockContentLines) return 0;
  EditorState g;
  const EditControls controls = LoadEditLayers(found.block, g);
  if (controls.firstFlower < 0 || controls.firstFlower > 1 || controls.bgm < 0 || controls.bgm > 4) std::abort();
  checkLayers(g);

  QByteArray saved;
  for (const QString& line : stageBlockLines(EditStageBlock(g, controls.firstFlower == 0, controls.bgm), blockNo))
    saved += platform::EncodeCp932(line) + "\r\n";
  const FoundBlock again = findBlockForPlay(platform::DecodeLines(saved), blockNo);
  if (again.status != BlockSearch::Found || again.block.lineCount != StageBlockContentLines) std::abort();
  EditorState h;
  const EditControls controlsAgain = LoadEditLayers(again.block, h);
  if (!sameLayers(g, h) || controlsAgain.firstFlower != controls.firstFlower || controlsAgain.bgm != controls.bgm)
    std::abort();
  return 0;
}
