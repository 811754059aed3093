// What the sound card gets, captured through SDL's disk driver running faster
// than real time, so that the music and the effects of two builds of the game
// can be compared sample by sample.
//
//   audio_capture game OUT.raw FILE SECONDS   the game's back end plays FILE
//   audio_capture length FILE                 the seconds to the MIDI file's end
//   audio_capture compare A.raw B.raw DB      lines the two up at their first
//                                             sound, prints how they differ, and
//                                             fails unless both sound and the
//                                             signal to difference is DB or more
//
// FILE is a track (BGMn.mid) or an effect (Soundn.wav). The captures are 16-bit
// stereo at 44.1 kHz from the moment FILE was asked for. A capture that could
// not be made whole fails.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/midi_length.h"
#include "platform/music_device.h"
#include "platform/testing.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFrameBytes = 4;

qint64 sizeOf(const QString& path) { return QFileInfo(path).size(); }

// Waits until the disk driver has written `frames` more frames after `from`.
bool waitFor(const QString& out, qint64 from, qint64 frames) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (sizeOf(out) < from + frames * kFrameBytes && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return sizeOf(out) >= from + frames * kFrameBytes;
}

bool isTrack(const QString& file) { return file.endsWith(QLatin1String(".mid"), Qt::CaseInsensitive); }

bool saveFrom(const QString& raw, qint64 from, qint64 frames, const QString& dest) {
  QFile in(raw);
  QFile out(dest);
  if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return false;
  in.seek(from);
  return out.write(in.read(frames * kFrameBytes)) == frames * kFrameBytes;
}

int captureGame(const QString& raw, const QString& file, qint64 frames, const QString& dest) {
  platform::SelectAudioBackend(platform::AudioBackendKind::Sdl);
  platform::AudioBackend& audio = platform::CurrentAudioBackend();
  qint64 from = 0;
  if (isTrack(file)) {
    if (!audio.openMusic(file)) return std::fprintf(stderr, "cannot open %s\n", qPrintable(file)), 1;
    from = sizeOf(raw);
    audio.playMusic();
  } else {
    audio.playWave(file);  // wakes the device: the capture starts with the file
  }
  const bool whole = waitFor(raw, from, frames);
  platform::SelectAudioBackend(platform::AudioBackendKind::Recording);  // closes the file
  if (!whole) return std::fprintf(stderr, "the capture of %s was cut short\n", qPrintable(file)), 1;
  return saveFrom(raw, from, frames, dest) ? 0 : 1;
}

int midiSeconds(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return 1;
  const QByteArray bytes = f.readAll();
  const auto ms = platform::MidiLengthMs(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                         static_cast<size_t>(bytes.size()));
  if (!ms) return 1;
  std::printf("%.3f\n", *ms / 1000.0);
  return 0;
}

std::vector<int16_t> readRaw(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = f.readAll();
  std::vector<int16_t> s(static_cast<size_t>(bytes.size()) / 2);
  std::memcpy(s.data(), bytes.constData(), s.size() * 2);
  return s;
}

// Dither leaves the silence a little noisy: "sound" is more than that.
constexpr int kQuiet = 8;

size_t firstSound(const std::vector<int16_t>& s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (std::abs(s[i]) > kQuiet) return i & ~size_t(1);
  return s.size();
}
size_t lastSound(const std::vector<int16_t>& s) {
  for (size_t i = s.size(); i > 0; --i)
    if (std::abs(s[i - 1]) > kQuiet) return i;
  return 0;
}

// A lossy coder blurs where the sound begins by a millisecond or two: the
// second capture is lined up with the first where they differ least over
// their first second, within 20 ms of its own first sound.
size_t bestAlignment(const std::vector<int16_t>& x, size_t xa, const std::vector<int16_t>& y, size_t ya) {
  const size_t span = kRate / 50 * 2, window = kRate * 2;
  size_t best = ya;
  double least = INFINITY;
  for (size_t at = ya > span ? ya - span : 0; at <= ya + span && at < y.size(); at += 2) {
    const size_t n = std::min({window, x.size() - xa, y.size() - at});
    double diff = 0;
    for (size_t i = 0; i < n && diff < least; ++i) diff += std::pow(double(x[xa + i]) - y[at + i], 2);
    if (diff < least) least = diff, best = at;
  }
  return best;
}

int compare(const QString& a, const QString& b, double minDb) {
  const std::vector<int16_t> x = readRaw(a), y = readRaw(b);
  const size_t xa = firstSound(x);
  size_t ya = firstSound(y);
  if (x.empty() || y.empty()) return std::printf("a capture is missing\n"), 1;
  if (xa == x.size() || ya == y.size()) return std::printf("one of the two is silent\n"), 1;
  ya = bestAlignment(x, xa, y, ya);
  const size_t n = std::min(x.size() - xa, y.size() - ya);
  double signal = 0, noise = 0;
  int worst = 0;
  size_t differing = 0;
  for (size_t i = 0; i < n; ++i) {
    const int d = int(x[xa + i]) - int(y[ya + i]);
    signal += double(x[xa + i]) * x[xa + i];
    noise += double(d) * d;
    worst = std::max(worst, std::abs(d));
    if (d != 0) ++differing;
  }
  const double snr = noise > 0 ? 10 * std::log10(signal / noise) : INFINITY;
  const double ms = 1000.0 / (2 * kRate);
  std::printf("onset %.1f / %.1f ms, sound until %.1f / %.1f ms after onset, compared %.1f s: "
              "%zu of %zu samples differ, largest difference %d, signal to difference %.1f dB\n",
              xa * ms, ya * ms, (lastSound(x) - xa) * ms, (lastSound(y) - ya) * ms, n * ms / 1000, differing, n,
              worst, snr);
  return snr >= minDb ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const QString mode = argc > 1 ? argv[1] : "";
  if (mode == "compare" && argc == 5) return compare(argv[2], argv[3], std::atof(argv[4]));
  if (mode == "length" && argc == 3) return midiSeconds(argv[2]);
  if (mode != "game" || argc != 5) {
    std::fprintf(stderr, "usage: audio_capture game OUT.raw FILE SECONDS | length FILE | compare A.raw B.raw DB\n");
    return 2;
  }
  const QString dest = argv[2], file = QFileInfo(argv[3]).absoluteFilePath();
  QTemporaryDir dir;
  const QString raw = dir.filePath("disk.raw");
  // One millisecond per 1024-frame buffer: about twenty times real time.
  qputenv("SDL_AUDIODRIVER", "disk");
  qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(raw));
  qputenv("SDL_DISKAUDIODELAY", "1");
  return captureGame(raw, file, static_cast<qint64>(std::atof(argv[4]) * kRate), dest);
}
