// What starting a stage costs on the real SDL back end (SDL's disk driver,
// writing to /dev/null, when no sound card is wanted): the time PlayBgm takes
// to start the stage's music and how soon the new tune's own first samples
// reach the card, and whether memory grows over 500 stage starts.
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "bench/bench_screen.h"
#include "bench/mix_watch.h"
#include "platform/testing.h"

namespace {

using bench::DiskAudio;

// A tune's first frames as the library decodes them, 256 of them (6 ms),
// interleaved stereo; the card must be open.
std::vector<int16_t> tuneStart(const QString& ogg) {
  for (int i = 0; i < 2000 && Mix_QuerySpec(nullptr, nullptr, nullptr) == 0; ++i) QThread::msleep(1);
  Mix_Chunk* chunk = Mix_LoadWAV(QFile::encodeName(ogg).constData());
  if (!chunk) return {};
  const auto* s = reinterpret_cast<const int16_t*>(chunk->abuf);
  std::vector<int16_t> start(s, s + std::min<size_t>(chunk->alen / 2, 2 * 256));
  Mix_FreeChunk(chunk);
  return start;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// PlayBgm at a stage start, as after the last one: StopBgm, then stage 1's
// tune, then stage 6's, and so on, each started ten times. The play field
// waits for it; the player hears the new tune from the buffer that holds its
// first samples, a buffer after the one in which the last tune fades out.
void BM_StageStartMusic(benchmark::State& state) {
  DiskAudio audio;
  if (!bench::EnsureApp(state)) return;
  bench::ResetGame(platform::AudioBackendKind::Sdl);
  Story& story = bench::game().story;
  Music& music = bench::game().music;
  story.DataDir = KORIMO_SOURCE_DIR "/data";
  std::vector<double> ms, gaps;
  const char* tunes[] = {"0", "1", "2", "3", "4"};
  music.BgmNo = "12";
  music.PlayBgm();  // not measured: the sound card's first opening
  std::vector<std::vector<int16_t>> starts;
  for (const char* tune : tunes) {
    starts.push_back(tuneStart(story.DataDir + "/BGM" + tune + ".ogg"));
    if (starts.back().empty()) return state.SkipWithError("a tune could not be decoded");
  }
  for (auto _ : state) {
    for (size_t i = 0; i < std::size(tunes); ++i) {
      music.BgmNo = tunes[i];
      bench::MixWatch::ArmFor(starts[i]);
      QElapsedTimer t;
      t.start();
      music.PlayBgm();
      ms.push_back(t.nsecsElapsed() / 1e6);
      const double gap = bench::MixWatch::WaitMs();
      if (gap >= 0) gaps.push_back(gap);
      bench::RunEventLoop(20);
    }
  }
  music.StopBgm();
  if (gaps.empty()) return state.SkipWithError("no tune was seen starting");
  state.counters["median_ms"] = median(ms);
  state.counters["worst_ms"] = *std::max_element(ms.begin(), ms.end());
  state.counters["gap_median_ms"] = median(gaps);
  state.SetLabel(QString("PlayBgm at a stage start: %1 ms median, %2 ms worst; to the new tune's own first "
                         "samples at the card: %3 ms median, %4 ms worst")
                     .arg(median(ms), 0, 'f', 2)
                     .arg(*std::max_element(ms.begin(), ms.end()), 0, 'f', 2)
                     .arg(median(gaps), 0, 'f', 1)
                     .arg(*std::max_element(gaps.begin(), gaps.end()), 0, 'f', 1)
                     .append(gaps.size() < ms.size() ? QString(" (%1 starts not seen)").arg(ms.size() - gaps.size())
                                                     : QString())
                     .toStdString());
  bench::ResetGame();
}
BENCHMARK(BM_StageStartMusic)->Iterations(10)->Unit(benchmark::kMillisecond);

long residentKb() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLong();
  return 0;
}

// 500 stage starts as the play screen makes them, on the real clock with the
// intro's ticks run at once: the thirty shipped stages in turn, and after
// every fifth start a jingle as after a GIVE UP. Goal: resident memory grows
// by less than 0.5 MB from the 20th start to the 500th.
void BM_ResidentOver500StageStarts(benchmark::State& state) {
  DiskAudio audio;
  bench::DataFolder stages(true);  // the shipped stages: the starts go through all five stage tunes
  if (!bench::StartToTitle(state, platform::AudioBackendKind::Sdl)) return;
  Game& game = bench::game();
  game.story.StageNo = 1;
  game.GoToScreen(ScreenStoryPlay);
  FormMain& m = game.forms.Main();
  long after20 = 0, last = 0;
  QString steps;
  // A stopped tune is freed once the card's thread has faded it out, a buffer
  // or two later: memory is read once those in flight are done.
  auto settled = [] {
    for (int i = 0; i < 30; ++i) {
      QCoreApplication::processEvents();
      QThread::msleep(10);
    }
    return residentKb();
  };
  for (auto _ : state) {
    for (int start = 1; start <= 500; ++start) {
      if (start % 5 == 0) {
        game.music.BgmNo = "10";
        game.music.PlayBgm();
      }
      game.story.StageNo = static_cast<int16_t>(start % 30 + 1);
      m.InitialTreat();
      bench::FinishIntroNow();
      QCoreApplication::processEvents();
      if (start == 20) after20 = settled();
      if (start % 100 == 0) steps += QString(" %1: %2 MB").arg(start).arg(settled() / 1024.0, 0, 'f', 1);
    }
    last = settled();
  }
  const double growth = (last - after20) / 1024.0;
  state.counters["growth_mb"] = growth;
  state.SetLabel(QString("resident after start 20: %1 MB, after 500: %2 MB, growth %3 MB (goal < 0.5 MB): %4;%5")
                     .arg(after20 / 1024.0, 0, 'f', 1)
                     .arg(last / 1024.0, 0, 'f', 1)
                     .arg(growth, 0, 'f', 2)
                     .arg(growth < 0.5 ? "OK" : "OVER")
                     .arg(steps)
                     .toStdString());
  bench::ResetGame();
}
BENCHMARK(BM_ResidentOver500StageStarts)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
