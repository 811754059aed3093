/*
 * Qt widgets, several of them placed and sized in twips, that report events through plain
 * callbacks such as onClick; a callback may stay unset and is looked up when the event comes. A
 * PictureBox keeps its drawing in an off-screen image: the drawing calls change surface_ and ask
 * the child Canvas to repaint, and Canvas copies the image to the screen. Sprites are children of
 * that canvas, so they lie over the drawing without altering it. The file, folder and drive lists
 * do not update one another; the owner passes a new path on from onChange.
 */
#include "ui/controls.h"

#include <QDir>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

#include "platform/clock.h"
#include "ui/twips.h"

namespace ui {

QFont GameFont(double points, bool bold) {
  // The windows name a proportional Japanese Gothic; IPA P Gothic stands in for it.
  QFont f(QStringLiteral("IPAPGothic"));
  // Without the named font, the hint steers Qt to another sans-serif face.
  f.setStyleHint(QFont::SansSerif);
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

void PlaceTwips(QWidget* w, double left, double top, double width, double height) {
  w->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

// Other buttons, such as the side ones, give 0, and onMouseDown is still called with that.
static int mouseButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
  }
}
// The values are bits that add up: Shift with Alt gives 1 | 4 = 5.
static int shiftOfMods(Qt::KeyboardModifiers m) {
  return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0);
}

class Canvas : public QWidget {
 public:
  Canvas(PictureBox* owner) : QWidget(owner), owner_(owner) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The background goes first, because the surface may still be null or smaller than the canvas.
    p.fillRect(rect(), owner_->back_);
    if (!owner_->surface_.isNull()) p.drawImage(0, 0, owner_->surface_);
  }

 private:
  PictureBox* owner_;
};

PictureBox::PictureBox(QWidget* parent, bool border) : TwipsPlaced(parent), border_(border) {
  canvas_ = new Canvas(this);
  setFocusPolicy(Qt::ClickFocus);
}

void PictureBox::setBorder(bool on) {
  border_ = on;
  applyGeometry();
}

// The twips size is that of the inside; a border adds 2 pixels on each side. A bordered box of 100
// by 80 pixels becomes a widget of 104 by 84 with the canvas at (2, 2). The border is nothing but
// the box's own grey background showing round the canvas, so autoFillBackground() also tells
// whether it is on already.
void PictureBox::applyGeometry() {
  const int b = border_ ? 2 : 0;
  const QSize inside = pixelSize();
  const QRect outer(pixelPos(), inside + QSize(2 * b, 2 * b));
  if (geometry() != outer) setGeometry(outer);
  const QRect inner(QPoint(b, b), inside);
  if (canvas_->geometry() != inner) canvas_->setGeometry(inner);
  if (autoFillBackground() != border_) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(64, 64, 64));
    setPalette(pal);
    setAutoFillBackground(border_);
  }
  ensureSurface();
}

// Brings the surface to the present pixel size. The old drawing is kept from the top left corner:
// growing adds background colour at the right and bottom, shrinking cuts there.
void PictureBox::ensureSurface() {
  const QSize want = pixelSize();
  if (surface_.size() == want) return;
  // At least 1 by 1, since an empty size would give a null image that cannot be painted on.
  QImage next(want.expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
  next.fill(back_);
  if (!surface_.isNull()) {
    QPainter p(&next);
    p.drawImage(0, 0, surface_);
  }
  surface_ = next;
}

void PictureBox::setPicture(const QImage& img, bool autoSize) {
  if (autoSize) resizeTwips(Twips(img.width()), Twips(img.height()));
  // Clearing first leaves the background colour wherever the picture is transparent or does not
  // reach.
  surface_.fill(back_);
  PaintPicture(img, 0, 0, vbSrcCopy);
}

// Pixels already on the surface keep their colour; the new one reaches them with the next Cls() or
// setPicture().
void PictureBox::setBackColor(const QColor& c) {
  back_ = c;
  canvas_->update();
}

void PictureBox::Cls() {
  surface_.fill(back_);
  canvas_->update();
}

// vbSrcCopy paints normally, so translucent source pixels blend with what is there. The other
// operations combine colour bits and ignore the source's alpha: vbSrcErase gives source AND NOT
// surface (FFFFFF on 0000FF gives FFFF00), and any other value is taken as OR (0000FF on 00FF00
// gives 00FFFF).
void PictureBox::PaintPicture(const QImage& src, double x, double y, int rop) {
  if (src.isNull()) return;
  ensureSurface();
  const int px = Px(x), py = Px(y);
  if (rop == vbSrcCopy) {
    QPainter p(&surface_);
    p.drawImage(px, py, src);
  } else {
    const QImage s = src.convertToFormat(QImage::Format_ARGB32);
    for (int sy = 0; sy < s.height(); ++sy) {
      const int dy = py + sy;
      // The picture may hang over any edge, even with a negative position; these tests keep the
      // raw pixel writes inside the surface.
      if (dy < 0 || dy >= surface_.height()) continue;
      const QRgb* in = reinterpret_cast<const QRgb*>(s.constScanLine(sy));
      QRgb* out = reinterpret_cast<QRgb*>(surface_.scanLine(dy));
      for (int sx = 0; sx < s.width(); ++sx) {
        const int dx = px + sx;
        if (dx < 0 || dx >= surface_.width()) continue;
        const QRgb a = in[sx] & 0x00FFFFFF, d = out[dx] & 0x00FFFFFF;
        const QRgb r = rop == vbSrcErase ? (a & ~d) : (a | d);
        // The result is made opaque, as the masks above removed the alpha.
        out[dx] = 0xFF000000 | (r & 0x00FFFFFF);
      }
    }
  }
  canvas_->update();
}

void PictureBox::FillBox(double x1, double y1, double x2, double y2, const QColor& colour) {
  ensureSurface();
  QPainter p(&surface_);
  // The far corner is exclusive, while this QRect constructor includes it, hence the - 1: from
  // pixel 10 to 20 fills 10 to 19. Equal corners fill nothing.
  p.fillRect(QRect(QPoint(Px(x1), Px(y1)), QPoint(Px(x2) - 1, Px(y2) - 1)), colour);
  canvas_->update();
}

// Canvas does not handle the mouse, so its presses arrive here in the box's coordinates. Taking
// the border off puts the origin at the canvas corner; a press on the left or top border reports
// negative values.
void PictureBox::mousePressEvent(QMouseEvent* e) {
  pressed_ = true;
  const int b = border_ ? 2 : 0;
  if (onMouseDown)
    onMouseDown(mouseButtonOf(e->button()), shiftOfMods(e->modifiers()), (e->position().x() - b) * TwipsPerPixel,
                (e->position().y() - b) * TwipsPerPixel);
  QWidget::mousePressEvent(e);
  platform::PaintPending();
}

// A click needs a press before it and a left release within the box, so dragging out cancels it.
// The box is used again after onClick, so a handler must not delete it.
void PictureBox::mouseReleaseEvent(QMouseEvent* e) {
  if (pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick) onClick();
  pressed_ = false;
  platform::PaintPending();
}

// Leaves pressed_ false, so the release that ends a double click does not run onClick a second
// time.
void PictureBox::mouseDoubleClickEvent(QMouseEvent*) {
  if (onDblClick) onDblClick();
  platform::PaintPending();
}

ImageSprite::ImageSprite(PictureBox* on) : TwipsPlaced(on->canvas()) {
  // Clicks pass through the sprite to the picture box below.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Qt erases nothing behind the sprite, so the drawing shows through its transparent pixels.
  setAttribute(Qt::WA_NoSystemBackground);
  // A child added to a window already on screen stays hidden until shown.
  show();
}

void ImageSprite::setPicture(const QImage& img) {
  picture_ = img;
  resizeTwips(Twips(img.width()), Twips(img.height()));
  update();
}

void ImageSprite::setVisibleFlag(bool on) {
  // Kept apart from isVisible(), which is also false while a parent is hidden.
  visible_ = on;
  setVisible(on);
}

void ImageSprite::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, picture_);
}

Label::Label(QWidget* parent, const QString& caption) : TwipsPlaced(parent) {
  // Plain before the first text: a text read as markup may take minutes to lay out.
  setTextFormat(Qt::PlainText);
  setText(caption);
  setFont(GameFont(9));
  restyle();
}

void Label::setForeColor(const QColor& c) {
  fore_ = c;
  restyle();
}
void Label::setBackColor(const QColor& c) {
  back_ = c;
  restyle();
}
void Label::setTransparent(bool on) {
  transparent_ = on;
  restyle();
}
void Label::setBorder(bool on) {
  border_ = on;
  restyle();
}
void Label::setCentred(bool on) { setAlignment(on ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop)); }

void Label::restyle() {
  // Palette and frame rather than a style sheet: labels are many and restyling
  // through style sheets is slow.
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, fore_);
  pal.setColor(QPalette::Window, back_);
  setPalette(pal);
  setAutoFillBackground(!transparent_);
  setFrameStyle(border_ ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
  setLineWidth(1);
}

// Runs onClick on the press, not on the release as PictureBox does. The label is used afterwards,
// so a handler must not delete it.
void Label::mousePressEvent(QMouseEvent* e) {
  if (onClick && e->button() == Qt::LeftButton) onClick();
  QLabel::mousePressEvent(e);
}
void Label::mouseDoubleClickEvent(QMouseEvent*) {
  if (onDblClick) onDblClick();
}

// Qt reads a single & in a caption as a shortcut mark; doubled, it is shown as itself: "A & B"
// becomes "A && B".
QString EscapeMnemonics(const QString& text) {
  QString out = text;
  return out.replace(QLatin1Char('&'), QLatin1String("&&"));
}
QString UnescapeMnemonics(const QString& caption) {
  QString out = caption;
  return out.replace(QLatin1String("&&"), QLatin1String("&"));
}

Button::Button(QWidget* parent, const QString& caption) : LiteralCaption(parent, caption) {
  // Tab can reach the button, but a mouse click leaves the focus where it was.
  setFocusPolicy(Qt::TabFocus);
  connect(this, &QPushButton::clicked, [this] {
    if (onClick) onClick();
  });
}

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) { setEditable(false); }

// Narrows the font until the widest text fits the field. The field is measured at the present
// size, so the box must have its final size first. At 50 % the search stops even if the text is
// still too wide.
void ComboBox::fitFontTo(const QStringList& texts) {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // The shown text is drawn one pixel in from each side of its field.
  const int room = field.width() - 2;
  QFont f = font();
  auto widest = [&texts](const QFont& font) {
    const QFontMetrics metrics(font);
    int w = 0;
    for (const QString& t : texts) w = std::max(w, metrics.horizontalAdvance(t));
    return w;
  };
  // The widest stretch from 50 to 100 % whose texts fit. Widths follow the
  // stretch nearly in proportion, so start from the proportional guess and
  // correct it by a step or two, each a font of its own to measure.
  const int full = widest(f);
  if (full > room) {
    auto fits = [&](int stretch) {
      f.setStretch(stretch);
      return widest(f) <= room;
    };
    // With 120 pixels of text and room for 90 the guess is 75. The upper bound is 99 because the
    // unstretched font has just failed; max() avoids a division by zero when the room is negative
    // and the texts are empty.
    int stretch = std::clamp(100 * room / std::max(full, 1), 50, 99);
    while (stretch < 99 && fits(stretch + 1)) ++stretch;
    while (stretch > 50 && !fits(stretch)) --stretch;
    // fits() alters f as it measures, so the chosen stretch has to be set again.
    f.setStretch(stretch);
  }
  setFont(f);
}

OptionButton::OptionButton(QWidget* parent, const QString& caption) : LiteralCaption(parent, caption) {
  // clicked comes from the user or click(), not from setChecked(), so selecting from code does not
  // run onClick.
  connect(this, &QRadioButton::clicked, [this] {
    if (onClick) onClick();
  });
}
void OptionButton::setForeColor(const QColor& c) {
  // Through the palette: a style sheet would also give the caption a font of
  // its own instead of the one its frame hands down.
  QPalette pal = palette();
  // Both roles are set, so the colour holds whichever of them the style draws the caption with.
  pal.setColor(QPalette::WindowText, c);
  pal.setColor(QPalette::ButtonText, c);
  setPalette(pal);
}

Frame::Frame(QWidget* parent, const QString& caption) : QGroupBox(EscapeMnemonics(caption), parent) {}

ScrollBar::ScrollBar(QWidget* parent, Qt::Orientation o) : QScrollBar(o, parent) {
  // Unlike a click, valueChanged also follows setValue() from code, but only if the value really
  // changes.
  connect(this, &QScrollBar::valueChanged, [this] {
    if (onChange) onChange();
  });
}

void ScrollBar::keyPressEvent(QKeyEvent* e) {
  // Right and Down raise the value, Left and Up lower it, whichever way the
  // bar lies (Qt turns the arrows of a horizontal scroll bar round).
  switch (e->key()) {
    // setValue() keeps the result within the bar's range, so a key at either end changes nothing
    // and onChange stays quiet.
    case Qt::Key_Right:
    case Qt::Key_Down: setValue(value() + singleStep()); break;
    case Qt::Key_Left:
    case Qt::Key_Up: setValue(value() - singleStep()); break;
    default: QScrollBar::keyPressEvent(e); return;
  }
  e->accept();
}

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {
  connect(this, &QListWidget::itemClicked, [this] {
    if (onClick) onClick();
  });
  connect(this, &QListWidget::itemDoubleClicked, [this] {
    if (onDblClick) onDblClick();
  });
}
void FileListBox::setPath(const QString& p) {
  path_ = p;
  Refresh();
}
void FileListBox::setPattern(const QString& p) {
  pattern_ = p;
  Refresh();
}
// The pattern may hold several filters, as in "*.a;*.b"; an empty one lists every readable file.
void FileListBox::Refresh() {
  clear();
  QDir d(path_);
  const QStringList names =
      d.entryList(pattern_.split(';', Qt::SkipEmptyParts), QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
  addItems(names);
}
QString FileListBox::FileName() const {
  auto* it = currentItem();
  return it ? it->text() : QString();
}

DirListBox::DirListBox(QWidget* parent) : QListWidget(parent) {
  connect(this, &QListWidget::itemDoubleClicked, [this](QListWidgetItem* it) {
    // setPath() rebuilds the list and deletes this item, so its path is read out first and the
    // item must not be used afterwards.
    setPath(it->data(Qt::UserRole).toString());
    if (onChange) onChange();
  });
}
void DirListBox::setPath(const QString& p) {
  path_ = QDir(p).absolutePath();
  Refresh();
}
// Lists the folders from the root down to path_, then its subfolders, each level one space deeper.
// For /home/u the rows are "/", " home" and "  u", and subfolders get three spaces. As the text is
// indented and shortened, the full path is kept in UserRole.
void DirListBox::Refresh() {
  clear();
  QDir d(path_);
  QStringList chain;
  for (QDir up = d;; ) {
    chain.prepend(up.absolutePath());
    if (!up.cdUp()) break;
  }
  for (int i = 0; i < chain.size(); ++i) {
    // The root has an empty dirName(), so its path is shown instead.
    const QString name = i == 0 ? chain[i] : QDir(chain[i]).dirName();
    auto* it = new QListWidgetItem(QString(i, ' ') + name, this);
    it->setData(Qt::UserRole, chain[i]);
  }
  for (const QString& sub : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name)) {
    auto* it = new QListWidgetItem(QString(chain.size(), ' ') + sub, this);
    it->setData(Qt::UserRole, d.absoluteFilePath(sub));
  }
  // Selects the row of path_ itself, the last of the chain.
  setCurrentRow(chain.size() - 1);
}

DriveListBox::DriveListBox(QWidget* parent) : QComboBox(parent) {
  addItem("/", QDir::rootPath());
  addItem(QDir::homePath(), QDir::homePath());
  connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), [this] {
    if (onChange) onChange();
  });
}
// A path not yet listed is appended and selected. onChange runs for this too, unless the entry was
// already current.
void DriveListBox::setDrive(const QString& d) {
  int i = findData(d);
  if (i < 0) {
    addItem(d, d);
    i = count() - 1;
  }
  setCurrentIndex(i);
}

}  // namespace ui
