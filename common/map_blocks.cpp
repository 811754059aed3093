/*
 * Splits a file's lines into numbered stage blocks in one pass and answers questions about slots
 * from the result. Raw bytes and decoded text run through the same templates, so both follow one
 * marker rule. The pass keeps at most one block open: a marker closes it or cuts it short, and an
 * end line that matches no open block is recorded as a stray. Slot state and the play lookup rest
 * on both lists, and a block's own check repeats the pass on its lines alone.
 */
#include "common/map_blocks.h"

#include "common/game_text.h"
#include "platform/text_file.h"

namespace {

char at(const QByteArray& s, qsizetype i) { return s[i]; }
// A character beyond ASCII becomes NUL, which matches no marker character, so a full-width digit
// is not mistaken for a plain one.
char at(const QString& s, qsizetype i) {
  const char16_t u = s[i].unicode();
  return u < 0x80 ? static_cast<char>(u) : '\0';
}

// The number of a line that is exactly `prefix` and two digits 00..30.
template <class Line>
int markerNo(const Line& line, const char* prefix, qsizetype prefixSize) {
  // The exact length also keeps every index below within the line.
  if (line.size() != prefixSize + 2) return -1;
  for (qsizetype i = 0; i < prefixSize; ++i)
    if (at(line, i) != prefix[i]) return -1;
  const char tens = at(line, prefixSize), ones = at(line, prefixSize + 1);
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return -1;
  const int no = (tens - '0') * 10 + (ones - '0');
  // "@31" is therefore an ordinary line and counts as block content.
  return no <= MaxBlockNo ? no : -1;
}

template <class Lines>
MapBlocks blocksOf(const Lines& lines) {
  MapBlocks out;
  MapBlock open;
  bool inside = false;
  // Both end and closed must be set before bodyEnd() is asked. With the head at 4 and its own end
  // line at 24, end is 25 and the body runs from 5 up to 24, which makes 19 lines.
  const auto close = [&](qsizetype end, bool closed) {
    open.end = end;
    open.closed = closed;
    open.intact = closed && open.bodyEnd() - open.bodyBegin() == StageBlockContentLines;
    out.blocks.push_back(open);
    inside = false;
  };
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const int head = BlockHeadNo(lines[i]);
    if (head >= 0) {
      if (inside) close(i, false);
      open = MapBlock{head, i, i, false, false};
      inside = true;
      continue;
    }
    const int end = BlockEndNo(lines[i]);
    if (end < 0) continue;
    if (inside && end == open.no) {
      close(i + 1, true);
      continue;
    }
    // An end line of another number closes nothing: the block it cuts short
    // is damaged, and so is the number it names.
    if (inside) close(i, false);
    out.strays.push_back(i);
    out.strayNos.push_back(end);
  }
  // The file ran out before an end line came, so the last block stays unclosed.
  if (inside) close(lines.size(), false);
  return out;
}

// Characters of a CP932 line, decoded only when the bytes leave it open: a
// character takes one or two bytes.
bool longerThan(const QByteArray& line, int characters) {
  // For a limit of 20, up to 20 bytes fit and 41 are too many; only 21 to 40 need decoding.
  if (line.size() <= characters) return false;
  if (line.size() > 2 * characters) return true;
  return platform::DecodeCp932(line).size() > characters;
}
}  // namespace

int BlockHeadNo(const QByteArray& line) { return markerNo(line, "@", 1); }
int BlockEndNo(const QByteArray& line) { return markerNo(line, "END@", 4); }
int BlockHeadNo(const QString& line) { return markerNo(line, "@", 1); }
int BlockEndNo(const QString& line) { return markerNo(line, "END@", 4); }

QByteArray BlockHeadLine(int no) { return "@" + TwoDigits(no).toLatin1(); }
QByteArray BlockEndLine(int no) { return "END" + BlockHeadLine(no); }

const MapBlock* MapBlocks::first(int no) const {
  for (const MapBlock& b : blocks)
    if (b.no == no) return &b;
  return nullptr;
}

bool MapBlocks::sound(int no) const {
  for (const MapBlock& b : blocks)
    if (b.no == no && !b.intact) return false;
  for (const int stray : strayNos)
    if (stray == no) return false;
  return true;
}

MapBlocks MapBlocksOf(const QList<QByteArray>& lines) { return blocksOf(lines); }
MapBlocks MapBlocksOf(const QStringList& lines) { return blocksOf(lines); }

SlotBlock SlotBlockOf(const MapBlocks& blocks, int no) {
  // Damage is asked first, because a damaged slot may still have a first block.
  if (!blocks.sound(no)) return SlotBlock::Damaged;
  return blocks.first(no) ? SlotBlock::Stored : SlotBlock::Empty;
}

FoundBlock findBlockForPlay(const QStringList& lines, int blockNo) {
  return findBlockForPlay(lines, MapBlocksOf(lines), blockNo);
}

FoundBlock findBlockForPlay(const QStringList& lines, const MapBlocks& blocks, int blockNo) {
  FoundBlock found;
  const MapBlock* at = blocks.first(blockNo);
  // A head on the last line: the reader meets the end of the file there.
  if (!at || at->head + 1 >= lines.size()) return found;
  StageBlock& b = found.block;
  b.intact = SlotBlockOf(blocks, blockNo) == SlotBlock::Stored;
  b.lineCount = 0;
  // Surplus lines are dropped, and for a short block lineCount tells how many were filled.
  for (qsizetype k = at->bodyBegin(); k < at->bodyEnd() && b.lineCount < StageBlockContentLines; ++k)
    stageBlockLine(b, GroundRows + b.lineCount++) = lines[k];
  found.status = BlockSearch::Found;
  return found;
}

QString StoredBlockProblem(const QList<QByteArray>& block) {
  const qsizetype n = block.size();
  if (n < 2 || BlockHeadNo(block.front()) < 0 || BlockEndNo(block.back()) != BlockHeadNo(block.front()))
    return U("データブロックの先頭か末尾が正しくありません。");
  // With its head first and its end line last, one intact block is the whole of it.
  const MapBlocks found = MapBlocksOf(block);
  // A marker among the content lines would split the block or leave it not intact, so it is
  // refused here too.
  if (found.blocks.size() != 1 || !found.blocks.front().intact) return BlockEndProblem();
  for (int line = GroundRows; line < BlockEnd; ++line) {
    const QByteArray& text = block[line - BlockHead];
    const StoredLineLimit limit = storedLineLimit(line);
    if (longerThan(text, limit.characters))
      return U("%1が長すぎます（最大 %2 文字）。").arg(limit.name).arg(limit.characters);
    if (line == CommentLine && platform::DecodeCp932(text).contains(QLatin1Char('@'))) return U("コメントに'@'は使えません。");
  }
  return QString();
}
