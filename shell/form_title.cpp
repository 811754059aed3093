/*
 * Builds the title window and turns its buttons and menu items into screen changes. Most handlers
 * change the shared Story if needed and then ask ScreenFlow to switch screen, save or end; the
 * game screens are not built here. The constructor has to create the menus and controls before it
 * wires the timer and copies the settings into the check marks. Apart from the handlers, a timer
 * makes the title picture blink by painting small eye pictures over it.
 */
#include "shell/form_title.h"

#include <QPainter>
#include <cmath>
#include <cstdlib>

#include "common/art_resources.h"
#include "common/code.h"
#include "common/game_caption.h"
#include "common/game_text.h"
#include "platform/system.h"
#include "ui/keys.h"
#include "ui/msgbox.h"

namespace {

constexpr int TitleWidth = 144, TitleHeight = 192;
// In pixels within the title picture. The same rectangle is cut out for the fallback open eyes and
// painted over by the blink, so the two uses must stay in step.
constexpr int EyeLeft = 30, EyeTop = 40, EyeWidth = 64, EyeHeight = 25;

// A picture of the right size even when the resource is missing, so the
// window still works.
QImage pictureOr(const QString& name, const QImage& fallback) {
  QImage img = ArtPicture(name);
  return img.isNull() ? fallback : img;
}

QImage plainTitle() {
  QImage img(TitleWidth, TitleHeight, QImage::Format_ARGB32);
  img.fill(QColor(255, 236, 200));
  return img;
}

// Works on a converted copy, so the open picture stays as it was and the painter gets a format it
// can draw on. With EyeHeight 25 the bar starts at row 11 and covers rows 11 to 13, centred on the
// middle row 12.
QImage closedEyes(const QImage& open) {
  QImage img = open.convertToFormat(QImage::Format_ARGB32);
  QPainter p(&img);
  p.fillRect(0, EyeHeight / 2 - 1, EyeWidth, 3, QColor(60, 40, 30));
  return img;
}
}  // namespace

FormTitle::FormTitle(Story& story, Music& music, ScreenFlow& flow)
    : ui::Form(QStringLiteral("FormTitle")), story_(story), music_(music), flow_(flow) {
  setCaption(U(GameCaption));
  buildMenus();
  setClientSizeTwips(4515, 3450);
  buildControls();
  TimerAnime.onTimer = [this] { TimerAnime_Timer(); };
  // Needs the menu items from buildMenus, since it sets check marks on them.
  ShowSettings();
  music_.TitleMinimised = [this] { return Minimised(); };
}

FormTitle::~FormTitle() {
  // The timer and the Music callback both capture this form. Music is only referenced here and can
  // outlive the window, so its callback must be cleared or it would call into a destroyed form.
  TimerAnime.setEnabled(false);
  music_.TitleMinimised = nullptr;
}

void FormTitle::buildControls() {
  QWidget* c = client();
  const QImage title = pictureOr(QStringLiteral("title"), plainTitle());
  PicPirolTitle = new ui::PictureBox(c);
  PicPirolTitle->moveTwips(300, 300);
  PicPirolTitle->setPicture(title, true);
  PicPirolTitle->onMouseDown = [this](int b, int s, double x, double y) { PicPirolTitle_MouseDown(b, s, x, y); };

  Label1 = new ui::Label(c, QStringLiteral("STAGE"));
  Label1->setFont(ui::GameFont(14.25));
  Label1->setTransparent(true);
  Label1->moveTwips(2760, 600);
  Label1->resizeTwips(975, 255);

  ComboStg = new ui::ComboBox(c);
  ComboStg->setFont(ui::GameFont(27.75));
  ComboStg->setEditable(false);
  ComboStg->move(ui::Px(3120), ui::Px(1080));
  ComboStg->resize(ui::Px(975), ComboStg->sizeHint().height());
  // The Gothic that stands in for the windows' font has wider digits than the
  // one the box was laid out for: two of them would run under the arrow.
  QStringList stages;
  // The font is fitted to every number up to LastStage, not just the stages open now, so it still
  // suits entries added later by FillStageList or the hidden unlock.
  for (int n = 1; n <= LastStage; ++n) stages << QString::number(n);
  ComboStg->fitFontTo(stages);

  ComCont = new ui::Button(c, QStringLiteral("PLAY"));
  ComCont->setFont(ui::GameFont(12));
  ui::PlaceTwips(ComCont, 3000, 2280, 1245, 405);
  ComCont->onClick = [this] { ComCont_Click(); };
  DefaultButton = ComCont;

  ComGoEdit = new ui::Button(c, QStringLiteral("EDIT"));
  ComGoEdit->setFont(ui::GameFont(12));
  ui::PlaceTwips(ComGoEdit, 3000, 2760, 1245, 405);
  ComGoEdit->onClick = [this] { ComGoEdit_Click(); };

  // Reached only through its menu item.
  ComStart = new ui::Button(c, U("最初からスタート"));
  ui::PlaceTwips(ComStart, 2820, 3600, 2205, 405);
  ComStart->onClick = [this] { ComStart_Click(); };
  ComStart->hide();

  // The blink's source pictures, kept below the visible area.
  const QImage eyeOpen = pictureOr(QStringLiteral("eye_1"), title.copy(EyeLeft, EyeTop, EyeWidth, EyeHeight));
  // Index 1 is the open eye and index 2 the closed one, the two the blink alternates between.
  // Without its own resource the open eye is cut from the title itself, so it matches the pixels
  // already on show, which the first erase relies on.
  const QImage eyes[3] = {pictureOr(QStringLiteral("eye_0"), eyeOpen), eyeOpen,
                          pictureOr(QStringLiteral("eye_2"), closedEyes(eyeOpen))};
  for (int i = 0; i < 3; ++i) {
    PicPirolEye[i] = new ui::PictureBox(c);
    PicPirolEye[i]->moveTwips(300 + i * 1080, 3870);
    PicPirolEye[i]->setPicture(eyes[i], true);
  }
}

void FormTitle::buildMenus() {
  using namespace ui;
  mnuGame = addMenu(U("ゲーム(&G)"));
  // Function key codes are consecutive, so vbKeyF1 + 1 is F2; the items below get F3 and F9 in the
  // same way.
  mnuStart = mnuGame->addItem(U("最初からスタート(&S)"), vbKeyF1 + 1);
  mnuContinue = mnuGame->addItem(U("続きの面からスタート(&C)"), vbKeyF1 + 2);
  mnuGame->addSeparator();
  mnuPlayTime = mnuGame->addItem(U("総プレイング時間"));
  mnuDelPlayData = mnuGame->addItem(U("プレイデータ消去"));
  mnuGame->addSeparator();
  mnuEdit = mnuGame->addItem(U("自作ステージ編集(&E)"), 'E', ShiftMaskCtrl);
  mnuOriginal = mnuGame->addItem(U("自作ステージプレイ(&O)"), 'O', ShiftMaskCtrl);
  mnuGame->addSeparator();
  mnuEnd = mnuGame->addItem(U("終了(&X)"), vbKeyF1 + 8);

  mnuConfig = addMenu(U("設定(&C)"));
  mnuBGM = mnuConfig->addItem(U("BGMあり"));
  mnuSound = mnuConfig->addItem(U("サウンドあり"));

  mnuHelp = addMenu(U("ヘルプ(&H)"));
  mnuHelpIndex = mnuHelp->addItem(U("柚さんのヘルプ(&H)    F1"));
  mnuHelp->addSeparator();
  mnuVer = mnuHelp->addItem(U("ヴァージョン情報(&V)"));

  mnuStart->onClick = [this] { mnuStart_Click(); };
  mnuContinue->onClick = [this] { mnuContinue_Click(); };
  mnuPlayTime->onClick = [this] { mnuPlayTime_Click(); };
  mnuDelPlayData->onClick = [this] { mnuDelPlayData_Click(); };
  mnuEdit->onClick = [this] { mnuEdit_Click(); };
  mnuOriginal->onClick = [this] { mnuOriginal_Click(); };
  mnuEnd->onClick = [this] { mnuEnd_Click(); };
  mnuBGM->onClick = [this] { mnuBGM_Click(); };
  mnuSound->onClick = [this] { mnuSound_Click(); };
  mnuHelpIndex->onClick = [this] { mnuHelpIndex_Click(); };
  mnuVer->onClick = [this] { mnuVer_Click(); };
}

// Selects the last entry, the highest stage: upTo 5 lists 1 to 5 and picks index 4. With upTo 0
// the list is empty and the index becomes -1, no selection.
void FormTitle::FillStageList(int16_t upTo) {
  ComboStg->Clear();
  for (int n = 1; n <= upTo; ++n) ComboStg->AddItem(QString::number(n));
  ComboStg->setListIndex(ComboStg->ListCount() - 1);
}

// Hours and minutes are left out when zero, but seconds always appear: 3725 gives 1, 2 and 5,
// while 3600 gives 1 hour and 0 seconds. When known is false the seconds value is ignored and a
// notice is returned.
QString FormTitle::PlayTimeText(int32_t seconds, bool known) {
  if (!known) return U("データが不正です。\r\n次にプレイデータを消去したときに初期化されます。");
  const int32_t h = seconds / 3600, m = (seconds % 3600) / 60, s = seconds % 60;
  // Each number has one blank before it.
  QString text = U("総プレイング時間は、");
  if (h > 0) text += QLatin1Char(' ') + QString::number(h) + U("時間");
  if (m > 0) text += QLatin1Char(' ') + QString::number(m) + U("分");
  text += QLatin1Char(' ') + QString::number(s) + U("秒です。");
  return text;
}

void FormTitle::ComCont_Click() {
  // Read from the entry's text rather than its index, so the number shown is the stage played.
  story_.StageNo = static_cast<int16_t>(TextValue(ComboStg->Text().toStdString()));
  flow_.GoToScreen(ScreenStoryPlay);
}

void FormTitle::ComStart_Click() { flow_.GoToScreen(ScreenNewGame); }
void FormTitle::mnuStart_Click() { ComStart_Click(); }

void FormTitle::mnuContinue_Click() {
  // Goes by the record and ignores whatever the stage box has selected.
  story_.StageNo = story_.StageReached;
  flow_.GoToScreen(ScreenStoryPlay);
}

void FormTitle::ComGoEdit_Click() { flow_.GoToScreen(ScreenEditStages); }
void FormTitle::mnuEdit_Click() { flow_.GoToScreen(ScreenEditStages); }
void FormTitle::mnuOriginal_Click() { flow_.GoToScreen(ScreenUserPlay); }

void FormTitle::mnuPlayTime_Click() {
  ui::MsgBox(PlayTimeText(story_.PlaySeconds, story_.PlayTimeKnown != 0), ui::vbOKOnly, U("総プレイング時間"));
}

void FormTitle::mnuDelPlayData_Click() {
  const int answer = ui::MsgBox(U("プレイデータを消去し、どのステージもクリアしていない状態にします。"),
                                ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2, U("データ消去"));
  // No is the default button, and anything but Yes leaves the record untouched.
  if (answer != ui::vbYes) return;
  // Also drops entries the hidden unlock had added.
  FillStageList(1);
  music_.PlaySoundEffect(SoundBounce);
  Story& gs = story_;
  gs.StageReached = 1;
  gs.PlaySeconds = 0;
  // Marks the time as valid again, so PlayTimeText shows zero seconds instead of its notice about
  // bad data.
  gs.PlayTimeKnown = -1;
  // What another copy saved goes too: the player asked for it.
  flow_.SavePlayInfo(RecordSave::Replace);
}

void FormTitle::PicPirolTitle_MouseDown(int Button, int Shift, double, double) {
  // The hidden unlock: three presses of the right button with exactly Ctrl and
  // Shift held (Alt not). Any other press is ignored.
  if (Button != 2 || Shift != (ui::ShiftMaskShift | ui::ShiftMaskCtrl)) return;
  // Ignored presses do not reset the count, so the three need not be consecutive.
  if (++UnlockClicks < 3) return;
  UnlockClicks = 0;
  music_.PlaySoundEffect(SoundChime);
  // Only the list grows; StageReached keeps its value, so the continue menu item still starts at
  // the real record. The findText check prevents duplicates when the unlock is repeated.
  for (int n = story_.StageReached + 1; n <= LastStage; ++n) {
    const QString entry = QString::number(n);
    if (ComboStg->findText(entry) < 0) ComboStg->AddItem(entry);
  }
}

void FormTitle::TimerAnime_Timer() {
  // State 1 is eyes closed, state 0 open. Going to 1 erases picture 1 and paints picture 2; going
  // to 0 does the reverse. The erase only works if the picture being left is exactly what is on
  // the title at that spot.
  EyeState = EyeState == 0 ? 1 : 0;
  const double x = EyeLeft * ui::TwipsPerPixel, y = EyeTop * ui::TwipsPerPixel;
  // Erasing the picture being left blacks out exactly its pixels, so the new
  // picture can be laid over it.
  PicPirolTitle->PaintPicture(PicPirolEye[std::abs(EyeState - 2)]->surface(), x, y, ui::vbSrcErase);
  PicPirolTitle->PaintPicture(PicPirolEye[EyeState + 1]->surface(), x, y, ui::vbSrcPaint);
  if (EyeState == 1) music_.PlaySoundEffect(SoundSaved);
  if (EyeState == 1) {
    TimerAnime.setInterval(200);
  } else {
    // Eyes stay open for at least 700 ms plus a random part: a draw of 0.5 gives 2000 + 700 = 2700
    // ms. The closed phase is a fixed 200 ms.
    TimerAnime.setInterval(static_cast<int>(std::nearbyint(platform::Rnd() * 4000)) + 500 + 200);
  }
}

// Takes the same route as the F1 key, so help has a single entry point.
void FormTitle::mnuHelpIndex_Click() { pressKey(ui::vbKeyF1, 0); }

void FormTitle::mnuVer_Click() {
  ui::MsgBox(U(GameCaption) + U("\r\r花を交互に摘み、PXブロックを穴に埋めてゆくパズルゲームです。"),
             ui::vbOKOnly | ui::vbInformation, U("ヴァージョン情報"));
}

void FormTitle::mnuEnd_Click() {
  music_.StopBgm();
  // Saved without Replace, unlike the deletion above, which deliberately overwrites.
  flow_.SavePlayInfo();
  flow_.EndProgram();
}

void FormTitle::ShowSettings() {
  mnuBGM->setChecked(story_.MusicOn);
  mnuSound->setChecked(story_.SoundOn);
}

void FormTitle::mnuBGM_Click() {
  // The check mark is not changed here; its present state is passed to Music before the flow is
  // told that settings changed.
  music_.ToggleMusicSetting(mnuBGM->Checked());
  flow_.SettingsChanged();
}

void FormTitle::mnuSound_Click() {
  music_.ToggleSoundSetting(mnuSound->Checked());
  flow_.SettingsChanged();
}

void FormTitle::Form_Load() { centreOnScreen(); }

void FormTitle::Form_Unload(int&) {
  // Leaving from the title always keeps the play record; the close is never cancelled.
  flow_.SavePlayInfo();
  flow_.EndProgram();
}

// Pushes the window state to Music on each resize, while the TitleMinimised callback lets Music
// ask for it at other times.
void FormTitle::Form_Resize() { music_.OnSettingsWindowResize(Minimised()); }
