// SDL back end: the audio device and a small mixer of our own. The music
// plays from its rendering (platform/music_render.h) and one effect at a time
// is mixed over it, as SDL_mixer did with one channel: a new effect cuts the
// last one off. The device is opened when something is to sound and closed
// again once all has been quiet for a moment, so a quiet game costs the sound
// card's thread nothing. SDL itself, with the thirty libraries it brings, is
// loaded on a thread of its own while the game starts (PrepareAudio), so the
// first window does not wait for it. Any failure (no SDL, no audio device, a
// bad file) leaves the game silent: nothing is reported.
#include <SDL.h>
#include <dlfcn.h>

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "platform/audio_backends.h"
#include "platform/music_device.h"
#include "platform/music_render.h"

namespace platform {
namespace {

// Effects are a few kilobytes; a huge file is not one of ours.
constexpr qint64 kMaxWaveBytes = 8 * 1024 * 1024;
// What SDL_mixer asked of the card, and what the music is rendered at.
constexpr int kRate = 44100;
// The device's buffer: an effect waits at most this long (23 ms) for its turn.
// Each buffer wakes the sound card's thread, and a wake-up costs more than
// mixing the buffer: with half of it the thread used twice the CPU.
constexpr int kBufferFrames = 1024;
// The block in which SDL_mixer had FluidSynth render the music, which sets the
// timing of its notes: the renderings keep it, so they sound as before.
constexpr int kRenderBlockFrames = 512;
// How long the device stays open after the last sound ended: long enough for
// the card to play out what it holds, and for a quick run of effects (a walk)
// not to close and open it between steps.
constexpr int kQuietMs = 500;

using Samples = std::vector<Uint8>;

int64_t nowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The part of SDL the back end uses, loaded once, by PrepareAudio or on first use.
struct Sdl {
  decltype(&::SDL_SetHint) SetHint = nullptr;
  decltype(&::SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&::SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&::SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&::SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  decltype(&::SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
  decltype(&::SDL_LockAudioDevice) LockAudioDevice = nullptr;
  decltype(&::SDL_UnlockAudioDevice) UnlockAudioDevice = nullptr;
  decltype(&::SDL_RWFromConstMem) RWFromConstMem = nullptr;
  decltype(&::SDL_LoadWAV_RW) LoadWAV_RW = nullptr;
  decltype(&::SDL_FreeWAV) FreeWAV = nullptr;
  decltype(&::SDL_BuildAudioCVT) BuildAudioCVT = nullptr;
  decltype(&::SDL_ConvertAudio) ConvertAudio = nullptr;
  decltype(&::SDL_MixAudioFormat) MixAudioFormat = nullptr;
};

// Null when SDL is not there. Loaded once and kept.
const Sdl* sdl() {
  static const Sdl* loaded = []() -> const Sdl* {
    void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static Sdl s;
    bool ok = true;
    auto bind = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      ok = ok && fn;
    };
    bind(s.SetHint, "SDL_SetHint");
    bind(s.InitSubSystem, "SDL_InitSubSystem");
    bind(s.QuitSubSystem, "SDL_QuitSubSystem");
    bind(s.OpenAudioDevice, "SDL_OpenAudioDevice");
    bind(s.CloseAudioDevice, "SDL_CloseAudioDevice");
    bind(s.PauseAudioDevice, "SDL_PauseAudioDevice");
    bind(s.LockAudioDevice, "SDL_LockAudioDevice");
    bind(s.UnlockAudioDevice, "SDL_UnlockAudioDevice");
    bind(s.RWFromConstMem, "SDL_RWFromConstMem");
    bind(s.LoadWAV_RW, "SDL_LoadWAV_RW");
    bind(s.FreeWAV, "SDL_FreeWAV");
    bind(s.BuildAudioCVT, "SDL_BuildAudioCVT");
    bind(s.ConvertAudio, "SDL_ConvertAudio");
    bind(s.MixAudioFormat, "SDL_MixAudioFormat");
    return ok ? &s : nullptr;
  }();
  return loaded;
}

class SdlAudio : public AudioBackend {
 public:
  SdlAudio() {
    quiet_.setSingleShot(true);
    QObject::connect(&quiet_, &QTimer::timeout, [this] { sleepIfQuiet(); });
  }

  ~SdlAudio() override {
    closeDevice();
    if (initialised_) sdl()->QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Without audio at all a track cannot be played: it is refused, as the
  // device refuses a track it cannot play.
  bool openMusic(const QString& path) override {
    if (!startAudio()) return false;
    auto track = OpenRenderedTrack(path, kRate, kRenderBlockFrames);
    if (!track) return false;
    withCallbackOut([&] {
      music_ = std::move(track);
      musicPlaying_ = false;
      musicAt_ = 0;
    });
    return true;
  }

  void playMusic(int64_t fromMs) override {
    if (!music_ || !wake()) return;
    withCallbackOut([&] {
      musicAt_ = fromMs * kRate / 1000;
      musicPlaying_ = true;
    });
    sleepWhenQuiet();
  }

  void stopMusic() override {
    withCallbackOut([&] { musicPlaying_ = false; });
  }

  void closeMusic() override {
    std::shared_ptr<RenderedTrack> old;
    withCallbackOut([&] {
      musicPlaying_ = false;
      old = std::move(music_);
    });
  }

  void playWave(const QString& path) override {
    if (!wake()) return;
    std::shared_ptr<const Samples> wave = waveFor(path);
    if (!wave) return;
    withCallbackOut([&] {
      effect_ = std::move(wave);
      effectAt_ = 0;
    });
    sleepWhenQuiet();
  }

  bool deviceAwake() const override { return device_ != 0; }
  int64_t lastEffectMixedAtUs() const override { return effectMixedAt_.load(); }

 private:
  // SDL and its audio, started once. False, for good, when there is neither.
  bool startAudio() {
    if (failed_) return false;
    if (initialised_) return true;
    const Sdl* s = sdl();
    if (!s) return failed_ = true, false;
    s->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (s->InitSubSystem(SDL_INIT_AUDIO) != 0) return failed_ = true, false;
    initialised_ = true;
    return true;
  }

  // Opens the device unless it is open. Without a device (the first opening
  // failed) nothing sounds, and nothing is tried again.
  bool wake() {
    if (device_) return true;
    if (failed_ || !startAudio()) return false;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &SdlAudio::fill;
    want.userdata = this;
    device_ = sdl()->OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!device_) {
      failed_ = !openedOnce_;
      return false;
    }
    openedOnce_ = true;
    lastSound_ = nowUs();
    sdl()->PauseAudioDevice(device_, 0);
    sleepWhenQuiet();
    return true;
  }

  void closeDevice() {
    if (!device_) return;
    sdl()->CloseAudioDevice(device_);
    device_ = 0;
  }

  // Runs f while the audio thread is kept out of the mixer's state.
  template <class F>
  void withCallbackOut(F f) {
    if (device_) sdl()->LockAudioDevice(device_);
    f();
    if (device_) sdl()->UnlockAudioDevice(device_);
  }

  void sleepWhenQuiet() {
    if (!device_ || quiet_.isActive() || !QCoreApplication::instance()) return;
    quiet_.start(kQuietMs);
  }

  void sleepIfQuiet() {
    if (!device_) return;
    bool sounding = false;
    withCallbackOut([&] { sounding = effect_ || musicPlaying_; });
    const int64_t quietMs = (nowUs() - lastSound_.load()) / 1000;
    if (!sounding && quietMs >= kQuietMs) {
      closeDevice();
      return;
    }
    quiet_.start(sounding ? kQuietMs : kQuietMs - static_cast<int>(quietMs));
  }

  // The effect converted once to the device's format and kept.
  std::shared_ptr<const Samples> waveFor(const QString& path) {
    auto it = waves_.find(path);
    if (it != waves_.end()) return it->second;
    std::shared_ptr<const Samples> wave = loadWave(path);
    if (wave) waves_.emplace(path, wave);
    return wave;
  }

  // As SDL_mixer loaded an effect: the wave read by SDL and converted by its
  // converter to the device's format.
  static std::shared_ptr<const Samples> loadWave(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxWaveBytes) return nullptr;
    const QByteArray bytes = f.readAll();
    const Sdl* s = sdl();
    SDL_RWops* rw = s->RWFromConstMem(bytes.constData(), static_cast<int>(bytes.size()));
    if (!rw) return nullptr;
    SDL_AudioSpec wave{};
    Uint8* raw = nullptr;
    Uint32 length = 0;
    if (!s->LoadWAV_RW(rw, 1, &wave, &raw, &length)) return nullptr;
    SDL_AudioCVT cvt{};
    auto out = std::make_shared<Samples>();
    if (s->BuildAudioCVT(&cvt, wave.format, wave.channels, wave.freq, AUDIO_S16SYS, 2, kRate) >= 0) {
      const Uint32 frame = SDL_AUDIO_BITSIZE(wave.format) / 8 * wave.channels;
      cvt.len = static_cast<int>(length - length % frame);
      out->resize(static_cast<size_t>(cvt.len) * static_cast<size_t>(cvt.len_mult));
      std::memcpy(out->data(), raw, static_cast<size_t>(cvt.len));
      cvt.buf = out->data();
      if (s->ConvertAudio(&cvt) == 0) {
        out->resize(static_cast<size_t>(cvt.len_cvt));
        out->shrink_to_fit();  // the conversion needed room for several times the result
      } else {
        out.reset();
      }
    } else {
      out.reset();
    }
    s->FreeWAV(raw);
    return out;
  }

  static void SDLCALL fill(void* self, Uint8* stream, int len) { static_cast<SdlAudio*>(self)->mix(stream, len); }

  // On the audio thread. The music's samples go in as they are and the
  // effect is added with clipping, as SDL_mixer mixed a channel over music.
  void mix(Uint8* stream, int len) {
    std::memset(stream, 0, static_cast<size_t>(len));
    bool sounded = false;
    if (musicPlaying_ && music_) {
      const int64_t got = music_->read(musicAt_, reinterpret_cast<int16_t*>(stream), len / 4);
      musicAt_ += got;
      // A rendering that is not yet so far holds the music back.
      if (got == 0 && music_->finished() && musicAt_ >= music_->availableFrames()) musicPlaying_ = false;
      sounded = musicPlaying_;
    }
    if (effect_) {
      if (effectAt_ == 0) effectMixedAt_ = nowUs();
      const size_t n = std::min(static_cast<size_t>(len), effect_->size() - effectAt_);
      sdl()->MixAudioFormat(stream, effect_->data() + effectAt_, AUDIO_S16SYS, static_cast<Uint32>(n),
                            SDL_MIX_MAXVOLUME);
      effectAt_ += n;
      if (effectAt_ >= effect_->size()) effect_.reset();  // the cache keeps the samples: nothing is freed here
      sounded = true;
    }
    if (sounded) lastSound_ = nowUs();
  }

  // Main thread only.
  bool initialised_ = false;
  bool failed_ = false;
  bool openedOnce_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::map<QString, std::shared_ptr<const Samples>> waves_;
  QTimer quiet_;

  // Shared with the audio thread, under the device's lock.
  std::shared_ptr<RenderedTrack> music_;
  int64_t musicAt_ = 0;
  bool musicPlaying_ = false;
  std::shared_ptr<const Samples> effect_;
  size_t effectAt_ = 0;
  std::atomic<int64_t> lastSound_{0};
  std::atomic<int64_t> effectMixedAt_{-1};
};

}  // namespace

std::unique_ptr<AudioBackend> MakeSdlAudio() { return std::make_unique<SdlAudio>(); }

void PrepareAudio() {
  // Whoever needs SDL before the thread is done waits for it in sdl().
  std::thread([] { sdl(); }).detach();
}

}  // namespace platform
