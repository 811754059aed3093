#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <string>

#include "platform/tune_check.h"
#include "tests/ogg_bytes.h"

namespace {

using ogg_bytes::Bytes;

const QString kData = QStringLiteral(KORIMO_SOURCE_DIR "/data");

Bytes readBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray raw = f.readAll();
  return Bytes(raw.begin(), raw.end());
}

bool check(const Bytes& b) { return platform::IsTuneOgg(b.data(), b.size()); }

}  // namespace

TEST(TuneCheck, TakesEveryShippedTune) {
  for (int n : {0, 1, 2, 3, 4, 10, 11, 12, 13})
    EXPECT_TRUE(check(readBytes(kData + QStringLiteral("/BGM%1.ogg").arg(n)))) << "BGM" << n;
}

TEST(TuneCheck, RefusesWhatOurTunesAreNot) {
  const Bytes tune = readBytes(kData + "/BGM10.ogg");  // 3.4 s at 44.1 kHz
  ASSERT_FALSE(tune.empty());
  const std::vector<size_t> pages = ogg_bytes::pages(tune);
  const size_t last = pages.back();
  // The tune with one change; `sign` signs the pages it names again.
  auto with = [&](const std::function<void(Bytes&)>& change, std::vector<size_t> sign = {}) {
    Bytes b = tune;
    change(b);
    for (size_t page : sign) ogg_bytes::sign(b, page);
    return b;
  };
  auto rate = [&](uint32_t hz) { return with([&](Bytes& b) { ogg_bytes::put32(b, ogg_bytes::kRate, hz); }, {0}); };
  auto channels = [&](unsigned char n) { return with([&](Bytes& b) { b[ogg_bytes::kChannels] = n; }, {0}); };
  auto samples = [&](uint64_t n) { return with([&](Bytes& b) { ogg_bytes::put64(b, last + 6, n); }, {last}); };
  const struct {
    const char* name;
    Bytes bytes;
    bool ok;
  } cases[] = {
      {"the tune as shipped", tune, true},
      {"8 kHz", rate(8000), true},
      {"96 kHz", rate(96000), true},
      {"mono", channels(1), true},
      {"two minutes", samples(44100ull * 120), true},
      {"1 Hz", rate(1), false},
      {"7999 Hz", rate(7999), false},
      {"96001 Hz", rate(96001), false},
      {"no channels", channels(0), false},
      {"three channels", channels(3), false},
      {"longer than two minutes", samples(44100ull * 120 + 1), false},
      {"no samples", samples(0), false},
      {"a field changed and the page not signed again",
       with([&](Bytes& b) { ogg_bytes::put32(b, ogg_bytes::kRate, 1); }), false},
      {"a byte of sound changed", with([&](Bytes& b) { b[pages[4] + 100] ^= 1; }), false},
      {"cut short", with([](Bytes& b) { b.resize(b.size() - 100); }), false},
      {"cut at a page's end, the stream's end missing", with([&](Bytes& b) { b.resize(last); }), false},
      {"no end of stream", with([&](Bytes& b) { b[last + 5] &= ~0x04; }, {last}), false},
      {"bytes after the end", with([](Bytes& b) { b.push_back(0); }), false},
      {"a second stream after the first", with([&](Bytes& b) { b.insert(b.end(), tune.begin(), tune.end()); }),
       false},
      {"a page of another stream",
       with([&](Bytes& b) { ogg_bytes::put32(b, pages[3] + 14, 7); }, {pages[3]}), false},
      {"another codec", with([](Bytes& b) { b[28] = 0x80; }, {0}), false},
      {"a MIDI file", readBytes(kData + "/BGM10.mid"), false},
      {"a wave file", readBytes(kData + "/Sound12.wav"), false},
      {"nothing", Bytes{}, false},
      {"a page header alone", Bytes(tune.begin(), tune.begin() + 27), false},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.bytes), c.ok) << c.name;
}
