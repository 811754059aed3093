// What the screens ask of one another, done by the shell.
#include "shell/game.h"

#include "common/play_record.h"
#include "editor/form_edit.h"
#include "ending/form_ending.h"
#include "play/form_main.h"
#include "platform/system.h"
#include "slots/form_sd.h"
#include "ui/msgbox.h"

Game::Game() : forms(*this, *this) {}

Game::~Game() = default;

void Game::StartEnding() {
  forms.UnloadSideWindows();
  forms.Ending().StartEnding([this] { forms.Main().Hide(); });
}

void Game::StartTestPlay(const StageBlock& stage) {
  play.setAnswerText(QString());
  play.setPlayedBlock(stage);
  forms.Main().InitialTreat(FormMain::StageSource::PlayedBlock);
  // The editor was closed while the stage was built and stayed open (its
  // save failed): the test is over, and the hidden play screen keeps quiet.
  if (!story.TestPlay) {
    music.StopBgm();
    story.LeftPlayScreen = -1;
    return;
  }
  forms.Edit().Hide();
  forms.Main().Show();
}

void Game::ShowEditor() { forms.Edit().Show(); }

void Game::UnloadEditor(int& Cancel) { forms.Edit().Form_Unload(Cancel); }

void Game::CloseTestPlay() { forms.Main().clickCloseBox(); }

const ChooserResult& Game::RunFileChooser(int kind, const QString& caption, const QString& confirmCaption,
                                          const QString& message, bool saving) {
  return forms.SD().Run(kind, caption, confirmCaption, message, saving);
}

QString Game::StageComment() { return editor.StageComment; }

void Game::LoadPlayInfo() {
  const RecordRead read = ::LoadPlayInfo(story);
  SettingsChanged();
  if (read == RecordRead::Damaged) ui::MsgBox(BadRecordMessage());
  if (read == RecordRead::NotRead) ui::MsgBox(RecordNotReadMessage());
}

void Game::SavePlayInfo(RecordSave how) {
  if (!::SavePlayInfo(story, how)) ui::MsgBox(RecordNotSavedMessage());
}

void Game::SettingsChanged() { forms.ShowSettings(); }

void Game::EndProgram(int ExitStatus) {
  music.StopBgm();
  platform::EndProcess(ExitStatus);
}
