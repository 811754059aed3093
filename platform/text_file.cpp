#include "platform/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QByteArray convert(const char* to, const char* from, const QByteArray& in, bool* bad) {
  if (bad) *bad = false;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    if (bad) *bad = true;
    return {};
  }
  QByteArray out;
  out.resize(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.constData());
  size_t srcLeft = static_cast<size_t>(in.size());
  char* dst = out.data();
  size_t dstLeft = static_cast<size_t>(out.size());
  while (srcLeft > 0) {
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;  // cannot happen with the room given
    // A bad or cut sequence: mark it, put a replacement and go on.
    if (bad) *bad = true;
    ++src;
    --srcLeft;
    if (dstLeft >= 1) {
      *dst++ = '?';
      --dstLeft;
    }
  }
  iconv_close(cd);
  out.resize(out.size() - static_cast<int>(dstLeft));
  return out;
}

}  // namespace

QString DecodeCp932(const QByteArray& bytes, bool* badBytes) {
  return QString::fromUtf8(convert("UTF-8", "CP932", bytes, badBytes));
}

QByteArray EncodeCp932(const QString& text, bool* unencodable) {
  return convert("CP932", "UTF-8", text.toUtf8(), unencodable);
}

QList<QByteArray> SplitRawLines(const QByteArray& bytes) {
  QList<QByteArray> lines;
  qsizetype start = 0;
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n; ++i) {
    // CR and LF bytes never occur inside a CP932 character.
    if (bytes[i] == '\r') {
      lines << bytes.mid(start, i - start);
      if (i + 1 < n && bytes[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < n) lines << bytes.mid(start);
  return lines;
}

QStringList DecodeLines(const QByteArray& bytes, bool* badBytes) {
  QStringList lines;
  bool anyBad = false;
  for (const QByteArray& raw : SplitRawLines(bytes)) {
    bool bad = false;
    lines << DecodeCp932(raw, &bad);
    anyBad |= bad;
  }
  if (badBytes) *badBytes = anyBad;
  return lines;
}

const char* const TempFileSuffix = ".korimo-tmp";

// ---- The calls to the disk, each counted and each open to a test's fault ----

namespace {

struct Watch {
  bool on = false;
  int failAt = 0;
  int error = 0;
  int crashAfter = 0;
  std::vector<FileCallRecord> calls;
};
Watch& watch() {
  static Watch w;
  return w;
}

// Counts the call; true when the test makes this one fail (errno is set).
bool injectedFailure(FileCall call, const QString& path) {
  Watch& w = watch();
  if (!w.on) return false;
  w.calls.push_back({call, path});
  if (static_cast<int>(w.calls.size()) != w.failAt) return false;
  errno = w.error;
  return true;
}

// After a call has been made: the crash point of a test.
void crashPoint() {
  Watch& w = watch();
  if (w.on && w.crashAfter > 0 && static_cast<int>(w.calls.size()) == w.crashAfter) {
    w.crashAfter = 0;
    throw SimulatedCrash();
  }
}

QByteArray nativeName(const QString& path) { return QFile::encodeName(path); }

// An open descriptor; a crash cutting an operation off closes it as the
// system would for a process that ends.
struct OpenFile {
  int fd = -1;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

bool openFile(OpenFile* f, const QString& path, int flags, mode_t mode = 0666) {
  if (injectedFailure(FileCall::Open, path)) return false;
  do f->fd = ::open(nativeName(path).constData(), flags | O_CLOEXEC, mode);
  while (f->fd < 0 && errno == EINTR);
  crashPoint();
  return f->fd >= 0;
}

// Reads up to `limit` bytes (all of the file when it is shorter).
bool readFile(int fd, const QString& path, qint64 limit, QByteArray* out) {
  out->clear();
  if (injectedFailure(FileCall::Read, path)) return false;
  char buf[1 << 16];
  while (out->size() < limit) {
    const qint64 want = std::min<qint64>(sizeof buf, limit - out->size());
    const ssize_t n = ::read(fd, buf, static_cast<size_t>(want));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    out->append(buf, n);
  }
  crashPoint();
  return true;
}

bool writeBytes(int fd, const char* data, qint64 size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

bool writeFile(int fd, const QString& path, const QByteArray& data) {
  if (injectedFailure(FileCall::Write, path)) {
    // A full disk takes part of the bytes before it refuses the rest.
    const int error = errno;
    writeBytes(fd, data.constData(), data.size() / 2);
    errno = error;
    return false;
  }
  const bool ok = writeBytes(fd, data.constData(), data.size());
  crashPoint();
  return ok;
}

bool flushFile(int fd, const QString& path) {
  if (injectedFailure(FileCall::Flush, path)) return false;
  const bool ok = ::fsync(fd) == 0;
  crashPoint();
  return ok;
}

bool closeFile(OpenFile* f, const QString& path) {
  const int fd = f->fd;
  f->fd = -1;  // the descriptor is gone whatever close reports
  if (injectedFailure(FileCall::Close, path)) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return false;
  }
  const bool ok = ::close(fd) == 0;
  crashPoint();
  return ok;
}

bool renameFile(const QString& from, const QString& to) {
  if (injectedFailure(FileCall::Rename, to)) return false;
  const bool ok = ::rename(nativeName(from).constData(), nativeName(to).constData()) == 0;
  crashPoint();
  return ok;
}

bool removeFile(const QString& path) {
  if (injectedFailure(FileCall::Remove, path)) return false;
  const bool ok = ::unlink(nativeName(path).constData()) == 0;
  crashPoint();
  return ok;
}

// ---- Whole-file reading and replacing on top of them ----

enum class SizeRule { Refuse, Cut };

FileStatus readBytes(const QString& path, SizeRule rule, qint64 limit, QByteArray* out) {
  struct stat st {};
  if (::stat(nativeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return FileStatus::NotFound;
  if (rule == SizeRule::Refuse && st.st_size > limit) return FileStatus::TooLarge;
  OpenFile f;
  if (!openFile(&f, path, O_RDONLY)) return errno == ENOENT ? FileStatus::NotFound : FileStatus::NoRead;
  const bool read = readFile(f.fd, path, rule == SizeRule::Refuse ? limit + 1 : limit, out);
  if (!closeFile(&f, path) || !read) return FileStatus::NoRead;
  if (rule == SizeRule::Refuse && out->size() > limit) return FileStatus::TooLarge;
  return FileStatus::Ok;
}

// The new file keeps the permissions of the one it replaces.
mode_t modeFor(const QString& path) {
  struct stat st {};
  if (::stat(nativeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  return 0666;
}

bool replaceFile(const QString& path, const QByteArray& data) {
  const QString temp = path + TempFileSuffix;
  const mode_t mode = modeFor(path);
  OpenFile f;
  if (!openFile(&f, temp, O_WRONLY | O_CREAT | O_TRUNC, mode)) return false;
  ::fchmod(f.fd, mode);  // open's mode is cut by the umask
  bool ok = writeFile(f.fd, temp, data) && flushFile(f.fd, temp);
  ok = closeFile(&f, temp) && ok;
  if (ok && renameFile(temp, path)) return true;
  removeFile(temp);
  return false;
}

QByteArray joinRaw(const QList<QByteArray>& lines) {
  QByteArray out;
  for (const QByteArray& l : lines) out += l + "\r\n";
  return out;
}

QList<QByteArray> encodeLines(const QStringList& lines) {
  QList<QByteArray> out;
  for (const QString& l : lines) out << EncodeCp932(l);
  return out;
}

}  // namespace

static RawRead readRawLines(const QString& path, SizeRule rule) {
  RawRead r;
  QByteArray bytes;
  r.status = readBytes(path, rule, MaxTextFileBytes, &bytes);
  if (r.status == FileStatus::Ok) r.lines = SplitRawLines(bytes);
  return r;
}

RawRead ReadRawLines(const QString& path) { return readRawLines(path, SizeRule::Refuse); }
RawRead ReadLeadingRawLines(const QString& path) { return readRawLines(path, SizeRule::Cut); }

FileStatus WriteRawLines(const QString& path, const QList<QByteArray>& lines) {
  return replaceFile(path, joinRaw(lines)) ? FileStatus::Ok : FileStatus::NoWrite;
}

TextRead ReadTextLines(const QString& path) {
  TextRead r;
  QByteArray bytes;
  r.status = readBytes(path, SizeRule::Refuse, MaxTextFileBytes, &bytes);
  if (r.status != FileStatus::Ok) return r;
  bool bad = false;
  r.lines = DecodeLines(bytes, &bad);
  if (bad) r.status = FileStatus::BadEncoding;
  return r;
}

FileStatus WriteTextLines(const QString& path, const QStringList& lines) {
  return WriteRawLines(path, encodeLines(lines));
}

bool FileExists(const QString& path) { return QFileInfo(path).isFile(); }
bool DeleteFile(const QString& path) { return removeFile(path); }
bool RenameFile(const QString& from, const QString& to) { return renameFile(from, to); }

bool CopyFileOver(const QString& from, const QString& to) {
  // The files copied are a map file or a shipped data file: far below this.
  constexpr qint64 CopyLimit = 64 * 1024 * 1024;
  QByteArray bytes;
  if (readBytes(from, SizeRule::Refuse, CopyLimit, &bytes) != FileStatus::Ok) return false;
  return replaceFile(to, bytes);
}

void RemoveTempFiles(const QString& dir) {
  const QDir d(dir);
  const QStringList pattern{QStringLiteral("*") + QLatin1String(TempFileSuffix)};
  for (const QString& name : d.entryList(pattern, QDir::Files | QDir::Hidden | QDir::System)) removeFile(d.filePath(name));
}

QString JoinPath(const QString& dir, const QString& name) {
  if (dir.isEmpty()) return name;
  if (dir.endsWith('/')) return dir + name;
  return dir + '/' + name;
}

// ---- Test hooks ----

void ResetFileCalls() { watch() = Watch{true, 0, 0, 0, {}}; }
void StopWatchingFileCalls() { watch() = Watch{}; }
const std::vector<FileCallRecord>& WatchedFileCalls() { return watch().calls; }
void FailFileCall(int n, int error) {
  watch().failAt = n;
  watch().error = error;
}
void CrashAfterFileCall(int n) { watch().crashAfter = n; }

const char* FileCallName(FileCall call) {
  switch (call) {
    case FileCall::Open: return "open";
    case FileCall::Read: return "read";
    case FileCall::Write: return "write";
    case FileCall::Flush: return "flush";
    case FileCall::Close: return "close";
    case FileCall::Rename: return "rename";
    case FileCall::Remove: return "remove";
  }
  return "?";
}

}  // namespace platform
