/*
 * Checks that a path names a regular file of the wanted size, and opens or reads it.
 * checkImageFile and openImageFile both hand their stat result to classify, so they refuse the
 * same things with the same messages. readImageFile builds on openImageFile and counts the bytes
 * again while reading, because the size can change after the check.
 */
#include "link/image_file.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx {

namespace {

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

ImageFileStatus classify(const QString& path, const struct stat& st, qint64 expectedSize) {
    ImageFileStatus s;
    if (S_ISDIR(st.st_mode)) {
        s.check = ImageFileCheck::Directory;
        s.error = QStringLiteral("%1 is a directory").arg(path);
        return s;
    }
    if (!S_ISREG(st.st_mode)) {
        s.check = ImageFileCheck::NotRegular;
        s.error = QStringLiteral("%1 is not a regular file").arg(path);
        return s;
    }
    // Set before the comparison, so a WrongSize result still carries the actual size; directories
    // and other types keep -1.
    s.size = st.st_size;
    if (expectedSize >= 0 && s.size != expectedSize) {
        s.check = ImageFileCheck::WrongSize;
        s.error = QStringLiteral("%1 is %2 bytes, not %3").arg(path).arg(s.size).arg(expectedSize);
        return s;
    }
    s.check = ImageFileCheck::Ok;
    return s;
}

ImageFileStatus missingOrUnreadable(const QString& path, int err) {
    ImageFileStatus s;
    if (err == ENOENT) {
        s.check = ImageFileCheck::Missing;
        s.error = QStringLiteral("%1 does not exist").arg(path);
    } else {
        // Other failures, such as a denied permission, keep the system's own text.
        s.check = ImageFileCheck::Unreadable;
        s.error = QStringLiteral("%1: %2").arg(path, systemError(err));
    }
    return s;
}

}  // namespace

ImageFileStatus checkImageFile(const QString& path, qint64 expectedSize) {
    struct stat st {};
    if (path.isEmpty())
        return missingOrUnreadable(path, ENOENT);
    // stat follows symbolic links, so a link is judged by its target.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return missingOrUnreadable(path, errno);
    return classify(path, st, expectedSize);
}

ImageFileStatus openImageFile(QFile& f, const QString& path, QIODevice::OpenMode mode, qint64 expectedSize) {
    if (path.isEmpty())
        return missingOrUnreadable(path, ENOENT);
    // O_NONBLOCK: opening a FIFO returns at once instead of waiting for a writer; the type
    // check below then refuses it. For a regular file the flag changes nothing.
    const int access = (mode & QIODevice::WriteOnly) ? ((mode & QIODevice::ReadOnly) ? O_RDWR : O_WRONLY) : O_RDONLY;
    // Without O_CREAT a missing file stays an error even when opened for writing.
    const int fd = ::open(QFile::encodeName(path).constData(), access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return missingOrUnreadable(path, errno);
    struct stat st {};
    // Asks the descriptor, not the path, so the answer describes the opened file even if the name
    // is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        // close can overwrite errno, so it is saved first.
        const int err = errno;
        ::close(fd);
        return missingOrUnreadable(path, err);
    }
    ImageFileStatus s = classify(path, st, expectedSize);
    if (!s.ok()) {
        ::close(fd);
        return s;
    }
    // On success f owns fd and closes it; until then each failing return has to close it here.
    if (!f.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        s.check = ImageFileCheck::Unreadable;
        s.error = QStringLiteral("%1: %2").arg(path, f.errorString());
        ::close(fd);
        return s;
    }
    return s;
}

bool readImageFile(const QString& path, qint64 expectedSize, QByteArray* out, QString* error) {
    QFile f;
    const ImageFileStatus s = openImageFile(f, path, QIODevice::ReadOnly, expectedSize);
    if (!s.ok()) {
        *error = s.error;
        return false;
    }
    constexpr qint64 Piece = 4096;
    QByteArray data;
    data.reserve(static_cast<qsizetype>(expectedSize));
    char buf[Piece];
    // One byte more than expected is asked for, to notice a file that grew since the check.
    while (data.size() <= expectedSize) {
        // With 26624 expected and full reads, six pieces of 4096 leave 2048, so 2049 are asked
        // for. An unchanged file gives 2048, and the next request, for one byte, returns 0.
        const qint64 want = std::min<qint64>(Piece, expectedSize + 1 - data.size());
        const qint64 got = f.read(buf, want);
        if (got < 0) {
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
            return false;
        }
        if (got == 0)
            break;
        data.append(buf, static_cast<qsizetype>(got));
    }
    // Catches both directions: a shrunken file ends the loop early, a grown one stops it at
    // expectedSize + 1.
    if (data.size() != expectedSize) {
        *error = data.size() > expectedSize ? QStringLiteral("%1 is more than %2 bytes").arg(path).arg(expectedSize)
                                            : QStringLiteral("%1 is %2 bytes, not %3").arg(path).arg(data.size()).arg(expectedSize);
        return false;
    }
    *out = data;
    return true;
}

}  // namespace kx
