// Makes every picture of the game from resources/src and writes the PNGs and
// resources/korimo.qrc. Run through scripts/make-art.
//   make_art [--src DIR] [--out DIR] [--sheet FILE] [--stage FILE]
// --sheet also draws every picture at 1x and 4x with its name into FILE;
// --stage paints the sample stage the way the play screen does into FILE.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "common/art_maker.h"

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QString src = QString(KORIMO_SOURCE_DIR) + "/resources/src";
  QString out = QString(KORIMO_SOURCE_DIR) + "/resources";
  QString sheet, stage;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--src" && hasValue) src = args[++i];
    else if (a == "--out" && hasValue) out = args[++i];
    else if (a == "--sheet" && hasValue) sheet = args[++i];
    else if (a == "--stage" && hasValue) stage = args[++i];
    else {
      std::fprintf(stderr, "usage: make_art [--src DIR] [--out DIR] [--sheet FILE] [--stage FILE]\n");
      return 2;
    }
  }
  const ArtSet art = MakeAllArt(src);
  if (!art.error.isEmpty()) {
    std::fprintf(stderr, "make_art: %s\n", qPrintable(art.error));
    return 1;
  }
  QDir().mkpath(out);
  const QStringList names = ArtPictureNames();
  for (const QString& name : names) {
    const QString path = QDir(out).filePath(name + ".png");
    if (!art.pictures.at(name).save(path, "PNG")) {
      std::fprintf(stderr, "make_art: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  QString error;
  if (!WriteArtResourceFile(QDir(out).filePath("korimo.qrc"), names, &error)) {
    std::fprintf(stderr, "make_art: %s\n", qPrintable(error));
    return 1;
  }
  if (!sheet.isEmpty() && !MakeContactSheet(art).save(sheet, "PNG")) {
    std::fprintf(stderr, "make_art: cannot write %s\n", qPrintable(sheet));
    return 1;
  }
  if (!stage.isEmpty()) {
    const QImage field = PaintFieldPicture(ArtSampleBoard(), [&](const QString& n) { return art.pictures.at(n); });
    if (!field.save(stage, "PNG")) {
      std::fprintf(stderr, "make_art: cannot write %s\n", qPrintable(stage));
      return 1;
    }
  }
  std::printf("make_art: %d pictures written to %s\n", int(names.size()), qPrintable(out));
  return 0;
}
