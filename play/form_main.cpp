// The play screen's window, its pictures, and the set-up of a stage with its intro.
#include "play/form_main.h"

#include <QPainter>

#include "common/art_resources.h"
#include "common/codes.h"
#include "common/game_caption.h"
#include "common/map_blocks.h"
#include "common/shore_edges.h"
#include "common/stage_block.h"
#include "platform/clock.h"
#include "platform/text_file.h"
#include "play/screen_effects.h"
#include "ui/keys.h"
#include "ui/msgbox.h"

namespace {
// A stand-in for a picture the resources do not have: never a crash, and the
// field still reads.
QImage placeholderPicture(int index) {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  // Index 17 is the fallback for overlays such as the shore edges and the shadow, so a missing one
  // stays see-through instead of covering the field with a coloured square.
  if (index == 17) return img;
  QPainter p(&img);
  // Steps of 47 degrees keep neighbouring indices apart in hue: index 7 gives 329, and index 8
  // wraps round to 16.
  const QColor c = QColor::fromHsv((index * 47) % 360, 120, 200);
  p.fillRect(img.rect(), c);
  p.setPen(Qt::black);
  p.drawText(img.rect(), Qt::AlignCenter, QString::number(index));
  return img;
}

QImage loadPicture(const QString& name, int fallbackIndex) {
  const QImage img = ArtPicture(name);
  return img.isNull() ? placeholderPicture(fallbackIndex) : img;
}
}  // namespace

FormMain::FormMain(Story& story, Music& music, PlaySession& session, ScreenFlow& flow)
    : ui::Form("FormMain"), story_(story), music_(music), session_(session), flow_(flow) {
  setCaption(QString::fromUtf8(GameCaption));
  // The pictures come first because buildControls hands some of them to the sprites. The menus
  // must exist before ShowSettings marks their items.
  loadPictures();
  buildMenus();
  buildControls();
  fx_ = std::make_unique<ScreenEffects>(*this);
  TimerStageOpen.onTimer = [this] { TimerStageOpen_Timer(); };
  TimerJump.onTimer = [this] { TimerJump_Timer(); };
  TimerPlayTime.onTimer = [this] { TimerPlayTime_Timer(); };
  connectAnswerGuide();
  connectAdviceAndCompanion();
  // Made later than the title, it shows the settings as they are by then.
  ShowSettings();
}

FormMain::~FormMain() = default;

void FormMain::ShowSettings() {
  mnuBGM->setChecked(story_.MusicOn);
  mnuSound->setChecked(story_.SoundOn);
}

void FormMain::loadPictures() {
  InitArtResources();
  for (int i = 0; i < static_cast<int>(PicElm.size()); ++i) {
    PicElm[i] = ArtPicture(QString("elm_%1").arg(i));
  }
  // Every index a stage or the hero can ask for has a picture.
  const int needed[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                        20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
                        40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 60, 61,
                        62, 63, 64};
  // Indices 58, 59 and 65 to 69 may stay null; PaintTile covers that case. PicElm[0] is filled
  // from here on, so cellW and cellH measure a real tile instead of using their default.
  for (int i : needed)
    if (PicElm[i].isNull()) PicElm[i] = placeholderPicture(i);
  for (int i = 0; i < 8; ++i) {
    PicShore[i] = loadPicture(QString("shore_%1").arg(i), 17);
  }
  for (int i = 0; i < 6; ++i) PicInWater[i] = loadPicture(QString("inwater_%1").arg(i), i == 5 ? 17 : 32);
  // 65 + i here and 66 + i below only choose the number and hue of a placeholder; they are not
  // slots of PicElm.
  for (int i = 0; i < 4; ++i) PicZub[i] = loadPicture(QString("zub_%1").arg(i), 65 + i);
  for (int i = 0; i < 3; ++i) PicGuide[i] = loadPicture(QString("guide_%1").arg(i), 66 + i);
  PicShadow = loadPicture("shadow", 17);
}

void FormMain::buildMenus() {
  using namespace ui;
  mnuEndP = addMenu(QString::fromUtf8("終了(X)"));
  // Function key codes run on from F1, so plus 7 is F8 and plus 8 is F9.
  mnuToTitle = mnuEndP->addItem(QString::fromUtf8("タイトル画面へ(&T)"), vbKeyF1 + 7);
  mnuEnd = mnuEndP->addItem(QString::fromUtf8("ゲーム終了(&X)"), vbKeyF1 + 8);
  mnuConfig = addMenu(QString::fromUtf8("設定(&C)"));
  mnuBGM = mnuConfig->addItem(QString::fromUtf8("BGMあり"));
  mnuSound = mnuConfig->addItem(QString::fromUtf8("サウンドあり"));
  mnuConfig->addSeparator();
  mnuAns = mnuConfig->addItem(QString::fromUtf8("アンサーガイド"), 'A', ShiftMaskCtrl);
  mnuHelp = addMenu(QString::fromUtf8("ヘルプ(&H)"));
  mnuHelping = mnuHelp->addItem(QString::fromUtf8("柚さん操作方法のヘルプ(&H)    F1"));
  mnuHelp->addSeparator();
  mnuVersion = mnuHelp->addItem(QString::fromUtf8("ヴァージョン情報(&V)"));

  mnuToTitle->onClick = [this] { mnuToTitle_Click(); };
  mnuEnd->onClick = [this] { mnuEnd_Click(); };
  mnuBGM->onClick = [this] {
    music_.ToggleMusicSetting(mnuBGM->Checked());
    flow_.SettingsChanged();
  };
  mnuSound->onClick = [this] {
    music_.ToggleSoundSetting(mnuSound->Checked());
    flow_.SettingsChanged();
  };
  mnuHelping->onClick = [] { ui::ShowHelp(); };
  mnuVersion->onClick = [this] { mnuVersion_Click(); };
}

void FormMain::buildControls() {
  using namespace ui;
  QWidget* c = client();
  // Without this Qt would not fill the child widget with the palette's Window colour set below.
  c->setAutoFillBackground(true);
  QPalette pal = c->palette();
  pal.setColor(QPalette::Window, QColor(212, 208, 200));
  c->setPalette(pal);

  Label2 = new Label(c, "J");
  Label2->setFont(GameFont(14.25, true));
  Label2->setTransparent(true);
  Label2->moveTwips(270, 120);
  Label2->resizeTwips(255, 345);

  PicMeter = new PictureBox(c, true);
  PicMeter->moveTwips(540, 450);
  PicMeter->resizeTwips(2100, 250);
  PicMeter->setBackColor(Qt::white);
  PicMeter->Cls();

  Label1 = new Label(c, "NEXT");
  Label1->setFont(GameFont(14.25, true));
  Label1->setTransparent(true);
  Label1->moveTwips(2850, 120);
  Label1->resizeTwips(900, 345);

  PicNext = new PictureBox(c, true);
  PicNext->moveTwips(3660, 270);
  PicNext->resizeTwips(480, 480);

  ComTestEnd = new Button(c, QString::fromUtf8("戻る"));
  // The button overlaps the place of PicAdvice, so the two must not be visible together;
  // InitialTreat shows one and hides the other.
  PlaceTwips(ComTestEnd, 4350, 300, 585, 435);
  ComTestEnd->hide();
  ComTestEnd->onClick = [this] { ComTestEnd_Click(); };
  // The keyboard belongs to the field: 戻る never takes the focus, or the
  // arrows would move it and Space press it. Esc, a play key, presses it.
  ComTestEnd->setFocusPolicy(Qt::NoFocus);

  PicAdvice = new PictureBox(c, true);
  PicAdvice->moveTwips(4560, 270);
  PicAdvice->resizeTwips(510, 510);
  PicAdvice->setPicture(loadPicture("advice", 21));
  PicAdvice->setCursor(Qt::PointingHandCursor);
  PicAdvice->onKeyDown = [this](int k, int s) { PicAdvice_KeyDown(k, s); };

  PicMain = new PictureBox(c, true);
  PicMain->moveTwips(510, 930);
  PicMain->resizeTwips(4800, 4800);
  PicMain->setBackColor(Qt::black);
  PicMain->Cls();

  // Back to front: the flower and block pools, the cover, the hero with his
  // shadow, the banners, the splash, the companion and the guide mark.
  for (auto& s : ImgRFlw) s = new ImageSprite(PicMain);
  for (auto& s : ImgStone) s = new ImageSprite(PicMain);
  for (auto& s : ImgYFlw) s = new ImageSprite(PicMain);
  for (auto& s : ImgPX) s = new ImageSprite(PicMain);
  // The cover gets its size in InitialTreat, once the field's size is known. The hero and his
  // shadow are made after it and lie in front, so the intro has to hide them itself.
  LabelBlack = new Label(PicMain->canvas());
  LabelBlack->setBackColor(Qt::black);
  LabelBlack->moveTwips(0, 0);
  LabelBlack->hide();
  ImgShadow = new ImageSprite(PicMain);
  ImgShadow->setPicture(PicShadow);
  ImgPirol = new ImageSprite(PicMain);
  ImgPirol->setPicture(PicElm[Element::Hero]);

  auto banner = [&](Label*& l) {
    l = new Label(PicMain->canvas());
    l->resizeTwips(3855, 735);
    l->setBorder(true);
    l->setCentred(true);
    l->setFont(GameFont(26, true));
    l->hide();
  };
  banner(LabelMsg);
  banner(LabelStageMsg);
  // Transparent over the black cover and black to begin with, the stage banner cannot be read
  // until TimerStageOpen_Timer brightens its text.
  LabelStageMsg->setTransparent(true);
  LabelStageMsg->setForeColor(Qt::black);

  ImgInWater = new ImageSprite(PicMain);
  ImgInWater->setVisibleFlag(false);
  ImgZub = new ImageSprite(PicMain);
  ImgZub->setPicture(PicZub[0]);
  ImgZub->setVisibleFlag(false);
  ImgGuide = new ImageSprite(PicMain);
  ImgGuide->setPicture(PicGuide[0]);
  ImgGuide->setVisibleFlag(false);

  // 6240 is also what InitialTreat works out for a field 4800 twips high: 930 + 1.25 * 4800 - 690.
  // With such a field the window keeps its height when a stage is set up.
  setClientSizeTwips(5745, 6240);
}

void FormMain::Form_Load() { centreOnScreen(); }

QImage FormMain::standingPicture(int facing) const {
  // Facings 1 to 4 (left, up, right, down) give pictures 19, 3, 18 and 0. Any other value is
  // treated as 4, so entry 0 only fills the table.
  static const int standing[5] = {0, 19, 3, 18, 0};
  return PicElm[standing[(facing >= 1 && facing <= 4) ? facing : 4]];
}

// ---------------------------------------------------------------------------
// Stage set-up.

bool FormMain::InitialTreat(StageSource source) {
  const Story& g = story_;
  TimerAns.setEnabled(false);
  ImgGuide->setVisibleFlag(false);
  mnuAns->setChecked(false);

  // Brings back the whole pools, with the sprites an earlier stage hid or disabled. It must run
  // before the build, because PlaceStagePieces only switches off the sprites this stage leaves
  // over and never switches one on.
  auto restore = [](auto& pool, const QImage& pic) {
    for (auto* s : pool) {
      s->setEnabledFlag(true);
      s->setVisibleFlag(true);
      s->setPicture(pic);
    }
  };
  restore(ImgStone, PicElm[Element::Stone]);
  restore(ImgPX, PicElm[Element::PxBlock]);
  restore(ImgYFlw, PicElm[Element::YellowFlower]);
  restore(ImgRFlw, PicElm[Element::RedFlower]);

  resetTryState(session_.board());

  PicMain->resizeTwips(10 * cellW(), 10 * cellH());
  // A failed read leaves before the window is resized, the music started or the intro shown; the
  // caller learns of it only from the false.
  if (!BuildStageMap(g.StageNo, source)) return false;
  platform::DoEvents();

  // Half the spare room goes on each side: a banner 3855 wide in a field of 4800 starts about 472
  // twips in. The field must have its new size by now.
  auto centre = [&](ui::Label* l) {
    l->moveTwips((PicMain->WidthTwips() - l->WidthTwips()) / 2, (PicMain->HeightTwips() - l->HeightTwips()) / 2);
  };
  centre(LabelStageMsg);
  centre(LabelMsg);
  // The window grows to the field; 690 twips of the original outer height were
  // its caption, menu and borders.
  setClientSizeTwips(ClientWidthTwips(), static_cast<int>(PicMain->TopTwips() + 1.25 * PicMain->HeightTwips()) - 690);
  LabelBlack->resizeTwips(PicMain->WidthTwips(), PicMain->HeightTwips());

  if (g.UserMapPlay == -1 || g.TestPlay) {
    ComTestEnd->show();
    PicAdvice->hide();
    mnuEndP->setVisible(false);
  } else {
    ComTestEnd->hide();
    PicAdvice->show();
    AdviceCheck();
    mnuEndP->setVisible(true);
  }
  // ReadStageBlock sets the tune's number during the build, so the music can start only after it.
  music_.PlayBgm();
  ShowStageIntro();
  mnuAns->setEnabled(g.UserMapPlay == -1 && !g.TestPlay);
  return true;
}

bool FormMain::BuildStageMap(int16_t BlockNo, StageSource source) {
  QString rows[10];
  if (!ReadStageBlock(rows, BlockNo, source)) return false;
  Board& g = session_.board();
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 10; ++c) {
      // A row holds two characters for each cell, so column 3 is read from characters 6 and 7. The
      // maps are indexed column first, the text row first.
      const Code code(rows[r].mid(2 * c, 2).toStdString());
      PaintTile(c, r, code);
      g.GroundMap[c][r] = code;
    }
  }
  // The edges are worked out from the board and painted over the tiles, so the ground map must be
  // complete and every tile drawn first; a later tile would cover its neighbour's edge.
  PaintAllShoreEdges();
  PlaceStagePieces();
  return true;
}

bool FormMain::ReadStageBlock(QString Rows[10], int16_t BlockNo, StageSource source) {
  Board& g = session_.board();
  // A failed read returns before the board is loaded and so leaves these totals at zero.
  g.StoneTotal = g.YellowTotal = g.RedTotal = g.PxTotal = 0;
  // Another copy of the game may change the map file while this play lasts,
  // the test block above all, which every copy's test play writes: a retry
  // plays the stage this play began with.
  if (source == StageSource::MapFile || !session_.PlayedBlock()) {
    const std::optional<StageBlock> read = readPlayBlock(BlockNo);
    if (!read) return false;
    session_.setPlayedBlock(*read);
  }
  // The block is present on both paths: it was either stored just above or already kept from the
  // start of this play.
  const StageBlock& block = *session_.PlayedBlock();

  QString bgm;
  loadBoard(block, g, &bgm);
  for (int r = 0; r < 10; ++r) Rows[r] = block.rows[r];
  // The NEXT box shows the colour to be taken first, red for 1 and yellow otherwise, or the empty
  // picture when the stage has no flowers.
  const int next = g.NextFlower == 1 ? NextPictureRed : NextPictureYellow;
  PicNext->setPicture(PicElm[(g.YellowTotal + g.RedTotal > 0) ? next : NextPictureEmpty]);
  music_.BgmNo = bgm;
  return true;
}

std::optional<StageBlock> FormMain::readPlayBlock(int16_t BlockNo) {
  // A test play reads block 0, whatever stage number was asked for.
  const int wanted = story_.TestPlay ? 0 : BlockNo;
  const platform::TextRead file = platform::ReadTextLines(story_.MapFilePath);
  const QString notFound = QString::fromUtf8("データが見つかりません。");
  QString said;
  int style = ui::vbOKOnly;
  FoundBlock found;
  if (file.status == platform::FileStatus::NotFound) {
    said = notFound;
  } else if (file.status == platform::FileStatus::NoRead || file.status == platform::FileStatus::TooLarge) {
    said = QString::fromUtf8("マップファイルが読めません。");
    style |= ui::vbCritical;
  } else {
    found = findBlockForPlay(file.lines, wanted);
    // An empty text means the block was found and passed validation. It is the only sign of
    // success the code below looks at, so each failure has to put a message here.
    said = found.status == BlockSearch::NotFound ? notFound : validateStageBlock(found.block);
    if (found.status == BlockSearch::Found) style |= ui::vbCritical;
  }
  if (said.isEmpty()) return found.block;
  ui::MsgBox(said, style, QString::fromUtf8("エラー"));
  // A user stage is one of the player's files, which another copy of the game
  // may change at any moment: the slot window comes back instead. The story
  // has nowhere to go without its stage.
  if (story_.UserMapPlay != -1 || story_.TestPlay) flow_.EndProgram(ExitFatalError);
  return std::nullopt;
}

void FormMain::PlaceStagePieces() {
  const Board& g = session_.board();
  const double w = ImgPirol->WidthTwips() > 0 ? ImgPirol->WidthTwips() : cellW();
  const double h = ImgPirol->HeightTwips() > 0 ? ImgPirol->HeightTwips() : cellH();
  int yellow = 0, red = 0, stone = 0, px = 0;
  auto place = [&](auto& pool, const Code& code, int c, int r, int& counter) {
    const int n = code.lastTwoValue();
    // The sprite is picked by the number in the piece's code, not by the order of the scan. A
    // number outside the pool moves nothing but is still counted.
    if (n >= 0 && n < static_cast<int>(pool.size())) pool[n]->moveTwips(c * w, r * h);
    ++counter;
  };
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 10; ++c) {
      const Code& code = g.ObjectMap[c][r];
      switch (code.first()) {
        case 'Y': place(ImgYFlw, code, c, r, yellow); break;
        case 'R': place(ImgRFlw, code, c, r, red); break;
        case 'S': place(ImgStone, code, c, r, stone); break;
        case 'P': place(ImgPX, code, c, r, px); break;
        case 'Q':
          ImgPirol->moveTwips(c * w, r * h);
          ImgShadow->moveTwips(c * w, r * h);
          break;
        default: break;
      }
    }
  }
  auto hideFrom = [](auto& pool, int from) {
    // The count serves as the first unused sprite, which relies on pieces being numbered from 0
    // without gaps: three stones numbered 0 to 2 keep their sprites, and those from 3 on are
    // hidden. A stone numbered 5 among three would be hidden too.
    for (int i = std::max(from, 0); i < static_cast<int>(pool.size()); ++i) {
      pool[i]->setVisibleFlag(false);
      pool[i]->setEnabledFlag(false);
    }
  };
  hideFrom(ImgYFlw, yellow);
  hideFrom(ImgRFlw, red);
  hideFrom(ImgStone, stone);
  hideFrom(ImgPX, px);
}

// The intro hides the stage's pieces and shows them again; only their
// visibility changes, never whether they are enabled.
void FormMain::setPiecesVisible(bool on) {
  const Board& g = session_.board();
  // The totals come from the stage, so each is capped at its pool's size. Sprites beyond the total
  // are left alone and stay hidden, as PlaceStagePieces set them.
  for (int i = 0; i < std::min<int>(g.StoneTotal, MaxStones); ++i) ImgStone[i]->setVisibleFlag(on);
  for (int i = 0; i < std::min<int>(g.YellowTotal, MaxYellowFlowers); ++i) ImgYFlw[i]->setVisibleFlag(on);
  for (int i = 0; i < std::min<int>(g.RedTotal, MaxRedFlowers); ++i) ImgRFlw[i]->setVisibleFlag(on);
  for (int i = 0; i < std::min<int>(g.PxTotal, MaxPxBlocks); ++i) ImgPX[i]->setVisibleFlag(on);
  ImgPirol->setVisibleFlag(on);
  ImgShadow->setVisibleFlag(on);
  platform::DoEvents();
}

void FormMain::HideStagePieces() { setPiecesVisible(false); }
void FormMain::ShowStagePieces() { setPiecesVisible(true); }

void FormMain::ShowStageIntro() {
  // Play keys are held off during the intro; TimerStageOpen_Timer turns them on again when it
  // ends.
  setKeyPreview(false);
  HideStagePieces();
  LabelBlack->show();
  LabelStageMsg->show();
  LabelStageMsg->setCaption("STAGE " + QString::number(story_.StageNo));
  TimerStageOpen.setEnabled(true);
}

void FormMain::TimerStageOpen_Timer() {
  const Story& g = story_;
  ++StageOpenStep;
  // At 200 ms a tick the text goes from 32 at step 1 to 256 at step 8, capped to 255 for white.
  // Step 9 gives 288 and ends the intro, after about 1.8 seconds.
  const int level = 32 * StageOpenStep;
  if (level <= 256) {
    const int v = std::min(level, 255);
    LabelStageMsg->setForeColor(QColor(v, v, v));
    return;
  }
  TimerStageOpen.setEnabled(false);
  LabelStageMsg->hide();
  // The step and the text colour go back to their starting values so that the next intro fades in
  // from black again.
  StageOpenStep = 0;
  LabelStageMsg->setForeColor(Qt::black);
  setKeyPreview(true);
  session_.setStageRunning(true);
  // The flowers and blocks come back behind the cover, which is taken away only once they and the
  // hero are ready.
  ShowStagePieces();
  ImgPirol->setPicture(PicElm[Element::Hero]);
  session_.board().HeroFacing = 4;
  LabelBlack->hide();
  session_.setPlayActive(true);
  // Play time is counted only in story play, not for user stages or test plays, and not once the
  // play screen has been left.
  TimerPlayTime.setEnabled(g.UserMapPlay == 0 && !g.TestPlay && g.LeftPlayScreen == 0);
}

// ---------------------------------------------------------------------------
// Field painting.

void FormMain::PaintTile(int Col, int Row, const Code& ground) {
  const int index = ground.value();
  // An index outside the table or without a picture falls back to tile 30, so a bad code in a map
  // still paints something.
  const QImage& pic = (index >= 0 && index < static_cast<int>(PicElm.size()) && !PicElm[index].isNull())
                          ? PicElm[index]
                          : PicElm[30];
  PicMain->PaintPicture(pic, Col * cellW(), Row * cellH());
}

void FormMain::PaintAllShoreEdges() {
  for (const ShoreEdge& e : ShoreEdges(session_.board())) PaintShoreEdge(e.col, e.row, e.dir, e.group);
}

void FormMain::PaintShoreEdge(int16_t Col, int16_t Row, int16_t Dir, int16_t EdgeGroup) {
  // Directions 1 to 4 of group 0 use pictures 0 to 3, and those of group 1 use 4 to 7: direction 3
  // of group 1 gives 3 + 4 - 1 = 6.
  const int index = Dir + 4 * EdgeGroup - 1;
  if (index < 0 || index >= 8) return;
  PicMain->PaintPicture(PicShore[index], Col * cellW(), Row * cellH());
}
