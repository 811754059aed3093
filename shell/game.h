#pragma once
// One run of the game: its state, its windows, the start-up and the switch
// between the screens. The screens report to it through ScreenFlow; it decides.
#include <QString>
#include <cstdint>

#include "common/screen_flow.h"
#include "shell/forms.h"
#include "shell/game_parts.h"

class Game : public GameParts, public ScreenFlow {
 public:
  Game();
  ~Game() override;

  // Made after the state and gone before it.
  Forms forms;

  // Before Main: moves into the data folder, made and filled with the shipped
  // files when needed. When that cannot be done the player is told which
  // folder it is, and the program ends. A damaged copy of the stages kept
  // there is named, and the run plays the shipped stages.
  void PrepareDataFolder(const QString& shippedDataDir);
  // Start-up: the windows, the play record, the title screen.
  void Main();
  // Reads the play record at start-up; one that cannot be read is said.
  void LoadPlayInfo();

  void ShowTitleScreen() override;
  void GoToScreen(int16_t ScreenMode) override;
  void StartEnding() override;
  void StartTestPlay(const StageBlock& stage) override;
  void ShowEditor() override;
  void UnloadEditor(int& Cancel) override;
  void CloseTestPlay() override;
  const ChooserResult& RunFileChooser(int kind, const QString& caption, const QString& confirmCaption,
                                      const QString& message, bool saving) override;
  QString StageComment() override;
  void SavePlayInfo(RecordSave how = RecordSave::Merge) override;
  [[noreturn]] void EndProgram(int ExitStatus = ExitQuit) override;
  void SettingsChanged() override;

 private:
  // False when the stage could not be read after all (said).
  bool playStart();
  // The slot window, shown modally: true when a slot was chosen.
  bool chooseSlot();
  // The map file of the story's stages: the data folder's, or the shipped one.
  QString storyMapFile() const;
  // The shipped stages, played in place of a damaged copy in the data folder.
  QString shippedStages_;
};
