#include "slots/form_select.h"

#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "common/game_text.h"
#include "common/map_blocks.h"
#include "common/stage_block.h"
#include "platform/clock.h"
#include "slots/stage_catalogue.h"
#include "ui/keys.h"

namespace {

int buttonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
  }
}
int shiftOf(Qt::KeyboardModifiers m) {
  return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0);
}
}  // namespace

void SlotOption::setForeColor(const QColor& c) {
  fore_ = c;
  ui::OptionButton::setForeColor(c);
}

void SlotOption::mousePressEvent(QMouseEvent* e) {
  if (onMouseDown)
    onMouseDown(buttonOf(e->button()), shiftOf(e->modifiers()), e->position().x() * ui::TwipsPerPixel,
                e->position().y() * ui::TwipsPerPixel);
  ui::OptionButton::mousePressEvent(e);
}

void SlotOption::mouseDoubleClickEvent(QMouseEvent* e) {
  ui::OptionButton::mouseDoubleClickEvent(e);
  if (e->button() == Qt::LeftButton && onDblClick) onDblClick();
}

// A comment longer than the button ends in an ellipsis where it is painted,
// not in a cut character; the caption itself stays whole.
void SlotOption::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  const QRect room = style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, this);
  opt.text = ui::EscapeMnemonics(fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
  p.drawControl(QStyle::CE_RadioButton, opt);
}

FormSelect::FormSelect(Story& story, Music& music, SlotState& slotWindow, ScreenFlow& flow)
    : ui::Form(QStringLiteral("FormSelect")), story_(story), music_(music), slots_(slotWindow), flow_(flow) {
  setCaption(U("ステージの選択"));
  // No control box: the window closes only through OK and the back button.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  buildMenus();
  setClientSizeTwips(8685, 5910);
  buildControls();
}

void FormSelect::buildControls() {
  QWidget* c = client();
  const QFont font = ui::GameFont(12);

  LabelMap = new ui::Label(c, QStringLiteral("MAP FILE No.0"));
  LabelMap->setFont(font);
  LabelMap->setTransparent(true);
  // Up to the scroll bar: the stand-in Gothic is wider than the label was
  // drawn for, and "No.5" would lose its digit.
  ui::PlaceTwips(LabelMap, 660, 180, 2370 - 660, 285);

  HScrMap = new ui::ScrollBar(c, Qt::Horizontal);
  HScrMap->setRange(1, 5);
  HScrMap->setValue(1);
  ui::PlaceTwips(HScrMap, 2370, 150, 555, 345);
  HScrMap->onChange = [this] { HScrMap_Change(); };

  ComDelete = new ui::Button(c, U("削除"));
  ComDelete->setFont(font);
  ComDelete->setStyleSheet(QStringLiteral("background-color:#808080;"));
  ui::PlaceTwips(ComDelete, 5010, 180, 885, 405);
  ComDelete->onClick = [this] { ComDelete_Click(); };

  ComCancel = new ui::Button(c, U("戻る"));
  ComCancel->setFont(font);
  ui::PlaceTwips(ComCancel, 6060, 180, 885, 405);
  ComCancel->onClick = [this] { ComCancel_Click(); };
  CancelButton = ComCancel;

  ComOK = new ui::Button(c, U("決定"));
  ComOK->setFont(font);
  ui::PlaceTwips(ComOK, 7170, 90, 945, 495);
  ComOK->onClick = [this] { ComOK_Click(); };
  DefaultButton = ComOK;

  FrameMap = new ui::Frame(c, QString());
  FrameMap->setFont(font);
  ui::PlaceTwips(FrameMap, 330, 690, 7845, 4665);
  for (int i = 1; i <= 30; ++i) {
    OptStage[i] = new SlotOption(FrameMap);
    OptStage[i]->onDblClick = [this, i] { OptStage_DblClick(i); };
    OptStage[i]->onMouseDown = [this, i](int b, int s, double x, double y) { OptStage_MouseDown(i, b, s, x, y); };
  }

  // The window is worked from the keyboard too: Tab runs OK, back, delete,
  // the map number, then the slots.
  HScrMap->setFocusPolicy(Qt::StrongFocus);
  ui::SetTabOrder({ComOK, ComCancel, ComDelete, HScrMap, OptStage[1]});
  for (int i = 2; i <= 30; ++i) QWidget::setTabOrder(OptStage[i - 1], OptStage[i]);

  Label1 = new ui::Label(c, U("右クリックで、ステージデータの　「コピー」、「貼り付け」作業が行えます。"));
  Label1->setTransparent(true);
  ui::PlaceTwips(Label1, 570, 5490, 5565, 255);
}

void FormSelect::buildMenus() {
  mnuOption = addMenu(U("オプション(&O)"));
  mnuUNTLoad = mnuOption->addItem(U("ここにステージ単位データ (*.UNT)を読込む"), 'I', ui::ShiftMaskCtrl);
  mnuUNTLoad->onClick = [this] { mnuUNTLoad_Click(); };
  mnuUNTSave = mnuOption->addItem(U("これをステージ単位データ (*.UNT)として保存"), 'O', ui::ShiftMaskCtrl);
  mnuUNTSave->onClick = [this] { mnuUNTSave_Click(); };
  mnuOption->addSeparator();
  mnuAllClear = mnuOption->addItem(U("このマップファイル内のステージデータをすべて消去"));
  mnuAllClear->onClick = [this] { mnuAllClear_Click(); };
  mnuHelp = addMenu(U("ヘルプ(&H)"));
  mnuHelpStage = mnuHelp->addItem(U("「ステージの選択」に関するヘルプ    F1"));
  mnuHelpStage->onClick = [this] { mnuHelpStage_Click(); };
}

void FormSelect::Form_Load() {
  centreOnScreen();
  // It opens with the focus on OK; later openings keep the focus it was left with.
  ComOK->setFocus();
  // Three columns of ten, placed once.
  for (int i = 1; i <= 30; ++i)
    ui::PlaceTwips(OptStage[i], ((i - 1) / 10) * 2500 + 300, ((i - 1) % 10) * 420 + 350, 2475, 285);
}

void FormSelect::Form_Unload(int& Cancel) {
  // Only OK and the back button close the window, so SelectOK always says which.
  Cancel = 1;
}

int16_t FormSelect::ShownMap() const { return static_cast<int16_t>(HScrMap->Value()); }

int16_t FormSelect::SelectedSlot() const {
  for (int16_t i = 1; i <= 30; ++i)
    if (OptStage[i]->Value()) return i;
  return 0;
}

int16_t FormSelect::slotToWorkOn() {
  const int16_t slot = SelectedSlot();
  if (slot == 0) music_.PlaySoundEffect(SoundRefuse);
  return slot;
}

void FormSelect::ShowSlotCaptions() {
  const SlotState& g = slots_;
  const int16_t m = ShownMap();
  LabelMap->setCaption("MAP FILE No." + QString::number(m));
  for (int i = 1; i <= 30; ++i) {
    OptStage[i]->setText(g.StageCaption[m][i]);
    const bool source = g.CopyMarked == -1 && g.CopyMapNo[0] == m && g.CopyStageNo[0] == i;
    OptStage[i]->setForeColor(source ? Qt::red : Qt::black);
  }
}

void FormSelect::HScrMap_Change() { ShowSlotCaptions(); }

void FormSelect::ComOK_Click() {
  Story& g = story_;
  refreshStaleCatalogue();
  // With no slot selected there is nothing to hand back: a slot chosen for
  // another purpose earlier must not be opened unasked.
  const int16_t slot = slotToWorkOn();
  if (slot == 0) return;
  g.StageNo = slot;
  if (IsEmptySlotCaption(OptStage[slot]->text()) && g.UserMapPlay == -1) {
    music_.PlaySoundEffect(SoundRefuse);
    return;
  }
  if (!slotCanBeOpened(ShownMap(), slot)) return;
  slots_.ChosenStored = !IsEmptySlotCaption(slots_.StageCaption[ShownMap()][slot]);
  Hide();
  g.MapFilePath = MapFileOf(g.DataDir, ShownMap());
}

void FormSelect::OptStage_DblClick(int Index) {
  (void)Index;  // the first click of the double-click has selected it
  ComOK_Click();
}

void FormSelect::ComCancel_Click() {
  slots_.SelectOK = 0;
  Hide();
}

void FormSelect::mnuHelpStage_Click() { pressKey(ui::vbKeyF1); }

void FormSelect::refreshStaleCatalogue() {
  if (!StageCatalogueOutOfDate(slots_, story_.DataDir)) return;
  BuildStageCatalogue(slots_, story_.DataDir);
  ShowSlotCaptions();
}

bool FormSelect::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && Visible()) refreshStaleCatalogue();
  return ui::Form::event(e);
}

bool FormSelect::slotCanBeOpened(int16_t m, int16_t slot) {
  const QString map = MapFileOf(story_.DataDir, m);
  const platform::TextRead file = platform::ReadTextLines(map);
  BlockChange refused = BlockChange::Done;
  if (file.status == platform::FileStatus::NoRead || file.status == platform::FileStatus::TooLarge) {
    refused = BlockChange::ReadFailed;
  } else if (file.status != platform::FileStatus::NotFound) {
    // The slot as every part of the game sees it: a damaged block, or one the
    // window shows that has gone.
    const MapBlocks blocks = MapBlocksOf(file.lines);
    const SlotBlock held = SlotBlockOf(blocks, slot);
    const FoundBlock found = findBlockForPlay(file.lines, blocks, slot);
    const bool whole = held == SlotBlock::Stored;  // with its 19 lines, so its head is never the file's last
    const bool shown = !IsEmptySlotCaption(slots_.StageCaption[m][slot]);
    if (!whole && (shown || held != SlotBlock::Empty)) refused = BlockChange::EndMissing;
    // A stage the play screen would refuse is refused here, with the play
    // screen's words, so the player picks another instead of the game ending.
    if (whole && story_.UserMapPlay == -1) {
      const QString problem = validateStageBlock(found.block);
      if (!problem.isEmpty()) {
        ui::MsgBox(problem, ui::vbOKOnly | ui::vbCritical, QString::fromUtf8("エラー"));
        return false;
      }
    }
  }
  if (refused == BlockChange::Done) return true;
  ui::MsgBox(MapFileMessage(map, refused));
  return false;
}

BlockChange FormSelect::changeMapFile(int16_t m, const std::function<BlockChange()>& change) {
  const QString map = MapFileOf(story_.DataDir, m);
  const platform::FileChangeLock lock(map);
  if (!lock.held()) return BlockChange::WriteFailed;
  const bool upToDate = platform::StampOf(map) == slots_.MapStamp[m];
  const BlockChange result = change();
  if (upToDate) slots_.MapStamp[m] = platform::StampOf(map);
  return result;
}

void FormSelect::ShowStageSelect() {
  Load();
  slots_.CopyMarked = 0;
  BuildStageCatalogue(slots_, story_.DataDir);
  ShowSlotCaptions();
  platform::DoEvents();
  // A chosen slot opens the editor or the play screen, a cancel the title.
  ShowModal(true);
}
