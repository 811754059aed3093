// Fuzz target: the help file's bytes as F1 reads and shows them. A file is
// refused exactly when it is over the size limit or its measures are beyond
// the limits (nesting, numbers in markup); one that is taken is the file's text, and the document made of it
// is laid out and painted with its pictures (from the file's folder only)
// within the fuzzer's time limit.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/help_file.h"

namespace {
QTemporaryDir g_dir;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Never destroyed: the fuzzer ends the process with exit(), after which
  // the application can no longer be taken down.
  new QGuiApplication(*argc, *argv);
  // A picture the file may name.
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  picture.save(g_dir.filePath("pic.png"), "PNG");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString path = g_dir.filePath("Korimo11.Hlp");
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) std::abort();
  }
  const platform::HelpText text = platform::ReadHelpFile(path);
  const bool fits = bytes.size() <= platform::MaxHelpFileBytes && platform::HelpFits(platform::MeasureHtml(bytes));
  if (text.message.isEmpty() != fits) std::abort();
  if (!fits) return 0;
  if (text.html != QString::fromUtf8(bytes)) std::abort();

  platform::HelpDocument document(nullptr);
  document.setFolder(g_dir.path());
  document.setHtml(text.html);
  document.setTextWidth(600);
  document.size();
  QImage page(640, 480, QImage::Format_RGB32);
  QPainter painter(&page);
  document.drawContents(&painter, QRectF(0, 0, 640, 480));
  return 0;
}
