// Reading a text file of the largest size the game reads (4 MB) from the page
// cache, split into lines and decoded from CP932. Goal: well under 100 ms.
// The whole file goes through one converter in one call; a file of more lines
// than any of ours (4 MB of nothing but line ends) is refused after counting
// them, before millions of empty lines take memory.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "platform/text_file.h"

namespace {

QByteArray fileOf(int kind) {
  QByteArray line;
  switch (kind) {
    case 0: line = "\r"; break;
    // ASCII lines as long as three ground rows, and Japanese lines of 32
    // full-width characters: 4 MB of either stays within the line limit.
    case 1: line = QByteArray(62, '2') + "\r\n"; break;
    default: line = platform::EncodeCp932(QString::fromUtf8("柚さんのステージ～全角の説明文です").repeated(2)) + "\r\n"; break;
  }
  QByteArray bytes;
  bytes.reserve(platform::MaxTextFileBytes);
  while (bytes.size() + line.size() <= platform::MaxTextFileBytes) bytes += line;
  return bytes;
}

void BM_ReadTextLines4MB(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("big.DAT");
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(fileOf(static_cast<int>(state.range(0)))) < 0) {
    state.SkipWithError("cannot write the file");
    return;
  }
  f.close();
  platform::TextRead r;
  QElapsedTimer t;
  t.start();
  for (auto _ : state) {
    r = platform::ReadTextLines(path);
    benchmark::DoNotOptimize(r.lines.data());
  }
  const double mean = t.nsecsElapsed() / 1e6 / static_cast<double>(state.iterations());
  state.counters["mean_ms"] = mean;
  state.counters["lines"] = static_cast<double>(r.lines.size());
  const char* read = r.status == platform::FileStatus::Ok ? "read" : "refused";
  state.SetLabel(std::string(read) + (mean < 100 ? ", goal < 100 ms: OK" : ", goal < 100 ms: OVER"));
}
// 0: 4 MB of CRs (4 M empty lines), 1: ASCII lines, 2: Japanese lines.
BENCHMARK(BM_ReadTextLines4MB)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
