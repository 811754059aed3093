#include "slots/form_sd.h"

#include <QDir>

#include "common/game_text.h"
#include "ui/msgbox.h"

namespace {

// The "drive" a folder lies on: the home folder or the file system root.
QString driveOf(const QString& folder) {
  const QString home = QDir::homePath();
  if (folder == home || folder.startsWith(home + '/')) return home;
  return QDir::rootPath();
}
}  // namespace

QString FormSD::DesignedCaption() { return U("ステージ単位データ"); }

FormSD::FormSD(ChooserResult& result) : ui::Form(QStringLiteral("FormSD")), result_(result) {
  setCaption(DesignedCaption());
  // No control box: the chooser closes only through its two buttons.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  setClientSizeTwips(4905, 4650);
  QWidget* c = client();

  LabelMsg = new ui::Label(c, QStringLiteral("Msg"));
  LabelMsg->setTransparent(true);
  LabelMsg->setWordWrap(true);
  ui::PlaceTwips(LabelMsg, 240, 180, 2355, 540);

  ComDet = new ui::Button(c, U("決定"));
  ui::PlaceTwips(ComDet, 3030, 120, 855, 465);
  ComDet->onClick = [this] { ComDet_Click(); };
  DefaultButton = ComDet;

  ComCancel = new ui::Button(c, U("取消"));
  ui::PlaceTwips(ComCancel, 4020, 120, 765, 465);
  ComCancel->onClick = [this] { ComCancel_Click(); };
  CancelButton = ComCancel;

  FileSD = new ui::FileListBox(c);
  ui::PlaceTwips(FileSD, 360, 780, 1965, 2940);
  FileSD->onDblClick = [this] { FileSD_DblClick(); };

  DriveSD = new ui::DriveListBox(c);
  ui::PlaceTwips(DriveSD, 2640, 780, 2025, 300);

  DirSD = new ui::DirListBox(c);
  ui::PlaceTwips(DirSD, 2640, 1230, 2025, 2340);

  Label1 = new ui::Label(c, U("種類 ："));
  Label1->setTransparent(true);
  ui::PlaceTwips(Label1, 570, 4140, 675, 195);

  ComboSD = new ui::ComboBox(c);
  ui::PlaceTwips(ComboSD, 1230, 4080, 3375, 300);
  connect(ComboSD, QOverload<int>::of(&QComboBox::activated), [this] { combosd_Click(); });

  // Tab runs the file list first: arrows pick a file and Enter confirms it.
  ui::SetTabOrder({FileSD, ComDet, ComCancel, DirSD, DriveSD, ComboSD});
}

void FormSD::Form_Load() {
  move((ScreenWidthTwips() / ui::TwipsPerPixel - width()) / 2, ui::Px(2895));
  // The first use starts in the current folder; later uses where the last ended.
  const QString here = QDir::currentPath();
  DriveSD->setDrive(driveOf(here));
  DirSD->setPath(here);
  FileSD->setPath(DirSD->Path());
  DriveSD->onChange = [this] { DriveSD_Change(); };
  DirSD->onChange = [this] { DirSD_Change(); };
  ItemSet(KindFlagUnit);
}

void FormSD::Form_Unload(int& Cancel) {
  // Without a control box there is no closing but by the buttons; a close from
  // outside would leave the caller reading a stale ChooserOK.
  Cancel = 1;
}

void FormSD::ItemSet(int KindFlag) {
  ComboSD->Clear();
  for (QString& p : PatternList) p.clear();
  int n = 0;
  if (KindFlag == KindFlagUnit) {
    ComboSD->AddItem(U("柚さんステージ単位データ (*.UNT)"));
    PatternList[n++] = QStringLiteral("*.UNT");
  } else if (KindFlag == KindFlagAnswer) {
    ComboSD->AddItem(U("柚さんアンサーファイル (*.ANS)"));
    PatternList[n++] = QStringLiteral("*.ANS");
  }
  ComboSD->AddItem(U("すべてのファイル (*.*)"));
  PatternList[n] = QStringLiteral("*.*");
  ComboSD->setListIndex(0);
  FileSD->setPattern(PatternList[0]);
}

void FormSD::combosd_Click() {
  const int i = ComboSD->ListIndex();
  if (i >= 0 && i < 11 && !PatternList[i].isEmpty()) FileSD->setPattern(PatternList[i]);
}

void FormSD::DriveSD_Change() {
  // Going back after a failure only shows the drive again; the folder stays.
  if (driveFailing_) return;
  const QString drive = DriveSD->Drive();
  const QDir d(drive);
  if (d.exists() && d.isReadable()) {
    DirSD->setPath(drive);
    DirSD_Change();
    return;
  }
  ui::MsgBox(U("指定されたディヴァイスから") + U("情報を読み取れません。"), ui::vbOKOnly | ui::vbCritical,
             U("エラー"));
  DirSD->setPath(FileSD->Path());
  driveFailing_ = true;
  DriveSD->setDrive(driveOf(FileSD->Path()));
  driveFailing_ = false;
}

void FormSD::DirSD_Change() { FileSD->setPath(DirSD->Path()); }

void FormSD::FileSD_DblClick() { ComDet_Click(); }

void FormSD::ComDet_Click() {
  if (FileSD->ListIndex() < 0 && FileSD->isEnabled()) {
    ui::Beep();
    return;
  }
  result_.ChooserOK = -1;
  result_.ChosenFile = FileSD->FileName();
  result_.ChosenDir = DirSD->Path();
  Hide();
}

void FormSD::ComCancel_Click() {
  result_.ChooserOK = 0;
  Hide();
}

const ChooserResult& FormSD::Run(int kind, const QString& caption, const QString& confirmCaption,
                                 const QString& message, bool saving) {
  Load();
  ItemSet(kind);
  const QString designed = Caption();
  setCaption(caption);
  ComDet->setText(confirmCaption);
  LabelMsg->setCaption(message);
  FileSD->Refresh();
  if (saving) FileSD->setEnabled(false);
  // Each use is a new question: the focus starts again on the file list, or
  // where saving has no list, on the confirm button.
  focusFirstControl();
  ShowModal();
  if (saving) FileSD->setEnabled(true);
  setCaption(designed);
  return result_;
}
