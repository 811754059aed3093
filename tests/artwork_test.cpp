// The pictures the windows load: present, of the right size, opaque or
// see-through as their use needs, equal to what their sources make, and a
// painted stage that matches its reference.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdlib>

#include "common/art_maker.h"
#include "common/art_resources.h"

namespace {

const QString SourceDir = QString(KORIMO_SOURCE_DIR) + "/resources/src";

QImage argb(const QImage& img) { return img.convertToFormat(QImage::Format_ARGB32); }

// Number of pixels that differ, clear pixels counting as equal whatever their colour.
int differingPixels(const QImage& a0, const QImage& b0) {
  const QImage a = argb(a0), b = argb(b0);
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (p != q && (qAlpha(p) || qAlpha(q))) ++n;
    }
  return n;
}

bool allAlpha(const QImage& img0, int alpha) {
  const QImage img = argb(img0);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(img.pixel(x, y)) != alpha) return false;
  return true;
}

QStringList numbered(const QString& stem, std::initializer_list<int> numbers) {
  QStringList out;
  for (int n : numbers) out << stem + QString::number(n);
  return out;
}

const QStringList GroundTiles = numbered("elm_", {13, 14, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
                                                  34, 35, 36, 37, 38, 39, 50, 51, 52, 53, 54, 55, 56, 57, 60, 61,
                                                  62, 63, 64});
// Sprites drawn over the field, with a see-through background.
const QStringList Sprites =
    numbered("elm_", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 19, 16, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 10, 11, 12, 15,
                      17}) +
    numbered("inwater_", {0, 1, 2, 3, 4, 5}) + numbered("zub_", {0, 1, 2, 3}) + numbered("guide_", {0, 1, 2}) +
    numbered("shore_", {0, 1, 2, 3, 4, 5, 6, 7}) + QStringList{"shadow"};

struct SizedPicture {
  const char* name;
  int width, height;
};
const SizedPicture OtherPictures[] = {
    {"advice", 34, 34},          {"title", 144, 192},         {"eye_0", 64, 25},          {"eye_1", 64, 25},
    {"eye_2", 64, 25},           {"ending_color", 567, 325},  {"ending_grey", 567, 325},  {"ending_close_1", 567, 325},
    {"ending_close_2", 567, 325}, {"staff_0", 32, 32},        {"staff_1", 32, 32},        {"icon_main", 32, 32},
    {"icon_edit", 32, 32},       {"icon_info", 32, 32},
};

class ArtworkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitArtResources(); }
};

TEST_F(ArtworkTest, EveryPictureIsCompiledInWithItsSize) {
  for (const QString& name : GroundTiles + Sprites) {
    const QImage img = ArtPicture(name);
    ASSERT_FALSE(img.isNull()) << name.toStdString();
    EXPECT_EQ(img.size(), QSize(32, 32)) << name.toStdString();
  }
  for (const SizedPicture& p : OtherPictures) {
    const QImage img = ArtPicture(p.name);
    ASSERT_FALSE(img.isNull()) << p.name;
    EXPECT_EQ(img.size(), QSize(p.width, p.height)) << p.name;
  }
  EXPECT_TRUE(ArtPicture("no_such_picture").isNull());
}

TEST_F(ArtworkTest, TilesAreOpaqueAndSpritesSeeThrough) {
  for (const QString& name : GroundTiles)
    EXPECT_TRUE(allAlpha(ArtPicture(name), 255)) << name.toStdString() << " has clear pixels";
  for (const QString& name : Sprites) {
    const QImage img = argb(ArtPicture(name));
    for (const QPoint& corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)}) {
      // A band along the side a corner lies on may cover it; the other corners stay clear.
      if (name.startsWith("shore_")) continue;
      EXPECT_EQ(qAlpha(img.pixel(corner)), 0) << name.toStdString();
    }
  }
  // The empty picture and the last splash frame show nothing at all.
  EXPECT_TRUE(allAlpha(ArtPicture("elm_17"), 0));
  EXPECT_TRUE(allAlpha(ArtPicture("inwater_5"), 0));
  // The pictures in picture boxes fill them.
  for (const char* name : {"advice", "title", "ending_color", "ending_grey", "staff_0", "staff_1"})
    EXPECT_TRUE(allAlpha(ArtPicture(name), 255)) << name;
}

// Each band hugs its own side over the whole length, so bands of neighbouring
// cells join, and leaves the rest of the cell clear.
TEST_F(ArtworkTest, ShoreBandsLieAlongTheirSide) {
  for (int i = 0; i < 8; ++i) {
    const QImage img = argb(ArtPicture(QString("shore_%1").arg(i)));
    const int side = i % 4 + 1;  // 1 left, 2 top, 3 right, 4 bottom
    for (int t = 0; t < 32; ++t) {
      for (int d = 0; d < 32; ++d) {
        const QPoint at = side == 1 ? QPoint(d, t) : side == 2 ? QPoint(t, d) : side == 3 ? QPoint(31 - d, t)
                                                                                         : QPoint(t, 31 - d);
        const int alpha = qAlpha(img.pixel(at));
        if (d == 0) {
          EXPECT_EQ(alpha, 255) << "shore_" << i << " gap at " << t;
        }
        if (d >= 5) {
          ASSERT_EQ(alpha, 0) << "shore_" << i << " band wider than 5 px";
        }
      }
    }
  }
}

TEST_F(ArtworkTest, EyePicturesMatchTheTitle) {
  const QImage title = ArtPicture("title");
  const QRect region(TitleEyeLeft, TitleEyeTop, TitleEyeWidth, TitleEyeHeight);
  EXPECT_EQ(differingPixels(ArtPicture("eye_1"), title.copy(region)), 0);
  EXPECT_EQ(differingPixels(ArtPicture("eye_0"), ArtPicture("eye_1")), 0);
  EXPECT_GT(differingPixels(ArtPicture("eye_2"), ArtPicture("eye_1")), 20) << "closed eyes look open";

  // Closing the eyes changes nothing outside the region, or the blink would
  // leave marks around it.
  ArtPalette palette;
  QString error;
  ASSERT_TRUE(ReadArtPalette(SourceDir + "/palette.txt", &palette, &error)) << error.toStdString();
  QImage open = argb(DrawTitlePicture(palette, false)), closed = argb(DrawTitlePicture(palette, true));
  EXPECT_EQ(differingPixels(open, title), 0);
  for (int y = 0; y < open.height(); ++y)
    for (int x = 0; x < open.width(); ++x)
      if (!region.contains(x, y)) {
        ASSERT_EQ(open.pixel(x, y), closed.pixel(x, y)) << x << "," << y;
      }
}

TEST_F(ArtworkTest, GreyEndingIsTheColourPictureGreyToned) {
  const QImage colour = argb(ArtPicture("ending_color")), grey = argb(ArtPicture("ending_grey"));
  int brighterBefore = 0, pairs = 0;
  for (int y = 0; y < grey.height(); y += 7) {
    for (int x = 0; x < grey.width(); x += 7) {
      const QRgb g = grey.pixel(x, y);
      ASSERT_LE(std::abs(qRed(g) - qGreen(g)), 2);
      ASSERT_LE(std::abs(qBlue(g) - qGreen(g)), 10);
      // The tones follow the colour picture's brightness.
      if (x + 7 < grey.width()) {
        ++pairs;
        const bool a = qGray(colour.pixel(x, y)) > qGray(colour.pixel(x + 7, y)) + 20;
        const bool b = qGray(g) > qGray(grey.pixel(x + 7, y));
        brighterBefore += (a && !b);
      }
    }
  }
  EXPECT_LT(brighterBefore, pairs / 100);
}

// The committed pictures are exactly what their sources make today.
TEST_F(ArtworkTest, CommittedPicturesEqualTheirSources) {
  const ArtSet art = MakeAllArt(SourceDir);
  ASSERT_TRUE(art.error.isEmpty()) << art.error.toStdString();
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  for (const QString& name : ArtPictureNames()) {
    const QString path = tmp.filePath(name + ".png");
    ASSERT_TRUE(art.pictures.at(name).save(path, "PNG")) << name.toStdString();
    EXPECT_EQ(differingPixels(QImage(path), ArtPicture(name)), 0)
        << name.toStdString() << " differs from its source: run scripts/make-art";
  }
  // The resource file lists every picture, and the windows find every one.
  QFile qrc(QString(KORIMO_SOURCE_DIR) + "/resources/korimo.qrc");
  ASSERT_TRUE(qrc.open(QIODevice::ReadOnly | QIODevice::Text));
  const QString listed = QTextStream(&qrc).readAll();
  for (const QString& name : ArtPictureNames())
    EXPECT_TRUE(listed.contains("<file>" + name + ".png</file>")) << name.toStdString();
}

TEST_F(ArtworkTest, PaintedSampleStageMatchesItsReference) {
  const QImage painted = PaintFieldPicture(ArtSampleBoard(), ArtPicture);
  const QImage reference(QString(KORIMO_SOURCE_DIR) + "/tests/data/art_field_sample.png");
  ASSERT_FALSE(reference.isNull());
  ASSERT_EQ(painted.size(), reference.size());
  const QImage a = argb(painted), b = argb(reference);
  long long total = 0;
  int far = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int d = std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
      total += d;
      far += d > 48;
    }
  }
  EXPECT_LT(double(total) / (a.width() * a.height()), 2.0);
  EXPECT_LT(far, a.width() * a.height() / 200);
}

// Bands follow the edge groups: the field counts as surrounded by water.
TEST_F(ArtworkTest, BandsFollowTheEdgeGroups) {
  auto fill = [](const char* code) {
    Board b;
    for (auto& col : b.GroundMap)
      for (auto& g : col) g = code;
    for (auto& col : b.ObjectMap)
      for (auto& o : col) o = "NO";
    b.HeroCol = 9;  // out of the way of the cells looked at
    b.HeroRow = 9;
    return b;
  };
  auto cell = [](const QImage& field, int c, int r) { return argb(field.copy(c * 32, r * 32, 32, 32)); };
  auto over = [](QImage tile, QStringList bands) {
    tile = argb(tile);
    QPainter p(&tile);
    for (const QString& b : bands) p.drawImage(0, 0, ArtPicture(b));
    return tile;
  };
  {  // nothing but water: no band at all
    const QImage f = PaintFieldPicture(fill("32"), ArtPicture);
    EXPECT_EQ(differingPixels(cell(f, 0, 0), ArtPicture("elm_32")), 0);
    EXPECT_EQ(differingPixels(cell(f, 4, 4), ArtPicture("elm_32")), 0);
  }
  {  // nothing but sand: bands on the border only, two on a corner
    const QImage f = PaintFieldPicture(fill("21"), ArtPicture);
    EXPECT_EQ(differingPixels(cell(f, 0, 0), over(ArtPicture("elm_21"), {"shore_4", "shore_5"})), 0);
    EXPECT_EQ(differingPixels(cell(f, 4, 4), ArtPicture("elm_21")), 0);
  }
  {  // one water cell in grass gets four bands; a cactus in sand none, beside grass one
    Board b = fill("20");
    b.GroundMap[4][4] = "32";
    b.GroundMap[6][4] = "21";
    b.GroundMap[7][4] = "36";
    b.GroundMap[6][3] = "21";
    b.GroundMap[7][3] = "21";
    b.GroundMap[6][5] = "21";
    b.GroundMap[7][5] = "21";
    b.GroundMap[8][4] = "21";
    const QImage f = PaintFieldPicture(b, ArtPicture);
    EXPECT_EQ(differingPixels(cell(f, 4, 4), over(ArtPicture("elm_32"), {"shore_0", "shore_1", "shore_2", "shore_3"})),
              0);
    EXPECT_EQ(differingPixels(cell(f, 7, 4), ArtPicture("elm_36")), 0);
    EXPECT_EQ(differingPixels(cell(f, 6, 4), over(ArtPicture("elm_21"), {"shore_4"})), 0);
  }
}

// A broken source gives a message naming the file and line, never a crash.
TEST_F(ArtworkTest, BrokenSourcesAreReported) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"= a\n..\n.Z\n", "not in the palette"},  // 'Z' is a palette colour, '?' below is not
      {"= a\n..\n.?\n", "not in the palette"},
      {"= a\n...\n..\n", "differ in length"},
      {"= b over a\n..\n", "is not made before"},
      {"= a\n..\n\n= b over a\n...\n", "is not the size of"},
      {"= a\n..\n\n= a\n..\n", "made twice"},
      {"..\n", "outside a picture"},
      {"= a\n", "has no rows"},
      {"= a blank x y\n", "bad size"},
      {"= a mirror\n", "expected"},
  };
  ArtPalette palette;
  QString error;
  ASSERT_TRUE(ReadArtPalette(SourceDir + "/palette.txt", &palette, &error));
  QTemporaryDir tmp;
  for (const Case& c : cases) {
    const QString path = tmp.filePath("broken.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.text);
    f.close();
    std::map<QString, QImage> out;
    error.clear();
    const bool ok = ReadPixelArt(path, palette, &out, &error);
    if (QString(c.text).contains('Z')) {
      EXPECT_TRUE(ok) << c.text;
      continue;
    }
    EXPECT_FALSE(ok) << c.text;
    EXPECT_TRUE(error.contains(c.expected)) << c.text << " -> " << error.toStdString();
    EXPECT_TRUE(error.startsWith("broken.txt:")) << error.toStdString();
  }
  // A bad palette line and a missing source folder are reported too.
  const QString pal = tmp.filePath("palette.txt");
  QFile f(pal);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x grass #12345\n");
  f.close();
  ArtPalette bad;
  EXPECT_FALSE(ReadArtPalette(pal, &bad, &error));
  EXPECT_FALSE(MakeAllArt(tmp.filePath("nowhere")).error.isEmpty());
}

}  // namespace
