#pragma once
// How a screen asks for what lies beyond itself: another screen, a service of
// another screen, or the end of the program. The screens (title, play, slots,
// editor, ending) report through this; the shell decides, implements it and
// hands it to each window it makes. No screen includes another screen or the
// shell.
#include <QString>
#include <cstdint>

#include "common/play_record.h"
#include "common/stage_block.h"
#include "platform/text_file.h"

// File kinds of the file chooser.
constexpr int KindFlagUnit = 1;
constexpr int KindFlagAnswer = 2;

// What the file chooser hands back.
struct ChooserResult {
  int16_t ChooserOK = 0;  // -1 confirmed, 0 cancelled
  QString ChosenDir;
  QString ChosenFile;
  // A file in the folder chosen.
  QString pathOf(const QString& fileName) const { return platform::JoinPath(ChosenDir, fileName); }
};

// The exit status of the program: a quit, or the end after a fatal error,
// which a launcher can tell from a quit.
enum : int { ExitQuit = 0, ExitFatalError = 1 };

// The screen modes of GoToScreen; any other value returns to the title.
enum : int16_t {
  ScreenNewGame = 0,     // story play from the first stage
  ScreenEditStages = 1,  // the slot window, then the editor
  ScreenStoryPlay = 2,   // story play from StageNo
  ScreenUserPlay = 3,    // the slot window, then play of the chosen user stage
};

class ScreenFlow {
 public:
  virtual ~ScreenFlow() = default;

  // Leaves the title (or the screen shown) for the screen of ScreenMode.
  virtual void GoToScreen(int16_t ScreenMode) = 0;
  // The title screen: stage list, built-in map file, title music.
  virtual void ShowTitleScreen() = 0;
  // The ending after the last stage; the play screen has shown its outcome.
  virtual void StartEnding() = 0;

  // The editor's stage on the play screen: TestPlay is set and its block
  // stored. The test plays `stage`, the very block stored, and never reads it
  // back: another copy of the game may store its own test block meanwhile.
  virtual void StartTestPlay(const StageBlock& stage) = 0;
  // Back in the editor after a test play.
  virtual void ShowEditor() = 0;
  // The editor's unload, when the play screen is closed during a test play;
  // Cancel as the window's own Form_Unload sets it.
  virtual void UnloadEditor(int& Cancel) = 0;
  // The play screen closed as by its close box: the editor was closed while
  // its stage was on test.
  virtual void CloseTestPlay() = 0;

  // The file chooser with the caller's kind, captions and message; while
  // saving only a folder is chosen.
  virtual const ChooserResult& RunFileChooser(int kind, const QString& caption, const QString& confirmCaption,
                                              const QString& message, bool saving) = 0;
  // The comment of the stage in the editor: a test play's answer file offers it as its name.
  virtual QString StageComment() = 0;

  // Writes the play record, merged with what another copy of the game saved
  // meanwhile unless the play data are being deleted; a record that could
  // not be written is said.
  virtual void SavePlayInfo(RecordSave how = RecordSave::Merge) = 0;
  // Stops the music and ends the program at once with the exit status given:
  // no window's unload handler runs afterwards and nothing is saved here; a
  // caller that keeps the play record or a stage writes it first.
  [[noreturn]] virtual void EndProgram(int ExitStatus = ExitQuit) = 0;
  // The settings changed: every settings menu shows them again.
  virtual void SettingsChanged() = 0;
};
