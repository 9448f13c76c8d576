// Opening and reading image files (offline images, parameter data files and their
// companions) without trusting what the name points at: only a regular file of the exact
// image size is taken. A directory, a FIFO or a device is refused before it is read, so a
// FIFO cannot block and /dev/zero cannot grow the buffer; the bytes are read in pieces and
// never more than the expected size.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kx {

enum class ImageFileCheck { Ok, Missing, Directory, NotRegular, WrongSize, Unreadable };

struct ImageFileStatus {
    ImageFileCheck check = ImageFileCheck::Missing;
    qint64 size = -1;  // the file's size when it is a regular file
    QString error;     // "PATH is a directory", "PATH is N bytes, not 26624", ...
    bool ok() const { return check == ImageFileCheck::Ok; }
};

// What path names, without opening it. expectedSize < 0 takes any size.
ImageFileStatus checkImageFile(const QString& path, qint64 expectedSize);

// Opens path as a regular file (never blocking on a FIFO, which is refused) and checks its
// size against expectedSize (any size when negative). f is open only when the result is Ok.
ImageFileStatus openImageFile(QFile& f, const QString& path, QIODevice::OpenMode mode, qint64 expectedSize);

// Reads the whole of a regular file of exactly expectedSize bytes into out, in pieces.
// False with a message otherwise; out is then unchanged.
bool readImageFile(const QString& path, qint64 expectedSize, QByteArray* out, QString* error);

}  // namespace kx
