/*
 * Plays the closing sequence as a step machine that two timers hand back and forth.
 * TimerEnding_Timer advances EndingStep and sets each scene up; for a text to be typed it switches
 * its own timer off and lets TimerStringShine_Timer add one character per tick, which then
 * switches the step timer on again. EndingStep, EndingText and TypeCount are the state the two
 * handlers share. Scenes that pause or dissolve pump events along the way, so the step timer is
 * switched off first to keep a tick from starting the next scene inside the current one.
 */
#include "ending/form_ending.h"

#include <cmath>

#include "common/art_resources.h"
#include "common/codes.h"
#include "common/game_text.h"
#include "common/music.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "ui/keys.h"
#include "ui/msgbox.h"

namespace {

constexpr int PictureWidth = 567, PictureHeight = 325;
constexpr int GridCells = 10;
constexpr double kEdgeMargin = 4;  // pixels kept free at the picture's right edge

// A picture of the right size even when the resource is missing, so the
// sequence still runs.
QImage pictureOr(const QString& name, int w, int h, const QColor& fill) {
  QImage img = ArtPicture(name);
  // A picture that is found keeps its own size; w and h only shape the filled fallback.
  if (!img.isNull()) return img;
  img = QImage(w, h, QImage::Format_ARGB32);
  img.fill(fill);
  return img;
}

// The staff roll: three groups typed one label after the other. The labels
// from `firstName` on are names, placed to the right of and below the roles.
struct StaffGroup {
  // The step that types label 0 of the group; label c belongs to step firstStep + c.
  int16_t firstStep;
  // An index, not a count: the group covers firstStep to firstStep + lastLabel inclusive.
  int16_t lastLabel;
  int16_t firstName;
  double nameDrop;  // names go further down by H / nameDrop
  int16_t staffPicture;  // PicStaff index shown beside the last name; 0: none
  // Indexed by label number. Entries after lastLabel are null and are not reached, since the step
  // range stops at lastLabel.
  const char* texts[4];
};
// The groups cover steps 7-10, 11-13 and 14-16 without a gap. Both timer handlers test for 7 to 16
// and the first dissolve follows at 17, so adding or removing a label means moving the later first
// steps and those limits as well.
const StaffGroup kStaff[3] = {
    {7, 3, 3, 6, 1, {" GAME DESIGN ", " PROGRAM ", " MUSIC ", " Team K "}},
    {11, 2, 2, 4, 2, {" ARTS ", " GAME DESIGN ", " Team K ", nullptr}},
    {14, 2, 1, 4, 0, {"Special Thanks to:", " Qt 6 ", " FluidSynth ", nullptr}},
};

// Gives null for a step outside the staff roll. StaffStep and StaffTyping dereference the result
// unchecked, so they may only be called for steps 7 to 16.
const StaffGroup* groupOfStep(int16_t step) {
  for (int g = 2; g >= 0; --g)
    if (step >= kStaff[g].firstStep && step <= kStaff[g].firstStep + kStaff[g].lastLabel) return &kStaff[g];
  return nullptr;
}

// Cells of the dissolve grid: large enough that ten of them cover the picture.
int cellSize(double lengthTwips) {
  const int px = ui::Px(lengthTwips);
  // Rounds up: 567 pixels give cells of 57 and 325 give 33, so ten cells span 570 by 330. Rounding
  // down would leave a strip at the right and bottom edges untouched.
  return (px + GridCells - 1) / GridCells;
}
}  // namespace

// ---------------------------------------------------------------------------

SizingLabel::SizingLabel(QWidget* parent) : ui::Label(parent) {
  setCentred(true);
  fit();
}

// The centre is worked out from the unrounded left_ and top_, and only the move is rounded. A
// label at 10 that grows from 101 to 110 wide keeps centre 60.5 and gets left_ 5.5. Storing the
// rounded position instead would let the text drift as it is typed.
void SizingLabel::fit() {
  const double cx = left_ + width() / 2.0, cy = top_ + height() / 2.0;
  adjustSize();
  left_ = cx - width() / 2.0;
  top_ = cy - height() / 2.0;
  move(static_cast<int>(std::lround(left_)), static_cast<int>(std::lround(top_)));
}

void SizingLabel::setCaption(const QString& text) {
  if (text == this->text()) return;
  setText(text);
  fit();
}

// Measures on a throwaway label with the same format, font, style and alignment, so StaffStep can
// learn the final width while the real label is still empty.
int SizingLabel::widthFor(const QString& text) const {
  QLabel probe;
  probe.setTextFormat(textFormat());
  probe.setText(text);
  probe.setFont(font());
  probe.setStyleSheet(styleSheet());
  probe.setAlignment(alignment());
  probe.adjustSize();
  return probe.width();
}

void SizingLabel::placeAt(double left, double top) {
  left_ = left;
  top_ = top;
  move(static_cast<int>(std::lround(left_)), static_cast<int>(std::lround(top_)));
}

// ---------------------------------------------------------------------------

FormEnding::FormEnding(Story& story, Music& music, ScreenFlow& flow)
    : ui::Form(QStringLiteral("FormEnding")), story_(story), music_(music), flow_(flow) {
  InitArtResources();
  setCaption(U("柚さん -Korimo-"));
  // No border, no control box, not in the task bar.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Base));
  setPalette(pal);
  buildControls();
  setKeyPreview(true);
  TimerEnding.onTimer = [this] { TimerEnding_Timer(); };
  TimerStringShine.onTimer = [this] { TimerStringShine_Timer(); };
}

FormEnding::~FormEnding() {
  // The timer callbacks capture this, so both timers are stopped before the members are destroyed.
  TimerEnding.setEnabled(false);
  TimerStringShine.setEnabled(false);
}

void FormEnding::buildControls() {
  QWidget* c = client();
  const char* pictures[4] = {"ending_color", "ending_grey", "ending_close_1", "ending_close_2"};
  for (int i = 0; i < 4; ++i) {
    PicEnding[i] = new ui::PictureBox(c, i == 3);
    PicEnding[i]->setBackColor(Qt::black);
    PicEnding[i]->setPicture(pictureOr(pictures[i], PictureWidth, PictureHeight, Qt::darkGray), true);
    PicEnding[i]->setVisible(i == 0);
  }

  LabelHappy = new SizingLabel(PicEnding[0]->canvas());
  LabelHappy->setFont(ui::GameFont(27.75));
  LabelHappy->setBorder(true);
  LabelHappy->setBackColor(QColor(255, 255, 192));
  LabelHappy->setForeColor(QColor(255, 0, 0));
  LabelHappy->hide();

  // These four labels are reused by every staff group. Label 3 is needed by the first group alone
  // and keeps the colours given here; setStaffColours recolours the other three.
  for (int i = 0; i < 4; ++i) {
    auto* l = new SizingLabel(PicEnding[1]->canvas());
    l->setFont(ui::GameFont(24, true));
    l->setBorder(true);
    l->setBackColor(i == 3 ? Qt::white : Qt::black);
    l->setForeColor(i == 3 ? QColor(0, 0, 128) : Qt::white);
    l->hide();
    LabelStaff[i] = l;
  }

  PicStaff[0] = new ui::PictureBox(PicEnding[1]->canvas());
  PicStaff[0]->hide();
  for (int i = 1; i <= 2; ++i) {
    // The two source pictures sit hidden on the window itself; StaffTyping copies the one it needs
    // into PicStaff[0], which lies on the staff-roll picture.
    PicStaff[i] = new ui::PictureBox(c);
    PicStaff[i]->setPicture(pictureOr(QString("staff_%1").arg(i - 1), 32, 32, Qt::lightGray), true);
    PicStaff[i]->hide();
  }

  LabelPlayTime = new SizingLabel(PicEnding[1]->canvas());
  LabelPlayTime->setFont(ui::GameFont(12, true));
  LabelPlayTime->setTransparent(true);
  LabelPlayTime->setForeColor(Qt::black);
  LabelPlayTime->setCaption(QStringLiteral("Total Playing Time : 14:02:33"));
  LabelPlayTime->hide();

  LabelEsc = new ui::Label(PicEnding[1]->canvas(), U("[ESC]:終了"));
  LabelEsc->setFont(ui::GameFont(14.25, true));
  LabelEsc->setTransparent(true);
  LabelEsc->resizeTwips(1785, 405);
  LabelEsc->hide();
}

void FormEnding::Form_Load() {
  // The window takes the size of the last closing picture.
  setClientSizeTwips(W() * ui::TwipsPerPixel, H() * ui::TwipsPerPixel);
  centreOnScreen();
}

// Both sizes are read from PicEnding[3], so they are usable only once buildControls has run.
int FormEnding::W() const { return ui::Px(PicEnding[3]->WidthTwips()); }
int FormEnding::H() const { return ui::Px(PicEnding[3]->HeightTwips()); }

double FormEnding::GetCenterOffset(int32_t Total, int32_t Size, int16_t Divisor) {
  // With a total of 567, a size of 100 and divisor 2 this gives 283.5 - 50 = 233.5. A divisor of 3
  // puts the centre a third of the way along.
  return static_cast<double>(Total) / Divisor - Size / 2.0;
}

QString FormEnding::PlayingTimeText(int32_t seconds) {
  // 50553 seconds come out as 14:02:33. Hours are not wrapped into days.
  return QStringLiteral("Total Playing Time   ") + TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds % 3600 / 60) +
         ":" + TwoDigits(seconds % 60);
}

QColor FormEnding::PaletteColour(int index) {
  static const QColor kPalette[16] = {
      {0, 0, 0},     {0, 0, 128},   {0, 128, 0},   {0, 128, 128}, {128, 0, 0},   {128, 0, 128},
      {128, 128, 0}, {192, 192, 192}, {128, 128, 128}, {0, 0, 255}, {0, 255, 0},   {0, 255, 255},
      {255, 0, 0},   {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
  };
  // The mask keeps an index outside 0..15 inside the table.
  return kPalette[index & 15];
}

// With Rnd below 1 the index runs from 0 to 14, so the white at 15 is not drawn.
QColor FormEnding::randomPaletteColour() const { return PaletteColour(static_cast<int>(platform::Rnd() * 15)); }

void FormEnding::PlaceStaffLabel(int16_t LabelNo, const QString& StaffText, int16_t XDiv, int16_t YDiv) {
  SizingLabel* l = LabelStaff[LabelNo];
  // Placed while the label still has its old text, then emptied: clearing shrinks it around the
  // centre just set, and the typed text later grows from that same point.
  l->placeAt(GetCenterOffset(W(), l->Width(), XDiv), GetCenterOffset(H(), l->Height(), YDiv));
  l->setCaption(QString());
  EndingText = StaffText;
}

// ---------------------------------------------------------------------------

void FormEnding::TimerEnding_Timer() {
  const Story& g = story_;
  const int16_t step = ++EndingStep;
  // Both ends gain two characters per step, which keeps ULAT in the middle; step 4 takes all eight
  // from each side and shows " CONGRATULATIONS !! ".
  if (step >= 0 && step <= 4) {
    // The banner grows from its middle: "ULAT", "ATULATIO", ...
    LabelHappy->setCaption(QStringLiteral(" CONGRAT").right(2 * step) + QStringLiteral("ULAT") +
                           QStringLiteral("IONS !! ").left(2 * step));
  } else if (step == 5) {
    music_.PlaySoundEffect(SoundThud);
    TimerStringShine.setEnabled(false);
    LabelHappy->setForeColor(QColor(255, 0, 0));
    TimerEnding.setEnabled(false);
    platform::DoEvents();
    platform::Sleep(10000);
    LabelHappy->hide();
    // The staff-roll picture is shown before the first one is hidden, so the bare window does not
    // appear between them.
    PicEnding[1]->show();
    PicEnding[0]->hide();
    platform::DoEvents();
    platform::Sleep(3000);
    TimerEnding.setEnabled(true);
  } else if (step == 6) {
    TimerEnding.setEnabled(false);
    SizingLabel* l = LabelStaff[0];
    l->setCaption(QStringLiteral(" STAFF "));
    l->placeAt(GetCenterOffset(W(), l->Width(), 2), GetCenterOffset(H(), l->Height(), 2));
    l->show();
    platform::DoEvents();
    platform::Sleep(4000);
    l->hide();
    platform::Sleep(1000);
    TimerEnding.setEnabled(true);
  } else if (step >= 7 && step <= 16) {
    StaffStep(step);
  } else if (step == 17) {
    TimerEnding.setEnabled(false);
    // FadeIn paints with OR, so the picture has to be blacked out before each closing picture;
    // otherwise the old and new images would mix.
    FadeOut(1);
    FadeIn(2);
    platform::DoEvents();
    platform::Sleep(8000);
    FadeOut(1);
    FadeIn(3);
    platform::DoEvents();
    platform::Sleep(2000);
    TimerEnding.setEnabled(true);
  } else if (step == 18) {
    TimerEnding.setEnabled(false);  // it stays off from here on
    PlaceStaffLabel(0, QStringLiteral("Thank You For Playing !"), 2, 2);
    LabelEsc->moveTwips((W() - ui::Px(LabelEsc->WidthTwips())) * ui::TwipsPerPixel,
                        (H() - ui::Px(LabelEsc->HeightTwips())) * ui::TwipsPerPixel);
    // The text first, so the label's own width puts it in the corner.
    LabelPlayTime->setCaption(PlayingTimeText(g.PlaySeconds));
    LabelPlayTime->placeAt(0, H() - LabelPlayTime->Height());
    LabelStaff[0]->show();
    // From here the typing timer alone drives the sequence; it types the thanks and moves on to
    // step 19 itself.
    TimerStringShine.setEnabled(true);
  }
}

void FormEnding::setStaffColours(int group) {
  switch (group) {
    case 0:
      LabelStaff[0]->setForeColor(QColor(255, 255, 0));
      LabelStaff[1]->setForeColor(QColor(0, 255, 255));
      LabelStaff[2]->setForeColor(QColor(0, 255, 0));
      break;
    case 1:
      LabelStaff[0]->setForeColor(QColor(255, 0, 0));
      LabelStaff[1]->setForeColor(QColor(255, 255, 0));
      // Label 2 stays white from here on; the third group relies on that and sets only its black
      // text.
      LabelStaff[2]->setBackColor(Qt::white);
      LabelStaff[2]->setForeColor(QColor(0, 255, 0));
      break;
    default:
      LabelStaff[0]->setForeColor(Qt::white);
      LabelStaff[2]->setForeColor(Qt::black);
      LabelStaff[1]->setForeColor(Qt::black);
      LabelStaff[1]->setBackColor(Qt::white);
      break;
  }
}

void FormEnding::StaffStep(int16_t step) {
  const StaffGroup& grp = *groupOfStep(step);
  // Step 12 falls in the group starting at 11, so c is 1 and label 1 types " GAME DESIGN ".
  const int16_t c = static_cast<int16_t>(step - grp.firstStep);
  TimerEnding.setEnabled(false);
  setStaffColours(static_cast<int>(&grp - kStaff));
  PlaceStaffLabel(c, U(grp.texts[c]), 3, 3);
  SizingLabel* l = LabelStaff[c];
  // Spreads the labels around the one-third line: label 0 goes up by an eighth of the height,
  // label 1 stays, and later ones go down by an eighth each.
  l->moveBy(0, (c - 1) * H() / 8.0);
  if (c >= grp.firstName) l->moveBy(W() / 2.5, H() / grp.nameDrop);
  // A long name, with the picture that comes beside it, stays on the picture.
  const double room = kEdgeMargin + ((c == grp.lastLabel && grp.staffPicture != 0)
                                         ? 50.0 / ui::TwipsPerPixel + ui::Px(PicStaff[grp.staffPicture]->WidthTwips())
                                         : 0.0);
  const double half = l->widthFor(U(grp.texts[c])) / 2.0, cx = l->Left() + l->Width() / 2.0;
  // The check uses the full text's width, because the label is still empty. In a 567 wide picture,
  // a centre at 415.8 with half width 160 and room 4 ends at 579.8, so the label moves left by
  // 12.8.
  if (cx + half + room > W()) l->moveBy(W() - (cx + half + room), 0);
  l->show();
  // TimerEnding stays off until StaffTyping has finished this text, so a long text cannot be cut
  // short by the next step.
  TimerStringShine.setEnabled(true);
}

void FormEnding::StaffTyping(int16_t step) {
  const StaffGroup& grp = *groupOfStep(step);
  const int16_t c = static_cast<int16_t>(step - grp.firstStep);
  ++TypeCount;
  // The tick that reaches the full length still only types; the one after it ends the text. "
  // MUSIC " has seven characters and finishes on the eighth tick.
  if (TypeCount <= EndingText.size()) {
    LabelStaff[c]->setCaption(EndingText.left(TypeCount));
    return;
  }
  // The count has to be back at zero for the next text, as StaffStep does not reset it.
  TypeCount = 0;
  platform::DoEvents();
  platform::Sleep(1500);
  TimerEnding.setEnabled(true);
  // Must come before the last DoEvents below: the next StaffStep may run inside it and switch this
  // timer on, and stopping it afterwards would leave that text untyped.
  TimerStringShine.setEnabled(false);
  if (c != grp.lastLabel) return;
  if (grp.staffPicture != 0) {
    SizingLabel* name = LabelStaff[c];
    PicStaff[0]->setPicture(PicStaff[grp.staffPicture]->surface(), true);
    PicStaff[0]->moveTwips((name->Left() + name->Width() + 50.0 / ui::TwipsPerPixel) * ui::TwipsPerPixel,
                           name->Top() * ui::TwipsPerPixel);
    PicStaff[0]->show();
    music_.PlaySoundEffect(SoundSaved);
  }
  platform::DoEvents();
  platform::Sleep(4000);
  // The labels are shared between groups, so they are hidden before events are pumped again;
  // later, this would hide the next group's first label.
  for (SizingLabel* l : LabelStaff) l->hide();
  PicStaff[0]->hide();
  // The next group's first step is due now and starts from here.
  platform::DoEvents();
}

void FormEnding::TimerStringShine_Timer() {
  const Story& g = story_;
  const int16_t step = EndingStep;
  if (step >= 0 && step <= 4) {
    LabelHappy->setForeColor(randomPaletteColour());
    // Keeps the count at zero through the banner, ready for the first staff text.
    TypeCount = 0;
  } else if (step >= 7 && step <= 16) {
    StaffTyping(step);
  } else if (step == 18) {
    ++TypeCount;
    if (TypeCount <= EndingText.size()) {
      LabelStaff[0]->setCaption(EndingText.left(TypeCount));
      return;
    }
    platform::DoEvents();
    // Set directly, since TimerEnding is off by now. Later ticks then flash the label's background
    // instead of typing.
    EndingStep = 19;
    LabelEsc->show();
    // The total is shown only for a PlayTimeKnown of -1; with another value it stays hidden.
    if (g.PlayTimeKnown == -1) LabelPlayTime->show();
  } else if (step == 19) {
    LabelStaff[0]->setBackColor(randomPaletteColour());
  }
}

void FormEnding::Form_KeyDown(int KeyCode, int) {
  if (KeyCode != ui::vbKeyEscape) return;
  // In steps 18 and 19 Esc calls EndProgram without putting the question first; earlier it takes a
  // yes.
  if (EndingStep > 17) flow_.EndProgram();
  if (ui::MsgBox(U("終了しますか？"), ui::vbYesNo, U("柚さん -Korimo-")) == ui::vbYes) flow_.EndProgram();
}

// ---------------------------------------------------------------------------
// Dissolves

void FormEnding::pickCell(bool done[GridCells][GridCells], int& col, int& row) const {
  // Retries until it hits a free cell, so it would loop forever on a full grid. Both dissolves
  // start with an empty grid and ask exactly 100 times. Rnd has to stay below 1 to keep the
  // indexes within 0..9.
  do {
    col = static_cast<int>(platform::Rnd() * GridCells);
    row = static_cast<int>(platform::Rnd() * GridCells);
  } while (done[col][row]);
  done[col][row] = true;
}

void FormEnding::FadeOut(int16_t Num) {
  ui::PictureBox* pic = PicEnding[Num];
  const int w = cellSize(pic->WidthTwips()), h = cellSize(pic->HeightTwips());
  bool done[GridCells][GridCells] = {};
  for (int n = 1; n <= GridCells * GridCells; ++n) {
    int col, row;
    pickCell(done, col, row);
    const double x = w * col * ui::TwipsPerPixel, y = h * row * ui::TwipsPerPixel;
    pic->FillBox(x, y, x + w * ui::TwipsPerPixel, y + h * ui::TwipsPerPixel, Qt::black);
    // The pause shows each cell as it turns black, about half a second in total; the last cell is
    // left to the DoEvents after the loop.
    if (n < GridCells * GridCells) {
      platform::DoEvents();
      platform::Sleep(5);
    }
  }
  platform::DoEvents();
}

void FormEnding::FadeIn(int16_t Num) {
  ui::PictureBox* pic = PicEnding[1];
  const QImage& src = PicEnding[Num]->surface();
  // The cell size comes from the target, so the source must be of equal size for its whole picture
  // to be carried over.
  const int w = cellSize(pic->WidthTwips()), h = cellSize(pic->HeightTwips());
  bool done[GridCells][GridCells] = {};
  for (int n = 1; n <= GridCells * GridCells; ++n) {
    int col, row;
    pickCell(done, col, row);
    const QImage cell = src.copy(w * col, h * row, w, h);
    pic->PaintPicture(cell, w * col * ui::TwipsPerPixel, h * row * ui::TwipsPerPixel, ui::vbSrcPaint);
    if (n < GridCells * GridCells) {
      platform::DoEvents();
      platform::Sleep(1);
    }
  }
  platform::DoEvents();
}
