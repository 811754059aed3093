#pragma once
// The ending window: a borderless picture window that plays the congratulation
// banner, the staff roll, the closing pictures and the total playing time.
// Two timers drive it: TimerEnding moves from step to step, TimerStringShine
// types the texts and flashes the colours. Esc ends the program.
#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "common/music.h"
#include "common/screen_flow.h"
#include "common/story.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/timer.h"

// A label that sizes itself to its text and keeps its centre where it was
// placed, so a text typed into it grows equally to both sides.
class SizingLabel : public ui::Label {
 public:
  explicit SizingLabel(QWidget* parent);
  // Changes the text; the label takes the text's size around the same centre.
  void setCaption(const QString& text);
  // Puts the label's top-left corner at (left, top) pixels.
  void placeAt(double left, double top);
  void moveBy(double dx, double dy) { placeAt(left_ + dx, top_ + dy); }
  double Left() const { return left_; }
  double Top() const { return top_; }
  int Width() const { return width(); }
  // The width the label takes for a text.
  int widthFor(const QString& text) const;
  int Height() const { return height(); }

 private:
  void fit();
  double left_ = 0, top_ = 0;
};

class FormEnding : public ui::Form {
 public:
  FormEnding(Story& story, Music& music, ScreenFlow& flow);
  ~FormEnding() override;

  // The ending sequence after the last stage: the window over the play
  // screen, which hidePlayScreen hides at its moment, the record saved with
  // the last stage reached, the ending music, then the timers.
  void StartEnding(const std::function<void()>& hidePlayScreen);

  // 0: the first picture, 1: the staff-roll picture that the dissolves change,
  // 2 and 3: the closing pictures (sources only, never shown).
  std::array<ui::PictureBox*, 4> PicEnding{};
  SizingLabel* LabelHappy = nullptr;
  std::array<SizingLabel*, 4> LabelStaff{};
  // 0: the picture beside a name; 1 and 2: the staff pictures (sources only).
  std::array<ui::PictureBox*, 3> PicStaff{};
  SizingLabel* LabelPlayTime = nullptr;
  ui::Label* LabelEsc = nullptr;
  ui::Timer TimerEnding{800};
  ui::Timer TimerStringShine{50};

  // Characters typed so far; kept by TimerStringShine for the whole run.
  int16_t TypeCount = 0;
  // The step of the sequence (-1 before the first), and the text being typed.
  int16_t EndingStep = 0;
  QString EndingText;

  // Width and height of the ending pictures in pixels; also the window's size.
  int W() const;
  int H() const;

  // Blacks out PicEnding(Num) cell by cell in random order.
  void FadeOut(int16_t Num);
  // Reveals PicEnding(Num)'s picture on PicEnding(1) cell by cell (painted
  // with OR, so it comes out exactly over black).
  void FadeIn(int16_t Num);

  void TimerEnding_Timer();
  void TimerStringShine_Timer();
  void Form_Load() override;
  void Form_KeyDown(int KeyCode, int Shift) override;

  // The left (or top) edge that puts the centre of a thing of length Size at
  // Total / Divisor.
  static double GetCenterOffset(int32_t Total, int32_t Size, int16_t Divisor);
  // "Total Playing Time   hh:mm:ss", each number at least two digits.
  static QString PlayingTimeText(int32_t seconds);
  // A colour of the 16-colour palette, 0..15.
  static QColor PaletteColour(int index);

 private:
  Story& story_;
  Music& music_;
  ScreenFlow& flow_;
  void buildControls();
  void PlaceStaffLabel(int16_t LabelNo, const QString& StaffText, int16_t XDiv, int16_t YDiv);
  void StaffStep(int16_t step);
  void StaffTyping(int16_t step);
  void setStaffColours(int group);
  QColor randomPaletteColour() const;
  // The cell order of the dissolves: a random cell not done yet.
  void pickCell(bool done[10][10], int& col, int& row) const;
};
