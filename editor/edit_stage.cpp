#include "editor/edit_stage.h"

#include <algorithm>

#include "common/codes.h"
#include "common/ground_checks.h"

namespace {

// Five codes a column, top to bottom, columns left to right.
const char PaletteLiteral[] = "203034132522313514262162363957526061385637285350513233296364";

int digitOf(QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9') ? ch.unicode() - '0' : 0; }

// A cell named by two characters as the readers take them: first digit x,
// second digit y. Anything that is not a digit reads as 0, so the cell is
// always on the grid.
int cellOfPair(QChar x, QChar y) { return 10 * digitOf(x) + digitOf(y); }

struct ItemKind {
  const char* code;
  int16_t EditorState::*count;
  int limit;
};

const ItemKind ItemKinds[] = {
    {"10", &EditorState::ManyYF, MaxYellowFlowers},
    {"11", &EditorState::ManyRF, MaxRedFlowers},
    {"12", &EditorState::ManyST, MaxStones},
    {"15", &EditorState::ManyPX, MaxPxBlocks},
};

constexpr const char* StoneCode = "12";
constexpr const char* YellowCode = "10";
constexpr const char* RedCode = "11";
constexpr const char* PxCode = "15";

// The cells that pass a test, in increasing cell index; "*" for none.
template <typename Test>
QString cellList(Test holds) {
  QString list;
  for (int i = 0; i < EditCells; ++i)
    if (holds(i)) list += FormatCellXY(i);
  return list.isEmpty() ? QStringLiteral("*") : list;
}

}  // namespace

int PaletteCode(int col, int row) {
  const int at = 10 * col + 2 * row;
  return 10 * (PaletteLiteral[at] - '0') + (PaletteLiteral[at + 1] - '0');
}

bool IsPaletteGround(int code) {
  for (int c = 0; c < PaletteColumns; ++c)
    for (int r = 0; r < PaletteRows; ++r)
      if (PaletteCode(c, r) == code) return true;
  return false;
}

bool IsObjectElement(int code) {
  return std::find(std::begin(ObjectPaletteOrder), std::end(ObjectPaletteOrder), code) != std::end(ObjectPaletteOrder);
}

QString FormatCellXY(int CellNo) { return QString::number(CellNo / 10) + QString::number(CellNo % 10); }

bool ItemLimitReached(const EditorState& g) {
  for (const ItemKind& k : ItemKinds)
    if (g.RightBrush == QLatin1String(k.code)) return g.*k.count >= k.limit;
  return false;
}

StageBlock EditStageBlock(const EditorState& g, bool firstFlowerYellow, int bgm) {
  StageBlock b;
  for (int y = 0; y < FieldSize; ++y)
    for (int x = 0; x < FieldSize; ++x) b.rows[y] += g.EditFloor[10 * x + y];
  b.comment = g.StageComment;
  b.heroLine = g.EditHeroCell >= 0 && g.EditHeroCell < EditCells ? FormatCellXY(g.EditHeroCell) : QStringLiteral("*");
  auto items = [&g](const char* code) { return cellList([&](int i) { return g.EditItem[i] == QLatin1String(code); }); };
  b.stoneList = items(StoneCode);
  b.yellowList = items(YellowCode);
  b.redList = items(RedCode);
  b.pxList = items(PxCode);
  b.holeList = cellList([&g](int i) { return IsHoleGround(Code(g.EditFloor[i].toStdString())); });
  b.firstFlowerLine = firstFlowerYellow ? QStringLiteral("0") : QStringLiteral("1");
  b.bgmLine = QString::number(bgm);
  return b;
}

EditControls LoadEditLayers(const StageBlock& block, EditorState& g) {
  for (int y = 0; y < FieldSize; ++y) {
    for (int x = 0; x < FieldSize; ++x) {
      const QString pair = block.rows[y].mid(2 * x, 2);
      // A row cut short would make the next save write a short row; its
      // missing cells take the editor's first ground.
      g.EditFloor[10 * x + y] = pair.size() == 2 ? pair : QStringLiteral("20");
      g.EditItem[10 * x + y] = QStringLiteral("NO");
    }
  }
  g.StageComment = block.comment;

  const QString& hero = block.heroLine;
  g.EditHeroCell = NoHeroCell;
  if (hero != QLatin1String("*") && !hero.isEmpty()) {
    g.EditHeroCell = static_cast<int16_t>(cellOfPair(hero.front(), hero.back()));
    g.EditItem[g.EditHeroCell] = QStringLiteral("00");
  }

  const QString* lists[] = {&block.stoneList, &block.yellowList, &block.redList, &block.pxList};
  const char* codes[] = {StoneCode, YellowCode, RedCode, PxCode};
  for (int k = 0; k < 4; ++k) {
    const QString& list = *lists[k];
    if (list == QLatin1String("*")) continue;
    for (int i = 0; 2 * i + 1 < list.size(); ++i)
      g.EditItem[cellOfPair(list[2 * i], list[2 * i + 1])] = QLatin1String(codes[k]);
  }
  // The stored lists give the counts; counting the cells instead keeps them
  // right when a list names a cell twice or two lists share a cell.
  for (const ItemKind& k : ItemKinds) g.*k.count = 0;
  for (int i = 0; i < EditCells; ++i)
    for (const ItemKind& k : ItemKinds)
      if (g.EditItem[i] == QLatin1String(k.code)) ++(g.*k.count);
  if (g.EditHeroCell < EditCells && g.EditItem[g.EditHeroCell] != QLatin1String("00")) g.EditHeroCell = NoHeroCell;

  EditControls c;
  c.firstFlower = TextValue(block.firstFlowerLine.toStdString()) == 1 ? 1 : 0;
  c.bgm = std::clamp(TextValue(block.bgmLine.toStdString()), 0, 4);
  return c;
}
