#include "editor/form_edit.h"

#include <QPalette>

#include "common/art_resources.h"
#include "common/code.h"
#include "common/codes.h"
#include "common/game_text.h"
#include "common/map_blocks.h"
#include "common/map_files.h"
#include "common/stored_text.h"
#include "editor/edit_stage.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "platform/text_file.h"
#include "ui/keys.h"
#include "ui/msgbox.h"

namespace {

constexpr int TilePixels = 32;
// A palette or grid place is the 480-twip picture inside a one-pixel frame, so
// neighbouring places touch.
constexpr double ElmSize = 480, ElmPitch = 510, ElmFrame = 15;
constexpr double GridLeft = 630, GridTop = 1350;
constexpr double GroundPaletteLeft = 5940, GroundPaletteTop = 1350;
constexpr double ObjectPaletteTop = 510;
constexpr double ObjectPaletteLefts[] = {750, 1590, 2430, 3270, 4110, 4950};
constexpr double CounterLefts[] = {630, 1470, 2310, 3150};

const QColor FrameColour(64, 64, 64);
const QColor ObjectBackColour(236, 236, 236);

QImage plainTile(const QColor& colour) {
  QImage img(TilePixels, TilePixels, QImage::Format_ARGB32);
  img.fill(colour);
  return img;
}

// A dark panel behind pictures that stand one pitch apart: the gaps between
// them show as the frames.
void addBackdrop(QWidget* parent, double left, double top, double width, double height) {
  auto* w = new QWidget(parent);
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, FrameColour);
  w->setPalette(pal);
  ui::PlaceTwips(w, left, top, width, height);
}

ui::Label* addLabel(QWidget* parent, const QString& caption, double left, double top, double width, double height,
                    double points = 11.25, bool bold = false) {
  auto* l = new ui::Label(parent, caption);
  l->setFont(ui::GameFont(points, bold));
  l->moveTwips(left, top);
  l->resizeTwips(width, height);
  return l;
}

ui::Button* addButton(QWidget* parent, const QString& caption, double left, double top, double width,
                      double height, std::function<void()> onClick) {
  auto* b = new ui::Button(parent, caption);
  b->setFont(ui::GameFont(9));
  ui::PlaceTwips(b, left, top, width, height);
  b->onClick = std::move(onClick);
  return b;
}

bool isGroundCode(int code) {
  const QString text = QString::number(code);
  for (const char* c : Ground::AllCodes)
    if (text == QLatin1String(c)) return true;
  return false;
}

const QString EndQuestion = QStringLiteral("更新があります。保存して終了しますか？");
const QString EndTitle = QStringLiteral("面エディタ終了");
const QString DropNewText =
    QStringLiteral("新しいデータを作ろうとしましたが、変更がありません。\r新規作成はなかったものとします。");
const QString DropNewTitle = QStringLiteral("新規作成の破棄");
}  // namespace

FormEdit::FormEdit(Story& story, Music& music, EditorState& editor, ScreenFlow& flow)
    : ui::Form(QStringLiteral("FormEdit")), story_(story), music_(music), editor_(editor), flow_(flow) {
  setCaption(U("柚さんステージエディタ"));
  buildMenus();
  setClientSizeTwips(9675, 6630);
  buildControls();
  ShowSettings();
}

void FormEdit::ShowSettings() { mnuAnsMake->setChecked(story_.AnsMake); }

void FormEdit::buildMenus() {
  mnuData = addMenu(U("データ操作(&D)"));
  mnuSave = mnuData->addItem(U("記憶(&S)"), 'S', ui::ShiftMaskCtrl);
  mnuLoad = mnuData->addItem(U("記憶取出(&L)"), 'L', ui::ShiftMaskCtrl);
  mnuData->addSeparator();
  mnuNew = mnuData->addItem(U("新規(&N)"), 'N', ui::ShiftMaskCtrl);
  mnuData->addSeparator();
  mnuComment = mnuData->addItem(U("コメントの設定(&C)"), 'C', ui::ShiftMaskCtrl);
  mnuSave->onClick = [this] { ComSave_Click(); };
  mnuLoad->onClick = [this] { ComLoad_Click(); };
  mnuNew->onClick = [this] { ComNew_Click(); };
  mnuComment->onClick = [this] { mnuComment_Click(); };

  mnuTest = addMenu(U("テスト(&T)"));
  mnuTestPlay[0] = mnuTest->addItem(U("テストプレイ(&T)"), ui::vbKeyF1 + 4);
  mnuTestPlay[1] = mnuTest->addItem(U("記憶後にテストプレイ(&R)"), 'R', ui::ShiftMaskCtrl);
  mnuTest->addSeparator();
  mnuAnsMake = mnuTest->addItem(U("アンサー作成モード(&A)"));
  mnuTestPlay[0]->onClick = [this] { mnuTestPlay_Click(0); };
  mnuTestPlay[1]->onClick = [this] { mnuTestPlay_Click(1); };
  mnuAnsMake->onClick = [this] { mnuAnsMake_Click(); };

  mnuHelpEdit = addMenu(U("ヘルプ(&H)"));
  mnuHelpingEdit = mnuHelpEdit->addItem(U("エディタのヘルプ(&H)    F1"));
  mnuHelpingEdit->onClick = [] { ui::ShowHelp(); };
}

void FormEdit::buildControls() {
  InitArtResources();
  QWidget* c = client();

  for (int code = 0; code < ElmCount; ++code) {
    if (!IsPaletteGround(code) && !IsObjectElement(code)) continue;
    QImage img = ArtPicture(QStringLiteral("elm_%1").arg(code));
    if (img.isNull()) img = IsObjectElement(code) ? plainTile(Qt::transparent) : plainTile(QColor(128, 128, 128));
    // The eraser paints nothing over a cell.
    if (code == Element::Eraser) img = plainTile(Qt::transparent);
    elmImage_[code] = img;
  }

  LabelComment = addLabel(c, QString(), 360, 120, 1200, 285);
  LabelComment->setBorder(true);
  LabelComment->onClick = [this] { mnuComment_Click(); };

  for (int k = 0; k < 6; ++k) {
    const int code = ObjectPaletteOrder[k];
    addBackdrop(c, ObjectPaletteLefts[k], ObjectPaletteTop, ElmPitch, ElmPitch);
    auto* p = new ui::PictureBox(c);
    p->setBackColor(ObjectBackColour);
    p->moveTwips(ObjectPaletteLefts[k] + ElmFrame, ObjectPaletteTop + ElmFrame);
    p->resizeTwips(ElmSize, ElmSize);
    p->setPicture(elmImage_[code]);
    p->onClick = [this, code] { PicElm_Click(code); };
    PicElm[code] = p;
  }
  ui::Label** counters[] = {&LabelManyYF, &LabelManyRF, &LabelManyST, &LabelManyPX};
  for (int k = 0; k < 4; ++k) {
    *counters[k] = addLabel(c, QStringLiteral("0"), CounterLefts[k], 990, 735, 255);
    (*counters[k])->setCentred(true);
    (*counters[k])->setTransparent(true);
  }

  addBackdrop(c, GridLeft, GridTop, 10 * ElmPitch, 10 * ElmPitch);
  for (int i = 0; i < EditCells; ++i) {
    auto* p = new ui::PictureBox(c);
    p->moveTwips(GridLeft + ElmFrame, GridTop + ElmFrame);
    p->resizeTwips(ElmSize, ElmSize);
    p->onMouseDown = [this, i](int button, int shift, double x, double y) { PicEdit_MouseDown(i, button, shift, x, y); };
    PicEdit[i] = p;
  }

  Label1 = addLabel(c, U("左"), 6075, 330, 300, 300, 12, true);
  Label4 = addLabel(c, U("右"), 6555, 330, 300, 300, 12, true);
  Label1->setTransparent(true);
  Label4->setTransparent(true);
  addBackdrop(c, 5970 - ElmFrame, 630 - ElmFrame, ElmPitch, ElmPitch);
  addBackdrop(c, 6450 - ElmFrame, 630 - ElmFrame, ElmPitch, ElmPitch);
  PicLeft = new ui::PictureBox(c);
  PicRight = new ui::PictureBox(c);
  PicRight->setBackColor(ObjectBackColour);
  PicLeft->moveTwips(5970, 630);
  PicRight->moveTwips(6450, 630);
  PicLeft->resizeTwips(ElmSize, ElmSize);
  PicRight->resizeTwips(ElmSize, ElmSize);

  ComEnd = addButton(c, U("戻る"), 7320, 360, 735, 735, [this] { ComEnd_Click(); });
  ComConvert = addButton(c, U("テスト"), 8280, 360, 975, 765, [this] { ComConvert_Click(); });
  ComConvert->setFont(ui::GameFont(12, true));
  CancelButton = ComEnd;
  DefaultButton = ComConvert;

  addBackdrop(c, GroundPaletteLeft, GroundPaletteTop, PaletteColumns * ElmPitch, PaletteRows * ElmPitch);
  for (int col = 0; col < PaletteColumns; ++col) {
    for (int row = 0; row < PaletteRows; ++row) {
      const int code = PaletteCode(col, row);
      auto* p = new ui::PictureBox(c);
      p->moveTwips(GroundPaletteLeft + ElmFrame, GroundPaletteTop + ElmFrame);
      p->resizeTwips(ElmSize, ElmSize);
      p->setPicture(elmImage_[code]);
      p->onClick = [this, code] { PicElm_Click(code); };
      PicElm[code] = p;
    }
  }

  LabelBGM = addLabel(c, QStringLiteral("BGM No. 0"), 5970, 4170, 1275, 315, 12);
  LabelBGM->setBackColor(QColor(0xFF, 0x80, 0x80));
  LabelBGM->setBorder(true);
  LabelBGM->setCentred(true);
  VScrBGM = new ui::ScrollBar(c, Qt::Vertical);
  ui::PlaceTwips(VScrBGM, 7320, 4140, 195, 375);
  VScrBGM->setRange(0, 4);
  VScrBGM->setPageStep(1);
  VScrBGM->setValue(0);
  VScrBGM->onChange = [this] { VScrBGM_Change(); };
  Label3 = addLabel(c, U("－"), 7560, 4110, 255, 255);
  Label2 = addLabel(c, U("＋"), 7560, 4290, 255, 255);
  Label3->setTransparent(true);
  Label2->setTransparent(true);
  ComBGMTest = addButton(c, QStringLiteral("PLAY"), 5970, 4600, 700, 225, [this] { ComBGMTest_Click(); });
  ComBGMTestStop = addButton(c, QStringLiteral("STOP"), 6800, 4600, 700, 225, [this] { ComBGMTestStop_Click(); });

  Frame1 = new ui::Frame(c, U("最初にとる花"));
  Frame1->setFont(ui::GameFont(11.25));
  ui::PlaceTwips(Frame1, 5880, 5040, 1815, 1365);
  const double optLefts[] = {450, 1170}, selLefts[] = {300, 1020};
  const int selCodes[] = {Element::YellowFlower, Element::RedFlower};
  for (int k = 0; k < 2; ++k) {
    OptFirst[k] = new ui::OptionButton(Frame1, QString());
    ui::PlaceTwips(OptFirst[k], optLefts[k], 360, 300, 255);
    OptFirst[k]->onClick = [this, k] { OptFirst_Click(k); };
    PicSel[k] = new ui::PictureBox(Frame1);
    PicSel[k]->setBackColor(ObjectBackColour);
    PicSel[k]->moveTwips(selLefts[k], 660);
    PicSel[k]->resizeTwips(ElmSize, ElmSize);
    PicSel[k]->setPicture(elmImage_[selCodes[k]]);
    PicSel[k]->onClick = [this, k] { PicSel_Click(k); };
  }
  OptFirst[0]->setValue(true);

  ComSave = addButton(c, U("記憶"), 7935, 4260, 1215, 465, [this] { ComSave_Click(); });
  LabelSaveTime = addLabel(c, QString(), 7950, 4860, 1185, 255);
  LabelSaveTime->setBorder(true);
  LabelSaveTime->setCentred(true);
  ComLoad = addButton(c, U("記憶取出"), 7935, 5280, 1215, 465, [this] { ComLoad_Click(); });
  ComNew = addButton(c, U("新規"), 7950, 5850, 1215, 465, [this] { ComNew_Click(); });
  for (ui::Button* b : {ComSave, ComLoad, ComNew}) b->setFont(ui::GameFont(11.25));

  // Tab runs テスト first, so the editor opens with the focus on its default
  // button and Enter tests the stage as ever.
  ui::SetTabOrder(
      {ComConvert, ComEnd, ComSave, ComLoad, ComNew, ComBGMTest, ComBGMTestStop, OptFirst[0], OptFirst[1]});
}

void FormEdit::Form_Load() {
  centreOnScreen();
  const ui::PictureBox* anchor = PicElm[20];
  for (int col = 0; col < PaletteColumns; ++col)
    for (int row = 0; row < PaletteRows; ++row)
      PicElm[PaletteCode(col, row)]->moveTwips(anchor->LeftTwips() + col * ElmPitch, anchor->TopTwips() + row * ElmPitch);
}

QImage FormEdit::ElementPicture(int code) const {
  if (code >= 0 && code < ElmCount && !elmImage_[code].isNull()) return elmImage_[code];
  // Only a hand-made or imported block holds a ground outside the palette:
  // the play screen's tile shows it, and anything else shows as a grey tile.
  if (isGroundCode(code)) {
    const QImage img = ArtPicture(QStringLiteral("elm_%1").arg(code));
    if (!img.isNull()) return img;
  }
  return plainTile(QColor(128, 128, 128));
}

// ---- Grid, palette and brushes ----

void FormEdit::EditInitialize() {
  EditorState& g = editor_;
  const QImage base = ElementPicture(20);
  for (int i = 0; i < EditCells; ++i) {
    PicEdit[i]->moveTwips(PicEdit[0]->LeftTwips() + (i / 10) * ElmPitch, PicEdit[0]->TopTwips() + (i % 10) * ElmPitch);
    g.EditFloor[i] = QStringLiteral("20");
    g.EditItem[i] = QStringLiteral("NO");
    PicEdit[i]->setPicture(base);
  }
  g.LeftBrush = QStringLiteral("31");
  PicLeft->setPicture(ElementPicture(31));
  g.RightBrush = QStringLiteral("12");
  PicRight->setPicture(ElementPicture(Element::Stone));
  g.ManyYF = g.ManyRF = g.ManyST = g.ManyPX = 0;
  g.EditHeroCell = NoHeroCell;
  showCounters();
  story_.TestPlay = false;
  g.NewStage = 0;
  Renewal(false);
}

void FormEdit::PutElement(int CellNo, const QString& ElmCode) {
  if (CellNo < 0 || CellNo >= EditCells) return;
  PicEdit[CellNo]->PaintPicture(ElementPicture(TextValue(ElmCode.toStdString())), 0, 0);
}

void FormEdit::showCounters() {
  const EditorState& g = editor_;
  LabelManyYF->setCaption(QString::number(g.ManyYF));
  LabelManyRF->setCaption(QString::number(g.ManyRF));
  LabelManyST->setCaption(QString::number(g.ManyST));
  LabelManyPX->setCaption(QString::number(g.ManyPX));
}

void FormEdit::PutItem(int CellNo) {
  EditorState& g = editor_;
  const QString& brush = g.RightBrush;
  if (brush == QLatin1String("0")) {
    if (g.EditHeroCell >= 0 && g.EditHeroCell < EditCells) {
      const int old = g.EditHeroCell;
      g.EditItem[old] = QStringLiteral("NO");
      PutElement(old, g.EditFloor[old]);
    }
    g.EditHeroCell = static_cast<int16_t>(CellNo);
    g.EditItem[CellNo] = QStringLiteral("00");
    PutElement(CellNo, QStringLiteral("00"));
  } else if (brush == QLatin1String("17")) {
    g.EditItem[CellNo] = QStringLiteral("NO");
    PutElement(CellNo, brush);
  } else {
    int16_t* count = brush == QLatin1String("10")   ? &g.ManyYF
                     : brush == QLatin1String("11") ? &g.ManyRF
                     : brush == QLatin1String("12") ? &g.ManyST
                     : brush == QLatin1String("15") ? &g.ManyPX
                                                    : nullptr;
    if (count) {
      ++*count;
      g.EditItem[CellNo] = brush;
      PutElement(CellNo, brush);
    }
  }
  showCounters();
}

int FormEdit::CheckItemLimit() {
  if (!ItemLimitReached(editor_)) return 0;
  ui::Beep();
  return 1;
}

void FormEdit::PicElm_Click(int Index) {
  EditorState& g = editor_;
  if (IsObjectElement(Index)) {
    g.RightBrush = QString::number(Index);
    PicRight->setPicture(ElementPicture(Index));
  } else {
    g.LeftBrush = QString::number(Index);
    PicLeft->setPicture(ElementPicture(Index));
  }
}

void FormEdit::PicEdit_MouseDown(int Index, int Button, int Shift, double X, double Y) {
  (void)X;
  (void)Y;
  if (Index < 0 || Index >= EditCells) return;
  EditorState& g = editor_;
  constexpr int LeftButton = 1, RightButton = 2;
  // Every press marks the stage modified, a refused one too.
  Renewal(true);
  if (Shift == ui::ShiftMaskShift) {
    if (Button == LeftButton) {
      setMousePointer(ui::Pointer::Hourglass);
      for (int k = 0; k < EditCells; ++k) {
        g.EditFloor[k] = g.LeftBrush;
        PutElement(k, g.LeftBrush);
        if (g.EditItem[k] != QLatin1String("NO")) PutElement(k, g.EditItem[k]);
      }
      platform::DoEvents();
      setMousePointer(ui::Pointer::Default);
    } else if (Button == RightButton) {
      ui::Beep();
    }
    return;
  }
  if (Button == LeftButton) {
    g.EditFloor[Index] = g.LeftBrush;
    PutElement(Index, g.LeftBrush);
    if (g.EditItem[Index] != QLatin1String("NO")) PutElement(Index, g.EditItem[Index]);
  } else if (Button == RightButton) {
    if (CheckItemLimit() == 1) return;
    PutElement(Index, g.EditFloor[Index]);
    const QString& old = g.EditItem[Index];
    if (old == QLatin1String("12")) --g.ManyST;
    else if (old == QLatin1String("11")) --g.ManyRF;
    else if (old == QLatin1String("10")) --g.ManyYF;
    else if (old == QLatin1String("15")) --g.ManyPX;
    else if (old == QLatin1String("00")) g.EditHeroCell = NoHeroCell;
    PutItem(Index);
  }
}

// ---- Stage attributes ----

void FormEdit::Renewal(bool O) {
  EditorState& g = editor_;
  g.Renewed = O ? -1 : 0;
  g.NewStage = 0;
  setCaption(U("柚さんステージエディタ:[") + story_.MapFilePath.right(12) + QStringLiteral("](") +
             QString::number(story_.StageNo) + QStringLiteral(") ") + (O ? U("～更新あり") : QString()));
}

void FormEdit::OptFirst_Click(int Index) {
  (void)Index;
  Renewal(true);
}

void FormEdit::PicSel_Click(int Index) {
  Renewal(true);
  selectFirstFlower(Index);
}

// Selecting an option that was not selected clicks it, as the control does.
void FormEdit::selectFirstFlower(int Index) {
  if (OptFirst[Index]->Value()) return;
  OptFirst[Index]->setValue(true);
  OptFirst_Click(Index);
}

void FormEdit::VScrBGM_Change() {
  Renewal(true);
  LabelBGM->setCaption(QStringLiteral("BGM No. ") + QString::number(VScrBGM->Value()));
}

void FormEdit::ComBGMTest_Click() {
  music_.StopBgm();
  music_.BgmNo = QString::number(VScrBGM->Value());
  music_.BgmTest = -1;
  music_.PlayBgm();
  platform::DoEvents();
  music_.BgmTest = 0;
}

void FormEdit::ComBGMTestStop_Click() { music_.StopBgm(); }

void FormEdit::mnuComment_Click() {
  EditorState& g = editor_;
  for (;;) {
    QString answer = ui::InputBox(U("現在編集中のステージについてのコメントを入力してください。\r（２０文字以内）"),
                                  U("コメントの設定"), g.StageComment)
                         .left(20);
    // The block markers begin with "@", so a comment must never hold one.
    if (answer.contains(QLatin1Char('@'))) {
      ui::MsgBox(U("半角の'@'はファイル処理の問題上、使えません。"), ui::vbOKOnly | ui::vbInformation, U("エラー"));
      continue;
    }
    const QString unstorable = CharactersOutsideCp932(answer);
    if (!unstorable.isEmpty()) {
      ui::MsgBox(UnstorableCharactersMessage(unstorable));
      continue;
    }
    int lead = 0;
    while (lead < answer.size() && answer[lead] == QLatin1Char(' ')) ++lead;
    answer = answer.mid(lead);
    if (answer.isEmpty()) return;
    g.StageComment = answer;
    LabelComment->setCaption(answer);
    LabelComment->adjustSize();
    Renewal(true);
    return;
  }
}

// ---- Slot editing and storage ----

bool FormEdit::EditStart(bool chosenStored) {
  EditorState& g = editor_;
  g.StageComment = platform::NowDateTimeText();
  storedSlot_.clear();
  const platform::TextRead file = platform::ReadTextLines(story_.MapFilePath);
  // A map file that could not be read may well hold the slot: the load then
  // decides, rather than the slot opening empty and its first save burying
  // the stored stage.
  const bool unread = file.status == platform::FileStatus::NoRead || file.status == platform::FileStatus::TooLarge;
  const SlotBlock slot = unread ? SlotBlock::Stored : SlotBlockOf(MapBlocksOf(file.lines), story_.StageNo);
  // A damaged slot opens empty and is never new: its save is refused with
  // the damaged file's message, and leaving removes nothing.
  const bool found = slot != SlotBlock::Empty;
  // A stage the slot window showed that has gone since is no new slot: the
  // load says it is not there.
  // The load clears the grid itself, once it has the block.
  if (slot == SlotBlock::Stored || (chosenStored && slot == SlotBlock::Empty)) {
    setMousePointer(ui::Pointer::Hourglass);
    const bool loaded = LoadStageData(story_.StageNo);
    setMousePointer(ui::Pointer::Default);
    if (!loaded) return false;
  } else {
    EditInitialize();
  }
  setMousePointer(ui::Pointer::Hourglass);
  const bool saved = saveSlot(false);
  setMousePointer(ui::Pointer::Default);
  if (!found) g.NewStage = -1;
  LabelComment->setCaption(g.StageComment);
  LabelComment->adjustSize();
  // A stored stage the play screen would refuse is said over the editor that
  // shows it, not before it.
  if (saved && !playProblem().isEmpty()) {
    Show();
    warnUnplayable();
  }
  return true;
}

bool FormEdit::LoadStageData(int BlockNo) {
  EditorState& g = editor_;
  g.LoadOK = 0;
  const platform::TextRead file = platform::ReadTextLines(story_.MapFilePath);
  if (file.status == platform::FileStatus::NoRead || file.status == platform::FileStatus::TooLarge)
    return sayMapFileChange(BlockChange::ReadFailed);
  // A block that cannot be told apart from its neighbours is not loaded.
  if (SlotBlockOf(MapBlocksOf(file.lines), BlockNo) == SlotBlock::Damaged)
    return sayMapFileChange(BlockChange::EndMissing);
  // A block that is not there was never stored (the map file refused the
  // first save of a new slot) or another copy of the game has removed it.
  const FoundBlock found = findBlockForPlay(file.lines, BlockNo);
  if (found.status != BlockSearch::Found) {
    ui::MsgBox(U("データが見つかりません。"), ui::vbOKOnly, U("エラー"));
    return false;
  }
  // Cleared only now, so a block that cannot be loaded leaves the stage shown.
  EditInitialize();
  const EditControls controls = LoadEditLayers(found.block, g);
  for (int i = 0; i < EditCells; ++i) {
    PicEdit[i]->setPicture(ElementPicture(TextValue(g.EditFloor[i].toStdString())));
    if (g.EditItem[i] != QLatin1String("NO")) PutElement(i, g.EditItem[i]);
  }
  // Through the controls, so their handlers mark the stage modified when the
  // stored values differ from the shown ones.
  selectFirstFlower(controls.firstFlower);
  VScrBGM->setValue(controls.bgm);
  LabelBGM->setCaption(QStringLiteral("BGM No. ") + QString::number(controls.bgm));
  showCounters();
  g.LoadOK = -1;
  return true;
}

bool FormEdit::SaveStageData() { return sayMapFileChange(writeStageBlock(shownStage())); }

StageBlock FormEdit::shownStage() { return EditStageBlock(editor_, OptFirst[0]->Value(), VScrBGM->Value()); }

BlockChange FormEdit::writeStageBlock(const StageBlock& stage) {
  const int16_t blockNo = story_.TestPlay ? 0 : story_.StageNo;
  const QList<QByteArray> lines = storedBlockLines(stage, blockNo);
  const BlockChange change = ReplaceBlock(story_.MapFilePath, blockNo, lines);
  if (change == BlockChange::Done && !story_.TestPlay) storedSlot_ = lines;
  return change;
}

bool FormEdit::saveSlot(bool warnIfUnplayable) {
  Renewal(false);
  story_.TestPlay = false;
  setMousePointer(ui::Pointer::Hourglass);
  const BlockChange change = writeStageBlock(shownStage());
  setMousePointer(ui::Pointer::Default);
  // A save that did not reach the file keeps the mark, so leaving still asks;
  // the mark is back before the message says why.
  if (change != BlockChange::Done) {
    Renewal(true);
    sayMapFileChange(change);
    return false;
  }
  LabelSaveTime->setCaption(platform::NowTimeText());
  if (warnIfUnplayable) warnUnplayable();
  return true;
}

QString FormEdit::playProblem() { return stageBlockProblem(shownStage()); }

// A block opened from a hand-made or imported file may hold what the play
// screen refuses; it is stored all the same, so nothing is lost, but not
// without a word.
void FormEdit::warnUnplayable() {
  const QString problem = playProblem();
  if (!problem.isEmpty())
    ui::MsgBox(U("記憶しましたが、このステージはこのままではプレイできません。\r") + problem,
               ui::vbOKOnly | ui::vbExclamation, U("記憶"));
}

void FormEdit::ComSave_Click() { saveSlot(); }

void FormEdit::ComLoad_Click() {
  if (!LoadStageData(story_.StageNo)) return;
  LabelComment->setCaption(editor_.StageComment);
  LabelComment->adjustSize();
}

void FormEdit::ComNew_Click() {
  if (ui::MsgBox(U("表示中のものを破棄し、新規に作成します。\rよろしいですか？"), ui::vbYesNo, U("新規")) != ui::vbYes)
    return;
  setMousePointer(ui::Pointer::Hourglass);
  EditInitialize();
  Renewal(true);
  setMousePointer(ui::Pointer::Default);
}

bool FormEdit::saveOnLeaving() {
  setMousePointer(ui::Pointer::Hourglass);
  const bool saved = SaveStageData();
  if (saved) warnUnplayable();
  platform::DoEvents();
  setMousePointer(ui::Pointer::Default);
  return saved;
}

bool FormEdit::sayMapFileChange(BlockChange change) {
  if (change == BlockChange::Done) return true;
  ui::MsgBox(MapFileMessage(story_.MapFilePath, change));
  return false;
}

void FormEdit::dropNewSlot() {
  setMousePointer(ui::Pointer::Hourglass);
  sayMapFileChange(RemoveBlockIfUnchanged(story_.MapFilePath, story_.StageNo, storedSlot_));
  platform::DoEvents();
  setMousePointer(ui::Pointer::Default);
}

void FormEdit::ComEnd_Click() {
  EditorState& g = editor_;
  if (g.Renewed == 0 && g.NewStage == -1) {
    if (ui::MsgBox(DropNewText, ui::vbOKCancel, DropNewTitle) == ui::vbCancel) return;
    dropNewSlot();
  } else if (g.Renewed == -1) {
    const int answer = ui::MsgBox(EndQuestion, ui::vbYesNoCancel, EndTitle);
    if (answer == ui::vbCancel) return;
    // The edits would be lost with the editor: it stays for another try or No.
    if (answer == ui::vbYes && !saveOnLeaving()) return;
  }
  story_.TestPlay = false;
  music_.StopBgm();
  Hide();
  flow_.GoToScreen(ScreenEditStages);
}

void FormEdit::Form_Unload(int& Cancel) {
  EditorState& g = editor_;
  // Closed while its stage is on test: the test ends as the play screen's
  // close box ends it, test block and all, and that comes back here to ask.
  // The program has ended, or the editor is open again.
  if (story_.TestPlay) {
    flow_.CloseTestPlay();
    Cancel = 1;
    return;
  }
  Hide();
  if (g.Renewed == 0 && g.NewStage == -1) {
    ui::MsgBox(DropNewText, ui::vbOKOnly, DropNewTitle);
    dropNewSlot();
  } else if (g.Renewed == -1) {
    if (ui::MsgBox(EndQuestion, ui::vbYesNo, EndTitle) == ui::vbYes && !saveOnLeaving()) {
      // The edits would end with the program: the editor stays open instead.
      Cancel = 1;
      Show();
      return;
    }
  }
  flow_.EndProgram();
}

// ---- Test play and the answer-making mode ----

void FormEdit::ComConvert_Click() {
  EditorState& g = editor_;
  if (g.EditHeroCell >= EditCells) {
    ui::MsgBox(U("主人公の初期位置は必ず指定してください。"), ui::vbOKOnly, U("エラー"));
    return;
  }
  // The play screen ends the program on a block it cannot play; the test is
  // refused here instead, and the editor keeps its unsaved edits.
  const QString problem = playProblem();
  if (!problem.isEmpty()) {
    ui::MsgBox(U("このステージはテストプレイできません。\r") + problem, ui::vbOKOnly | ui::vbExclamation, U("エラー"));
    return;
  }
  // The test plays the very block stored, and its end removes just that.
  const StageBlock stage = shownStage();
  story_.TestPlay = true;
  music_.StopBgm();
  setMousePointer(ui::Pointer::Hourglass);
  const bool saved = sayMapFileChange(writeStageBlock(stage));
  setMousePointer(ui::Pointer::Default);
  // A test whose block did not reach the file does not start.
  if (!saved) {
    story_.TestPlay = false;
    return;
  }
  flow_.StartTestPlay(stage);
}

void FormEdit::mnuTestPlay_Click(int Index) {
  // "Save, then test": a save that failed has said so, and the test waits. A
  // stage that cannot be played is stored, and the refusal of the test says why.
  if (Index == 1 && !saveSlot(false)) return;
  ComConvert_Click();
}

void FormEdit::mnuAnsMake_Click() {
  story_.AnsMake = !mnuAnsMake->Checked();
  flow_.SettingsChanged();
}
