#include "platform/system.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <random>

#include "platform/clock.h"
#include "platform/help_file.h"
#include "platform/testing.h"
#include "platform/text_file.h"

namespace platform {
namespace {
std::mt19937& rng() {
  static std::mt19937 g(20101u);
  return g;
}
QString g_helpFile;
int g_helpOpens = 0;
std::function<void()> g_processEndHook;
int g_processEndStatus = 0;
}  // namespace

void SetProcessEndHook(std::function<void()> hook) { g_processEndHook = std::move(hook); }

int ProcessEndStatus() { return g_processEndStatus; }

void EndProcess(int status) {
  g_processEndStatus = status;
  if (g_processEndHook) g_processEndHook();
  std::fflush(nullptr);
  std::_Exit(status);
}

double Rnd() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng()); }
void ResetRandom() { rng().seed(20101u); }

// Two digits of the year: the answer-file save knows a new slot's comment for
// a date by the "/" in its third place, and offers no name for it.
QString NowDateTimeText() { return QDateTime::currentDateTime().toString("yy/MM/dd HH:mm:ss"); }
QString NowTimeText() { return QDateTime::currentDateTime().toString("HH:mm:ss"); }

QString GetShortPath(const QString& longPath) { return longPath; }

DataFolder PrepareDataFolder(const QString& shippedDataDir) {
  if (QFileInfo::exists("MapData.DAT")) return {QDir::currentPath(), true, false};
  QString base = qEnvironmentVariable("XDG_DATA_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + "/.local/share";
  const QString dir = base + "/korimo";
  if (!QDir().mkpath(dir)) return {dir, false};
  // Only the files the game ships; the player's own files are never copied over.
  const QStringList shipped = {"MapData.DAT", "Advice.dat", "Korimo11.Hlp", "BGM*.mid", "BGM*.ogg", "Sound*.wav"};
  QDir src(shippedDataDir);
  bool copied = true;
  for (const QString& name : src.entryList(shipped, QDir::Files)) {
    const QFileInfo from(src.filePath(name));
    const QFileInfo to(dir + "/" + name);
    if (to.exists() && to.lastModified() >= from.lastModified()) continue;
    // An older copy that cannot be replaced (the player keeps it read-only)
    // still serves; only a file the folder lacks makes it unready.
    if (!CopyFileOver(from.filePath(), to.filePath()) && !to.exists()) copied = false;
  }
  // Without its stages the game cannot start at all.
  const bool ready = copied && QFileInfo(dir + "/MapData.DAT").isFile() && QDir::setCurrent(dir);
  return {dir, ready, true};
}

void SetHelpFile(const QString& path) { g_helpFile = path; }
QString HelpFile() { return g_helpFile; }
int HelpOpenCount() { return g_helpOpens; }

void OpenHelp() {
  ++g_helpOpens;
  if (VirtualClockInUse()) return;  // tests only count it
  static std::unique_ptr<HelpViewer> viewer;
  if (!viewer) viewer = std::make_unique<HelpViewer>();
  viewer->showFile(g_helpFile);
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
}

// Qt reads the same configuration through FcInit when it first needs a font;
// by then it is there.
FontPreparation::FontPreparation() : thread_([] { FcInit(); }) {}

}  // namespace platform
