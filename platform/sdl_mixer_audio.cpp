// SDL_mixer back end. A track's tune is the Ogg Vorbis file beside its MIDI
// file (rendered ahead of time), streamed by SDL_mixer; effects play on one
// channel, so a new effect cuts the last one off, as asynchronous wave playing
// did. The sound card is opened when something is to sound and closed again
// once all has been quiet for a moment with no tune loaded, so a quiet game
// costs the card's thread nothing. In the program (PrepareAudio) SDL_mixer,
// with the sixty libraries it brings, is loaded on a thread of its own when
// first needed, so the first window does not wait for it. Any failure (no
// library, no sound card, a bad file) leaves the game silent and going on.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/audio_backends.h"
#include "platform/music_device.h"
#include "platform/regular_file.h"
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
  decltype(&::Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
  decltype(&::Mix_Playing) Playing = nullptr;
  decltype(&::Mix_LoadMUS_RW) LoadMUS_RW = nullptr;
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
// Set once the loading is over, whether or not the library was found.
std::atomic<bool> g_libraryLoaded{false};

// SDL's audio, without SDL's signal handlers: the game's own end stands.
bool initSdlAudio(const Mixer& m) {
  m.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return m.InitSubSystem(SDL_INIT_AUDIO) == 0;
}

// Null when SDL_mixer is not there. Loaded once and kept.
const Mixer* mixer() {
  static const Mixer* loaded = []() -> const Mixer* {
    struct Done {
      ~Done() { g_libraryLoaded = true; }
    } done;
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
    bind(m.PlayChannelTimed, "Mix_PlayChannelTimed");
    bind(m.Playing, "Mix_Playing");
    bind(m.LoadMUS_RW, "Mix_LoadMUS_RW");
    bind(m.FreeMusic, "Mix_FreeMusic");
    bind(m.PlayMusic, "Mix_PlayMusic");
    bind(m.HaltMusic, "Mix_HaltMusic");
    bind(m.PlayingMusic, "Mix_PlayingMusic");
    if (!ok) return nullptr;
    if (g_loadOnThread) g_startedEarly = initSdlAudio(m) ? 1 : -1;
    return &m;
  }();
  return loaded;
}

bool startSdlAudio(const Mixer& m) {
  const int early = g_startedEarly.exchange(0);
  if (early != 0) return early > 0;
  return initSdlAudio(m);
}

// Starts loading the library on its thread, the first time; true once it is
// there (or is known not to be). Loading it any earlier would make the first
// window wait: the dynamic loader lets one thread load at a time, and Qt loads
// its plugins while it starts.
bool libraryLoaded() {
  static std::once_flag started;
  std::call_once(started, [] { std::thread([] { mixer(); }).detach(); });
  return g_libraryLoaded;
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

class SdlMixerAudio : public AudioBackend {
 public:
  SdlMixerAudio() {
    quiet_.setInterval(kQuietCheckMs);
    QObject::connect(&quiet_, &QTimer::timeout, [this] { sleepIfQuiet(); });
    pending_.setInterval(5);
    QObject::connect(&pending_, &QTimer::timeout, [this] { playPending(); });
  }

  ~SdlMixerAudio() override {
    closeMusic();
    closeDevice();
    for (auto& [path, chunk] : waves_) mixer()->FreeChunk(chunk);
    if (initialised_) mixer()->QuitSubSystem(SDL_INIT_AUDIO);
  }

  // While the library is still loading (the title's tune at start-up), the
  // tune is taken on trust and loaded once the library is there, so the
  // first window does not wait for it; until then it counts as playing if it
  // was played. One that then fails to load is as if it had never opened.
  bool openMusic(const QString& midiPath) override {
    closeMusic();
    if (g_loadOnThread && !libraryLoaded()) {
      pendingTune_ = midiPath;
      pending_.start();
      return true;
    }
    return loadTune(midiPath);
  }

  void playMusic() override {
    if (!pendingTune_.isEmpty()) pendingPlay_ = true;
    if (music_) mixer()->PlayMusic(music_, 0);
  }

  void stopMusic() override {
    pendingPlay_ = false;
    if (music_) mixer()->HaltMusic();
  }

  void closeMusic() override {
    pendingTune_.clear();
    pendingPlay_ = false;
    if (pendingWave_.isEmpty()) pending_.stop();
    if (!music_) return;
    mixer()->FreeMusic(music_);
    music_ = nullptr;
    musicBytes_.clear();
    sleepWhenQuiet();
  }

  bool musicLoaded() const override { return music_ || !pendingTune_.isEmpty(); }

  bool musicPlaying() const override {
    if (!pendingTune_.isEmpty()) return pendingPlay_;
    return music_ && mixer()->PlayingMusic() != 0;
  }

  void playWave(const QString& path) override {
    if (g_loadOnThread && !libraryLoaded()) {
      pendingWave_ = path;  // the first sound of a run waits for the library, the interface does not
      pending_.start();
      return;
    }
    Mix_Chunk* chunk = waveFor(path);
    if (!chunk || !wake()) return;  // a kept effect may find the card asleep
    mixer()->PlayChannelTimed(0, chunk, 0, -1);
    sleepWhenQuiet();
  }

  bool deviceAwake() const override { return open_; }

 private:
  bool loadTune(const QString& midiPath) {
    auto bytes = ReadRegularFile(tuneFile(midiPath), kMaxTuneBytes);
    if (!bytes || bytes->isEmpty() || !wake()) return false;
    const Mixer* m = mixer();
    SDL_RWops* rw = m->RWFromConstMem(bytes->constData(), static_cast<int>(bytes->size()));
    Mix_Music* music = rw ? m->LoadMUS_RW(rw, 1) : nullptr;
    if (!music) {
      sleepWhenQuiet();
      return false;
    }
    music_ = music;
    musicBytes_ = std::move(*bytes);  // SDL_mixer streams from them while the tune is loaded
    return true;
  }

  void playPending() {
    if (!g_libraryLoaded) return;
    pending_.stop();
    const QString tune = std::exchange(pendingTune_, QString());
    if (!tune.isEmpty() && loadTune(tune) && std::exchange(pendingPlay_, false)) mixer()->PlayMusic(music_, 0);
    const QString wave = std::exchange(pendingWave_, QString());
    if (!wave.isEmpty()) playWave(wave);
  }

  // SDL and its audio, started once. False, for good, when there is neither.
  bool startAudio() {
    if (failed_) return false;
    if (initialised_) return true;
    const Mixer* m = mixer();
    if (!m || !startSdlAudio(*m)) {
      failed_ = true;
      reportNoSoundCard();
      return false;
    }
    m->Init(MIX_INIT_OGG);
    initialised_ = true;
    return true;
  }

  // Opens the card unless it is open. When the very first opening fails there
  // is no card: nothing sounds, and nothing is tried again.
  bool wake() {
    if (open_) return true;
    if (!startAudio()) return false;
    const Mixer* m = mixer();
    // No changes allowed: SDL converts to the card, and the effects, converted
    // once as they are loaded, stay right across a closing and reopening.
    if (m->OpenAudioDevice(kRate, AUDIO_S16SYS, 2, kBufferFrames, nullptr, 0) != 0) {
      if (!openedOnce_) {
        failed_ = true;
        reportNoSoundCard();
      }
      return false;
    }
    m->AllocateChannels(1);
    open_ = openedOnce_ = true;
    return true;
  }

  void closeDevice() {
    if (!open_) return;
    quiet_.stop();
    mixer()->CloseAudio();
    open_ = false;
  }

  void sleepWhenQuiet() {
    quietLooks_ = 0;
    if (open_ && !music_ && !quiet_.isActive() && QCoreApplication::instance()) quiet_.start();
  }

  void sleepIfQuiet() {
    if (!open_ || music_) {
      quiet_.stop();
      return;
    }
    if (mixer()->Playing(0)) {
      quietLooks_ = 0;
    } else if (++quietLooks_ >= 2) {
      closeDevice();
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
    const Mixer* m = mixer();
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
  QTimer pending_;
  QString pendingTune_;  // opened while the library was loading
  bool pendingPlay_ = false;
  QString pendingWave_;  // played while the library was loading
  Mix_Music* music_ = nullptr;
  QByteArray musicBytes_;
  std::map<QString, Mix_Chunk*> waves_;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeSdlAudio() { return std::make_unique<SdlMixerAudio>(); }

void PrepareAudio() { g_loadOnThread = true; }

}  // namespace platform
