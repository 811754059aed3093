#pragma once
// The run of the game that the screen tests and the screen benchmarks share:
// the real windows, made anew for each test or measurement, in a data folder
// of its own; message boxes and modal windows answered by the caller; the end
// of the program thrown as ProgramEnded instead of ending the process. Free of
// the test framework, so the benchmarks take it as it is.
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "common/screen_flow.h"
#include "platform/testing.h"
#include "play/form_main.h"
#include "shell/forms.h"
#include "shell/game.h"
#include "ui/msgbox.h"
#include "ui/testing.h"

// What EndProgram throws here.
struct ProgramEnded {};

// The run of the game now.
inline std::unique_ptr<Game>& CurrentGame() {
  static std::unique_ptr<Game> game;
  return game;
}
inline Game& game() { return *CurrentGame(); }
inline Forms& forms() { return game().forms; }
// Its parts of the state.
inline Story& story() { return game().story; }
inline PlaySession& session() { return game().play; }
inline Board& board() { return game().play.board(); }
inline EditorState& editor() { return game().editor; }
inline SlotState& slotWindow() { return game().slotWindow; }

// A box answered as by someone who does not read it: Yes, or OK.
inline int AnswerYesOrOk(const ui::MessageRecord& m) {
  const int buttons = m.style & 7;
  return (buttons == ui::vbYesNo || buttons == ui::vbYesNoCancel) ? int(ui::vbYes) : int(ui::vbOK);
}

// A new run: the old windows and state thrown away, nothing heard or asked so
// far, no modal window answered, the boxes answered by `answer`.
inline void NewRun(ui::MessageResponder answer,
                   platform::AudioBackendKind audio = platform::AudioBackendKind::Recording) {
  CurrentGame().reset();
  CurrentGame() = std::make_unique<Game>();
  game().music.StopBgm();
  platform::SelectAudioBackend(audio);
  platform::ClearRecordedAudio();
  ui::AskedMessages().clear();
  ui::ClearModalResponders();
  platform::SetProcessEndHook([] { throw ProgramEnded(); });
  ui::SetMessageResponder(std::move(answer));
  ui::SetMessageBoxWatcher(nullptr);
}

// The run over: its music stopped, its windows gone, and the boxes answered
// without a caller that may be gone too.
inline void EndRun() {
  if (CurrentGame()) game().music.StopBgm();
  CurrentGame().reset();
  ui::ClearModalResponders();
  ui::SetMessageResponder([](const ui::MessageRecord& m, QString*) { return AnswerYesOrOk(m); });
  ui::SetMessageBoxWatcher(nullptr);
}

// Story play of a stage as the title's PLAY opens it: set up and shown, its
// intro about to run.
inline void OpenStage(int stage) {
  story().StageNo = static_cast<int16_t>(stage);
  game().GoToScreen(ScreenStoryPlay);
}

// A fresh data folder, the current folder while the object lives, holding the
// shipped data files that match the patterns: by default the music and the
// sounds, so the sound device knows each track's length.
class RunFolder {
 public:
  explicit RunFolder(const QStringList& shipped = {"*.mid", "*.wav"}) {
    const QDir from(QStringLiteral(KORIMO_SOURCE_DIR "/data"));
    for (const QString& f : from.entryList(shipped, QDir::Files)) QFile::copy(from.filePath(f), dir_.filePath(f));
    old_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
  }
  ~RunFolder() { QDir::setCurrent(old_); }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  bool isValid() const { return dir_.isValid(); }
  QString path() const { return dir_.path(); }
  QString filePath(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
  QString old_;
};
