// Prints the shortest solution of stages of a map file as key actions, or says
// that none exists, with the number of states searched.
//   korimo_solve [map file] [stage number ...]
// Without numbers every block 1..30 the file holds is solved.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

#include "play/stage_solver.h"

namespace {

const char kUsage[] =
    "usage: korimo_solve [map file] [stage number ...]\n"
    "Prints the shortest solution of each stage as key actions, or says that none\n"
    "exists, with the number of states searched. The map file defaults to\n"
    "data/MapData.DAT; without stage numbers every block 1..30 it holds is solved.\n"
    "Exits with 0 when every stage asked for has a solution.\n";

int solveOne(const QString& path, int stageNo) {
  Board board;
  QString error;
  if (!LoadStageFromMapFile(path, stageNo, &board, &error)) {
    std::printf("stage %02d: %s\n", stageNo, qPrintable(error));
    return 1;
  }
  QElapsedTimer clock;
  clock.start();
  const SolveResult r = SolveStage(board);
  const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  if (!r.solved) {
    std::printf("stage %02d: %s after %llu states (%.0f ms)\n", stageNo,
                r.limitHit ? "search limit reached" : "no solution", static_cast<unsigned long long>(r.states), ms);
    return 1;
  }
  std::printf("stage %02d: %zu actions, %llu states (%.0f ms)\n", stageNo, r.actions.size(),
              static_cast<unsigned long long>(r.states), ms);
  for (const KeyAction& a : r.actions) std::printf("  %s\n", ActionText(a).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  // No option is a map file or a stage: each is answered before any file is read.
  for (const QString& a : args) {
    if (!a.startsWith(QLatin1Char('-'))) continue;
    if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    std::fprintf(stderr, "korimo_solve: unknown option %s\n%s", qPrintable(a), kUsage);
    return 2;
  }
  QString path = QStringLiteral("data/MapData.DAT");
  if (!args.isEmpty() && args.front().toInt() == 0) path = args.takeFirst();
  QList<int> stages;
  for (const QString& a : args) stages << a.toInt();
  if (stages.isEmpty()) {
    for (int n = 1; n <= 30; ++n) stages << n;
  }
  int failures = 0;
  for (int n : stages) failures += solveOne(path, n);
  return failures == 0 ? 0 : 1;
}
