#pragma once
// Reads a small data file whole, without ever waiting on something that is
// not a file: a FIFO, a device or a folder at the file's name is refused at
// once, as is a file larger than the caller's limit. The sound files are read
// this way on the interface thread.
#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes);

}  // namespace platform
