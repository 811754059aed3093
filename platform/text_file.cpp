#include "platform/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <iconv.h>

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

static QList<QByteArray> splitLines(const QByteArray& bytes) {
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
  for (const QByteArray& raw : splitLines(bytes)) {
    bool bad = false;
    lines << DecodeCp932(raw, &bad);
    anyBad |= bad;
  }
  if (badBytes) *badBytes = anyBad;
  return lines;
}

static FileStatus readBytes(const QString& path, QByteArray* out) {
  QFileInfo info(path);
  if (!info.exists() || !info.isFile()) return FileStatus::NotFound;
  if (info.size() > MaxTextFileBytes) return FileStatus::TooLarge;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return FileStatus::NoRead;
  *out = f.read(MaxTextFileBytes + 1);
  if (out->size() > MaxTextFileBytes) return FileStatus::TooLarge;
  return FileStatus::Ok;
}

RawRead ReadRawLines(const QString& path) {
  RawRead r;
  QByteArray bytes;
  r.status = readBytes(path, &bytes);
  if (r.status == FileStatus::Ok) r.lines = splitLines(bytes);
  return r;
}

static QByteArray joinRaw(const QList<QByteArray>& lines) {
  QByteArray out;
  for (const QByteArray& l : lines) out += l + "\r\n";
  return out;
}

FileStatus WriteRawLines(const QString& path, const QList<QByteArray>& lines) {
  QSaveFile f(path);
  // Unbuffered, so a short write (a full disk) shows here and the old file stays.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return FileStatus::NoWrite;
  const QByteArray data = joinRaw(lines);
  if (f.write(data) != data.size()) {
    f.cancelWriting();
    return FileStatus::NoWrite;
  }
  return f.commit() ? FileStatus::Ok : FileStatus::NoWrite;
}

FileStatus AppendRawLines(const QString& path, const QList<QByteArray>& lines) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return FileStatus::NoWrite;
  const QByteArray data = joinRaw(lines);
  return f.write(data) == data.size() ? FileStatus::Ok : FileStatus::NoWrite;
}

TextRead ReadTextLines(const QString& path) {
  TextRead r;
  QByteArray bytes;
  r.status = readBytes(path, &bytes);
  if (r.status != FileStatus::Ok) return r;
  bool bad = false;
  r.lines = DecodeLines(bytes, &bad);
  if (bad) r.status = FileStatus::BadEncoding;
  return r;
}

static QList<QByteArray> encodeLines(const QStringList& lines) {
  QList<QByteArray> out;
  for (const QString& l : lines) out << EncodeCp932(l);
  return out;
}

FileStatus WriteTextLines(const QString& path, const QStringList& lines) {
  return WriteRawLines(path, encodeLines(lines));
}

FileStatus AppendTextLines(const QString& path, const QStringList& lines) {
  return AppendRawLines(path, encodeLines(lines));
}

bool FileExists(const QString& path) { return QFileInfo(path).isFile(); }
bool DeleteFile(const QString& path) { return QFile::remove(path); }
bool RenameFile(const QString& from, const QString& to) { return QFile::rename(from, to); }
bool CopyFileOver(const QString& from, const QString& to) {
  if (QFileInfo::exists(to)) QFile::remove(to);
  return QFile::copy(from, to);
}

QString JoinPath(const QString& dir, const QString& name) {
  if (dir.isEmpty()) return name;
  if (dir.endsWith('/')) return dir + name;
  return dir + '/' + name;
}

}  // namespace platform
