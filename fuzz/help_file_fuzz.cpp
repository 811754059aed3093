// Fuzz target: the help file's bytes as F1 shows them. The real viewer reads
// the file, builds its page and lays it out at the viewer's own width with
// its pictures (from the file's folder only), and paints it. The viewer's
// promise is the target's limit: a file that keeps it busy for more than a
// second of its thread's own time, that makes it hold 64 MB more, or one
// allocation beyond that (-malloc_limit_mb), is a finding. The time is the
// thread's, not the clock's, so a busy machine finds nothing false; a file
// that never finishes is caught by libFuzzer's -timeout, set below. A page
// that is shown holds no table beyond the sizes the viewer allows; a file
// that is refused shows just the message why.
#include <sanitizer/allocator_interface.h>
#include <time.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextFrame>
#include <QTextTable>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/help_file.h"

namespace {

// Never destroyed: the fuzzer ends the process with exit(), after which the
// application can no longer be taken down.
QTemporaryDir* g_dir;
platform::HelpViewer* g_viewer;
QImage* g_screen;  // what the viewer paints, made once

constexpr long long kMoreMemory = 64ll << 20;
constexpr double kMostSeconds = 1.0;

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The tables within `frame`, `depth` deep: false when one is beyond what the
// viewer allows. `cells` counts the cells of all of them.
bool tablesFit(QTextFrame* frame, int depth, long long& cells) {
  for (QTextFrame* child : frame->childFrames()) {
    auto* table = qobject_cast<QTextTable*>(child);
    if (!table) continue;
    const QTextTableFormat f = table->format();
    cells += static_cast<long long>(table->rows()) * table->columns();
    if (depth > platform::MaxHelpTableNesting || table->columns() > platform::MaxHelpTableColumns ||
        cells > platform::MaxHelpTableCells || f.border() > platform::MaxHelpTableGap ||
        f.cellPadding() > platform::MaxHelpTableGap || f.cellSpacing() > platform::MaxHelpTableGap ||
        !tablesFit(child, depth + 1, cells))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // libFuzzer reads its options once this returns: the viewer's limits come
  // first, so that the same option on the command line, read later, wins.
  static char timeout[] = "-timeout=20";
  static char mallocLimit[] = "-malloc_limit_mb=64";
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + 1, {timeout, mallocLimit});
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();

  static int qtArgc = 1;
  static char* qtArgv[] = {args[0], nullptr};
  new QApplication(qtArgc, qtArgv);
  g_dir = new QTemporaryDir;
  // Pictures the file may name: a small one, and one as large as a picture may be.
  QImage small(8, 8, QImage::Format_RGB32);
  small.fill(Qt::blue);
  small.save(g_dir->filePath("pic.png"), "PNG");
  QImage large(platform::MaxHelpImageSide, platform::MaxHelpImageSide, QImage::Format_RGB32);
  large.fill(Qt::green);
  large.save(g_dir->filePath("big.png"), "PNG");
  g_viewer = new platform::HelpViewer;
  g_viewer->show();
  // Fonts and the like, loaded once.
  QFile page(g_dir->filePath("Korimo11.Hlp"));
  if (!page.open(QIODevice::WriteOnly) || page.write("<h1>\xe6\x9f\x9a help</h1><table><tr><td><b>x</b></table>") < 0)
    std::abort();
  page.close();
  g_viewer->showFile(page.fileName());
  g_viewer->document()->size();
  g_screen = new QImage(g_viewer->size(), QImage::Format_RGB32);
  g_viewer->render(g_screen);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString path = g_dir->filePath("Korimo11.Hlp");
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) std::abort();
  }
  g_viewer->clear();  // the last page let go of
  const long long before = static_cast<long long>(__sanitizer_get_current_allocated_bytes());
  const double started = threadSeconds();
  const QString message = g_viewer->showFile(path);
  const QTextDocument& page = *g_viewer->document();
  page.size();  // laid out whole, at the viewer's width
  g_viewer->render(g_screen);
  const double busy = threadSeconds() - started;
  if (busy > kMostSeconds) {
    std::fprintf(stderr, "help file kept the viewer busy for %.2f s\n", busy);
    std::abort();
  }
  if (static_cast<long long>(__sanitizer_get_current_allocated_bytes()) - before > kMoreMemory) std::abort();
  if (page.textWidth() != g_viewer->viewport()->width()) std::abort();
  if (!message.isEmpty()) {
    if (page.toPlainText() != message) std::abort();
    return 0;
  }
  long long cells = 0;
  if (!tablesFit(page.rootFrame(), 1, cells)) std::abort();
  return 0;
}
