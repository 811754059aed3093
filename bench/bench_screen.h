#pragma once
// The real windows for the timing benchmarks: a Qt application made on first
// use (offscreen, dummy audio unless the caller says otherwise), a data folder
// of our own with the shipped music and one bench stage, and the game started
// and a stage opened as the program does it, on the real clock.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#include "common/music.h"
#include "platform/clock.h"
#include "platform/music_device.h"
#include "platform/testing.h"
#include "platform/text_file.h"
#include "play/form_main.h"
#include "shell/form_title.h"
#include "tests/screen_harness.h"
#include "ui/form.h"

namespace bench {

// The run of the game, as the screen tests have it.
using ::CurrentGame;
using ::forms;
using ::game;
using ::ProgramEnded;

// The offscreen platform warns on every raise(); that would bury the figures.
inline QtMessageHandler& StandardMessages() {
  static QtMessageHandler standard = nullptr;
  return standard;
}
inline void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QLatin1String("does not support raise()"))) return;
  if (StandardMessages()) StandardMessages()(type, context, text);
}

// Makes the application unless one exists; *fresh tells whether this call
// made it, i.e. nothing of Qt ran before. A plain QCoreApplication made by a
// benchmark without windows cannot carry windows: the benchmark is skipped.
inline bool EnsureApp(benchmark::State& state, bool* fresh = nullptr) {
  if (fresh) *fresh = false;
  if (QCoreApplication* app = QCoreApplication::instance()) {
    if (qobject_cast<QApplication*>(app)) return true;
    state.SkipWithError("a windowless QCoreApplication ran first; run the window benchmarks alone");
    return false;
  }
  StandardMessages() = qInstallMessageHandler(QuietMessages);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  static int argc = 1;
  static char name[] = "korimo_bench";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives for the whole run
  platform::UseVirtualClock(false);
  if (fresh) *fresh = true;
  return true;
}

// Hero on the jump pad at (2,4) with plain grass five cells to his right;
// water, sand, snow and ice give the field its shore edges.
inline QStringList BenchStageLines() {
  return {"<MapData.DAT>", "<KORIMO MAPDATA>", "@01",
          "30303030303030303030", "30202020202020202030", "30323220222222202030",
          "30323220212121202030", "30202820202020202030", "30202035203620202030",
          "30525252202020132030", "30202020202020202030", "30535320202020202030",
          "30303030303030303030", "bench", "24", "4757", "4571", "67", "88", "76", "0", "2", "END@01"};
}

// A fresh data folder, current while the object lives: the shipped music and
// sounds with the bench stage, or with the shipped stages.
class DataFolder : public RunFolder {
 public:
  explicit DataFolder(bool shippedStages = false)
      : RunFolder(shippedStages ? QStringList{"*.mid", "*.ogg", "*.wav", "MapData.DAT"}
                                : QStringList{"*.mid", "*.ogg", "*.wav"}) {
    if (!shippedStages) platform::WriteTextLines(filePath("MapData.DAT"), BenchStageLines());
  }
};

// Throws the windows and the state away; message boxes answer themselves and
// the end of the program throws instead of leaving the process.
inline void ResetGame(platform::AudioBackendKind audio = platform::AudioBackendKind::Recording) {
  NewRun(
      [](const ui::MessageRecord& m, QString*) {
        std::fprintf(stderr, "korimo_bench: message box: %s\n", qPrintable(m.prompt));
        return AnswerYesOrOk(m);
      },
      audio);
}

// Runs the event loop until w is on screen (exposed), then once more so its
// first paint is done. Returns false when it never shows within a second.
inline bool WaitShown(QWidget& w) {
  QElapsedTimer t;
  t.start();
  while (!(w.isVisible() && w.windowHandle() && w.windowHandle()->isExposed())) {
    if (t.elapsed() > 1000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  QCoreApplication::processEvents();
  return true;
}

// Runs the Qt event loop for ms on the real clock.
inline void RunEventLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// The intro's nine fade ticks at once, so set-up between measurements does
// not wait 1.8 s of real time.
inline void FinishIntroNow() {
  FormMain& m = forms().Main();
  for (int i = 0; i < 20 && m.TimerStageOpen.Enabled(); ++i) m.TimerStageOpen_Timer();
  QCoreApplication::processEvents();
}

// The game started as the program does, the title on screen.
inline bool StartToTitle(benchmark::State& state,
                         platform::AudioBackendKind audio = platform::AudioBackendKind::Recording) {
  if (!EnsureApp(state)) return false;
  try {
    ResetGame(audio);
    game().Main();
  } catch (const ProgramEnded&) {
    state.SkipWithError("the game ended during start-up");
    return false;
  }
  if (!WaitShown(forms().Title())) {
    state.SkipWithError("the title never showed");
    return false;
  }
  return true;
}

// The game started and stage 1 open for play, as after the title's Play.
inline bool OpenBenchStage(benchmark::State& state) {
  if (!StartToTitle(state)) return false;
  try {
    OpenStage(1);
    FinishIntroNow();
  } catch (const ProgramEnded&) {
    state.SkipWithError("the game ended while opening the bench stage");
    return false;
  }
  if (game().play.PlayActive() != -1) {
    state.SkipWithError("the bench stage did not open for play");
    return false;
  }
  return true;
}

// The stage set up again with the hero back on his pad, ready for input.
inline void RestartBenchStage() {
  FormMain& m = forms().Main();
  m.InitialTreat();
  FinishIntroNow();
}

inline double PercentOff(double measuredMs, double goalMs) { return (measuredMs - goalMs) / goalMs * 100.0; }

}  // namespace bench
