#pragma once
// Text files in the Japanese code page (CP932). Lines end at CR or CR LF when
// read and are written with CR LF.
#include <QString>
#include <QStringList>

namespace platform {

enum class FileStatus { Ok, NotFound, NoRead, TooLarge, BadEncoding, NoWrite };

// Files the game reads are small; anything above this is not one of ours.
constexpr qint64 MaxTextFileBytes = 4 * 1024 * 1024;

struct TextRead {
  FileStatus status = FileStatus::Ok;
  QStringList lines;
};

// Reads the whole file. A trailing line end does not make an extra empty line.
TextRead ReadTextLines(const QString& path);
// Splits CP932 bytes into lines; sets *badBytes when a byte sequence is not CP932.
QStringList DecodeLines(const QByteArray& bytes, bool* badBytes = nullptr);
QByteArray EncodeCp932(const QString& text, bool* unencodable = nullptr);
QString DecodeCp932(const QByteArray& bytes, bool* badBytes = nullptr);

// Writes the lines anew, each ended by CR LF, through a temporary file renamed
// over the old one, so a failed write leaves the old file whole.
FileStatus WriteTextLines(const QString& path, const QStringList& lines);
// Appends lines, each ended by CR LF.
FileStatus AppendTextLines(const QString& path, const QStringList& lines);

// Lines as raw bytes, for the operations that move lines without reading
// them, so a line is written back exactly as it was.
struct RawRead {
  FileStatus status = FileStatus::Ok;
  QList<QByteArray> lines;
};
RawRead ReadRawLines(const QString& path);
FileStatus WriteRawLines(const QString& path, const QList<QByteArray>& lines);
FileStatus AppendRawLines(const QString& path, const QList<QByteArray>& lines);

// File operations.
bool FileExists(const QString& path);
bool DeleteFile(const QString& path);
bool RenameFile(const QString& from, const QString& to);
bool CopyFileOver(const QString& from, const QString& to);
// Joins the data folder and a file name with the platform's separator.
QString JoinPath(const QString& dir, const QString& name);

}  // namespace platform
