#pragma once
// The controls the windows are built from, placed and sized in twips.
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QWidget>
#include <functional>

#include "ui/twips.h"

namespace ui {

// Raster operations of PaintPicture.
enum RasterOp {
  vbSrcCopy = 0x00CC0020,    // drawn with the picture's own transparency
  vbSrcErase = 0x00440328,   // source AND NOT destination
  vbSrcPaint = 0x00EE0086,   // source OR destination
};

QFont GameFont(double points, bool bold = false);

// Geometry in twips for any control.
void PlaceTwips(QWidget* w, double left, double top, double width, double height);

// A control placed and sized in twips. The twips are kept as given and the
// pixels rounded from them each time, so a sprite moved by quarter cells ends
// where the twips say, however many moves it took.
template <class Widget>
class TwipsPlaced : public Widget {
 public:
  using Widget::Widget;
  void moveTwips(double left, double top) {
    left_ = left;
    top_ = top;
    twipsMoved();
  }
  void resizeTwips(double width, double height) {
    width_ = width;
    height_ = height;
    twipsResized();
  }
  double LeftTwips() const { return left_; }
  double TopTwips() const { return top_; }
  double WidthTwips() const { return width_; }
  double HeightTwips() const { return height_; }

 protected:
  QPoint pixelPos() const { return QPoint(Px(left_), Px(top_)); }
  QSize pixelSize() const { return QSize(Px(width_), Px(height_)); }
  virtual void twipsMoved() { this->move(pixelPos()); }
  virtual void twipsResized() { this->resize(pixelSize()); }

 private:
  double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

// A picture box: a persistent drawing surface that keeps what is painted on it.
// Its size in twips is the outer one; the border is drawn outside the drawing area.
class PictureBox : public TwipsPlaced<QWidget> {
 public:
  PictureBox(QWidget* parent, bool border = false);
  // Shows a picture and, with autoSize, takes its size.
  void setPicture(const QImage& img, bool autoSize = false);
  // Draws all of src at (x, y) twips with a raster operation.
  void PaintPicture(const QImage& src, double x, double y, int rop = vbSrcCopy);
  // A filled box from (x1, y1) to (x2, y2) twips.
  void FillBox(double x1, double y1, double x2, double y2, const QColor& colour);
  void Cls();
  void setBackColor(const QColor& c);
  const QImage& surface() const { return surface_; }
  // Sprites and labels that stand on the picture are children of the canvas.
  QWidget* canvas() { return canvas_; }
  void setBorder(bool on);

  std::function<void()> onClick;
  std::function<void()> onDblClick;
  std::function<void(int button, int shift, double x, double y)> onMouseDown;
  std::function<void(int keyCode, int shift)> onKeyDown;

 protected:
  void twipsMoved() override { applyGeometry(); }
  void twipsResized() override { applyGeometry(); }
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  friend class Canvas;
  void applyGeometry();
  void ensureSurface();
  QWidget* canvas_;
  QImage surface_;
  QColor back_ = Qt::white;
  bool border_ = false;
  bool pressed_ = false;
};

// An image sprite: a picture drawn with its transparency on a picture box. It
// takes the size of its picture.
class ImageSprite : public TwipsPlaced<QWidget> {
 public:
  explicit ImageSprite(PictureBox* on);
  void setPicture(const QImage& img);
  const QImage& Picture() const { return picture_; }
  bool Visible() const { return visible_; }
  void setVisibleFlag(bool on);
  bool Enabled() const { return enabled_; }
  void setEnabledFlag(bool on) { enabled_ = on; }

 protected:
  void twipsResized() override { resize(pixelSize().expandedTo(QSize(1, 1))); }
  void paintEvent(QPaintEvent*) override;

 private:
  using TwipsPlaced::resizeTwips;
  QImage picture_;
  bool visible_ = true;
  bool enabled_ = true;
};

// A label shows its text as written, never as markup: its texts also come from
// files (advice, stage comments, file names).
class Label : public TwipsPlaced<QLabel> {
 public:
  explicit Label(QWidget* parent, const QString& caption = QString());
  void setCaption(const QString& c) { setText(c); }
  QString Caption() const { return text(); }
  void setForeColor(const QColor& c);
  QColor ForeColor() const { return fore_; }
  void setBackColor(const QColor& c);
  QColor BackColor() const { return back_; }
  void setTransparent(bool on);
  void setBorder(bool on);
  void setCentred(bool on);
  std::function<void()> onClick;
  std::function<void()> onDblClick;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  void restyle();
  QColor fore_ = Qt::black, back_ = Qt::white;
  bool transparent_ = false, border_ = false;
};

// The text with each "&" doubled: a caption shows it as written instead of
// taking the next letter as its Alt key. UnescapeMnemonics gives it back.
QString EscapeMnemonics(const QString& text);
QString UnescapeMnemonics(const QString& caption);

// A button whose caption is shown as written, "&" included: slot captions
// carry comments from files.
template <class ButtonBase>
class LiteralCaption : public ButtonBase {
 public:
  LiteralCaption(QWidget* parent, const QString& caption) : ButtonBase(parent) { setText(caption); }
  void setText(const QString& caption) { ButtonBase::setText(EscapeMnemonics(caption)); }
  QString text() const { return UnescapeMnemonics(ButtonBase::text()); }
};

// A command button. It takes the keyboard focus from Tab, not from a click, so
// a window's Enter stays with its default button after the mouse has been used.
class Button : public LiteralCaption<QPushButton> {
 public:
  Button(QWidget* parent, const QString& caption);
  std::function<void()> onClick;
};

class ComboBox : public QComboBox {
 public:
  explicit ComboBox(QWidget* parent);
  void Clear() { clear(); }
  void AddItem(const QString& text) { addItem(text); }
  int ListCount() const { return count(); }
  int ListIndex() const { return currentIndex(); }
  void setListIndex(int i) { setCurrentIndex(i); }
  QString List(int i) const { return itemText(i); }
  QString Text() const { return currentText(); }
  // Narrows the font, keeping its height, until each of the texts fits beside
  // the drop-down arrow.
  void fitFontTo(const QStringList& texts);
};

class OptionButton : public LiteralCaption<QRadioButton> {
 public:
  OptionButton(QWidget* parent, const QString& caption);
  bool Value() const { return isChecked(); }
  void setValue(bool on) { setChecked(on); }
  void setForeColor(const QColor& c);
  std::function<void()> onClick;
};

class Frame : public QGroupBox {
 public:
  Frame(QWidget* parent, const QString& caption);
};

class ScrollBar : public QScrollBar {
 public:
  ScrollBar(QWidget* parent, Qt::Orientation o);
  int Value() const { return value(); }
  void setValue(int v) { QScrollBar::setValue(v); }
  void setRange(int min, int max) { setMinimum(min); setMaximum(max); }
  std::function<void()> onChange;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};

// A list of the files of a folder that match a pattern ("*.ANS", "*.UNT").
class FileListBox : public QListWidget {
 public:
  explicit FileListBox(QWidget* parent);
  QString Path() const { return path_; }
  void setPath(const QString& p);
  void setPattern(const QString& p);
  void Refresh();
  QString FileName() const;
  int ListIndex() const { return currentRow(); }
  void setListIndex(int i) { setCurrentRow(i); }
  std::function<void()> onClick;
  std::function<void()> onDblClick;

 private:
  QString path_, pattern_ = "*.*";
};

// A list of folders: the parents of the current folder and its sub-folders.
class DirListBox : public QListWidget {
 public:
  explicit DirListBox(QWidget* parent);
  QString Path() const { return path_; }
  void setPath(const QString& p);
  void Refresh();
  std::function<void()> onChange;

 private:
  QString path_;
};

// The drives: on this platform the file system root and the home folder.
class DriveListBox : public QComboBox {
 public:
  explicit DriveListBox(QWidget* parent);
  QString Drive() const { return currentData().toString(); }
  void setDrive(const QString& d);
  std::function<void()> onChange;
};

}  // namespace ui
