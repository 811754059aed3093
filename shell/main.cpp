// The program: prepares the data folder and hands over to Main.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <malloc.h>

#include "common/art_resources.h"
#include "platform/music_device.h"
#include "platform/system.h"
#include "shell/game.h"
#include "ui/controls.h"

static QString shippedDataDir() {
  const QString beside = QCoreApplication::applicationDirPath() + "/data";
  if (QFileInfo::exists(beside + "/MapData.DAT")) return beside;
  const QString above = QCoreApplication::applicationDirPath() + "/../data";
  if (QFileInfo::exists(above + "/MapData.DAT")) return QDir(above).absolutePath();
  return QStringLiteral(KORIMO_SOURCE_DIR "/data");
}

int main(int argc, char** argv) {
  // Large short-lived buffers go back to the system when freed. Left to
  // itself, glibc raises this threshold to the largest buffer freed so far
  // (the text files' reader reserves 8 MB), and later temporaries, such as an
  // effect's conversion, then stay in the heap for good.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  platform::FontPreparation fonts;
  platform::PrepareAudio();
  QApplication app(argc, argv);
  fonts.wait();
  QApplication::setApplicationName(QStringLiteral("korimo"));
  // The game hides one window before it shows the next; it ends only through
  // its own quit paths, never because no window is visible for a moment.
  QApplication::setQuitOnLastWindowClosed(false);
  // Menus and message boxes in the windows' own Japanese Gothic too: the
  // system's Latin font with a second Japanese font behind it for the kana
  // would take another megabyte of memory.
  QApplication::setFont(ui::GameFont(QApplication::font().pointSizeF()));
  InitArtResources();
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(ArtPicture(QStringLiteral("icon_main")))));
  Game game;
  game.PrepareDataFolder(shippedDataDir());
  game.Main();
  return app.exec();
}
