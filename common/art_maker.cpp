/*
 * Builds the game's pictures in memory, from text sources and from painter code. MakeAllArt drives
 * it: it reads the palette, then parses the pixel-art files into one shared map, then stores the
 * drawn pictures, and last checks the map against ArtPictureNames. A parsed picture is gathered in
 * a PendingPicture and becomes an image only when finishPicture closes it, so a base or mirror
 * source must already be in the map by then. The parsing steps report failure as false plus a
 * message with file and line, and the first failure ends the run. The remaining functions use
 * finished pictures: a painted stage, a contact sheet and the resource list.
 */
#include "common/art_maker.h"
#include "common/shore_edges.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFile>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>
#include <algorithm>
#include <cmath>

namespace {

QString where(const QString& path, int line) { return QFileInfo(path).fileName() + ":" + QString::number(line) + ": "; }

// The fill is needed because a new QImage holds uninitialised memory; 0 is fully clear in ARGB32.
QImage blankPicture(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(0);
  return img;
}

// Clear pixels always read as 0, so pictures compare equal whatever colour a
// painter left behind an alpha of zero.
void normaliseClear(QImage* img) {
  // The cast to QRgb holds only for 32-bit pixels, so callers pass ARGB32 images.
  for (int y = 0; y < img->height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img->scanLine(y));
    for (int x = 0; x < img->width(); ++x)
      if (qAlpha(line[x]) == 0) line[x] = 0;
  }
}

// One picture being read: its header words plus the rows seen so far. An empty name means no
// picture is open, so a default-constructed value is the idle state between pictures.
struct PendingPicture {
  QString name;
  QString mode;  // "", "over", "mirror", "blank"
  QString source;
  int width = 0;
  int height = 0;
  QStringList rows;
  int line = 0;
};

// Turns the gathered picture into an image and stores it under its name. With no picture open it
// succeeds and does nothing, which lets the reader call it at each blank line. On failure nothing
// is stored for this name and the message points at the header line, or at the row for a character
// the palette lacks.
bool finishPicture(const QString& path, const PendingPicture& p, const ArtPalette& palette,
                   std::map<QString, QImage>* out, QString* error) {
  if (p.name.isEmpty()) return true;
  // The map is shared by the files MakeAllArt reads, so a name must be unique across them and not
  // just within one file.
  if (out->count(p.name)) {
    *error = where(path, p.line) + "picture \"" + p.name + "\" made twice";
    return false;
  }
  if (p.mode == "blank") {
    // Also catches sizes that were not numbers, since toInt turned those into 0. A side of exactly
    // 4096 is still allowed.
    if (p.width <= 0 || p.height <= 0 || p.width > 4096 || p.height > 4096) {
      *error = where(path, p.line) + "bad size for a blank picture";
      return false;
    }
    (*out)[p.name] = blankPicture(p.width, p.height);
    return true;
  }
  const QImage* base = nullptr;
  if (p.mode == "over" || p.mode == "mirror") {
    auto it = out->find(p.source);
    if (it == out->end()) {
      *error = where(path, p.line) + "\"" + p.source + "\" is not made before \"" + p.name + "\"";
      return false;
    }
    // Pointing into the map is sound here: inserting into a std::map does not move its other
    // elements, so base stays valid while the new picture is stored.
    base = &it->second;
  }
  // A mirror is flipped left to right at the same size, so its whole content comes from the
  // source.
  if (p.mode == "mirror") {
    if (!p.rows.isEmpty()) {
      *error = where(path, p.line) + "a mirrored picture takes no rows";
      return false;
    }
    (*out)[p.name] = base->mirrored(true, false);
    return true;
  }
  if (p.rows.isEmpty()) {
    *error = where(path, p.line) + "picture \"" + p.name + "\" has no rows";
    return false;
  }
  // The first row sets the width, and the number of rows the height: 3 rows of 16 characters make
  // a picture of 16 x 3. Rows are kept untrimmed, so a trailing space counts as a column.
  const int w = p.rows.front().size();
  const int h = p.rows.size();
  for (const QString& row : p.rows) {
    if (row.size() != w) {
      *error = where(path, p.line) + "rows of \"" + p.name + "\" differ in length";
      return false;
    }
  }
  // The loop below writes by row and column of the text, so a base of another size would leave
  // part of it uncovered or be written outside its edges.
  if (base && (base->width() != w || base->height() != h)) {
    *error = where(path, p.line) + "\"" + p.name + "\" is not the size of \"" + p.source + "\"";
    return false;
  }
  // Copying a QImage shares the pixels until the first write, and setPixel then detaches, so the
  // base in the map keeps its own look.
  QImage img = base ? *base : blankPicture(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const QChar qc = p.rows[y][x];
      const char ch = qc.toLatin1();
      // The lookup comes before the '.' test below, so '.' must be in the palette even for a
      // picture drawn over a base.
      auto it = palette.byChar.find(ch);
      // Palette keys are limited to codes below 128. The check on the QChar itself keeps out
      // characters whose Latin-1 conversion is lossy or gives a negative char.
      if (qc.unicode() > 127 || it == palette.byChar.end()) {
        *error = where(path, p.line + 1 + y) + "\"" + QString(qc) + "\" is not in the palette";
        return false;
      }
      // On a base, '.' keeps what the base shows.
      if (base && ch == '.') continue;
      // The pixel is replaced, not blended: a half-clear colour on a base does not mix with what
      // was there, and a fully clear one other than '.' cuts a hole.
      img.setPixel(x, y, it->second.rgba());
    }
  }
  // A palette colour such as #ffffff00 was stored with its white still in it; this brings it to
  // plain 0.
  normaliseClear(&img);
  (*out)[p.name] = img;
  return true;
}

// ---- drawn pictures ------------------------------------------------------------

void outlinedEllipse(QPainter& p, const QPointF& c, double rx, double ry, const QColor& fill,
                     const QColor& line, double width = 2.0) {
  // The pen is centred on the edge, so the shape reaches width / 2 beyond rx and ry. Pen and brush
  // stay set afterwards, and callers must choose their own before drawing on.
  p.setPen(QPen(line, width));
  p.setBrush(fill);
  p.drawEllipse(c, rx, ry);
}

// A small flower like the ones on the field.
void drawFlower(QPainter& p, const ArtPalette& pal, const QPointF& c, double r, const QColor& petal) {
  // The stem goes first so that the petals and the centre cover its upper end. It is r / 3 thick
  // but at least 1 pixel, which keeps it visible on the smallest flowers.
  p.setPen(QPen(pal.named("stem"), std::max(1.0, r / 3)));
  p.drawLine(c, c + QPointF(0, r * 2.2));
  for (int i = 0; i < 5; ++i) {
    // Starts straight up, as y grows downwards, and steps 72 degrees for each of the five petals.
    const double a = -M_PI / 2 + i * 2 * M_PI / 5;
    outlinedEllipse(p, c + QPointF(std::cos(a) * r, std::sin(a) * r), r * 0.7, r * 0.7, petal,
                    pal.named("outline"), 1.0);
  }
  outlinedEllipse(p, c, r * 0.5, r * 0.5, pal.named("hot_orange"), pal.named("outline"), 1.0);
}

// Yuzu-san drawn large: round head, yuzu-yellow hair with a stem and a leaf.
// The head sits so that both eyes lie inside the title's eye region.
void drawBigHero(QPainter& p, const ArtPalette& pal, double cx, double cy, double s, bool eyesClosed,
                 bool arms_up) {
  // Every position is an offset from the head's centre (cx, cy) times s, and parts are painted
  // back to front. The shoes end at cy + 120 s: at cy 170 and s 0.62 that is about y 244.
  const QColor ink = pal.named("outline");
  p.setRenderHint(QPainter::Antialiasing, true);
  // body and arms
  QPainterPath body;
  body.addRoundedRect(QRectF(cx - 34 * s, cy + 38 * s, 68 * s, 62 * s), 26 * s, 26 * s);
  p.setPen(QPen(ink, 2.5 * s));
  p.setBrush(pal.named("cloth"));
  p.drawPath(body);
  p.setBrush(pal.named("cloth_light"));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(cx - 14 * s, cy + 56 * s), 12 * s, 10 * s);
  for (int side : {-1, 1}) {
    const QPointF shoulder(cx + side * 30 * s, cy + 52 * s);
    const QPointF hand = arms_up ? QPointF(cx + side * 56 * s, cy + 8 * s) : QPointF(cx + side * 46 * s, cy + 86 * s);
    // A wide ink line under a narrower cloth line gives an outlined arm: 15 against 10 leaves a
    // border of 2.5 s on each side. The hand is painted last to cover the arm's end.
    p.setPen(QPen(ink, 15 * s, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(shoulder, hand);
    p.setPen(QPen(pal.named("cloth"), 10 * s, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(shoulder, hand);
    outlinedEllipse(p, hand, 8 * s, 8 * s, pal.named("skin"), ink, 2 * s);
  }
  // legs and shoes
  for (int side : {-1, 1}) {
    p.setPen(QPen(ink, 2 * s));
    p.setBrush(pal.named("cloth_dark"));
    p.drawRect(QRectF(cx + side * 16 * s - 9 * s, cy + 96 * s, 18 * s, 18 * s));
    p.setBrush(pal.named("wood_dark"));
    p.drawRoundedRect(QRectF(cx + side * 16 * s - 12 * s, cy + 110 * s, 24 * s, 10 * s), 4 * s, 4 * s);
  }
  // head
  outlinedEllipse(p, QPointF(cx, cy), 52 * s, 46 * s, pal.named("skin"), ink, 3 * s);
  // hair: a cap over the top with a fringe of three locks
  QPainterPath hair;
  // The first curve runs over the head from left to right, the other four come back along the
  // forehead as the fringe. The last one ends on the starting point, so the outline is closed
  // without an extra line.
  hair.moveTo(cx - 53 * s, cy + 6 * s);
  hair.cubicTo(cx - 58 * s, cy - 58 * s, cx + 58 * s, cy - 58 * s, cx + 53 * s, cy + 6 * s);
  hair.cubicTo(cx + 44 * s, cy - 14 * s, cx + 30 * s, cy - 20 * s, cx + 22 * s, cy - 12 * s);
  hair.cubicTo(cx + 14 * s, cy - 22 * s, cx + 4 * s, cy - 22 * s, cx - 2 * s, cy - 12 * s);
  hair.cubicTo(cx - 10 * s, cy - 24 * s, cx - 22 * s, cy - 22 * s, cx - 28 * s, cy - 12 * s);
  hair.cubicTo(cx - 36 * s, cy - 20 * s, cx - 48 * s, cy - 10 * s, cx - 53 * s, cy + 6 * s);
  p.setPen(QPen(ink, 3 * s));
  QLinearGradient hairShade(cx - 40 * s, cy - 50 * s, cx + 40 * s, cy + 10 * s);
  hairShade.setColorAt(0, pal.named("hot_yellow"));
  hairShade.setColorAt(0.45, pal.named("yuzu"));
  hairShade.setColorAt(1, pal.named("yuzu_dark"));
  p.setBrush(hairShade);
  p.drawPath(hair);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 150));
  p.drawEllipse(QPointF(cx - 24 * s, cy - 34 * s), 12 * s, 6 * s);
  // stem and leaf, the leaf lying on the hair: on the title the eyes keep the
  // head where it is, and a leaf standing up would reach above the picture
  p.setPen(QPen(ink, 3 * s));
  p.setBrush(pal.named("wood_dark"));
  p.drawRect(QRectF(cx - 3 * s, cy - 50 * s, 6 * s, 10 * s));
  QPainterPath leaf;
  leaf.moveTo(cx + 2 * s, cy - 47 * s);
  leaf.cubicTo(cx + 12 * s, cy - 54 * s, cx + 30 * s, cy - 52 * s, cx + 40 * s, cy - 48 * s);
  leaf.cubicTo(cx + 30 * s, cy - 38 * s, cx + 14 * s, cy - 38 * s, cx + 2 * s, cy - 47 * s);
  p.setBrush(pal.named("leaf"));
  p.drawPath(leaf);
  // cheeks and mouth
  p.setPen(Qt::NoPen);
  // Only red, green and blue come from the palette; alpha is set to 170, about two thirds opaque,
  // so the skin shows through.
  p.setBrush(QColor(pal.named("cheek").red(), pal.named("cheek").green(), pal.named("cheek").blue(), 170));
  p.drawEllipse(QPointF(cx - 34 * s, cy + 18 * s), 8 * s, 5 * s);
  p.drawEllipse(QPointF(cx + 34 * s, cy + 18 * s), 8 * s, 5 * s);
  QPainterPath mouth;
  mouth.moveTo(cx - 8 * s, cy + 22 * s);
  mouth.quadTo(cx, cy + 31 * s, cx + 8 * s, cy + 22 * s);
  p.setPen(QPen(ink, 2.5 * s, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(mouth);
  // eyes
  for (int side : {-1, 1}) {
    const QPointF e(cx + side * 19 * s, cy - 1 * s);
    if (eyesClosed) {
      QPainterPath lid;
      lid.moveTo(e + QPointF(-7 * s, -1 * s));
      lid.quadTo(e + QPointF(0, 6 * s), e + QPointF(7 * s, -1 * s));
      p.setPen(QPen(ink, 3 * s, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(Qt::NoBrush);
      p.drawPath(lid);
    } else {
      outlinedEllipse(p, e, 6 * s, 9 * s, pal.named("black"), pal.named("black"), 1);
      p.setPen(Qt::NoPen);
      p.setBrush(pal.named("white"));
      p.drawEllipse(e + QPointF(-2 * s, -4 * s), 2.4 * s, 3 * s);
    }
  }
}

// An opaque picture filled with a sky that fades from top to bottom.
QImage skyPicture(int w, int h, const QColor& top, const QColor& bottom) {
  // The image starts uninitialised, and the fill over its full rectangle is what gives every pixel
  // a value.
  QImage img(w, h, QImage::Format_ARGB32);
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  QPainter p(&img);
  p.fillRect(img.rect(), g);
  return img;
}

// A white house with a red roof, a door and two lit windows.
void drawHouse(QPainter& p, const ArtPalette& pal, const QRectF& wall, double line) {
  // The rectangle is the wall alone; the roof goes beyond it. For a wall at (278, 150) of 64 x 48
  // the peak is at y 116.4 and the eaves run from x 267.8 to 352.2, so leave room for them.
  const double w = wall.width(), h = wall.height();
  p.setPen(QPen(pal.named("outline"), line));
  p.setBrush(pal.named("snow"));
  p.drawRect(wall);
  QPolygonF roof;
  roof << wall.topLeft() + QPointF(-w * 0.16, h * 0.08) << QPointF(wall.center().x(), wall.top() - h * 0.7)
       << wall.topRight() + QPointF(w * 0.16, h * 0.08);
  p.setBrush(pal.named("roof"));
  p.drawPolygon(roof);
  p.setBrush(pal.named("wood"));
  p.drawRect(QRectF(wall.center().x() - w / 8, wall.bottom() - h * 0.55, w / 4, h * 0.55));
  p.setBrush(pal.named("window_light"));
  // The windows span 0.12 to 0.32 and 0.68 to 0.88 of the width, the door 0.375 to 0.625, so they
  // do not overlap.
  p.drawRect(QRectF(wall.left() + w * 0.12, wall.top() + h * 0.2, w * 0.2, h * 0.22));
  p.drawRect(QRectF(wall.right() - w * 0.32, wall.top() + h * 0.2, w * 0.2, h * 0.22));
}

// The fixed coordinates in the ending pictures are laid out for this size; the mountain line, for
// one, ends at x 567. Changing W or H means placing those again.
constexpr int W = 567, H = 325;  // the ending window's pictures

// The ridge is the sum of two sine waves, and stays within 1.4 amp of baseY: for 255 and 22 that
// is y 224.2 to 285.8. Below the ridge the shape is filled down to h.
void drawHill(QPainter& p, double w, double h, double baseY, double amp, double phase, const QColor& fill,
              const QColor& rim) {
  QPainterPath hill;
  hill.moveTo(0, h);
  // With w 567 the step of 3 lands exactly on the right edge. Another width may stop up to 3
  // pixels short, and the closing line to (w, h) then slants.
  for (int x = 0; x <= w; x += 3)
    hill.lineTo(x, baseY - amp * std::sin(x / w * M_PI * 1.6 + phase) - amp * 0.4 * std::sin(x / w * 7 + phase));
  hill.lineTo(w, h);
  hill.closeSubpath();
  p.setPen(QPen(rim, 2));
  p.setBrush(fill);
  p.drawPath(hill);
}

// The two versions differ only in eyesClosed, so everything outside the eyes comes out the same
// and an eye cut from one fits over the other.
QImage drawTitle(const ArtPalette& pal, bool eyesClosed) {
  QImage img = skyPicture(144, 192, pal.named("ice_light"), pal.named("white"));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  // a ring of yuzu fruit behind him
  for (int i = 0; i < 7; ++i) {
    // Angles go from 0.9 to 2.1 pi, the upper side of a flat ellipse around (62, 180). The first
    // fruit sits near (1, 186), the middle one at (62, 160).
    const double a = M_PI * (0.9 + i * 0.2);
    const QPointF c(62 + std::cos(a) * 64, 150 + std::sin(a) * 20 + 30);
    outlinedEllipse(p, c, 9, 8, pal.named("yuzu"), pal.named("yuzu_dark"), 1.5);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(pal.named("grass"));
  p.drawEllipse(QPointF(72, 196), 90, 26);
  // Tied to the TitleEye constants. With the head at (62, 55) the eyes are centred at x 43 and 81,
  // y 54, and cover about 36 to 88 by 44 to 64, inside the region of 30 to 94 by 40 to 65. Move or
  // scale him only together with those constants.
  drawBigHero(p, pal, 62, 55, 1.0, eyesClosed, false);
  p.end();
  return img;
}

// The first ending picture: Yuzu-san, the companion and the flowers of every
// stage on a hill at sunset.
QImage drawEndingColor(const ArtPalette& pal) {
  QImage img = skyPicture(W, H, pal.named("water_light"), pal.named("sand_light"));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  QRadialGradient sun(QPointF(440, 90), 70);
  sun.setColorAt(0, pal.named("white"));
  sun.setColorAt(0.35, pal.named("hot_yellow"));
  // Alpha reaches 0 at radius 70, the same radius as the ellipse drawn with it, so the glow ends
  // without a visible edge.
  sun.setColorAt(1, QColor(255, 224, 80, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(sun);
  p.drawEllipse(QPointF(440, 90), 70, 70);
  for (int i = 0; i < 3; ++i) {
    p.setBrush(QColor(255, 255, 255, 210));
    const double x = 60 + i * 150, y = 40 + (i % 2) * 30;
    p.drawEllipse(QPointF(x, y), 34, 12);
    p.drawEllipse(QPointF(x + 20, y - 8), 22, 12);
  }
  // far snow mountains, then the hills
  QPainterPath peaks;
  peaks.moveTo(0, 200);
  // xs and ys are read in pairs, and the loop's 10 must match the length of both.
  const double xs[] = {0, 70, 130, 200, 260, 330, 400, 470, 530, 567};
  const double ys[] = {190, 110, 170, 95, 160, 120, 175, 105, 150, 140};
  for (int i = 0; i < 10; ++i) peaks.lineTo(xs[i], ys[i]);
  peaks.lineTo(W, 220);
  peaks.lineTo(0, 220);
  p.setPen(QPen(pal.named("snow_deep"), 2));
  p.setBrush(pal.named("snow_shade"));
  p.drawPath(peaks);
  drawHill(p, W, H, 215, 14, 0.3, pal.named("dgrass"), pal.named("dgrass_shade"));
  drawHill(p, W, H, 255, 22, 2.0, pal.named("grass"), pal.named("grass_shade"));
  // a lake on the left
  p.setPen(QPen(pal.named("foam"), 3));
  p.setBrush(pal.named("water"));
  p.drawEllipse(QPointF(90, 292), 100, 22);
  // flowers
  for (int i = 0; i < 36; ++i) {
    // Scatters the flowers by remainders instead of random numbers, so each run gives the same
    // picture, which comparing against the stored PNGs relies on. Flower 4 has 389.2 mod 360 =
    // 29.2 and 148.4 mod 58 = 32.4, so it stands at (229.2, 294.4).
    const double x = 200 + std::fmod(i * 97.3, 360.0);
    const double y = 262 + std::fmod(i * 37.1, 58.0);
    drawFlower(p, pal, QPointF(x, y), 4 + (i % 3), i % 2 ? pal.named("petal_red") : pal.named("petal_yellow"));
  }
  // a house far away
  drawHouse(p, pal, QRectF(480, 200, 36, 24), 1.5);
  // Yuzu-san cheering, and the companion beside him
  drawBigHero(p, pal, 300, 170, 0.62, false, true);
  p.setPen(QPen(pal.named("outline"), 2));
  p.setBrush(pal.named("ice_shade"));
  p.drawEllipse(QPointF(372, 232), 22, 20);
  p.setBrush(pal.named("ice_light"));
  p.drawEllipse(QPointF(346, 222), 10, 6);
  p.drawEllipse(QPointF(398, 222), 10, 6);
  p.setPen(Qt::NoPen);
  p.setBrush(pal.named("black"));
  p.drawEllipse(QPointF(365, 228), 3, 4);
  p.drawEllipse(QPointF(380, 228), 3, 4);
  p.setBrush(pal.named("hot_orange"));
  p.drawEllipse(QPointF(372, 237), 3, 2);
  p.end();
  return img;
}

// Grey-toned: the staff roll runs over it, so it stays readable under white text.
QImage greyToned(const QImage& src) {
  // The conversion makes sure of 32-bit pixels before the lines are read as QRgb, and leaves src
  // untouched.
  QImage out = src.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const int g = qGray(line[x]);
      // Squeezes 0..255 into 40..190, so black is lifted and white is dimmed: 128 becomes 115.
      // Blue gets 8 more for a cool tint, and qRgb makes the result opaque.
      const int v = 40 + g * 150 / 255;
      line[x] = qRgb(v, v, std::min(255, v + 8));
    }
  }
  return out;
}

// First closing picture: night falls, the hero sleeps under a tree by the hut.
QImage drawEndingClose1(const ArtPalette& pal) {
  QImage img = skyPicture(W, H, pal.named("water_deepest"), pal.named("water_deep"));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 70; ++i) {
    // Stars are scattered by remainders as the flowers are, and kept above y 190. Every fifth is
    // yellow and every third is larger.
    const double x = std::fmod(i * 131.7, W), y = std::fmod(i * 53.3, 190.0);
    p.setBrush(i % 5 ? pal.named("white") : pal.named("hot_yellow"));
    const double r = (i % 3 == 0) ? 1.6 : 1.0;
    p.drawEllipse(QPointF(x, y), r, r);
  }
  p.setBrush(pal.named("window_light"));
  p.drawEllipse(QPointF(110, 70), 34, 34);
  // A second disc in the sky's top colour, shifted 18 right and 10 up, covers part of the moon and
  // leaves a crescent.
  p.setBrush(pal.named("water_deepest"));
  p.drawEllipse(QPointF(128, 60), 30, 30);
  drawHill(p, W, H, 250, 16, 1.0, pal.named("dgrass_shade"), pal.named("outline"));
  // tree
  p.setPen(QPen(pal.named("outline"), 2));
  p.setBrush(pal.named("wood_dark"));
  p.drawRect(QRectF(372, 150, 22, 100));
  p.setBrush(pal.named("dgrass"));
  p.drawEllipse(QPointF(383, 130), 70, 56);
  // sleeping hero: a curled round shape with closed eyes, hair and leaf
  p.setBrush(pal.named("cloth_dark"));
  p.drawEllipse(QPointF(330, 262), 40, 16);
  p.setBrush(pal.named("skin"));
  p.drawEllipse(QPointF(294, 246), 24, 21);
  p.setBrush(pal.named("yuzu_dark"));
  // Qt takes these angles in sixteenths of a degree, counter-clockwise from three o'clock: the
  // hair covers 30 to 170 degrees. The lids below start at 180 and span 180, the lower half of
  // their ellipse.
  p.drawChord(QRectF(270, 225, 48, 42), 30 * 16, 140 * 16);
  p.setBrush(pal.named("leaf"));
  p.drawEllipse(QPointF(300, 222), 8, 4);
  p.setPen(QPen(pal.named("outline"), 2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(280, 246, 9, 6), 180 * 16, 180 * 16);
  p.drawArc(QRectF(296, 246, 9, 6), 180 * 16, 180 * 16);
  // "z z z" drawn as little strokes rising from him
  p.setPen(QPen(pal.named("white"), 2));
  for (int i = 0; i < 3; ++i) {
    // Each z is further left, higher and larger than the one before: from (250, 220) at size 6 to
    // (214, 176) at size 10.
    const double x = 250 - i * 18, y = 220 - i * 22, s = 6 + i * 2;
    QPolygonF z;
    z << QPointF(x, y) << QPointF(x + s, y) << QPointF(x, y + s) << QPointF(x + s, y + s);
    p.drawPolyline(z);
  }
  p.end();
  return img;
}

// Second closing picture: morning, the path home with the flowers behind.
QImage drawEndingClose2(const ArtPalette& pal) {
  QImage img = skyPicture(W, H, pal.named("ice"), pal.named("white"));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  drawHill(p, W, H, 200, 18, 0.8, pal.named("grass"), pal.named("grass_shade"));
  // the path
  QPainterPath path;
  // The path is 180 pixels wide at the bottom edge and narrows to 18 at y 205, just below where
  // the house is set.
  path.moveTo(200, H);
  path.cubicTo(250, 280, 330, 250, 300, 205);
  path.lineTo(318, 205);
  path.cubicTo(360, 250, 300, 290, 380, H);
  path.closeSubpath();
  p.setPen(QPen(pal.named("sand_shade"), 2));
  p.setBrush(pal.named("sand"));
  p.drawPath(path);
  for (int i = 0; i < 40; ++i) {
    const double x = std::fmod(i * 71.9, W), y = 215 + std::fmod(i * 29.3, 105.0);
    // Keeps flowers off the path, so fewer than 40 are drawn: number 1 at x 71.9 stays, number 3
    // at x 215.7 is dropped.
    if (x > 180 && x < 400) continue;
    drawFlower(p, pal, QPointF(x, y), 4 + (i % 3), i % 2 ? pal.named("petal_yellow") : pal.named("petal_red"));
  }
  // the house at the end of the path
  drawHouse(p, pal, QRectF(278, 150, 64, 48), 2);
  // the hero seen from behind, walking home, waving
  const double cx = 250, cy = 262;
  // Only the brush is set: the body's outline uses the 2-pixel pen that drawHouse left behind, so
  // a change of order here also changes the border.
  p.setBrush(pal.named("cloth"));
  p.drawRoundedRect(QRectF(cx - 14, cy + 10, 28, 26), 10, 10);
  p.setPen(QPen(pal.named("outline"), 7, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(cx + 12, cy + 16), QPointF(cx + 28, cy - 4));
  p.setPen(QPen(pal.named("cloth"), 4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(cx + 12, cy + 16), QPointF(cx + 28, cy - 4));
  outlinedEllipse(p, QPointF(cx + 28, cy - 6), 4, 4, pal.named("skin"), pal.named("outline"), 1.5);
  outlinedEllipse(p, QPointF(cx, cy), 20, 18, pal.named("yuzu"), pal.named("outline"), 2);
  p.setPen(QPen(pal.named("outline"), 2));
  p.setBrush(pal.named("leaf"));
  p.drawEllipse(QPointF(cx + 7, cy - 19), 7, 3.5);
  p.end();
  return img;
}

}  // namespace

// An unknown name gives magenta and no error, so a misspelt name in the drawing code shows up only
// in the picture itself.
QColor ArtPalette::named(const QString& name) const {
  auto it = byName.find(name);
  return it == byName.end() ? QColor(255, 0, 255) : it->second;
}

// Adds to the palette without clearing it. A character or name given twice keeps the later colour,
// and on a bad line the entries before it remain.
bool ReadArtPalette(const QString& path, ArtPalette* palette, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
    *error = path + ": cannot be read";
    return false;
  }
  QTextStream in(&f);
  int lineNo = 0;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    ++lineNo;
    const QString t = line.trimmed();
    // Since such lines are comments, '#' can never become a palette character; ReadPixelArt relies
    // on the same sign for its own comments.
    if (t.isEmpty() || t.startsWith('#')) continue;
    const QStringList parts = t.split(QRegularExpression("\\s+"));
    const bool hexOk = parts.size() == 3 && parts[0].size() == 1 && parts[0][0].unicode() < 128 &&
                       parts[2].startsWith('#') && (parts[2].size() == 7 || parts[2].size() == 9);
    bool numOk = false;
    // numOk stays false both when the shape of the line is wrong and when the digits are not
    // hexadecimal, so the one test below covers both.
    const uint v = hexOk ? parts[2].mid(1).toUInt(&numOk, 16) : 0;
    if (!numOk) {
      *error = where(path, lineNo) + "expected \"char name #rrggbb\"";
      return false;
    }
    // Unpacked by hand because the eight-digit form here has alpha last, while QColor's own parser
    // expects it first. #ffe050 gives 255, 224, 80 and opaque; #ffe05080 gives the same colour
    // with alpha 128.
    const QColor c = parts[2].size() == 7 ? QColor::fromRgb(v >> 16 & 255, v >> 8 & 255, v & 255)
                                          : QColor::fromRgb(v >> 24 & 255, v >> 16 & 255, v >> 8 & 255, v & 255);
    palette->byChar[parts[0][0].toLatin1()] = c;
    palette->byName[parts[1]] = c;
  }
  return true;
}

// Reads line by line with at most one picture open in cur. A blank line, a new header or the end
// of the file closes it through finishPicture. Pictures finished before an error stay in the map.
bool ReadPixelArt(const QString& path, const ArtPalette& palette, std::map<QString, QImage>* out, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
    *error = path + ": cannot be read";
    return false;
  }
  QTextStream in(&f);
  PendingPicture cur;
  int lineNo = 0;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    ++lineNo;
    // Tested on the raw line before rows are handled, as is '=' below, so a pixel row must not
    // begin with either sign.
    if (line.startsWith('#')) continue;
    // A line of spaces counts as blank too and ends the picture; rows that follow need a new
    // header. Several blank lines in a row do no harm, as cur is then idle.
    if (line.trimmed().isEmpty()) {
      if (!finishPicture(path, cur, palette, out, error)) return false;
      cur = PendingPicture();
      continue;
    }
    if (line.startsWith('=')) {
      // Closing the previous picture here makes the blank line between two pictures optional.
      if (!finishPicture(path, cur, palette, out, error)) return false;
      cur = PendingPicture();
      const QStringList parts = line.mid(1).trimmed().split(QRegularExpression("\\s+"));
      // value() gives an empty string for a missing word, so short headers can be read without a
      // range check and are turned down by the word counts below.
      cur.name = parts.value(0);
      cur.mode = parts.value(1);
      cur.line = lineNo;
      bool ok = !cur.name.isEmpty();
      if (cur.mode == "over" || cur.mode == "mirror") {
        cur.source = parts.value(2);
        ok = ok && parts.size() == 3;
      } else if (cur.mode == "blank") {
        cur.width = parts.value(2).toInt();
        cur.height = parts.value(3).toInt();
        ok = ok && parts.size() == 4;
      } else {
        // A plain picture has its name and nothing else, which also catches a misspelt mode word.
        ok = ok && parts.size() == 1;
      }
      if (!ok) {
        *error = where(path, lineNo) + "expected \"= name [over base | mirror src | blank W H]\"";
        return false;
      }
      continue;
    }
    if (cur.name.isEmpty()) {
      *error = where(path, lineNo) + "pixel row outside a picture";
      return false;
    }
    cur.rows << line;
  }
  // The last picture needs no blank line after it.
  return finishPicture(path, cur, palette, out, error);
}

QImage DrawTitlePicture(const ArtPalette& palette, bool eyesClosed) {
  QImage img = drawTitle(palette, eyesClosed);
  normaliseClear(&img);
  return img;
}

// The names a full set must contain; MakeAllArt fails if one has no picture, so a new name needs
// its source or drawing code added with it. The elm numbers skip 58 and 59, which is why they are
// listed out.
QStringList ArtPictureNames() {
  QStringList names;
  const int elm[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                     25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49,
                     50, 51, 52, 53, 54, 55, 56, 57, 60, 61, 62, 63, 64};
  for (int n : elm) names << QString("elm_%1").arg(n);
  for (int i = 0; i < 8; ++i) names << QString("shore_%1").arg(i);
  names << "shadow";
  for (int i = 0; i < 6; ++i) names << QString("inwater_%1").arg(i);
  for (int i = 0; i < 4; ++i) names << QString("zub_%1").arg(i);
  for (int i = 0; i < 3; ++i) names << QString("guide_%1").arg(i);
  names << "advice" << "title" << "eye_0" << "eye_1" << "eye_2";
  names << "ending_color" << "ending_grey" << "ending_close_1" << "ending_close_2" << "staff_0" << "staff_1";
  names << "icon_main" << "icon_edit" << "icon_info";
  return names;
}

// On failure the set comes back with the pictures made so far, so callers must look at error
// before using it.
ArtSet MakeAllArt(const QString& srcDir) {
  ArtSet art;
  ArtPalette pal;
  const QDir dir(srcDir);
  if (!ReadArtPalette(dir.filePath("palette.txt"), &pal, &art.error)) return art;
  // Files are read in name order so that "over" and "mirror" see a fixed set.
  const QStringList files = dir.entryList({"*.txt"}, QDir::Files, QDir::Name);
  for (const QString& file : files) {
    // The palette matches *.txt as well and would fail as pixel art.
    if (file == "palette.txt") continue;
    if (!ReadPixelArt(dir.filePath(file), pal, &art.pictures, &art.error)) return art;
  }
  auto& pics = art.pictures;
  pics["title"] = DrawTitlePicture(pal, false);
  const QRect eyes(TitleEyeLeft, TitleEyeTop, TitleEyeWidth, TitleEyeHeight);
  // Cut from the finished title, so laying it back at the eye region changes nothing. eye_0 is the
  // same open-eyed piece, and only eye_2 comes from the title with closed eyes.
  pics["eye_1"] = pics["title"].copy(eyes);
  pics["eye_0"] = pics["eye_1"];
  pics["eye_2"] = DrawTitlePicture(pal, true).copy(eyes);
  pics["ending_color"] = drawEndingColor(pal);
  // Must follow the line above: asking the map for a name it lacks would insert a null image and
  // grey that.
  pics["ending_grey"] = greyToned(pics["ending_color"]);
  pics["ending_close_1"] = drawEndingClose1(pal);
  pics["ending_close_2"] = drawEndingClose2(pal);
  // Only missing names are errors; a source may define extra pictures, such as bases for others.
  for (const QString& name : ArtPictureNames()) {
    if (!pics.count(name)) {
      art.error = "no source makes \"" + name + "\"";
      return art;
    }
  }
  return art;
}

Board ArtSampleBoard() {
  // Rows of ground codes, top to bottom; the letters below put the pieces.
  static const char* const rows[FieldSize] = {
      "32323333322121213630", "32202020322139212131", "22202813201425262060",
      "22222220372822203264", "21215521203434352232", "36215762202327292032",
      "21212121205051535261", "32322121205254565263", "32323221203838505062",
      "32323232212121213939",
  };
  static const char* const objects[FieldSize] = {
      "..........", "..........", ".....H....", "...Q..S...", ".R........",
      "......Y...", "...P......", "..........", "......HH..", "........HH",
  };
  Board b;
  for (int r = 0; r < FieldSize; ++r) {
    for (int c = 0; c < FieldSize; ++c) {
      // Two characters make one cell: column 8 of the first row reads characters 16 and 17, "36".
      // The text is indexed row first, the board's maps column first.
      b.GroundMap[c][r] = Code(std::string_view(rows[r] + 2 * c, 2));
      switch (objects[r][c]) {
        // The hero's position comes from this letter alone, so the text should hold exactly one Q.
        case 'Q': b.ObjectMap[c][r] = "QW"; b.HeroCol = c; b.HeroRow = r; break;
        case 'S': b.ObjectMap[c][r] = "S 0"; break;
        case 'P': b.ObjectMap[c][r] = "P 0"; break;
        case 'Y': b.ObjectMap[c][r] = "Y 0"; break;
        case 'R': b.ObjectMap[c][r] = "R 0"; break;
        case 'H': b.ObjectMap[c][r] = "EH"; break;
        default: b.ObjectMap[c][r] = "NO"; break;
      }
    }
  }
  b.HeroFacing = 4;
  return b;
}

QImage PaintFieldPicture(const Board& board, const std::function<QImage(const QString&)>& picture) {
  // Pictures are drawn unscaled at their cell's corner, so a tile must be 32 x 32 to fill its
  // cell. Bands are numbered 4 * group + dir - 1: group 1 with dir 2 takes shore_5.
  constexpr int Cell = 32;
  QImage field(FieldSize * Cell, FieldSize * Cell, QImage::Format_ARGB32);
  field.fill(Qt::black);
  QPainter p(&field);
  for (int r = 0; r < FieldSize; ++r)
    for (int c = 0; c < FieldSize; ++c)
      p.drawImage(c * Cell, r * Cell, picture(QString("elm_%1").arg(board.GroundMap[c][r].value())));
  // The same bands the play screen paints.
  for (const ShoreEdge& e : ShoreEdges(board))
    p.drawImage(e.col * Cell, e.row * Cell, picture(QString("shore_%1").arg(4 * e.group + e.dir - 1)));
  // Sprites, back to front as the play screen stacks them.
  for (const char* kind : {"R", "S", "Y", "P"}) {
    // The board is passed over once per kind, so the order of the letters in the list decides the
    // stacking, not the order of the cells.
    const QString pic = QString("elm_%1").arg(*kind == 'R' ? 11 : *kind == 'S' ? 12 : *kind == 'Y' ? 10 : 15);
    for (int r = 0; r < FieldSize; ++r)
      for (int c = 0; c < FieldSize; ++c)
        if (board.ObjectMap[c][r].first() == *kind) p.drawImage(c * Cell, r * Cell, picture(pic));
  }
  // The hero comes after the other sprites, with the shadow first so that it lies under him.
  p.drawImage(board.HeroCol * Cell, board.HeroRow * Cell, picture("shadow"));
  p.drawImage(board.HeroCol * Cell, board.HeroRow * Cell, picture("elm_0"));
  p.end();
  return field;
}

QImage MakeContactSheet(const ArtSet& art) {
  const QStringList names = ArtPictureNames();
  // Small pictures in a grid: name, 1x, 4x. Large ones below, each at 1x and 4x.
  constexpr int CellW = 340, CellH = 172, Cols = 8;
  QStringList small, large;
  for (const QString& n : names) {
    // Names without a picture are left out, so an incomplete set can still be looked over; it also
    // makes the at() calls below sure to find theirs.
    auto it = art.pictures.find(n);
    if (it == art.pictures.end()) continue;
    (it->second.width() <= 64 && it->second.height() <= 64 ? small : large) << n;
  }
  // Rounds up, so a last row that is only partly filled gets its space: 9 pictures take 2 rows.
  const int gridRows = (small.size() + Cols - 1) / Cols;
  int largeH = 0, largeW = 0;
  for (const QString& n : large) {
    const QImage& img = art.pictures.at(n);
    // Has to match the step of y in the drawing loop at the end, or the large pictures run off the
    // sheet.
    largeH += img.height() * 4 + 30;
    // One width for 1x and four for 4x, plus margins. A picture 567 wide needs 2865, more than the
    // 2720 of the grid, and so sets the sheet's width.
    largeW = std::max(largeW, img.width() * 5 + 30);
  }
  QImage sheet(std::max(Cols * CellW, largeW), gridRows * CellH + largeH + 10, QImage::Format_ARGB32);
  sheet.fill(QColor(200, 200, 208));
  QPainter p(&sheet);
  QFont font;
  font.setPixelSize(13);
  p.setFont(font);
  // A checker behind see-through pictures shows their clear parts.
  auto checker = [&](const QRect& r) {
    // Squares are counted from the corner of r, so each picture starts on a white one, and the
    // last ones are clipped to its edge.
    for (int y = r.top(); y <= r.bottom(); y += 8)
      for (int x = r.left(); x <= r.right(); x += 8)
        p.fillRect(QRect(x, y, 8, 8).intersected(r), ((x - r.left()) / 8 + (y - r.top()) / 8) % 2 ? QColor(235, 235, 235)
                                                                                              : QColor(255, 255, 255));
  };
  for (int i = 0; i < small.size(); ++i) {
    const QImage& img = art.pictures.at(small[i]);
    const int x0 = (i % Cols) * CellW + 6, y0 = (i / Cols) * CellH + 4;
    p.setPen(Qt::black);
    p.drawText(x0, y0 + 13, small[i]);
    checker(QRect(x0, y0 + 20, img.width(), img.height()));
    p.drawImage(x0, y0 + 20, img);
    const QRect big(x0 + 60, y0 + 20, img.width() * 4, img.height() * 4);
    checker(big);
    // No smoothing is switched on, so each pixel shows as a sharp 4 x 4 block.
    p.drawImage(big, img);
  }
  int y = gridRows * CellH + 4;
  for (const QString& n : large) {
    const QImage& img = art.pictures.at(n);
    p.setPen(Qt::black);
    p.drawText(6, y + 14, n);
    p.drawImage(6, y + 24, img);
    p.drawImage(QRect(img.width() + 20, y + 24, img.width() * 4, img.height() * 4), img);
    y += img.height() * 4 + 30;
  }
  p.end();
  return sheet;
}

// Replaces the file at path. Names go in as they are, without XML escaping, so they must not
// contain signs such as & or <.
bool WriteArtResourceFile(const QString& path, const QStringList& names, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    *error = path + ": cannot be written";
    return false;
  }
  QTextStream out(&f);
  // The prefix has to stay "/img", since ArtPicture loads ":/img/" plus the name and ".png".
  out << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/img\">\n";
  for (const QString& n : names) out << "  <file>" << n << ".png</file>\n";
  out << "</qresource>\n</RCC>\n";
  return true;
}
