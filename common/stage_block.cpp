/*
 * Moves a stage between its text lines and the board. Two tables of member pointers drive the
 * work: one pairs each object list with its board total, sprite letter and limit, the other gives
 * the order of the lines after the ground rows. Checking reports the first problem as a text;
 * loading does not call the check and copes with odd input by itself; writing walks the lines in
 * file order.
 */
#include "common/stage_block.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "common/codes.h"
#include "common/game_text.h"
#include "platform/text_file.h"

namespace {

int textValue(const QString& s) { return TextValue(s.toStdString()); }

// The value of one character as the readers take it: its digit, else 0.
int digitValue(QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9') ? ch.unicode() - '0' : 0; }

Code codeOf(const QString& s) { return Code(std::string_view(s.toLatin1().constData(), static_cast<size_t>(s.size()))); }

bool isKnownGround(const QString& pair) {
  for (const char* code : Ground::AllCodes) {
    if (pair == QLatin1String(code)) return true;
  }
  return false;
}

// True for an empty text too, so a caller that needs at least one digit tests for that itself. It
// also makes an empty cell list valid, with a count of 0.
bool allDigits(const QString& s) {
  for (QChar ch : s) {
    if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
  }
  return true;
}

// A cell list: "*", or pairs of digits.
bool isCellList(const QString& list) {
  if (list == QLatin1String("*")) return true;
  return list.size() % 2 == 0 && allDigits(list);
}

// The letter, a blank and the sprite index: "S 3", "Y 12".
Code spriteCode(char letter, int index) {
  // Index 3 fills three characters, "S 3". Index 12 overwrites the third with '1' and adds '2',
  // giving "S 12". Two digits are the most it can write.
  char code[4] = {letter, ' ', static_cast<char>('0' + index % 10), 0};
  if (index >= 10) {
    code[2] = static_cast<char>('0' + index / 10 % 10);
    code[3] = static_cast<char>('0' + index % 10);
  }
  return Code(std::string_view(code, index >= 10 ? 4 : 3));
}

int cellCount(const QString& list) { return list == QLatin1String("*") ? 0 : static_cast<int>(list.size() / 2); }

// One entry serves both the check and the loading of a list, so the two cannot disagree about its
// limit.
struct ObjectList {
  const QString StageBlock::*line;
  char letter;
  int16_t Board::*total;
  int limit;
  const char* name;
};

// The order counts when lists name the same cell: loadBoard places them from top to bottom and the
// later object replaces the earlier one on the map, while both stay in their totals.
const ObjectList ObjectLists[] = {
    {&StageBlock::stoneList, 'S', &Board::StoneTotal, MaxStones, "石"},
    {&StageBlock::yellowList, 'Y', &Board::YellowTotal, MaxYellowFlowers, "黄色い花"},
    {&StageBlock::redList, 'R', &Board::RedTotal, MaxRedFlowers, "赤い花"},
    {&StageBlock::pxList, 'P', &Board::PxTotal, MaxPxBlocks, "PXブロック"},
};

// The lines after the ten ground rows, in file order from CommentLine: where
// a StageBlock keeps each, the most characters a stored block may hold there
// and its name. A cell list holds at most the field's 100 cells, more than
// play takes: the editor stores such a stage, with a word, rather than lose it.
struct LineAfterRows {
  QString StageBlock::*field;
  int characters;
  const char* name;
};
const LineAfterRows LinesAfterRows[] = {
    {&StageBlock::comment, 20, "コメント"},
    {&StageBlock::heroLine, 2, "主人公の位置"},
    {&StageBlock::stoneList, 2 * FieldSize * FieldSize, "石の位置"},
    {&StageBlock::yellowList, 2 * FieldSize * FieldSize, "黄色い花の位置"},
    {&StageBlock::redList, 2 * FieldSize * FieldSize, "赤い花の位置"},
    {&StageBlock::pxList, 2 * FieldSize * FieldSize, "PXブロックの位置"},
    {&StageBlock::holeList, 2 * FieldSize * FieldSize, "穴の位置"},
    {&StageBlock::firstFlowerLine, 1, "最初に取る花の指定"},
    {&StageBlock::bgmLine, 1, "BGM番号"},
};
// This catches a missing or surplus entry but not two entries swapped, which would exchange those
// lines in every block read or written by number.
static_assert(std::size(LinesAfterRows) == BlockEnd - CommentLine, "one entry for each line up to the end line");

}  // namespace

QString& stageBlockLine(StageBlock& block, int line) {
  // The line number must lie from GroundRows up to but not including BlockEnd; nothing here checks
  // it. Numbers below CommentLine pick a ground row, the others index the table by their distance
  // from CommentLine.
  return line < CommentLine ? block.rows[line - GroundRows] : block.*LinesAfterRows[line - CommentLine].field;
}

const QString& stageBlockLine(const StageBlock& block, int line) {
  // The cast only lets the lookup be shared: the other overload writes nothing, and the result is
  // const again.
  return stageBlockLine(const_cast<StageBlock&>(block), line);
}

StoredLineLimit storedLineLimit(int line) {
  if (line < CommentLine) return {GroundRowLength, QStringLiteral("地形の%1行目").arg(line - GroundRows + 1)};
  const LineAfterRows& after = LinesAfterRows[line - CommentLine];
  return {after.characters, QString::fromUtf8(after.name)};
}

QString BlockEndProblem() {
  return QString::fromUtf8("データブロックの末尾が見つかりません。\rまたは余分なデータがブロック内に存在しています。");
}

QString validateStageBlock(const StageBlock& block) {
  const QString problem = stageBlockProblem(block);
  // An empty text means the block is valid and is passed on without the heading, so callers can
  // test isEmpty.
  return problem.isEmpty() ? problem : QStringLiteral("ステージデータが壊れています。\n%1").arg(problem);
}

QString stageBlockProblem(const StageBlock& block) {
  // Completeness is judged first; otherwise a block cut short would be reported as having a bad
  // row or position.
  if (!block.intact) return BlockEndProblem();
  if (block.lineCount < StageBlockContentLines) return QStringLiteral("ステージの途中でファイルが終わっています。");
  for (int r = 0; r < FieldSize; ++r) {
    const QString& row = block.rows[r];
    bool ok = row.size() == 2 * FieldSize;
    // Each cell takes two characters: column 3 is characters 6 and 7. The length is tested before
    // this, and the loop ends at the first unknown pair.
    for (int c = 0; ok && c < FieldSize; ++c) ok = isKnownGround(row.mid(2 * c, 2));
    if (!ok) return QStringLiteral("地形の %1 行目が正しくありません。").arg(r + 1);
  }
  const QString& hero = block.heroLine;
  if (hero != QLatin1String("*") && !(hero.size() == 2 && allDigits(hero)))
    return QStringLiteral("主人公の位置が正しくありません。");
  for (const ObjectList& list : ObjectLists) {
    const QString& cells = block.*list.line;
    const QString name = QString::fromUtf8(list.name);
    if (!isCellList(cells)) return QStringLiteral("%1の位置が正しくありません。").arg(name);
    // Counted only after the form is checked, because cellCount halves the length and would
    // silently drop an odd last digit.
    if (cellCount(cells) > list.limit)
      return QStringLiteral("%1が多すぎます（最大 %2 個）。").arg(name).arg(list.limit);
  }
  // Holes have no limit of their own and no total on the board, so only the form of their list is
  // checked.
  if (!isCellList(block.holeList)) return QStringLiteral("穴の位置が正しくありません。");
  if (block.firstFlowerLine != QLatin1String("0") && block.firstFlowerLine != QLatin1String("1"))
    return QStringLiteral("最初に取る花の指定が正しくありません。");
  if (block.bgmLine.isEmpty() || !allDigits(block.bgmLine))
    return QStringLiteral("BGM番号が正しくありません。");
  return QString();
}

// Clears what one try changes besides the maps, the hero's position and the object totals; those
// are set by loadBoard, which calls this first.
void resetTryState(Board& b) {
  b.MoveKind = 0;
  b.HeroFacing = 4;
  for (int i = 0; i < 3; ++i) {
    b.FlowerSlotCode[i] = Code();
    b.FlowerSlotState[i] = 0;
  }
  b.OnFlowerByWalk = 0;
  b.FlowerRestorePending = 0;
  b.RedTaken = 0;
  b.YellowTaken = 0;
  b.PxPlanted = 0;
}

void loadBoard(const StageBlock& block, Board& b, QString* bgmText) {
  resetTryState(b);
  for (int r = 0; r < FieldSize; ++r) {
    // The text runs row by row, but the board's maps are indexed column first.
    for (int c = 0; c < FieldSize; ++c) b.GroundMap[c][r] = codeOf(block.rows[r].mid(2 * c, 2));
  }
  for (int c = 0; c < FieldSize; ++c) {
    for (int r = 0; r < FieldSize; ++r) b.ObjectMap[c][r] = Object::None;
  }

  const QString& hero = block.heroLine;
  // Without a position the hero goes to column 0, row 0, just as "00" would place it. Otherwise
  // the first digit is the column and the last the row: "37" is column 3, row 7.
  if (hero == QLatin1String("*") || hero.isEmpty()) {
    b.HeroCol = 0;
    b.HeroRow = 0;
  } else {
    b.HeroCol = static_cast<int16_t>(digitValue(hero.front()));
    b.HeroRow = static_cast<int16_t>(digitValue(hero.back()));
  }
  // Must follow the clearing of the map above, which would wipe the hero out again.
  b.ObjectMap[b.HeroCol][b.HeroRow] = Object::Hero;

  for (const ObjectList& list : ObjectLists) {
    const QString& cells = block.*list.line;
    // The sprite pools hold no more than the limit: extra cells are not placed.
    const int count = std::min(cellCount(cells), list.limit);
    b.*list.total = static_cast<int16_t>(count);
    for (int i = 0; i < count; ++i) {
      const int c = digitValue(cells[2 * i]);
      const int r = digitValue(cells[2 * i + 1]);
      // The sprite number is the cell's place in its list. For the stones "2507", i = 1 reads
      // column 0, row 7 and stores "S 1" there. A character that is no digit counts as 0, which
      // keeps the indices inside the field.
      b.ObjectMap[c][r] = spriteCode(list.letter, i);
    }
  }
  // Placed last, so a hole replaces whatever the earlier lists or the hero put on its cell.
  const int holes = cellCount(block.holeList);
  for (int i = 0; i < holes; ++i)
    b.ObjectMap[digitValue(block.holeList[2 * i])][digitValue(block.holeList[2 * i + 1])] = Object::OpenHole;

  b.NextFlower = static_cast<int16_t>(textValue(block.firstFlowerLine));
  // Handed over as text, not as a number; a caller with no use for it passes null.
  if (bgmText) *bgmText = block.bgmLine;
}

QStringList stageBlockLines(const StageBlock& block, int blockNo) {
  const QString head = "@" + TwoDigits(blockNo);
  QStringList lines;
  lines.reserve(StageBlockLines);
  lines << head;
  for (int line = GroundRows; line < BlockEnd; ++line) lines << stageBlockLine(block, line);
  // The end line repeats the head after "END", so it names the block it closes.
  lines << QStringLiteral("END") + head;
  return lines;
}

QList<QByteArray> storedBlockLines(const StageBlock& block, int blockNo) {
  QList<QByteArray> lines;
  // Encodes the lines as they stand: the lengths from storedLineLimit are not applied here, and
  // nothing is cut.
  for (const QString& line : stageBlockLines(block, blockNo)) lines << platform::EncodeCp932(line);
  return lines;
}
