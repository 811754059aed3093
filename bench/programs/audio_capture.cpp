// What the sound card gets, captured through SDL's disk driver running faster
// than real time, so that the music and the effects of two builds, or of the
// game's back end and SDL_mixer's own MIDI playing, can be compared sample by
// sample.
//
//   audio_capture game  OUT.raw FILE [seconds]  the game's back end plays FILE
//   audio_capture mixer OUT.raw FILE [seconds]  SDL_mixer plays FILE as the game
//                                               once did (Mix_LoadMUS / Mix_LoadWAV)
//   audio_capture compare A.raw B.raw           lines the two up at their first
//                                               sound and prints how they differ
//
// FILE is a track (BGMn.mid) or an effect (Soundn.wav). The captures are 16-bit
// stereo at 44.1 kHz from the moment FILE was asked for.
#include <SDL.h>
#ifdef HAVE_SDL_MIXER
#include <SDL_mixer.h>
#endif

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

#include "platform/audio_backends.h"
#include "platform/music_device.h"
#include "platform/music_render.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFrameBytes = 4;

qint64 sizeOf(const QString& path) { return QFileInfo(path).size(); }

// Waits until the disk driver has written `frames` more frames after `from`.
void waitFor(const QString& out, qint64 from, qint64 frames) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (sizeOf(out) < from + frames * kFrameBytes && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool isTrack(const QString& file) { return file.endsWith(QLatin1String(".mid"), Qt::CaseInsensitive); }

bool saveFrom(const QString& raw, qint64 from, qint64 frames, const QString& dest) {
  QFile in(raw);
  QFile out(dest);
  if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return false;
  in.seek(from);
  out.write(in.read(frames * kFrameBytes));
  return true;
}

int captureGame(const QString& raw, const QString& file, qint64 frames, const QString& dest) {
  platform::SelectAudioBackend(platform::AudioBackendKind::Sdl);
  platform::AudioBackend& audio = platform::CurrentAudioBackend();
  qint64 from = 0;
  if (isTrack(file)) {
    // Rendered first, as the game renders it (44.1 kHz, 512-frame blocks), so
    // that the capture, running faster than real time, never waits for it.
    auto rendered = platform::OpenRenderedTrack(file, kRate, 512);
    while (rendered && !rendered->finished()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!audio.openMusic(file)) return std::fprintf(stderr, "cannot open %s\n", qPrintable(file)), 1;
    from = sizeOf(raw);
    audio.playMusic(0);
  } else {
    audio.playWave(file);  // wakes the device: the capture starts with the file
  }
  waitFor(raw, from, frames);
  platform::ShutdownAudio();
  return saveFrom(raw, from, frames, dest) ? 0 : 1;
}

int captureMixer(const QString& raw, const QString& file, qint64 frames, const QString& dest) {
#ifdef HAVE_SDL_MIXER
  SDL_Init(SDL_INIT_AUDIO);
  Mix_Init(MIX_INIT_MID);
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 512) != 0) return std::fprintf(stderr, "%s\n", Mix_GetError()), 1;
  Mix_AllocateChannels(1);
  const QByteArray name = QFile::encodeName(file);
  qint64 from = 0;
  if (isTrack(file)) {
    Mix_Music* music = Mix_LoadMUS(name.constData());
    if (!music) return std::fprintf(stderr, "%s\n", Mix_GetError()), 1;
    from = sizeOf(raw);
    Mix_PlayMusic(music, 0);
    waitFor(raw, from, frames);
    Mix_HaltMusic();
    Mix_FreeMusic(music);
  } else {
    Mix_Chunk* chunk = Mix_LoadWAV(name.constData());
    if (!chunk) return std::fprintf(stderr, "%s\n", Mix_GetError()), 1;
    from = sizeOf(raw);
    Mix_PlayChannel(0, chunk, 0);
    waitFor(raw, from, frames);
    Mix_HaltChannel(-1);
    Mix_FreeChunk(chunk);
  }
  Mix_CloseAudio();
  Mix_Quit();
  SDL_Quit();
  return saveFrom(raw, from, frames, dest) ? 0 : 1;
#else
  (void)raw, (void)file, (void)frames, (void)dest;
  std::fprintf(stderr, "built without SDL_mixer\n");
  return 1;
#endif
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

int compare(const QString& a, const QString& b) {
  const std::vector<int16_t> x = readRaw(a), y = readRaw(b);
  const size_t xa = firstSound(x), ya = firstSound(y);
  if (xa == x.size() || ya == y.size()) return std::printf("one of the two is silent\n"), 1;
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
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && QString(argv[1]) == "compare") return compare(argv[2], argv[3]);
  if (argc < 4) {
    std::fprintf(stderr, "usage: audio_capture game|mixer OUT.raw FILE [seconds] | compare A.raw B.raw\n");
    return 2;
  }
  const QString mode = argv[1], dest = argv[2], file = QFileInfo(argv[3]).absoluteFilePath();
  const double seconds = argc > 4 ? std::atof(argv[4]) : 50;
  QTemporaryDir dir;
  const QString raw = dir.filePath("disk.raw");
  // One millisecond per 512-frame buffer: about eleven times real time.
  qputenv("SDL_AUDIODRIVER", "disk");
  qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(raw));
  qputenv("SDL_DISKAUDIODELAY", "1");
  const qint64 frames = static_cast<qint64>(seconds * kRate);
  if (mode == "game") return captureGame(raw, file, frames, dest);
  if (mode == "mixer") return captureMixer(raw, file, frames, dest);
  return 2;
}
