#include "shell/startup.h"

#include <QDir>

#include "platform/system.h"

QString GetShortPath(const QString& LongPath) { return platform::GetShortPath(LongPath); }
void Main() {}
void ShowTitleScreen() {}
void GoToScreen(int16_t) {}
