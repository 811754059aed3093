#pragma once
// Text files in the Japanese code page (CP932) and the file operations of the
// game. Lines end at CR or CR LF when read and are written with CR LF.
//
// Every open, read, write, flush, close, rename and removal of a file the game
// keeps goes through this module, and every one of them is checked. A file is
// never changed in place: it is written whole to a temporary file beside it,
// flushed to the disk and renamed over the old one, so a failure or a crash at
// any point leaves the old file or the new one.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

enum class FileStatus { Ok, NotFound, NoRead, TooLarge, BadEncoding, NoWrite };

// Files the game reads are small; anything above this is not one of ours.
constexpr qint64 MaxTextFileBytes = 4 * 1024 * 1024;

// The name of the temporary file that replaces a file is the file's name with
// this after it, so start-up can find exactly the ones a crash left behind.
extern const char* const TempFileSuffix;

struct TextRead {
  FileStatus status = FileStatus::Ok;
  QStringList lines;
};

// Reads the whole file. A trailing line end does not make an extra empty line.
TextRead ReadTextLines(const QString& path);
// Splits bytes into lines at CR or CR LF, without decoding them.
QList<QByteArray> SplitRawLines(const QByteArray& bytes);
// Splits CP932 bytes into lines; sets *badBytes when a byte sequence is not CP932.
QStringList DecodeLines(const QByteArray& bytes, bool* badBytes = nullptr);
QByteArray EncodeCp932(const QString& text, bool* unencodable = nullptr);
QString DecodeCp932(const QByteArray& bytes, bool* badBytes = nullptr);

// Writes the lines anew, each ended by CR LF, through a temporary file renamed
// over the old one, so a failed write leaves the old file whole.
FileStatus WriteTextLines(const QString& path, const QStringList& lines);

// Lines as raw bytes, for the operations that move lines without reading
// them, so a line is written back exactly as it was.
struct RawRead {
  FileStatus status = FileStatus::Ok;
  QList<QByteArray> lines;
};
RawRead ReadRawLines(const QString& path);
// The lines within the first MaxTextFileBytes bytes of a file of any size
// (the last of them may be cut short).
RawRead ReadLeadingRawLines(const QString& path);
FileStatus WriteRawLines(const QString& path, const QList<QByteArray>& lines);

// File operations.
bool FileExists(const QString& path);
bool DeleteFile(const QString& path);
bool RenameFile(const QString& from, const QString& to);
// Copies onto a target that is replaced; the old target stays until the copy
// stands whole.
bool CopyFileOver(const QString& from, const QString& to);
// Removes the temporary files that interrupted writes left in a folder, and
// nothing else.
void RemoveTempFiles(const QString& dir);
// Joins the data folder and a file name with the platform's separator.
QString JoinPath(const QString& dir, const QString& name);

// ---- Test hooks ----
// A test watches the calls above from ResetFileCalls() on: it can make any
// single call fail with an errno of its choice (a write then writes half of its
// bytes first, as on a full disk), or cut the operation off right after a call
// by throwing SimulatedCrash, as if the process had been killed there.
enum class FileCall { Open, Read, Write, Flush, Close, Rename, Remove };
struct FileCallRecord {
  FileCall call;
  QString path;
};
struct SimulatedCrash {};
void ResetFileCalls();  // starts watching: no call counted, no fault armed
void StopWatchingFileCalls();
const std::vector<FileCallRecord>& WatchedFileCalls();
void FailFileCall(int n, int error);  // the n-th call from the reset fails
void CrashAfterFileCall(int n);       // the n-th call is made, then the crash
const char* FileCallName(FileCall call);

}  // namespace platform
