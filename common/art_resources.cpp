#include "common/art_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initKorimoResources() { Q_INIT_RESOURCE(korimo); }

void InitArtResources() {
  static const bool done = (initKorimoResources(), true);
  (void)done;
}

QImage ArtPicture(const QString& name) {
  InitArtResources();
  return QImage(":/img/" + name + ".png");
}
