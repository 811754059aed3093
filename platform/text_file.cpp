#include "platform/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <map>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/testing.h"

namespace platform {
namespace {

// One iconv converter, opened once for a whole file: opening one costs far
// more than converting a short line.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts one piece on its own; a bad or cut sequence becomes "?" and sets *bad.
  QByteArray convert(const char* data, qsizetype size, bool* bad) {
    if (!ok()) {
      *bad = true;
      return {};
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // no state from the piece before
    // Room for the common case; more is made when a text needs it (a
    // half-width kana takes three bytes of UTF-8 for its one).
    QByteArray out(size + size / 2 + 16, Qt::Uninitialized);
    char* src = const_cast<char*>(data);
    size_t srcLeft = static_cast<size_t>(size);
    qsizetype done = 0;
    while (srcLeft > 0) {
      char* dst = out.data() + done;
      size_t dstLeft = static_cast<size_t>(out.size() - done);
      const size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      done = dst - out.data();
      if (r != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      *bad = true;
      ++src;
      --srcLeft;
      if (done == out.size()) out.resize(out.size() * 2);
      out[done++] = '?';
    }
    out.truncate(done);
    return out;
  }

 private:
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t cd_;
};

}  // namespace

QString DecodeCp932(const QByteArray& bytes, bool* badBytes) {
  bool bad = false;
  const QString text = QString::fromUtf8(Converter("UTF-8", "CP932").convert(bytes.constData(), bytes.size(), &bad));
  if (badBytes) *badBytes = bad;
  return text;
}

QByteArray EncodeCp932(const QString& text, bool* unencodable) {
  bool bad = false;
  const QByteArray utf8 = text.toUtf8();
  const QByteArray out = Converter("CP932", "UTF-8").convert(utf8.constData(), utf8.size(), &bad);
  if (unencodable) *unencodable = bad;
  return out;
}

// Calls f(start, length) for each line of the bytes. CR and LF bytes never
// occur inside a CP932 character.
template <typename F>
static void forEachLine(const QByteArray& bytes, F f) {
  const char* p = bytes.constData();
  const char* const end = p + bytes.size();
  while (p < end) {
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
    if (!cr) {
      f(p, end - p);
      return;
    }
    f(p, cr - p);
    p = cr + 1;
    if (p < end && *p == '\n') ++p;
  }
}

// The lines are counted first and filled in place: appending hundreds of
// thousands of short lines one by one to a list costs more than reading them.
template <typename Line, typename F>
static QList<Line> linesOf(const QByteArray& bytes, F make) {
  qsizetype count = 0;
  forEachLine(bytes, [&count](const char*, qsizetype) { ++count; });
  QList<Line> lines(count);
  Line* out = lines.data();
  forEachLine(bytes, [&](const char* p, qsizetype n) { *out++ = make(p, n); });
  return lines;
}

QList<QByteArray> SplitRawLines(const QByteArray& bytes) {
  return linesOf<QByteArray>(bytes, [](const char* p, qsizetype n) { return QByteArray(p, n); });
}

QStringList DecodeLines(const QByteArray& bytes, bool* badBytes) {
  // The whole file in one conversion: a CR stays a CR in UTF-8, and no CP932
  // character takes a CR or an LF as its second byte, so the lines split the
  // same before and after it, bad bytes included.
  bool bad = false;
  const QByteArray utf8 = Converter("UTF-8", "CP932").convert(bytes.constData(), bytes.size(), &bad);
  if (badBytes) *badBytes = bad;
  return linesOf<QString>(utf8, [](const char* p, qsizetype n) { return QString::fromUtf8(p, n); });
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
  // FailFileCallOf: the kind of call and how many of that kind are still to
  // pass before the one that fails.
  std::optional<FileCall> failKind;
  int failKindLeft = 0;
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
  const bool fails = static_cast<int>(w.calls.size()) == w.failAt ||
                     (w.failKind == call && --w.failKindLeft == 0);
  if (!fails) return false;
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
// system would for a process that ends, and with it any lock it holds.
struct OpenFile {
  int fd = -1;
  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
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

// A folder's lock file, made when it is missing. One made by another user may
// be open to reading only; a lock on it holds all the same.
bool openLockFile(OpenFile* f, const QString& path) {
  if (injectedFailure(FileCall::Open, path)) return false;
  const QByteArray name = nativeName(path);
  for (const int flags : {O_RDWR | O_CREAT, O_RDONLY}) {
    do f->fd = ::open(name.constData(), flags | O_CLOEXEC | O_NOFOLLOW, 0666);
    while (f->fd < 0 && errno == EINTR);
    if (f->fd >= 0 || errno != EACCES) break;
  }
  crashPoint();
  return f->fd >= 0;
}

bool lockFile(int fd, const QString& path, int how) {
  if (injectedFailure(FileCall::Lock, path)) return false;
  int r;
  do r = ::flock(fd, how);
  while (r != 0 && errno == EINTR);
  crashPoint();
  return r == 0;
}

// Reads up to `limit` bytes (all of the file when it is shorter).
bool readFile(int fd, const QString& path, qint64 limit, qint64 expected, QByteArray* out) {
  out->clear();
  if (injectedFailure(FileCall::Read, path)) return false;
  out->reserve(std::min(limit, expected + 1));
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

// The successor of a file gets its permissions, and its owner and group where
// the process may give them (only the owner's own group, unless it is root).
bool keepAttributes(int fd, const QString& path, const struct stat& old) {
  if (injectedFailure(FileCall::Keep, path)) return false;
  bool ok = true;
  if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    if (errno != EPERM) ok = false;
    // Not allowed to give the owner: the group alone, where the process is in it.
    else if (old.st_gid != ::getegid() && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM)
      ok = false;
  }
  // After the owner: a change of owner clears the set-id bits.
  ok = ok && ::fchmod(fd, old.st_mode & 07777) == 0;
  crashPoint();
  return ok;
}

FileStamp stampOf(const struct stat& st) {
  FileStamp s;
  s.device = static_cast<qint64>(st.st_dev);
  s.inode = static_cast<qint64>(st.st_ino);
  s.size = static_cast<qint64>(st.st_size);
  s.modified = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.changed = static_cast<qint64>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return s;
}

bool isLink(const QString& path) {
  struct stat st {};
  return ::lstat(nativeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// ---- Whole-file reading and replacing on top of them ----

enum class SizeRule { Refuse, Cut };

struct ReadResult {
  FileStatus status = FileStatus::Ok;
  FileStamp stamp;
  mode_t mode = 0;
};

ReadResult readBytes(const QString& path, SizeRule rule, qint64 limit, QByteArray* out) {
  ReadResult r;
  OpenFile f;
  // Without blocking: a pipe in the file's place must not stop the game.
  if (!openFile(&f, path, O_RDONLY | O_NONBLOCK)) {
    r.status = errno == ENOENT && !isLink(path) ? FileStatus::NotFound : FileStatus::NoRead;
    // A file that is there but cannot be read still has a stamp, so a change
    // of it is seen; a missing one has none.
    if (r.status == FileStatus::NoRead) r.stamp = StampOf(path);
    return r;
  }
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) {
    r.status = FileStatus::NoRead;
    return r;
  }
  r.stamp = stampOf(st);
  if (!S_ISREG(st.st_mode)) {
    r.status = FileStatus::NoRead;
    return r;
  }
  r.mode = st.st_mode & 07777;
  if (rule == SizeRule::Refuse && st.st_size > limit) {
    r.status = FileStatus::TooLarge;
    return r;
  }
  const bool read = readFile(f.fd, path, rule == SizeRule::Refuse ? limit + 1 : limit, st.st_size, out);
  if (!closeFile(&f, path) || !read) r.status = FileStatus::NoRead;
  else if (rule == SizeRule::Refuse && out->size() > limit) r.status = FileStatus::TooLarge;
  return r;
}

// Where a write of `path` lands: the path itself, or the file its links lead
// to. False for a link that leads nowhere (or round in a circle).
bool writeTarget(const QString& path, QString* target) {
  if (!isLink(path)) {
    *target = path;
    return true;
  }
  char* real = ::realpath(nativeName(path).constData(), nullptr);
  if (!real) return false;
  *target = QFile::decodeName(real);
  std::free(real);
  return true;
}

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// Processes that hold a folder's lock, by the folder's real path. One thread
// does every file operation of the game.
struct HeldLock {
  int fd = -1;
  int count = 0;
};
std::map<QString, HeldLock>& heldLocks() {
  static std::map<QString, HeldLock> held;
  return held;
}

// The lock file of a folder; it stays for good, as removing it could let two
// copies lock two different files.
const char* const LockFileName = ".korimo-lock";

// A name of this write's own beside the target.
QString tempNameFor(const QString& target) {
  static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QString part;
  for (int i = 0; i < 6; ++i) part += QLatin1Char(Letters[QRandomGenerator::global()->bounded(62)]);
  return target + '.' + part + TempFileSuffix;
}

// Whether `path` still names the file open on fd: a copy of the game that
// starts may have swept the file away before it was locked.
bool stillNamed(int fd, const QString& path) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::lstat(nativeName(path).constData(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Creates the temporary file with a name no other write has, and locks it so
// that a copy sweeping the folder meanwhile leaves it alone. Until it is
// locked, a sweep may take it: it holds the lock for a moment and removes the
// file, and the write goes on with a new name.
bool createTemp(OpenFile* f, const QString& target, mode_t mode, QString* temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = tempNameFor(target);
    if (!openFile(f, *temp, O_WRONLY | O_CREAT | O_EXCL, mode)) {
      if (errno != EEXIST) return false;
      continue;
    }
    if (!lockFile(f->fd, *temp, LOCK_EX | LOCK_NB)) {
      if (errno != EWOULDBLOCK) return false;
      closeFile(f, *temp);  // the sweep that holds it removes it
      continue;
    }
    if (stillNamed(f->fd, *temp)) return true;
    closeFile(f, *temp);
  }
  return false;
}

// Whether the game may write the file: one the process may not write, and
// one with no write bit at all, the read-only mark of the systems these files
// come from, which root could write all the same, are the player's to keep.
bool writeAllowed(const QString& path, const struct stat& st) {
  if ((st.st_mode & 0222) == 0) return false;
  return ::faccessat(AT_FDCWD, nativeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

// newMode: the permissions a file that is not there yet gets, within the umask.
FileStatus replaceFile(const QString& path, const QByteArray& data, WriteMode writeMode, mode_t newMode = 0666) {
  QString target;
  if (!writeTarget(path, &target)) return FileStatus::NoWrite;
  // A whole write needs no lock: its temporary file is its own and the rename
  // is atomic. Making a file only where none is there is a look, then a
  // write: no other copy may make it in between.
  std::optional<FileChangeLock> lock;
  if (writeMode == WriteMode::CreateOnly) {
    lock.emplace(target);
    if (!lock->held()) return FileStatus::NoWrite;
  }
  struct stat old {};
  const bool exists = ::stat(nativeName(target).constData(), &old) == 0;
  if (!exists && errno != ENOENT) return FileStatus::NoWrite;
  if (exists && writeMode == WriteMode::CreateOnly) return FileStatus::Exists;
  // A folder or anything else in the file's place is never replaced, nor a
  // file the player keeps from being written.
  if (exists && (!S_ISREG(old.st_mode) || !writeAllowed(target, old))) return FileStatus::NoWrite;
  // What a killed write left beside the target goes first: in the data folder
  // the start of the game sweeps it, elsewhere (beside a link's target, an
  // export) only the next write into that folder can.
  RemoveTempFiles(folderOf(target));
  OpenFile f;
  QString temp;
  if (!createTemp(&f, target, exists ? 0600 : newMode, &temp)) {
    if (f.fd >= 0) {
      removeFile(temp);
      closeFile(&f, temp);
    }
    return FileStatus::NoWrite;
  }
  // The temporary file stays locked until it has taken the target's name: a
  // copy of the game that starts meanwhile and sweeps leaves it alone.
  bool ok = (!exists || keepAttributes(f.fd, temp, old)) && writeFile(f.fd, temp, data) &&
            flushFile(f.fd, temp) && renameFile(temp, target);
  if (!ok) removeFile(temp);
  // A close that fails after the rename is said like any other failure: the
  // file has its new bytes, but a change made of several writes stops there.
  ok = closeFile(&f, temp) && ok;
  return ok ? FileStatus::Ok : FileStatus::NoWrite;
}

QByteArray joinRaw(const QList<QByteArray>& lines) {
  QByteArray out;
  for (const QByteArray& l : lines) out += l + "\r\n";
  return out;
}

QList<QByteArray> encodeLines(const QStringList& lines) {
  QList<QByteArray> out;
  out.reserve(lines.size());
  Converter cp932("CP932", "UTF-8");
  bool bad = false;
  for (const QString& l : lines) {
    const QByteArray utf8 = l.toUtf8();
    out << cp932.convert(utf8.constData(), utf8.size(), &bad);
  }
  return out;
}

}  // namespace

FileStamp StampOf(const QString& path) {
  struct stat st {};
  if (::stat(nativeName(path).constData(), &st) != 0) return {};
  return stampOf(st);
}

// ---- The lock of a folder ----

FileChangeLock::FileChangeLock(const QString& path) {
  QString target;
  take(folderOf(writeTarget(path, &target) ? target : path));
}

void FileChangeLock::take(const QString& folder) {
  char* real = ::realpath(nativeName(folder).constData(), nullptr);
  if (!real) return;
  const QString key = QFile::decodeName(real);
  std::free(real);
  auto held = heldLocks().find(key);
  if (held != heldLocks().end()) {
    ++held->second.count;
    key_ = key;
    return;
  }
  const QString lockPath = key + '/' + LockFileName;
  OpenFile f;
  if (!openLockFile(&f, lockPath) || !lockFile(f.fd, lockPath, LOCK_EX)) return;
  heldLocks().emplace(key, HeldLock{f.fd, 1});
  f.fd = -1;
  key_ = key;
}

FileChangeLock::~FileChangeLock() {
  if (key_.isEmpty()) return;
  auto it = heldLocks().find(key_);
  if (it == heldLocks().end()) return;
  if (--it->second.count > 0) return;
  ::close(it->second.fd);  // closing lets the lock go
  heldLocks().erase(it);
}

// Within the line limit: a file with more lines is refused, or cut after the
// last line it may have. Every line but a last one without its end ends at a
// CR of its own.
static FileStatus limitLines(QByteArray* bytes, SizeRule rule) {
  const char* const begin = bytes->constData();
  const char* const end = begin + bytes->size();
  const qsizetype ends = std::count(begin, end, '\r');
  const bool unended = bytes->size() > 0 && !bytes->endsWith('\r') && !bytes->endsWith("\r\n");
  if (ends + (unended ? 1 : 0) <= MaxTextFileLines) return FileStatus::Ok;
  if (rule == SizeRule::Refuse) return FileStatus::TooLarge;
  const char* p = begin;
  for (qsizetype n = 0; n < MaxTextFileLines; ++n) p = std::find(p, end, '\r') + 1;
  if (p < end && *p == '\n') ++p;
  bytes->truncate(p - begin);
  return FileStatus::Ok;
}

// A text file's bytes, within the size and the line limit.
static ReadResult readLimitedText(const QString& path, SizeRule rule, QByteArray* bytes) {
  ReadResult read = readBytes(path, rule, MaxTextFileBytes, bytes);
  if (read.status == FileStatus::Ok) read.status = limitLines(bytes, rule);
  return read;
}

static RawRead readRawLines(const QString& path, SizeRule rule) {
  RawRead r;
  QByteArray bytes;
  r.status = readLimitedText(path, rule, &bytes).status;
  if (r.status == FileStatus::Ok) r.lines = SplitRawLines(bytes);
  return r;
}

RawRead ReadRawLines(const QString& path) { return readRawLines(path, SizeRule::Refuse); }
RawRead ReadLeadingRawLines(const QString& path) { return readRawLines(path, SizeRule::Cut); }

FileStatus WriteRawLines(const QString& path, const QList<QByteArray>& lines, WriteMode mode) {
  return replaceFile(path, joinRaw(lines), mode);
}

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes) {
  QByteArray bytes;
  if (readBytes(path, SizeRule::Refuse, maxBytes, &bytes).status != FileStatus::Ok) return std::nullopt;
  return bytes;
}

TextRead ReadTextLines(const QString& path) {
  TextRead r;
  QByteArray bytes;
  const ReadResult read = readLimitedText(path, SizeRule::Refuse, &bytes);
  r.status = read.status;
  r.stamp = read.stamp;
  if (r.status != FileStatus::Ok) return r;
  bool bad = false;
  r.lines = DecodeLines(bytes, &bad);
  if (bad) r.status = FileStatus::BadEncoding;
  return r;
}

FileStatus WriteTextLines(const QString& path, const QStringList& lines, WriteMode mode) {
  return WriteRawLines(path, encodeLines(lines), mode);
}

bool FileExists(const QString& path) { return QFileInfo(path).isFile(); }

bool MayReplace(const QString& path) {
  QString target;
  if (!writeTarget(path, &target)) return false;
  struct stat st {};
  if (::stat(nativeName(target).constData(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode) && writeAllowed(target, st);
}

bool CopyFileOver(const QString& from, const QString& to) {
  // The files copied are a map file or a shipped data file: far below this.
  constexpr qint64 CopyLimit = 64 * 1024 * 1024;
  QByteArray bytes;
  const ReadResult read = readBytes(from, SizeRule::Refuse, CopyLimit, &bytes);
  if (read.status != FileStatus::Ok) return false;
  return replaceFile(to, bytes, WriteMode::Replace, read.mode & 0666) == FileStatus::Ok;
}

void RemoveTempFiles(const QString& dir) {
  // A write holds its temporary file locked from its making to its rename:
  // one still locked belongs to a copy of the game that is writing, and stays.
  const QDir d(dir);
  const QStringList pattern{QStringLiteral("*") + QLatin1String(TempFileSuffix)};
  for (const QString& name : d.entryList(pattern, QDir::Files | QDir::Hidden | QDir::System)) {
    const QString path = d.filePath(name);
    OpenFile f;
    if (!openFile(&f, path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK)) continue;
    if (lockFile(f.fd, path, LOCK_EX | LOCK_NB) && stillNamed(f.fd, path)) removeFile(path);
  }
}

QString JoinPath(const QString& dir, const QString& name) {
  if (dir.isEmpty()) return name;
  if (dir.endsWith('/')) return dir + name;
  return dir + '/' + name;
}

// ---- The test seam ----

void ResetFileCalls() {
  watch() = Watch{};
  watch().on = true;
}
void StopWatchingFileCalls() { watch() = Watch{}; }
const std::vector<FileCallRecord>& WatchedFileCalls() { return watch().calls; }
void FailFileCall(int n, int error) {
  watch().failAt = n;
  watch().error = error;
}
void FailFileCallOf(FileCall call, int nth, int error) {
  watch().failKind = call;
  watch().failKindLeft = nth;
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
    case FileCall::Lock: return "lock";
    case FileCall::Keep: return "keep";
  }
  return "?";
}

}  // namespace platform
