// Recording back end for screen tests: hears nothing, writes down what would
// have been heard, in order. A tune sounds for as long as its MIDI file lasts,
// on the clock the tests drive, so they see it end when the program would.
#include <QFileInfo>

#include "platform/audio_backends.h"
#include "platform/clock.h"
#include "platform/midi_length.h"
#include "platform/music_device.h"
#include "platform/text_file.h"
#include "platform/testing.h"

namespace platform {
namespace {

// A MIDI file is a few kilobytes; anything much larger is not one of ours.
constexpr qint64 kMaxMidiBytes = 1024 * 1024;

QStringList& log() {
  static QStringList lines;
  return lines;
}

class RecordingAudio : public AudioBackend {
 public:
  bool openMusic(const QString& midiPath) override {
    const auto bytes = ReadRegularFile(midiPath, kMaxMidiBytes);
    if (!bytes) return false;
    const auto ms = MidiLengthMs(reinterpret_cast<const unsigned char*>(bytes->constData()),
                                 static_cast<size_t>(bytes->size()));
    if (!ms) return false;
    log() << QStringLiteral("open ") + midiPath;
    lengthMs_ = *ms;
    playing_ = false;
    return true;
  }
  void playMusic() override {
    log() << QStringLiteral("play");
    playing_ = true;
    startedAt_ = NowMs();
  }
  void stopMusic() override {
    log() << QStringLiteral("stop");
    playing_ = false;
  }
  void closeMusic() override {
    log() << QStringLiteral("close");
    playing_ = false;
  }
  bool musicPlaying() const override { return playing_ && NowMs() - startedAt_ < lengthMs_; }
  void playWave(const QString& path) override {
    // As with the real player, a file that is not there is not heard.
    const QFileInfo file(path);
    if (file.isFile() && file.size() > 0) log() << QStringLiteral("wave ") + path;
  }

 private:
  int64_t lengthMs_ = 0;
  int64_t startedAt_ = 0;
  bool playing_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeRecordingAudio() { return std::make_unique<RecordingAudio>(); }

QStringList RecordedAudio() { return log(); }
void ClearRecordedAudio() { log().clear(); }

}  // namespace platform
