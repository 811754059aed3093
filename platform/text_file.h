#pragma once
// Text files in the Japanese code page (CP932) and the file operations of the
// game. Lines end at CR or CR LF when read and are written with CR LF.
//
// Every open, read, write, flush, close, rename and removal of a file the game
// keeps goes through this module, and every one of them is checked (and can
// be failed by a test, platform/testing.h). A file is
// never changed in place: it is written whole to a temporary file beside it,
// flushed to the disk and renamed over the old one, so a failure or a crash at
// any point leaves the old file or the new one.
//
// Two copies of the game may share one data folder. A change that reads a
// file first holds the lock of the folder the file is in from the read to the
// rename (FileChangeLock), so one copy never writes over a change of the
// other that it has not read. A whole write needs no lock: its temporary file
// is a name of its own, locked from its making until it has been renamed, and
// the rename is atomic.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace platform {

// NotFound: nothing at all is there. Anything that is there but is no regular
// file that can be read (a folder, a link to nothing, a file without the right
// to read it) is NoRead, never NotFound, so nobody makes it anew.
enum class FileStatus { Ok, NotFound, NoRead, TooLarge, BadEncoding, NoWrite, Exists };

// Files the game reads are small; anything above these is not one of ours.
// The longest of them, a map file with every slot filled, has 653 lines; the
// line limit keeps a file of nothing but line ends from costing millions of
// lines in memory.
constexpr qint64 MaxTextFileBytes = 4 * 1024 * 1024;
constexpr qsizetype MaxTextFileLines = 65536;

// A temporary file is named after the file it replaces, then a part of its
// own that no other write shares, then this, so start-up can find exactly the
// ones a crash left behind: "YourMD01.DAT.k3Xa9Q.korimo-tmp".
extern const char* const TempFileSuffix;

// Which file a path names, as far as a change of it is concerned: equal stamps
// mean the file was not replaced in between. Nothing there gives the stamp of
// no file.
struct FileStamp {
  qint64 device = -1, inode = -1, size = -1, modified = -1, changed = -1;
  bool operator==(const FileStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified == o.modified && changed == o.changed;
  }
  bool operator!=(const FileStamp& o) const { return !(*this == o); }
};
FileStamp StampOf(const QString& path);

struct TextRead {
  FileStatus status = FileStatus::Ok;
  QStringList lines;
  FileStamp stamp;  // of the very file the lines were read from
};

// Reads the whole file. A trailing line end does not make an extra empty line.
TextRead ReadTextLines(const QString& path);
// A small data file (a sound, a tune, the help file or one of its pictures)
// read whole, as bytes: nothing when it is not a regular file that can be
// read, or is larger than maxBytes. A FIFO or a device at its name is refused
// at once, never waited on.
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes);
// Splits bytes into lines at CR or CR LF, without decoding them.
QList<QByteArray> SplitRawLines(const QByteArray& bytes);
// Splits CP932 bytes into lines; sets *badBytes when a byte sequence is not CP932.
QStringList DecodeLines(const QByteArray& bytes, bool* badBytes = nullptr);
QByteArray EncodeCp932(const QString& text, bool* unencodable = nullptr);
QString DecodeCp932(const QByteArray& bytes, bool* badBytes = nullptr);

// Writes the lines anew, each ended by CR LF, through a temporary file renamed
// over the old one, so a failed write leaves the old file whole. A path that
// is a link is written through: the link stays and the file it leads to gets
// the lines; a link that leads nowhere is refused (NoWrite) and nothing is
// made. A file the process may not write, or one without any write bit (even
// for root), is refused (NoWrite) and stays as it is. A replaced file keeps
// its permissions, and its owner and group where the process may set them; a
// new file gets the umask's permissions. Temporary files that killed writes
// left in the target's folder are removed first (RemoveTempFiles).
// CreateOnly writes only where nothing is there yet (else Exists).
enum class WriteMode { Replace, CreateOnly };
FileStatus WriteTextLines(const QString& path, const QStringList& lines, WriteMode mode = WriteMode::Replace);

// Lines as raw bytes, for the operations that move lines without reading
// them, so a line is written back exactly as it was.
struct RawRead {
  FileStatus status = FileStatus::Ok;
  QList<QByteArray> lines;
};
RawRead ReadRawLines(const QString& path);
// The lines within the first MaxTextFileBytes bytes and the first
// MaxTextFileLines lines of a file of any size (the last may be cut short).
RawRead ReadLeadingRawLines(const QString& path);
FileStatus WriteRawLines(const QString& path, const QList<QByteArray>& lines, WriteMode mode = WriteMode::Replace);

// The advisory lock of the folder a write of `path` lands in (the folder of
// the file its links lead to), held while the object lives. A change that
// reads the file first takes it around both, and a write that makes a file
// only where none is there takes it by itself. A copy of the game that holds
// it already takes it again at no cost.
class FileChangeLock {
 public:
  explicit FileChangeLock(const QString& path);
  ~FileChangeLock();
  FileChangeLock(const FileChangeLock&) = delete;
  FileChangeLock& operator=(const FileChangeLock&) = delete;
  // False when the lock could not be had: the folder cannot be written either.
  bool held() const { return !key_.isEmpty(); }

 private:
  void take(const QString& folder);
  QString key_;
};

// File operations.
bool FileExists(const QString& path);
// Whether a write of the path would be let through as far as the file goes:
// nothing there yet, or a regular file the process may write and that has a
// write bit. For a change of several files that must not begin with one the
// write of another would then refuse.
bool MayReplace(const QString& path);
// Copies onto a target that is replaced as WriteRawLines replaces a file; the
// old target stays until the copy stands whole. A new target gets the
// source's permissions within the umask.
bool CopyFileOver(const QString& from, const QString& to);
// Removes the temporary files that interrupted writes left in a folder, and
// nothing else: one that a running copy of the game is writing is locked
// until its rename, and stays.
void RemoveTempFiles(const QString& dir);
// Joins the data folder and a file name with the platform's separator.
QString JoinPath(const QString& dir, const QString& name);

}  // namespace platform
