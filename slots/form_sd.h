#pragma once
// The one file chooser: a drive list, a folder list and a file list filtered by
// a list of file types. The caller sets the kind (ItemSet), the captions and the
// message, shows it modally and reads ChooserOK, ChosenDir and ChosenFile from
// the game state. The chooser itself opens and writes no file.
#include <QString>

#include "ui/controls.h"
#include "ui/form.h"

// File kinds of ItemSet.
constexpr int KindFlagUnit = 1;
constexpr int KindFlagAnswer = 2;

class FormSD : public ui::Form {
 public:
  FormSD();

  ui::Label* LabelMsg = nullptr;
  ui::Button* ComDet = nullptr;
  ui::Button* ComCancel = nullptr;
  ui::FileListBox* FileSD = nullptr;
  ui::DriveListBox* DriveSD = nullptr;
  ui::DirListBox* DirSD = nullptr;
  ui::Label* Label1 = nullptr;
  ui::ComboBox* ComboSD = nullptr;

  // The file pattern of each entry of the type list.
  QString PatternList[11];

  void ItemSet(int KindFlag);
  void combosd_Click();
  void DriveSD_Change();
  void DirSD_Change();
  void FileSD_DblClick();
  void ComDet_Click();
  void ComCancel_Click();

  void Form_Load() override;
  void Form_Unload(int& Cancel) override;

 private:
  bool driveFailing_ = false;
};

// The chooser's protocol in one call: kind, window caption, confirm-button
// caption and message are the caller's; for saving the file list is disabled so
// that only a folder is chosen. The designed caption is restored afterwards.
// Returns true when the chooser was confirmed (ChooserOK = -1).
bool RunFileChooser(int kind, const QString& caption, const QString& confirmCaption, const QString& message,
                    bool saving);

// The full path of a file in the folder the chooser confirmed.
QString ChosenPathOf(const QString& fileName);
