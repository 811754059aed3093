// Recording back end for screen tests: hears nothing, writes down what would
// have been heard, in order.
#include <QFileInfo>

#include "platform/audio_backends.h"
#include "platform/music_device.h"

namespace platform {
namespace {

QStringList& log() {
  static QStringList lines;
  return lines;
}

class RecordingAudio : public AudioBackend {
 public:
  bool openMusic(const QString& path) override {
    log() << QStringLiteral("open ") + path;
    return true;
  }
  void playMusic(int64_t fromMs) override {
    log() << (fromMs > 0 ? QStringLiteral("play from %1").arg(fromMs) : QStringLiteral("play"));
  }
  void stopMusic() override { log() << QStringLiteral("stop"); }
  void closeMusic() override { log() << QStringLiteral("close"); }
  void playWave(const QString& path) override {
    // As with the real player, a file that is not there is not heard.
    if (QFileInfo(path).isFile() && QFileInfo(path).size() > 0) log() << QStringLiteral("wave ") + path;
  }
};

}  // namespace

std::unique_ptr<AudioBackend> MakeRecordingAudio() { return std::make_unique<RecordingAudio>(); }

QStringList RecordedAudio() { return log(); }
void ClearRecordedAudio() { log().clear(); }

}  // namespace platform
