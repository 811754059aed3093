#pragma once
// The one file chooser: a drive list, a folder list and a file list filtered by
// a list of file types. The caller sets the kind (ItemSet), the captions and the
// message, shows it modally and reads ChooserOK, ChosenDir and ChosenFile. The
// chooser itself opens and writes no file.
#include <QString>

#include "common/screen_flow.h"
#include "ui/controls.h"
#include "ui/form.h"

class FormSD : public ui::Form {
 public:
  // The chooser hands back what it was closed with into `result`.
  explicit FormSD(ChooserResult& result);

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

  // The chooser's protocol in one call: kind (ItemSet), window caption,
  // confirm-button caption and message are the caller's; for saving the file
  // list is disabled so that only a folder is chosen. The designed caption is
  // restored afterwards.
  const ChooserResult& Run(int kind, const QString& caption, const QString& confirmCaption, const QString& message,
                           bool saving);

  // The window's own caption, which the callers' captions begin with.
  static QString DesignedCaption();

 private:
  ChooserResult& result_;
  bool driveFailing_ = false;
};
