#include "platform/music_render.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/rendered_track_format.h"

extern char** environ;

namespace platform {

namespace {

constexpr off_t kHeaderBytes = sizeof(RenderedTrackHeader);
// Renderings made otherwise are not reused: part of the cache key.
constexpr const char* kRenderVersion = "korimo-render-1";

bool readFully(int fd, void* out, size_t bytes, off_t at) {
  auto* p = static_cast<char*>(out);
  while (bytes > 0) {
    const ssize_t n = pread(fd, p, bytes, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n, at += n, bytes -= static_cast<size_t>(n);
  }
  return true;
}

// The header of a finished file, or frames 0 when the file is not one.
RenderedTrackHeader finishedHeader(int fd, int rate) {
  RenderedTrackHeader h{};
  struct stat st {};
  if (!readFully(fd, &h, sizeof h, 0) || fstat(fd, &st) != 0 ||
      std::memcmp(h.magic, kRenderedTrackMagic, sizeof h.magic) != 0 || h.rate != static_cast<uint32_t>(rate) ||
      h.channels != 2 || static_cast<uint64_t>(st.st_size) != kHeaderBytes + h.frames * kRenderedFrameBytes)
    h.frames = 0;
  return h;
}

}  // namespace

struct RenderedTrack::Data {
  ~Data() {
    if (fd >= 0) ::close(fd);
  }
  int fd = -1;
  std::atomic<int64_t> frames{0};
  std::atomic<bool> finished{false};
};

int64_t RenderedTrack::availableFrames() const { return data_->frames.load(std::memory_order_acquire); }
bool RenderedTrack::finished() const { return data_->finished.load(std::memory_order_acquire); }

int64_t RenderedTrack::read(int64_t at, int16_t* out, int64_t frames) const {
  const int64_t n = std::min(frames, availableFrames() - at);
  if (n <= 0) return 0;
  return readFully(data_->fd, out, static_cast<size_t>(n * kRenderedFrameBytes), kHeaderBytes + at * kRenderedFrameBytes)
             ? n
             : 0;
}

namespace {

// A finished rendering in the cache, or null when there is none that fits.
std::shared_ptr<RenderedTrack::Data> openCached(const QString& path, int rate) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  auto data = std::make_shared<RenderedTrack::Data>();
  data->fd = fd;
  const RenderedTrackHeader h = finishedHeader(fd, rate);
  if (h.frames == 0) return nullptr;  // damaged or foreign: rendered again
  data->frames = static_cast<int64_t>(h.frames);
  data->finished = true;
  posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
  return data;
}

// The soundfonts SDL_mixer would use: those listed in SDL_SOUNDFONTS, else
// the system's default General MIDI soundfont. Only readable ones count.
QStringList soundFonts() {
  QStringList listed;
  const QString env = qEnvironmentVariable("SDL_SOUNDFONTS");
  if (!env.isEmpty()) {
    for (const QString& part : env.split(QLatin1Char(':'), Qt::SkipEmptyParts))
      listed << part.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  } else {
    for (const char* path : {"/usr/share/sounds/sf3/default-GM.sf3", "/usr/share/sounds/sf2/FluidR3_GM.sf2"}) {
      if (QFileInfo(QString::fromLatin1(path)).isReadable()) {
        listed << QString::fromLatin1(path);
        break;
      }
    }
  }
  QStringList readable;
  for (const QString& path : listed)
    if (QFileInfo(path).isReadable()) readable << path;
  return readable;
}

// The renderer program, beside the one that runs.
QByteArray rendererPath() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  QByteArray path(self, static_cast<int>(n));
  return path.left(path.lastIndexOf('/') + 1) + "korimo_render";
}

// A file for the samples that has no name until it is complete, so that an
// interrupted rendering leaves nothing behind. Where the cache folder cannot
// hold such a file, a deleted temporary one serves this play only: it cannot
// be given a name, and the track is rendered again when next opened.
int unnamedFileIn(const QString& folder) {
  if (!folder.isEmpty()) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (fd >= 0) return fd;
  }
  QByteArray name = QFile::encodeName(QDir::tempPath() + QStringLiteral("/korimo-music-XXXXXX"));
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.constData());
  return fd;
}

bool giveName(int fd, const QString& path) {
  const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
  const QByteArray to = QFile::encodeName(path);
  const QByteArray temp = to + ".new";
  ::unlink(temp.constData());
  if (linkat(AT_FDCWD, proc.constData(), AT_FDCWD, temp.constData(), AT_SYMLINK_FOLLOW) != 0) return false;
  if (::rename(temp.constData(), to.constData()) == 0) return true;
  ::unlink(temp.constData());
  return false;
}

struct Job {
  QString key;
  QStringList args;   // for the renderer: rate, block, track, soundfonts
  QString cachePath;  // empty: the samples are not kept
  int rate = 0;
  std::shared_ptr<RenderedTrack::Data> data;
};

// Runs the renderer for one job after another, on a thread of its own that
// ends when there is nothing left to do. While a track renders, the frames
// written so far can already be played.
class Renderer {
 public:
  ~Renderer() { stop(); }

  void add(Job job) {
    std::lock_guard<std::mutex> lock(mutex_);
    current_[job.key] = job.data;
    jobs_.push_back(std::move(job));
    if (running_) return;
    if (thread_.joinable()) thread_.join();
    running_ = true;
    cancel_ = false;
    thread_ = std::thread([this] { work(); });
  }

  // The rendering of `key` that is still going on, if any.
  std::shared_ptr<RenderedTrack::Data> inProgress(const QString& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = current_.find(key);
    if (it == current_.end()) return nullptr;
    auto data = it->second.lock();
    if (data && !data->finished) return data;
    current_.erase(it);
    return nullptr;
  }

  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      cancel_ = true;
      for (Job& j : jobs_) j.data->finished = true;
      jobs_.clear();
    }
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    current_.clear();
  }

 private:
  void work() {
    for (;;) {
      Job job;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (jobs_.empty() || cancel_) {
          running_ = false;
          return;
        }
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      render(job);
      job.data->finished = true;
    }
  }

  void render(const Job& job) {
    const int fd = job.data->fd;
    const pid_t pid = spawn(job.args, fd);
    if (pid <= 0) return;
    int status = 0;
    for (;;) {
      const pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid || (done < 0 && errno != EINTR)) break;
      if (cancel_) kill(pid, SIGTERM);
      noteFrames(fd, job.data->frames);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    noteFrames(fd, job.data->frames);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return;
    const RenderedTrackHeader h = finishedHeader(fd, job.rate);
    if (h.frames == 0) return;
    job.data->frames.store(static_cast<int64_t>(h.frames), std::memory_order_release);
    if (!job.cachePath.isEmpty()) giveName(fd, job.cachePath);
  }

  // The renderer writes the frames in order: what the file holds can be played.
  static void noteFrames(int fd, std::atomic<int64_t>& frames) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_size > kHeaderBytes)
      frames.store((st.st_size - kHeaderBytes) / kRenderedFrameBytes, std::memory_order_release);
  }

  static pid_t spawn(const QStringList& args, int fd) {
    const QByteArray program = rendererPath();
    std::vector<QByteArray> argBytes{program};
    for (const QString& a : args) argBytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : argBytes) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int source = fd == 3 ? dup(fd) : fd;  // dup2 onto itself would keep close-on-exec
    posix_spawn_file_actions_adddup2(&actions, source, 3);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (source != fd) ::close(source);
    return failed ? 0 : pid;
  }

  std::mutex mutex_;
  std::deque<Job> jobs_;
  std::map<QString, std::weak_ptr<RenderedTrack::Data>> current_;
  std::thread thread_;
  bool running_ = false;
  std::atomic<bool> cancel_{false};
};

Renderer& renderer() {
  static Renderer r;
  return r;
}

QString cacheKey(const QByteArray& midi, const QStringList& fonts, int rate, int blockFrames) {
  QCryptographicHash h(QCryptographicHash::Sha1);
  h.addData(QByteArray(kRenderVersion));
  h.addData(QByteArray::number(rate) + ' ' + QByteArray::number(blockFrames) + ' ' + QByteArray::number(kRenderGain));
  for (const QString& font : fonts) {
    const QFileInfo info(font);
    h.addData(QFile::encodeName(info.canonicalFilePath()) + ' ' + QByteArray::number(info.size()) + ' ' +
              QByteArray::number(info.lastModified().toMSecsSinceEpoch()));
  }
  h.addData(midi);
  return QString::fromLatin1(h.result().toHex());
}

}  // namespace

QString MusicCacheFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/korimo/music");
}

std::shared_ptr<RenderedTrack> OpenRenderedTrack(const QString& midiPath, int rate, int blockFrames) {
  QFile f(midiPath);
  if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxTrackBytes) return nullptr;
  const QByteArray midi = f.readAll();
  const QStringList fonts = soundFonts();
  if (fonts.isEmpty()) return nullptr;
  const QString key = cacheKey(midi, fonts, rate, blockFrames);
  const QString folder = MusicCacheFolder();
  const QString cached = folder + QLatin1Char('/') + key + QStringLiteral(".pcm");
  if (auto data = openCached(cached, rate)) return std::make_shared<RenderedTrack>(data);
  if (auto data = renderer().inProgress(key)) return std::make_shared<RenderedTrack>(data);
  if (access(rendererPath().constData(), X_OK) != 0) return nullptr;

  const bool keep = QDir().mkpath(folder);
  auto data = std::make_shared<RenderedTrack::Data>();
  data->fd = unnamedFileIn(keep ? folder : QString());
  if (data->fd < 0) return nullptr;
  const QStringList args =
      QStringList{QString::number(rate), QString::number(blockFrames), QFileInfo(midiPath).absoluteFilePath()} + fonts;
  renderer().add(Job{key, args, keep ? cached : QString(), rate, data});
  return std::make_shared<RenderedTrack>(data);
}

void StopRendering() { renderer().stop(); }

}  // namespace platform
