#include "common/art_resources.h"

#include <QHash>
#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initKorimoResources() { Q_INIT_RESOURCE(korimo); }

void InitArtResources() {
  static const bool done = (initKorimoResources(), true);
  (void)done;
}

QImage ArtPicture(const QString& name) {
  // Several windows show the same pictures: each is decoded once and shared.
  static QHash<QString, QImage> decoded;
  auto it = decoded.constFind(name);
  if (it != decoded.constEnd()) return *it;
  InitArtResources();
  QImage img(":/img/" + name + ".png");
  if (!img.isNull()) img = img.convertToFormat(QImage::Format_ARGB32);
  decoded.insert(name, img);
  return img;
}
