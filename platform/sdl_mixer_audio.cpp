// SDL_mixer back end. A track's tune is the Ogg Vorbis file beside its MIDI
// file (rendered ahead of time), streamed by SDL_mixer; effects are mixed in
// one at a time, so a new effect cuts the last one off, as asynchronous wave
// playing did. One thread of the back end's own, the card's keeper, makes
// every call into the library (CardKeeper below): the interface thread reads
// and checks the files and posts what it wants. In the program (PrepareAudio)
// SDL_mixer, with the sixty libraries it brings, is loaded on a thread of its
// own once the first window is shown (StartAudioLoading), so that window does
// not wait for it; the first tune asked for before it is there waits for it,
// so what the game knows of a sound is always what the library says. Any
// failure (no library, no sound card, a bad file) leaves the game silent and
// going on.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio_backends.h"
#include "platform/music_device.h"
#include "platform/text_file.h"
#include "platform/testing.h"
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
// How often a quiet card is looked at, and how many looks in a row must find
// it quiet before it is closed: two seconds. A player walking, even a step a
// second, keeps it open, so no step's sound waits for a closing (SDL's close
// cannot be called back, and what is asked during it sounds only after it);
// a game left alone closes it, which keeps an idle game's CPU low (at the
// title, whose blinking eyes sound every few seconds, 0.23 to 0.30 % of a core
// against 0.20 to 0.23 % with the card closed at half a second).
constexpr int kQuietCheckMs = 250;
constexpr int kQuietLooksBeforeClosing = 8;
// How long the first tune of a run waits for the library and the card's first
// opening (some 50 ms here, a few hundred on a machine with every core busy);
// one that still finds the library missing is silent, and the next one waits
// again.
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
// takes some 20 ms more (SDL connects to the session bus, loads the sound
// server's client, looks for cards), so that thread does it too, before the
// first sound is asked for. Each back end after the first starts it anew,
// with the environment then in force (tests change the driver).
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

// The library, null when it is not there; waited for when it is still loading
// on its thread, loaded here and now outside the program (tests, tools).
const Mixer* library() {
  if (!g_loadOnThread) {
    static const Mixer* loaded = loadMixer();
    return loaded;
  }
  startLoading();
  Loading& l = loading();
  std::unique_lock<std::mutex> hold(l.lock);
  l.over.wait(hold, [&] { return l.done; });
  return l.mixer;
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
// from the next buffer, and the effect is mixed in. Asked by the keeper's
// thread without a lock, so it never waits for a mixing pass; the tune
// stopped this way ends without a click, also when the next starts at once (a
// jingle right after the stage's tune). What it says back (caught up, a tune
// or an effect sounding) any thread may read.
class CardThread {
 public:
  // From the keeper's thread.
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
  // As the library said at the end of the last buffer.
  bool musicSounding() const { return musicSounding_; }
  // Once the card is closed: nothing sounds, nothing is left to do.
  void reset() {
    playNext_ = nullptr;
    fadeOut_ = false;
    effectNext_ = nullptr;
    effect_ = nullptr;
    effectSounding_ = false;
    musicSounding_ = false;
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
      musicSounding_ = m->PlayingMusic() != 0;
      done_ = asked;
    } else if (musicSounding_) {
      musicSounding_ = m->PlayingMusic() != 0;  // the tune may have ended in this buffer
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
  std::atomic<bool> musicSounding_{false};
  // The card's thread's own.
  Mix_Chunk* effect_ = nullptr;
  size_t effectAt_ = 0;
};

// What a test runs just before the card is closed, on the thread that closes it.
std::mutex g_closeHookLock;
std::function<void()> g_closeHook;

void runCloseHook() {
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> hold(g_closeHookLock);
    hook = g_closeHook;
  }
  if (hook) hook();
}

// What the interface asks of the card, in the order asked. A tune is known by
// a number of the interface's: the library's tune is the keeper's alone.
struct Request {
  enum Kind { Find, Load, Play, Stop, Close, Effect, Quit };
  Request(Kind k, uint64_t t = 0, QString p = {}, QByteArray b = {})
      : kind(k), tune(t), path(std::move(p)), bytes(std::move(b)) {}
  Kind kind;
  uint64_t tune;
  QString path;      // the effect's file
  QByteArray bytes;  // the tune's, or an effect's the first time it is asked for
};

// The one thread that calls the library: it loads the tunes and effects,
// opens the card when something is to sound and closes it again once all has
// been quiet for a moment with no tune loaded, so a quiet game costs the
// card's thread nothing. SDL's closing waits for its thread to play out two
// buffers, some 50 to 70 ms: the interface only posts what it wants and reads
// what the card has done, so it never waits for the card. What is asked while
// the card closes opens it again as soon as it is closed.
class CardKeeper {
 public:
  CardKeeper() : thread_([this] { run(); }) {}
  ~CardKeeper() {
    post(Request::Quit);
    thread_.join();
  }

  void post(Request r) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      queue_.push_back(std::move(r));
      ++posted_;
    }
    wake_.notify_one();
  }

  // Whether there is a card to play on. Until the card has once been opened
  // (the first sound of a run) this waits for the library and that opening,
  // so that what the game is told is what the library says; false for now
  // when the library is still loading after a long wait.
  bool cardFound() {
    if (const int found = found_) return found > 0;
    if (!findAsked_) {
      findAsked_ = true;
      post(Request::Find);
    }
    std::unique_lock<std::mutex> hold(lock_);
    settled_.wait_for(hold, kLoadWait, [&] { return found_ != 0; });
    return found_ > 0;
  }
  bool failed() const { return found_ < 0; }

  // Whether the library has an effect from this file already.
  bool hasWave(const QString& path) {
    std::lock_guard<std::mutex> hold(lock_);
    return waveNames_.count(path) != 0;
  }

  // Whether the keeper and the card's thread have done all that was asked.
  bool caughtUp() const { return handled_ == posted_ && card_.caughtUp(); }
  bool sounding(uint64_t tune) const { return refused_ != tune && card_.musicSounding(); }
  bool open() const { return open_; }

 private:
  struct Tune {
    uint64_t number;
    Mix_Music* music;
    QByteArray bytes;  // SDL_mixer streams from them while the tune is loaded
  };
  struct Stopped {
    Mix_Music* music;
    QByteArray bytes;
    uint64_t asking;  // the stop; once it is done, the tune is halted
  };

  void run() {
    using Clock = std::chrono::steady_clock;
    const auto lookEvery = std::chrono::milliseconds(kQuietCheckMs);
    auto nextLook = Clock::now() + lookEvery;
    for (;;) {
      std::deque<Request> batch;
      {
        std::unique_lock<std::mutex> hold(lock_);
        auto asked = [&] { return !queue_.empty(); };
        // A stopped tune is let go of once the card's thread has faded it out,
        // a buffer later; an open card with nothing loaded is looked at until
        // it is quiet; else there is nothing to do until something is asked.
        if (!stopped_.empty())
          wake_.wait_for(hold, std::chrono::milliseconds(kBufferFrames * 1000 / kRate + 1), asked);
        else if (open_ && !tune_)
          wake_.wait_until(hold, nextLook, asked);
        else
          wake_.wait(hold, asked);
        batch.swap(queue_);
      }
      freeStopped();
      if (batch.empty()) {
        if (Clock::now() < nextLook) continue;
        lookAtQuiet();
        nextLook = Clock::now() + lookEvery;
        continue;
      }
      for (Request& r : batch) {
        if (r.kind == Request::Quit) {
          shutDown();
          return;
        }
        handle(r);
        ++handled_;
      }
      quietLooks_ = 0;
      nextLook = Clock::now() + lookEvery;
    }
  }

  void handle(Request& r) {
    switch (r.kind) {
      case Request::Find:
        wake();
        return;
      case Request::Load:
        closeTune();
        if (!loadTune(r.tune, std::move(r.bytes))) refused_ = r.tune;
        return;
      case Request::Play:
        if (tune_ && tune_->number == r.tune) card_.askPlay(tune_->music);
        return;
      case Request::Stop:
        if (tune_ && tune_->number == r.tune) card_.askStop();
        return;
      case Request::Close:
        if (tune_ && tune_->number == r.tune) closeTune();
        return;
      case Request::Effect:
        if (Mix_Chunk* chunk = waveFor(r.path, r.bytes); chunk && wake()) card_.askEffect(chunk);
        return;
      case Request::Quit:
        return;
    }
  }

  // Only an Ogg Vorbis file that is what our tunes are reaches the library
  // (the interface has checked it), and the library is told it is one.
  bool loadTune(uint64_t number, QByteArray bytes) {
    if (!wake()) return false;
    SDL_RWops* rw = card_.m->RWFromConstMem(bytes.constData(), static_cast<int>(bytes.size()));
    Mix_Music* music = rw ? card_.m->LoadMUSType_RW(rw, MUS_OGG, 1) : nullptr;
    if (!music) return false;
    tune_ = Tune{number, music, std::move(bytes)};
    return true;
  }

  // The tune is freed once the card's thread has faded it out and let go.
  void closeTune() {
    if (!tune_) return;
    card_.askStop();
    stopped_.push_back({tune_->music, std::move(tune_->bytes), card_.asked()});
    tune_.reset();
  }

  void freeStopped() {
    auto halted = [this](const Stopped& s) { return card_.done(s.asking); };
    for (Stopped& s : stopped_)
      if (halted(s)) card_.m->FreeMusic(s.music);  // freed at once: not the one playing
    stopped_.erase(std::remove_if(stopped_.begin(), stopped_.end(), halted), stopped_.end());
  }

  // The effect, converted once to the card's format and kept. A file that is
  // refused is neither played nor kept.
  Mix_Chunk* waveFor(const QString& path, const QByteArray& bytes) {
    auto it = waves_.find(path);
    if (it != waves_.end()) return it->second;
    if (bytes.isEmpty() || !wake()) return nullptr;
    SDL_RWops* rw = card_.m->RWFromConstMem(bytes.constData(), static_cast<int>(bytes.size()));
    Mix_Chunk* chunk = rw ? card_.m->LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) return nullptr;
    waves_.emplace(path, chunk);
    std::lock_guard<std::mutex> hold(lock_);
    waveNames_.insert(path);
    return chunk;
  }

  void settle(int found) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      found_ = found;
    }
    settled_.notify_all();
  }

  void fail() {
    reportNoSoundCard();
    settle(-1);
  }

  // SDL and its audio, started once; here the keeper may wait for the library
  // as long as it takes. False, for good, when there is neither.
  bool startAudio() {
    if (found_ < 0) return false;
    if (initialised_) return true;
    const Mixer* m = library();
    if (!m || !startSdlAudio(*m)) {
      fail();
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
      if (found_ == 0) fail();
      return false;
    }
    m->AllocateChannels(1);  // unused: the effect is mixed by the card's thread above
    m->UnregisterEffect(MIX_CHANNEL_POST, &CardThread::mix);  // once, whatever the closing left
    m->RegisterEffect(MIX_CHANNEL_POST, &CardThread::mix, nullptr, &card_);
    open_ = true;
    if (found_ == 0) settle(1);
    return true;
  }

  void closeCard() {
    if (!open_) return;
    card_.m->CloseAudio();
    card_.reset();
    open_ = false;
    freeStopped();  // the closing halted them all
  }

  // Closed once enough looks in a row find it quiet, so it has played out
  // what it held.
  void lookAtQuiet() {
    if (!open_ || tune_) return;
    if (card_.effectSounding() || !card_.caughtUp()) {
      quietLooks_ = 0;
    } else if (++quietLooks_ >= kQuietLooksBeforeClosing) {
      runCloseHook();
      closeCard();
    }
  }

  void shutDown() {
    closeTune();
    closeCard();
    for (auto& [path, chunk] : waves_) card_.m->FreeChunk(chunk);
    if (initialised_) card_.m->QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Shared with the interface.
  std::mutex lock_;
  std::condition_variable wake_, settled_;
  std::deque<Request> queue_;
  std::set<QString> waveNames_;
  bool findAsked_ = false;
  std::atomic<uint64_t> posted_{0}, handled_{0};
  std::atomic<int> found_{0};  // 1 the card opened once, -1 no library or no card
  std::atomic<bool> open_{false};
  std::atomic<uint64_t> refused_{0};  // the last tune the library would not load
  CardThread card_;
  // The keeper's own.
  bool initialised_ = false;
  int quietLooks_ = 0;
  std::optional<Tune> tune_;
  std::vector<Stopped> stopped_;
  std::map<QString, Mix_Chunk*> waves_;
  std::thread thread_;  // last: it starts once all the above is there
};

class SdlMixerAudio : public AudioBackend {
 public:
  bool openMusic(const QString& midiPath) override {
    closeMusic();
    auto bytes = ReadRegularFile(tuneFile(midiPath), kMaxTuneBytes);
    if (!bytes || !IsTuneOgg(reinterpret_cast<const unsigned char*>(bytes->constData()),
                             static_cast<size_t>(bytes->size())))
      return false;
    if (!keeper_.cardFound()) return false;
    music_ = ++lastTune_;
    playing_ = false;
    keeper_.post({Request::Load, music_, {}, std::move(*bytes)});
    return true;
  }

  void playMusic() override {
    if (!music_) return;
    playing_ = true;
    keeper_.post({Request::Play, music_});
  }

  void stopMusic() override {
    if (!music_) return;
    playing_ = false;
    keeper_.post({Request::Stop, music_});
  }

  void closeMusic() override {
    if (!music_) return;
    playing_ = false;
    keeper_.post({Request::Close, music_});
    music_ = 0;
  }

  // Until the keeper and the card's thread have taken the last play or stop,
  // the tune sounds as it was asked to: a buffer later at the most. One the
  // library refused after all is silent.
  bool musicPlaying() const override {
    if (!music_) return false;
    return keeper_.caughtUp() ? keeper_.sounding(music_) : playing_;
  }

  void playWave(const QString& path) override {
    if (keeper_.failed()) return;
    if (keeper_.hasWave(path)) {
      keeper_.post({Request::Effect, 0, path});
      return;
    }
    auto bytes = ReadRegularFile(path, kMaxWaveBytes);
    if (!bytes || !IsEffectWave(reinterpret_cast<const unsigned char*>(bytes->constData()),
                                static_cast<size_t>(bytes->size())))
      return;
    keeper_.post({Request::Effect, 0, path, std::move(*bytes)});
  }

  // Open, or about to be for what was asked.
  bool deviceAwake() const override { return keeper_.open() || !keeper_.caughtUp(); }

 private:
  CardKeeper keeper_;
  uint64_t music_ = 0;  // the tune loaded, 0 for none
  uint64_t lastTune_ = 0;
  bool playing_ = false;  // as last asked
};

}  // namespace

std::unique_ptr<AudioBackend> MakeSdlAudio() { return std::make_unique<SdlMixerAudio>(); }

void PrepareAudio() { g_loadOnThread = true; }

void StartAudioLoading() {
  if (g_loadOnThread) startLoading();
}

void SetCardCloseHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> hold(g_closeHookLock);
  g_closeHook = std::move(hook);
}

}  // namespace platform
