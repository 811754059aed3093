// SDL_mixer back end. A track's tune is the Ogg Vorbis file beside its MIDI
// file (rendered ahead of time), streamed by SDL_mixer; effects are mixed in
// one at a time, so a new effect cuts the last one off, as asynchronous wave
// playing did. The sound card is opened when something is to sound and closed again
// once all has been quiet for a moment with no tune loaded, so a quiet game
// costs the card's thread nothing. In the program (PrepareAudio) SDL_mixer,
// with the sixty libraries it brings, is loaded on a thread of its own once
// the first window is shown (StartAudioLoading), so that window does not wait
// for it; a sound asked for before it is there waits for it, so what the game
// knows of a sound is always what the library says. Any failure (no library,
// no sound card, a bad file) leaves the game silent and going on.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio_backends.h"
#include "platform/music_device.h"
#include "platform/regular_file.h"
#include "platform/tune_check.h"
#include "platform/wave_check.h"

namespace platform {
namespace {

constexpr int kRate = 44100;
// The device's buffer: an effect waits at most this long (23 ms) for its
// turn, and the card's thread wakes half as often as with 512 frames.
constexpr int kBufferFrames = 1024;
// Our tunes are 200 to 600 KB; our effects a few KB, and no wave the check
// lets through is larger than 10 s of 96 kHz stereo.
constexpr qint64 kMaxTuneBytes = 8 * 1024 * 1024;
constexpr qint64 kMaxWaveBytes = 4 * 1024 * 1024;
// How often a quiet card is looked at; it is closed at the second look that
// finds it quiet, so it has played out what it held.
constexpr int kQuietCheckMs = 250;
// How long a sound asked for while the library loads waits for it (some
// 50 ms here, a few hundred on a machine with every core busy); one asked for
// later still finds it missing is silent, and the next one waits again.
constexpr auto kLoadWait = std::chrono::seconds(2);

// The part of SDL and SDL_mixer the back end uses, loaded once.
struct Mixer {
  decltype(&::SDL_SetHint) SetHint = nullptr;
  decltype(&::SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&::SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&::SDL_RWFromConstMem) RWFromConstMem = nullptr;
  decltype(&::Mix_Init) Init = nullptr;
  decltype(&::Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&::Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
  decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&::Mix_RegisterEffect) RegisterEffect = nullptr;
  decltype(&::Mix_UnregisterEffect) UnregisterEffect = nullptr;
  decltype(&::Mix_LoadMUSType_RW) LoadMUSType_RW = nullptr;
  decltype(&::Mix_FreeMusic) FreeMusic = nullptr;
  decltype(&::Mix_PlayMusic) PlayMusic = nullptr;
  decltype(&::Mix_HaltMusic) HaltMusic = nullptr;
  decltype(&::Mix_PlayingMusic) PlayingMusic = nullptr;
};

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA writes its complaints (with no sound card: "ALSA lib ... Unknown PCM
// default") straight to the terminal. SDL loads the same library when it looks
// for a card, so a handler set here silences them there too.
void silenceAlsa() {
  void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"));
  if (set) set(&ignoreAlsaError);
  // Kept loaded, handler and all.
}

// The program loads the library on a thread of its own. Starting SDL's audio
// would take the interface thread some 20 ms more (SDL connects to the
// session bus, loads the sound server's client, looks for cards), so that
// thread does it too. Each back end after the first starts it anew, with the
// environment then in force (tests change the driver).
std::atomic<bool> g_loadOnThread{false};
// 1 started with the library, -1 failed, 0 not tried or already taken.
std::atomic<int> g_startedEarly{0};

// SDL's audio, without SDL's signal handlers: the game's own end stands.
bool initSdlAudio(const Mixer& m);

// Null when SDL_mixer is not there.
const Mixer* loadMixer() {
  silenceAlsa();
  void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;
  static Mixer m;
  bool ok = true;
  auto bind = [&](auto& fn, const char* name) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
    ok = ok && fn;
  };
  bind(m.SetHint, "SDL_SetHint");
  bind(m.InitSubSystem, "SDL_InitSubSystem");
  bind(m.QuitSubSystem, "SDL_QuitSubSystem");
  bind(m.RWFromConstMem, "SDL_RWFromConstMem");
  bind(m.Init, "Mix_Init");
  bind(m.OpenAudioDevice, "Mix_OpenAudioDevice");
  bind(m.CloseAudio, "Mix_CloseAudio");
  bind(m.AllocateChannels, "Mix_AllocateChannels");
  bind(m.LoadWAV_RW, "Mix_LoadWAV_RW");
  bind(m.FreeChunk, "Mix_FreeChunk");
  bind(m.RegisterEffect, "Mix_RegisterEffect");
  bind(m.UnregisterEffect, "Mix_UnregisterEffect");
  bind(m.LoadMUSType_RW, "Mix_LoadMUSType_RW");
  bind(m.FreeMusic, "Mix_FreeMusic");
  bind(m.PlayMusic, "Mix_PlayMusic");
  bind(m.HaltMusic, "Mix_HaltMusic");
  bind(m.PlayingMusic, "Mix_PlayingMusic");
  if (!ok) return nullptr;
  if (g_loadOnThread) g_startedEarly = initSdlAudio(m) ? 1 : -1;
  return &m;
}

bool initSdlAudio(const Mixer& m) {
  m.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return m.InitSubSystem(SDL_INIT_AUDIO) == 0;
}

// The library's loading on its thread, once.
struct Loading {
  std::mutex lock;
  std::condition_variable over;
  bool done = false;
  const Mixer* mixer = nullptr;
};

Loading& loading() {
  static Loading* l = new Loading;  // never destroyed: the thread may outlive the program's statics
  return *l;
}

void startLoading() {
  static std::once_flag started;
  std::call_once(started, [] {
    std::thread([] {
      const Mixer* m = loadMixer();
      Loading& l = loading();
      {
        std::lock_guard<std::mutex> hold(l.lock);
        l.mixer = m;
        l.done = true;
      }
      l.over.notify_all();
    }).detach();
  });
}

enum class Library { There, Missing, StillLoading };

// The library, waiting for it when it is still loading on its thread; loaded
// here and now outside the program (tests, tools).
Library library(const Mixer** out) {
  if (!g_loadOnThread) {
    static const Mixer* loaded = loadMixer();
    *out = loaded;
    return loaded ? Library::There : Library::Missing;
  }
  startLoading();
  Loading& l = loading();
  std::unique_lock<std::mutex> hold(l.lock);
  if (!l.over.wait_for(hold, kLoadWait, [&] { return l.done; })) return Library::StillLoading;
  *out = l.mixer;
  return l.mixer ? Library::There : Library::Missing;
}

bool startSdlAudio(const Mixer& m) {
  const int early = g_startedEarly.exchange(0);
  if (early != 0) return early > 0;
  return initSdlAudio(m);
}

// Said once in a run, whichever back end finds it out.
void reportNoSoundCard() {
  static bool said = false;
  if (said) return;
  said = true;
  std::fputs("korimo: no sound card found; the game runs silent.\n", stderr);
}

// The tune's file: the track's MIDI file names it.
QString tuneFile(const QString& midiPath) {
  if (!midiPath.endsWith(QLatin1String(".mid"), Qt::CaseInsensitive)) return QString();
  return midiPath.chopped(4) + QStringLiteral(".ogg");
}

// What the card's thread does at the end of each buffer it mixes, on top of
// SDL_mixer's playing of the tune: a tune asked to stop fades out over a few
// milliseconds of that buffer and is halted there, a tune asked to play starts
// from the next buffer, and the effect is mixed in. Asked from the interface
// thread without a lock, so that thread never waits for a mixing pass; the
// tune stopped this way ends without a click, also when the next starts at
// once (a jingle right after the stage's tune).
class CardThread {
 public:
  // From the interface thread.
  void askPlay(Mix_Music* music) {
    fadeOut_ = true;
    playNext_ = music;
    ++asked_;
  }
  void askStop() {
    playNext_ = nullptr;
    fadeOut_ = true;
    ++asked_;
  }
  void askEffect(Mix_Chunk* chunk) { effectNext_ = chunk; }
  // Whether the card's thread has done all it was asked, or all up to the
  // asking that `asked` returned.
  bool caughtUp() const { return asked_ == done_; }
  uint64_t asked() const { return asked_; }
  bool done(uint64_t asking) const { return done_ >= asking; }
  bool effectSounding() const { return effectNext_ || effectSounding_; }
  // Once the card is closed: nothing sounds, nothing is left to do.
  void reset() {
    playNext_ = nullptr;
    fadeOut_ = false;
    effectNext_ = nullptr;
    effect_ = nullptr;
    effectSounding_ = false;
    done_ = asked_.load();
  }

  // SDL_mixer's post-mix effect, on the card's thread; the buffer holds the
  // tune alone.
  static void SDLCALL mix(int, void* stream, int len, void* self) {
    static_cast<CardThread*>(self)->mixBuffer(static_cast<int16_t*>(stream), static_cast<size_t>(len) / 4);
  }

  const Mixer* m = nullptr;

 private:
  // 5 ms: a ramp down from full scale steps no further than the tunes do.
  static constexpr size_t kFadeFrames = kRate * 5 / 1000;

  void mixBuffer(int16_t* s, size_t frames) {
    const uint64_t asked = asked_;
    if (asked != done_) {
      if (fadeOut_.exchange(false) && m->PlayingMusic()) {
        for (size_t i = 0; i < frames; ++i) {
          const double gain = i < kFadeFrames ? static_cast<double>(kFadeFrames - i) / kFadeFrames : 0.0;
          s[2 * i] = static_cast<int16_t>(s[2 * i] * gain);
          s[2 * i + 1] = static_cast<int16_t>(s[2 * i + 1] * gain);
        }
        m->HaltMusic();  // SDL takes no lock again on its own thread
      }
      if (Mix_Music* next = playNext_.exchange(nullptr)) m->PlayMusic(next, 0);
      done_ = asked;
    }
    if (Mix_Chunk* chunk = effectNext_.exchange(nullptr)) effect_ = chunk, effectAt_ = 0;
    if (!effect_) return;
    // As SDL_mixer mixes a channel at full volume: added, held to the range.
    const auto* e = reinterpret_cast<const int16_t*>(effect_->abuf);
    const size_t samples = effect_->alen / 2;
    for (size_t i = 0; i < frames * 2 && effectAt_ < samples; ++i, ++effectAt_)
      s[i] = static_cast<int16_t>(std::clamp(s[i] + e[effectAt_], -32768, 32767));
    if (effectAt_ >= samples) effect_ = nullptr;
    effectSounding_ = effect_ != nullptr;
  }

  std::atomic<uint64_t> asked_{0}, done_{0};
  std::atomic<bool> fadeOut_{false};
  std::atomic<Mix_Music*> playNext_{nullptr};
  std::atomic<Mix_Chunk*> effectNext_{nullptr};
  std::atomic<bool> effectSounding_{false};
  // The card's thread's own.
  Mix_Chunk* effect_ = nullptr;
  size_t effectAt_ = 0;
};

class SdlMixerAudio : public AudioBackend {
 public:
  SdlMixerAudio() {
    quiet_.setInterval(kQuietCheckMs);
    QObject::connect(&quiet_, &QTimer::timeout, [this] { sleepIfQuiet(); });
  }

  ~SdlMixerAudio() override {
    closeMusic();
    closeDevice();
    freeStopped();
    for (auto& [path, chunk] : waves_) card_.m->FreeChunk(chunk);
    if (initialised_) card_.m->QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool openMusic(const QString& midiPath) override {
    closeMusic();
    return loadTune(midiPath);
  }

  void playMusic() override {
    if (!music_) return;
    playing_ = true;
    card_.askPlay(music_);
  }

  void stopMusic() override {
    if (!music_) return;
    playing_ = false;
    card_.askStop();
  }

  // The tune is freed once the card's thread has faded it out and let go.
  void closeMusic() override {
    freeStopped();
    if (!music_) return;
    stopMusic();
    stopped_.push_back({music_, std::move(musicBytes_), card_.asked()});
    music_ = nullptr;
    musicBytes_.clear();
    sleepWhenQuiet();
  }

  // Until the card's thread has taken the last play or stop, the tune sounds
  // as it was asked to: a buffer later at the most.
  bool musicPlaying() const override {
    if (!music_) return false;
    return card_.caughtUp() ? card_.m->PlayingMusic() != 0 : playing_;
  }

  void playWave(const QString& path) override {
    Mix_Chunk* chunk = waveFor(path);
    if (!chunk || !wake()) return;  // a kept effect may find the card asleep
    card_.askEffect(chunk);
    sleepWhenQuiet();
  }

  bool deviceAwake() const override { return open_; }

 private:
  struct Stopped {
    Mix_Music* music;
    QByteArray bytes;
    uint64_t asking;  // the stop; once it is done, the tune is halted
  };

  // Only an Ogg Vorbis file that is what our tunes are reaches the library,
  // and the library is told it is one.
  bool loadTune(const QString& midiPath) {
    auto bytes = ReadRegularFile(tuneFile(midiPath), kMaxTuneBytes);
    if (!bytes || !IsTuneOgg(reinterpret_cast<const unsigned char*>(bytes->constData()),
                             static_cast<size_t>(bytes->size())))
      return false;
    if (!wake()) return false;
    const Mixer* m = card_.m;
    SDL_RWops* rw = m->RWFromConstMem(bytes->constData(), static_cast<int>(bytes->size()));
    Mix_Music* music = rw ? m->LoadMUSType_RW(rw, MUS_OGG, 1) : nullptr;
    if (!music) {
      sleepWhenQuiet();
      return false;
    }
    music_ = music;
    musicBytes_ = std::move(*bytes);  // SDL_mixer streams from them while the tune is loaded
    playing_ = false;
    return true;
  }

  void freeStopped() {
    auto halted = [this](const Stopped& s) { return card_.done(s.asking); };
    for (Stopped& s : stopped_)
      if (halted(s)) card_.m->FreeMusic(s.music);  // freed at once: not the one playing
    stopped_.erase(std::remove_if(stopped_.begin(), stopped_.end(), halted), stopped_.end());
  }

  // SDL and its audio, started once. False, for good, when there is neither;
  // false for now when the library is still loading after a long wait.
  bool startAudio() {
    if (failed_) return false;
    if (initialised_) return true;
    const Mixer* m = nullptr;
    const Library there = library(&m);
    if (there == Library::StillLoading) return false;
    if (there == Library::Missing || !startSdlAudio(*m)) {
      failed_ = true;
      reportNoSoundCard();
      return false;
    }
    card_.m = m;
    m->Init(MIX_INIT_OGG);
    initialised_ = true;
    return true;
  }

  // Opens the card unless it is open. When the very first opening fails there
  // is no card: nothing sounds, and nothing is tried again.
  bool wake() {
    if (open_) return true;
    if (!startAudio()) return false;
    const Mixer* m = card_.m;
    // No changes allowed: SDL converts to the card, and the effects, converted
    // once as they are loaded, stay right across a closing and reopening.
    if (m->OpenAudioDevice(kRate, AUDIO_S16SYS, 2, kBufferFrames, nullptr, 0) != 0) {
      if (!openedOnce_) {
        failed_ = true;
        reportNoSoundCard();
      }
      return false;
    }
    m->AllocateChannels(1);  // unused: the effect is mixed by the card's thread above
    m->UnregisterEffect(MIX_CHANNEL_POST, &CardThread::mix);  // once, whatever the closing left
    m->RegisterEffect(MIX_CHANNEL_POST, &CardThread::mix, nullptr, &card_);
    open_ = openedOnce_ = true;
    return true;
  }

  void closeDevice() {
    if (!open_) return;
    quiet_.stop();
    card_.m->CloseAudio();
    card_.reset();
    open_ = false;
  }

  void sleepWhenQuiet() {
    quietLooks_ = 0;
    if (open_ && !music_ && !quiet_.isActive() && QCoreApplication::instance()) quiet_.start();
  }

  void sleepIfQuiet() {
    freeStopped();
    if (!open_ || music_) {
      quiet_.stop();
      return;
    }
    if (card_.effectSounding() || !card_.caughtUp()) {
      quietLooks_ = 0;
    } else if (++quietLooks_ >= 2) {
      closeDevice();
      freeStopped();
    }
  }

  // The effect, converted once to the card's format and kept. A file that is
  // refused is neither played nor kept.
  Mix_Chunk* waveFor(const QString& path) {
    auto it = waves_.find(path);
    if (it != waves_.end()) return it->second;
    const auto bytes = ReadRegularFile(path, kMaxWaveBytes);
    if (!bytes || !IsEffectWave(reinterpret_cast<const unsigned char*>(bytes->constData()),
                                static_cast<size_t>(bytes->size())))
      return nullptr;
    if (!wake()) return nullptr;
    const Mixer* m = card_.m;
    SDL_RWops* rw = m->RWFromConstMem(bytes->constData(), static_cast<int>(bytes->size()));
    Mix_Chunk* chunk = rw ? m->LoadWAV_RW(rw, 1) : nullptr;
    if (chunk) waves_.emplace(path, chunk);
    return chunk;
  }

  bool initialised_ = false;
  bool failed_ = false;
  bool open_ = false;
  bool openedOnce_ = false;
  int quietLooks_ = 0;
  QTimer quiet_;
  CardThread card_;
  Mix_Music* music_ = nullptr;
  QByteArray musicBytes_;
  bool playing_ = false;  // as last asked
  std::vector<Stopped> stopped_;
  std::map<QString, Mix_Chunk*> waves_;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeSdlAudio() { return std::make_unique<SdlMixerAudio>(); }

void PrepareAudio() { g_loadOnThread = true; }

void StartAudioLoading() {
  if (g_loadOnThread) startLoading();
}

}  // namespace platform
