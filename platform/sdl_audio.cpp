// SDL_mixer back end: MIDI through FluidSynth with Debian's default soundfont,
// waves on one channel. Any failure (no audio device, a bad file) leaves the
// game silent and quiet: nothing is reported.
#include <SDL.h>
#include <SDL_mixer.h>

#include <QFile>
#include <map>

#include "platform/audio_backends.h"
#include "platform/music_device.h"

namespace platform {
namespace {

constexpr int kEffectChannel = 0;
// Effects are a few kilobytes; a huge file is not one of ours.
constexpr qint64 kMaxWaveBytes = 8 * 1024 * 1024;

class SdlAudio : public AudioBackend {
 public:
  ~SdlAudio() override {
    if (!ready_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& entry : chunks_) Mix_FreeChunk(entry.second);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool openMusic(const QString& path) override {
    if (!ensureReady()) return false;
    if (music_) closeMusic();
    music_ = Mix_LoadMUS(QFile::encodeName(path).constData());
    return music_ != nullptr;
  }

  void playMusic(int64_t fromMs) override {
    if (!music_) return;
    if (Mix_PlayMusic(music_, 0) == 0 && fromMs > 0) Mix_SetMusicPosition(fromMs / 1000.0);
  }

  void stopMusic() override {
    if (ready_) Mix_HaltMusic();
  }

  void closeMusic() override {
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
  }

  void playWave(const QString& path) override {
    if (!ensureReady()) return;
    Mix_Chunk* chunk = chunkFor(path);
    if (chunk) Mix_PlayChannel(kEffectChannel, chunk, 0);
  }

 private:
  bool ensureReady() {
    if (ready_) return true;
    if (failed_) return false;
    failed_ = true;  // one try only: without a device the game stays silent
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    Mix_Init(MIX_INIT_MID);
    // A small buffer keeps an effect within a few milliseconds of its event.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 512) != 0) {
      Mix_Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    Mix_AllocateChannels(1);
    ready_ = true;
    failed_ = false;
    return true;
  }

  Mix_Chunk* chunkFor(const QString& path) {
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxWaveBytes) return nullptr;
    const QByteArray bytes = f.readAll();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.constData(), bytes.size());
    if (!rw) return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
    if (chunk) chunks_.emplace(path, chunk);
    return chunk;
  }

  bool ready_ = false;
  bool failed_ = false;
  Mix_Music* music_ = nullptr;
  std::map<QString, Mix_Chunk*> chunks_;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeSdlAudio() { return std::make_unique<SdlAudio>(); }

}  // namespace platform
