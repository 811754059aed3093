// Builds data/MapData.DAT and data/Advice.dat from the stage sources in
// tools/stages/stageNN.txt, checks every stage with the block validator and
// proves it with the stage solver, and writes the shortest solutions to
// tests/data/solutions/stageNN.txt. Run from the repository's top folder:
//   korimo_stages            build everything, print the table of lengths
//   korimo_stages 7 12       only solve and show stages 7 and 12 (no files written)
//   korimo_stages --map F 7  the same, and write those stages to map file F
//   korimo_stages --sheet F  paint all thirty as the play screen does into one PNG
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>
#include <cstring>
#include <map>

#include "common/art_maker.h"
#include "common/art_resources.h"
#include "common/codes.h"
#include "common/ground_checks.h"
#include "common/stage_block.h"
#include "platform/text_file.h"
#include "play/stage_solver.h"

namespace {

// The characters of a stage picture's ground half.
const std::map<QChar, const char*> GroundChars = {
    {'.', "20"}, {',', "22"}, {':', "21"}, {'o', "13"}, {'O', "14"}, {'h', "38"}, {'H', "39"},
    {'x', "25"}, {'X', "26"}, {'y', "56"}, {'z', "57"}, {'G', "37"}, {'J', "28"}, {'^', "29"},
    {'M', "30"}, {'A', "31"}, {'~', "32"}, {'=', "33"}, {'T', "34"}, {'t', "35"}, {'C', "36"},
    {'_', "50"}, {'#', "51"}, {'*', "52"}, {'-', "53"}, {'N', "60"}, {'8', "61"}, {'u', "62"},
    {'n', "63"}, {'k', "64"}};

// One stage source after parsing. A non-empty error means the block may be only partly filled, so
// callers test it before using the block.
struct StageSource {
  StageBlock block;
  QStringList advice;
  QString error;
};

// Column digit first, then row digit: column 3, row 7 gives "37". This stays two characters only
// while both numbers are below ten.
QString cellText(int col, int row) { return QString::number(col) + QString::number(row); }

// Reads key=value lines up to "map:", then the picture, whose rows hold the ground half, one
// separator character and the object half. The picture is turned into block fields only after all
// its rows are in, since the object lists run down the columns.
StageSource readStageSource(const QString& path) {
  StageSource s;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    s.error = QStringLiteral("cannot read");
    return s;
  }
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  QStringList picture;
  bool inMap = false;
  StageBlock& b = s.block;
  b.firstFlowerLine = QStringLiteral("0");
  for (QString line : lines) {
    line.remove(QLatin1Char('\r'));
    // Below "map:" each line is taken as it stands, because '#' is a ground character there and no
    // longer starts a comment. Lines after the last field row are ignored. A file with nine rows
    // and a final newline yields an empty tenth row, which the width check further down reports.
    if (inMap) {
      if (picture.size() < FieldSize) picture << line;
      continue;
    }
    if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty()) continue;
    if (line == QLatin1String("map:")) {
      inMap = true;
      continue;
    }
    // Splits at the first '=' only, so a comment or an advice line may contain more of them.
    // Spaces around the value are kept.
    const int eq = line.indexOf(QLatin1Char('='));
    const QString key = line.left(eq), value = line.mid(eq + 1);
    if (key == QLatin1String("comment")) b.comment = value;
    else if (key == QLatin1String("bgm")) b.bgmLine = value;
    else if (key == QLatin1String("first")) b.firstFlowerLine = value;
    else if (key == QLatin1String("advice")) s.advice << value;
    else s.error = QStringLiteral("unknown line: ") + line;
  }
  if (picture.size() != FieldSize) s.error = QStringLiteral("the map needs ten rows");
  if (!s.error.isEmpty()) return s;

  // Object lists run in cell-index order, column by column, as the editor writes them.
  QString hero, lists[4], holes;
  // A letter's position here picks the list it fills: S stones, Y yellow, R red, P the px list.
  // Keep it in step with the four assignments at the end.
  const QString letters = QStringLiteral("SYRP");
  for (int r = 0; r < FieldSize; ++r) {
    const QString& row = picture[r];
    // With ten columns a row has 21 characters: 0..9 ground, 10 the separator, 11..20 objects.
    if (row.size() != 2 * FieldSize + 1) {
      s.error = QStringLiteral("row %1 is not ten ground and ten object characters").arg(r + 1);
      return s;
    }
    for (int c = 0; c < FieldSize; ++c) {
      const auto g = GroundChars.find(row[c]);
      if (g == GroundChars.end()) {
        s.error = QStringLiteral("unknown ground '%1' in row %2").arg(row[c]).arg(r + 1);
        return s;
      }
      // Each ground character becomes a two-digit code, so the code of column c later sits at
      // offset 2 * c of the row.
      b.rows[r] += QLatin1String(g->second);
    }
  }
  for (int c = 0; c < FieldSize; ++c) {
    for (int r = 0; r < FieldSize; ++r) {
      const QChar o = picture[r][FieldSize + 1 + c];
      // Holes come from the ground and not from an object letter, so they are collected before
      // cells without an object are skipped.
      if (IsHoleGround(Code(b.rows[r].mid(2 * c, 2).toStdString()))) holes += cellText(c, r);
      if (o == QLatin1Char('.')) continue;
      // Objects may stand only on ground codes that begin with 2 or 5: 'x' (25) is accepted, 'o'
      // (13) is refused.
      const QString ground = b.rows[r].mid(2 * c, 2);
      if (!ground.startsWith(QLatin1Char('2')) && !ground.startsWith(QLatin1Char('5'))) {
        s.error = QStringLiteral("object '%1' on ground %2 at (%3,%4)").arg(o).arg(ground).arg(c).arg(r);
        return s;
      }
      // A second hero records an error but lets the scan run on; the error travels back with the
      // result.
      if (o == QLatin1Char('@')) {
        if (!hero.isEmpty()) s.error = QStringLiteral("two heroes");
        hero = cellText(c, r);
        continue;
      }
      const int k = letters.indexOf(o);
      if (k < 0) {
        s.error = QStringLiteral("unknown object '%1'").arg(o);
        return s;
      }
      lists[k] += cellText(c, r);
    }
  }
  // An empty list is written as "*", the mark checkBuiltIn looks for. The hero line gets no star,
  // so a missing hero stays an empty string.
  auto orStar = [](const QString& t) { return t.isEmpty() ? QStringLiteral("*") : t; };
  b.heroLine = hero;
  b.stoneList = orStar(lists[0]);
  b.yellowList = orStar(lists[1]);
  b.redList = orStar(lists[2]);
  b.pxList = orStar(lists[3]);
  b.holeList = orStar(holes);
  b.lineCount = StageBlockContentLines;
  return s;
}

// What the game's own validator does not ask but a built-in stage must meet.
QString checkBuiltIn(const StageSource& s) {
  const StageBlock& b = s.block;
  // Returns the first problem found, or whatever validateStageBlock says. The caller takes an
  // empty string as a pass.
  if (b.heroLine.isEmpty()) return QStringLiteral("no hero");
  if (b.comment.isEmpty() || b.comment.size() > 20 || b.comment.contains(QLatin1Char('@')))
    return QStringLiteral("the comment needs 1..20 characters and no '@'");
  // The length test is needed beside the range test, since toInt would also accept "04" or "+4".
  const int bgm = b.bgmLine.toInt();
  if (b.bgmLine.size() != 1 || bgm < 0 || bgm > 4) return QStringLiteral("BGM must be 0..4");
  if (b.yellowList == QLatin1String("*") && b.redList == QLatin1String("*") && b.pxList == QLatin1String("*"))
    return QStringLiteral("no flower and no PX block: it can never be cleared");
  // The encoding is run only for its flag and the bytes are dropped. Comment and advice go through
  // together because both end up in the data files.
  bool unencodable = false;
  platform::EncodeCp932(b.comment + s.advice.join(QString()), &unencodable);
  if (unencodable) return QStringLiteral("text outside CP932");
  if (s.advice.isEmpty()) return QStringLiteral("no advice");
  return validateStageBlock(b);
}

// Outcome of one search. When ok is false, result.limitHit tells a search that gave up from a
// stage shown to have no solution.
struct Proof {
  bool ok = false;
  SolveResult result;
  double ms = 0;
};

// Main calls this only for blocks that passed checkBuiltIn. The clock starts after the board is
// loaded, so ms covers the search alone.
Proof prove(const StageBlock& block) {
  Proof p;
  Board board;
  loadBoard(block, board, nullptr);
  QElapsedTimer clock;
  clock.start();
  p.result = SolveStage(board);
  p.ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  p.ok = p.result.solved;
  return p;
}

// Pads to two digits, so 7 gives stage07.txt. The path is relative, which is why the tool must run
// from the top folder.
QString sourcePath(int n) { return QStringLiteral("tools/stages/stage%1.txt").arg(n, 2, 10, QLatin1Char('0')); }

// All thirty stages side by side, six to a row, each with its number and comment.
int paintSheet(const QString& file) {
  InitArtResources();
  constexpr int Columns = 6, Field = 320, Caption = 24, Gap = 8;
  // Six columns and five rows hold the thirty stages: 6 * 328 + 8 = 1976 pixels wide and 5 * 352 +
  // 8 = 1768 high.
  QImage sheet(Columns * (Field + Gap) + Gap, 5 * (Field + Caption + Gap) + Gap, QImage::Format_RGB32);
  sheet.fill(QColor(48, 48, 56));
  QPainter p(&sheet);
  p.setPen(Qt::white);
  QFont font = p.font();
  font.setPixelSize(15);
  p.setFont(font);
  for (int n = 1; n <= 30; ++n) {
    const StageSource s = readStageSource(sourcePath(n));
    // Stage 8 is column 1, row 1, so its corner is x = 8 + 328 = 336, y = 8 + 352 = 360.
    const int x = Gap + (n - 1) % Columns * (Field + Gap), y = Gap + (n - 1) / Columns * (Field + Caption + Gap);
    // The caption comes before the error test, so an unreadable source still leaves a numbered
    // gap. Comment and BGM are filled in by one arg call, so a "%3" inside a comment is not taken
    // for a placeholder.
    p.drawText(QRect(x, y, Field, Caption), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("%1  %2  (BGM %3)").arg(n).arg(s.block.comment, s.block.bgmLine));
    if (!s.error.isEmpty()) continue;
    Board board;
    loadBoard(s.block, board, nullptr);
    p.drawImage(QPoint(x, y + Caption), PaintFieldPicture(board, ArtPicture));
  }
  p.end();
  if (!sheet.save(file, "PNG")) {
    std::printf("cannot write %s\n", qPrintable(file));
    return 1;
  }
  std::printf("wrote %s\n", qPrintable(file));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Looks at the raw arguments because the choice of application class depends on them: painting
  // text needs QGuiApplication, the other modes do not.
  if (argc == 3 && std::strcmp(argv[1], "--sheet") == 0) {
    // The sheet paints text; no screen is needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is built, so the variable has to be set
    // before.
    QGuiApplication app(argc, argv);
    return paintSheet(app.arguments().at(2));
  }
  QCoreApplication app(argc, argv);
  QList<int> only;
  QString scratchMap;
  QStringList args = app.arguments().mid(1);
  if (args.size() >= 2 && args.front() == QLatin1String("--map")) {
    args.removeFirst();
    scratchMap = args.takeFirst();
  }
  for (const QString& a : args) only << a.toInt();
  // Must be noted before the list is filled with 1..30, or a full build could no longer be told
  // from a request for single stages.
  const bool writeFiles = only.isEmpty();
  if (only.isEmpty()) {
    for (int n = 1; n <= 30; ++n) only << n;
  }

  QStringList mapLines = {QStringLiteral("<MapData.DAT>"), QStringLiteral("<KORIMO MAPDATA>")};
  QStringList adviceLines = {QStringLiteral("<Advice.dat>")};
  int failures = 0;
  std::printf("| stage | comment | BGM | actions | states |\n|---|---|---|---|---|\n");
  for (int n : only) {
    const QString src = sourcePath(n);
    const StageSource s = readStageSource(src);
    // checkBuiltIn sees only sources that parsed, as it relies on the lists being filled.
    QString problem = s.error.isEmpty() ? checkBuiltIn(s) : s.error;
    if (!problem.isEmpty()) {
      std::printf("%s: %s\n", qPrintable(src), qPrintable(problem));
      ++failures;
      continue;
    }
    const Proof p = prove(s.block);
    // A stage without a proof still joins the map lines, so --map can write it out. In a full
    // build the failure count keeps it out of the data files.
    if (!p.ok) {
      mapLines << stageBlockLines(s.block, n);
      std::printf("%s: %s after %llu states\n", qPrintable(src), p.result.limitHit ? "search limit" : "NO SOLUTION",
                  static_cast<unsigned long long>(p.result.states));
      ++failures;
      continue;
    }
    std::printf("| %d | %s | %s | %zu | %llu |\n", n, qPrintable(s.block.comment), qPrintable(s.block.bgmLine),
                p.result.actions.size(), static_cast<unsigned long long>(p.result.states));
    if (!writeFiles) {
      std::printf("   (%.0f ms) %s\n", p.ms, qPrintable(SolutionLines(p.result.actions).join(QLatin1Char(' '))));
      mapLines << stageBlockLines(s.block, n);
      continue;
    }
    mapLines << stageBlockLines(s.block, n);
    // One advice section looks like "@07", the advice lines, then "*".
    adviceLines << QStringLiteral("@%1").arg(n, 2, 10, QLatin1Char('0')) << s.advice << QStringLiteral("*");
    const QString solution = QStringLiteral("tests/data/solutions/stage%1.txt").arg(n, 2, 10, QLatin1Char('0'));
    QDir().mkpath(QStringLiteral("tests/data/solutions"));
    // A solution file that cannot be written counts as a failure, which also holds back the two
    // data files below.
    if (platform::WriteTextLines(solution, SolutionLines(p.result.actions)) != platform::FileStatus::Ok) ++failures;
  }
  if (!writeFiles) {
    if (!scratchMap.isEmpty()) platform::WriteTextLines(scratchMap, mapLines);
    return failures == 0 ? 0 : 1;
  }
  // One failed stage holds back both data files, so they are not replaced by a set with gaps.
  if (failures > 0) {
    std::printf("%d stage(s) failed; nothing written\n", failures);
    return 1;
  }
  // The advice reader never takes the file's last line, so one follows the last section.
  adviceLines << QStringLiteral("<END>");
  if (platform::WriteTextLines(QStringLiteral("data/MapData.DAT"), mapLines) != platform::FileStatus::Ok ||
      platform::WriteTextLines(QStringLiteral("data/Advice.dat"), adviceLines) != platform::FileStatus::Ok) {
    std::printf("cannot write data/MapData.DAT or data/Advice.dat\n");
    return 1;
  }
  std::printf("wrote data/MapData.DAT, data/Advice.dat and tests/data/solutions/\n");
  return 0;
}
