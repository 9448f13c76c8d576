// Opening and reading image files (offline images, parameter data files and their
// companions) without trusting what the name points at: only a regular file of the exact
// image size is taken (the bounded reader of common/bounded_file.h with an exact size).
#pragma once

#include "common/bounded_file.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kx {

using ImageFileCheck = FileCheck;
using ImageFileStatus = FileStatus;

// What path names, without opening it. expectedSize < 0 takes any size.
inline ImageFileStatus checkImageFile(const QString& path, qint64 expectedSize) {
    return checkRegularFile(path, -1, expectedSize);
}

// Opens path as a regular file (never blocking on a FIFO, which is refused) and checks its
// size against expectedSize (any size when negative). f is open only when the result is Ok.
inline ImageFileStatus openImageFile(QFile& f, const QString& path, QIODevice::OpenMode mode, qint64 expectedSize) {
    return openRegularFile(f, path, mode, -1, expectedSize);
}

// Reads the whole of a regular file of exactly expectedSize bytes into out, in pieces.
// False with a message otherwise; out is then unchanged.
inline bool readImageFile(const QString& path, qint64 expectedSize, QByteArray* out, QString* error) {
    return readBoundedFile(path, expectedSize, out, error, nullptr, expectedSize);
}

}  // namespace kx
