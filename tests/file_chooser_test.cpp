// The file chooser: file kinds and patterns, folders and drives, confirm and
// cancel, and the protocol its callers follow.
#include <QDir>

#include "tests/slot_fixture.h"
#include "ui/keys.h"

using namespace ui;

// Drives the chooser window through its own controls and handlers and checks what it leaves in the
// slot window's chooser record: ChooserOK, ChosenFile and ChosenDir. The fixture fills a temporary
// folder and shows the window there without a modal wait, so a test can act and look step by step.
// Handlers such as ComDet_Click are mostly called directly; the last test goes through Run, where
// a modal responder plays the user.
class FileChooserTest : public SlotTest {
 protected:
  void SetUp() override {
    SlotTest::SetUp();
    ASSERT_TRUE(QDir(dir.path()).mkpath("files/sub"));
    for (const char* name : {"b.UNT", "a.unt", "c.ANS", "d.txt"}) touch(path(QString("files/") + name));
    touch(path("files/sub/e.UNT"));
    sd().Load();
    show(files_);
  }
  // The base class, with its dir, is constructed before this initializer runs, so the path can be
  // taken here; the folder itself exists only after SetUp.
  const QString files_ = QDir(dir.path()).absoluteFilePath("files");
  // Returns void because ASSERT_TRUE needs that; a failed open leaves only this helper, not the
  // calling test.
  static void touch(const QString& p) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // The chooser shown (without a modal wait) in a folder.
  void show(const QString& folder) {
    sd().DirSD->setPath(folder);
    sd().DirSD_Change();
    sd().Show();
  }
  QStringList files() {
    QStringList out;
    for (int i = 0; i < sd().FileSD->count(); ++i) out << sd().FileSD->item(i)->text();
    return out;
  }
  QStringList types() {
    QStringList out;
    for (int i = 0; i < sd().ComboSD->ListCount(); ++i) out << sd().ComboSD->List(i);
    return out;
  }
};

TEST_F(FileChooserTest, KindsGiveTheirTypesAndPatterns) {
  const QString all = U("すべてのファイル (*.*)");
  struct Case {
    int kind;
    QStringList types;
    QStringList files;
  };
  // The mixed-case names show that patterns ignore case: *.UNT lists both a.unt and b.UNT. Kind 3
  // offers just the all-files type, as 0 does.
  const Case cases[] = {
      {0, {all}, {"a.unt", "b.UNT", "c.ANS", "d.txt"}},
      {KindFlagUnit, {U("柚さんステージ単位データ (*.UNT)"), all}, {"a.unt", "b.UNT"}},
      {KindFlagAnswer, {U("柚さんアンサーファイル (*.ANS)"), all}, {"c.ANS"}},
      {3, {all}, {"a.unt", "b.UNT", "c.ANS", "d.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    sd().ItemSet(c.kind);
    EXPECT_EQ(types(), c.types);
    EXPECT_EQ(sd().ComboSD->Text(), c.types.first());
    EXPECT_EQ(files(), c.files);
  }
  sd().ItemSet(KindFlagUnit);
  // Index 1 is the all-files type, so the unit pattern gives way and all four files are listed
  // again.
  sd().ComboSD->setListIndex(1);
  sd().combosd_Click();
  EXPECT_EQ(files(), QStringList({"a.unt", "b.UNT", "c.ANS", "d.txt"}));
}

TEST_F(FileChooserTest, ConfirmNeedsAFileUnlessOnlyAFolderIsChosen) {
  slotWindow().chooser.ChooserOK = 0;
  const int beeps = BeepCount();
  sd().ComDet_Click();
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_TRUE(sd().Visible());
  EXPECT_EQ(slotWindow().chooser.ChooserOK, 0);

  // A disabled file list marks a folder-only choice: the same click that beeped with no file
  // selected now confirms, and ChosenDir alone carries the result.
  sd().FileSD->setEnabled(false);
  sd().ComDet_Click();
  sd().FileSD->setEnabled(true);
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_FALSE(sd().Visible());
  EXPECT_EQ(slotWindow().chooser.ChooserOK, -1);
  EXPECT_EQ(slotWindow().chooser.ChosenDir, files_);
}

TEST_F(FileChooserTest, DoubleClickOnAFileConfirmsIt) {
  show(path("files/sub"));
  ASSERT_EQ(files(), QStringList({"e.UNT"}));
  QListWidgetItem* item = sd().FileSD->item(0);
  const QPoint at = sd().FileSD->visualItemRect(item).center();
  // Item views take mouse events on their viewport. The press must come first: Qt treats a double
  // click on an item that was not pressed before as a mere press, and nothing would be confirmed.
  QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(sd().FileSD->viewport(), &press);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(sd().FileSD->viewport(), &dbl);
  EXPECT_FALSE(sd().Visible());
  EXPECT_EQ(slotWindow().chooser.ChooserOK, -1);
  EXPECT_EQ(slotWindow().chooser.ChosenFile, "e.UNT");
  EXPECT_EQ(slotWindow().chooser.pathOf(slotWindow().chooser.ChosenFile), QDir(path("files/sub/e.UNT")).absolutePath());
}

TEST_F(FileChooserTest, CancelKeepsTheLastChoice) {
  slotWindow().chooser.ChosenFile = "old.UNT";
  slotWindow().chooser.ChosenDir = "/old";
  slotWindow().chooser.ChooserOK = -1;
  // With a file selected, a cancel that stored the selection would overwrite old.UNT. Callers must
  // test ChooserOK, since the earlier names stay in place.
  sd().FileSD->setListIndex(0);
  sd().pressKey(vbKeyEscape);
  EXPECT_FALSE(sd().Visible());
  EXPECT_EQ(slotWindow().chooser.ChooserOK, 0);
  EXPECT_EQ(slotWindow().chooser.ChosenFile, "old.UNT");
  EXPECT_EQ(slotWindow().chooser.ChosenDir, "/old");
}

TEST_F(FileChooserTest, AnUnreadableDriveReturnsToTheFolderShownBefore) {
  const QString before = sd().FileSD->Path();
  sd().DriveSD->setDrive("/no-such-drive");
  ASSERT_FALSE(ui::AskedMessages().empty());
  const auto& m = ui::AskedMessages().back();
  EXPECT_EQ(m.prompt, U("指定されたディヴァイスから情報を読み取れません。"));
  EXPECT_EQ(m.style, int(vbOKOnly | vbCritical));
  EXPECT_EQ(m.title, U("エラー"));
  // Going back to the former drive must not raise the error a second time.
  EXPECT_EQ(ui::AskedMessages().size(), 1u) << "asked once";
  EXPECT_EQ(sd().DirSD->Path(), before);
  EXPECT_EQ(sd().FileSD->Path(), before);
  EXPECT_NE(sd().DriveSD->Drive(), "/no-such-drive");

  // The root of the file system is a drive; its folder already ends with the separator.
  sd().DriveSD->setDrive(QDir::homePath());
  EXPECT_EQ(sd().DirSD->Path(), QDir::homePath());
  sd().DriveSD->setDrive(QDir::rootPath());
  EXPECT_EQ(sd().DirSD->Path(), QDir::rootPath());
  EXPECT_EQ(sd().FileSD->Path(), QDir::rootPath());
  sd().FileSD->setEnabled(false);
  sd().ComDet_Click();
  sd().FileSD->setEnabled(true);
  // Always putting a separator between folder and name would give //x.UNT here.
  EXPECT_EQ(slotWindow().chooser.pathOf("x.UNT"), "/x.UNT");
}

TEST_F(FileChooserTest, CallersSetTheCaptionsAndGetTheDesignedOneBack) {
  sd().Hide();
  const QString designed = sd().Caption();
  bool listEnabled = true;
  QString det, msg;
  // Runs while Run is waiting, so it records the captions and the list state that hold only during
  // the call, then confirms.
  ui::SetModalResponder("FormSD", [&](ui::Form&) {
    chooserCaptions << sd().Caption();
    listEnabled = sd().FileSD->isEnabled();
    det = sd().ComDet->text();
    msg = sd().LabelMsg->Caption();
    sd().ComDet_Click();
  });
  // The last argument disables the file list for this call, which is why the responder can confirm
  // with no file selected. Run enables the list again and restores the caption before returning.
  EXPECT_TRUE(forms().SD().Run(KindFlagUnit, designed + U("の保存"), U("保存"), "[x.UNT]", true).ChooserOK);
  EXPECT_EQ(chooserCaptions, QStringList({U("ステージ単位データの保存")}));
  EXPECT_FALSE(listEnabled) << "saving chooses a folder only";
  EXPECT_TRUE(sd().FileSD->isEnabled());
  EXPECT_EQ(det, U("保存"));
  EXPECT_EQ(msg, "[x.UNT]");
  EXPECT_EQ(sd().Caption(), designed);

  chooserCancels();
  EXPECT_FALSE(forms().SD().Run(KindFlagAnswer, U("アンサーファイルの読込"), U("読込"), "m", false).ChooserOK);
  EXPECT_EQ(sd().Caption(), designed);
  // Unlike the window caption, the button text is not restored, even after a cancel, so each
  // caller has to pass its own.
  EXPECT_EQ(sd().ComDet->text(), U("読込")) << "the next caller sets its own";
  EXPECT_EQ(sd().PatternList[0], "*.ANS");
}
