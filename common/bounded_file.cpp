/*
 * Turns a path into a verdict, an open QFile or a byte array, each outcome reported through a
 * FileStatus. Control runs in layers: readBoundedFile calls openRegularFile, which first calls
 * checkRegularFile and then judges the opened descriptor again. Both judgements go through
 * classify, so the rules on kind and size stand in one place. Each layer covers a change the one
 * before cannot see: a name that points elsewhere after stat, then a file that grows or shrinks
 * after fstat. Nothing is shared between calls.
 */
#include "common/bounded_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx {

namespace {

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

QString notRegularKind(mode_t mode) {
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("no file");
}

// Kind is judged before size, so size stays -1 for anything but a regular file. exactSize >= 0
// switches maxSize off: with exactSize 188 and maxSize 100, a file of 188 bytes is Ok. The limit
// itself is still taken: with maxSize 4096, 4096 bytes pass and 4097 are TooLarge.
FileStatus classify(const QString& path, const struct stat& st, qint64 maxSize, qint64 exactSize) {
    FileStatus s;
    if (S_ISDIR(st.st_mode)) {
        s.check = FileCheck::Directory;
        s.error = QStringLiteral("%1 is a directory").arg(path);
        return s;
    }
    if (!S_ISREG(st.st_mode)) {
        s.check = FileCheck::NotRegular;
        s.error = QStringLiteral("%1 is not a regular file (%2)").arg(path, notRegularKind(st.st_mode));
        return s;
    }
    s.size = st.st_size;
    if (exactSize >= 0 && s.size != exactSize) {
        s.check = FileCheck::WrongSize;
        s.error = QStringLiteral("%1 is %2 bytes, not %3").arg(path).arg(s.size).arg(exactSize);
        return s;
    }
    if (exactSize < 0 && maxSize >= 0 && s.size > maxSize) {
        s.check = FileCheck::TooLarge;
        s.error = QStringLiteral("%1 is %2 bytes, more than the %3 taken").arg(path).arg(s.size).arg(maxSize);
        return s;
    }
    s.check = FileCheck::Ok;
    return s;
}

// ENOTDIR counts as Missing too: a part of the path that should be a directory is something else,
// so nothing can exist under that name.
FileStatus missingOrUnreadable(const QString& path, int err) {
    FileStatus s;
    if (err == ENOENT || err == ENOTDIR) {
        s.check = FileCheck::Missing;
        s.error = QStringLiteral("%1 does not exist").arg(path);
    } else {
        s.check = FileCheck::Unreadable;
        s.error = QStringLiteral("%1: %2").arg(path, systemError(err));
    }
    return s;
}

}  // namespace

FileStatus checkRegularFile(const QString& path, qint64 maxSize, qint64 exactSize) {
    struct stat st {};
    // An empty path is reported as Missing without asking the system.
    if (path.isEmpty())
        return missingOrUnreadable(path, ENOENT);
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return missingOrUnreadable(path, errno);
    return classify(path, st, maxSize, exactSize);
}

FileStatus openRegularFile(QFile& f, const QString& path, QIODevice::OpenMode mode, qint64 maxSize, qint64 exactSize) {
    // The name first: a FIFO or device is refused before any open.
    FileStatus s = checkRegularFile(path, maxSize, exactSize);
    if (!s.ok())
        return s;
    // O_NONBLOCK: should the name have become a FIFO since, the open returns at once instead
    // of waiting for a writer; the check of the opened file below then refuses it.
    const int access = (mode & QIODevice::WriteOnly) ? ((mode & QIODevice::ReadOnly) ? O_RDWR : O_WRONLY) : O_RDONLY;
    // The descriptor is opened here rather than by QFile because these flags must be passed to
    // open itself.
    const int fd = ::open(QFile::encodeName(path).constData(), access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return missingOrUnreadable(path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // close may change errno, so the reason is saved first.
        const int err = errno;
        ::close(fd);
        return missingOrUnreadable(path, err);
    }
    // fstat describes the file that is really open, so this verdict and size replace those found
    // by name.
    s = classify(path, st, maxSize, exactSize);
    if (!s.ok()) {
        ::close(fd);
        return s;
    }
    // With AutoCloseHandle the QFile owns the descriptor once open succeeds; on failure it is
    // still ours to close.
    if (!f.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        s.check = FileCheck::Unreadable;
        s.error = QStringLiteral("%1: %2").arg(path, f.errorString());
        ::close(fd);
        return s;
    }
    return s;
}

bool readBoundedFile(const QString& path, qint64 maxSize, QByteArray* out, QString* error, FileStatus* status,
                     qint64 exactSize) {
    auto fail = [&](const FileStatus& s) {
        if (error)
            *error = s.error;
        if (status)
            *status = s;
        return false;
    };
    QFile f;
    FileStatus s = openRegularFile(f, path, QIODevice::ReadOnly, maxSize, exactSize);
    if (!s.ok())
        return fail(s);
    // Without either limit, the size found at opening becomes the limit, so a file that grows
    // during the read ends as TooLarge.
    const qint64 limit = exactSize >= 0 ? exactSize : (maxSize >= 0 ? maxSize : s.size);
    constexpr qint64 Piece = 4096;
    QByteArray data;
    data.reserve(static_cast<qsizetype>(std::min(s.size, limit)));
    char buf[Piece];
    // One byte more than the limit is asked for, to notice a file that grew since the check.
    while (data.size() <= limit) {
        // With limit 4096 and 4096 bytes already read, want is 1: a read of 0 then confirms the
        // end, while one more byte makes 4097 and fails below.
        const qint64 want = std::min<qint64>(Piece, limit + 1 - data.size());
        const qint64 got = f.read(buf, want);
        if (got < 0) {
            s.check = FileCheck::Unreadable;
            s.error = QStringLiteral("%1: %2").arg(path, f.errorString());
            return fail(s);
        }
        if (got == 0)
            break;
        data.append(buf, static_cast<qsizetype>(got));
    }
    if (data.size() > limit) {
        s.check = exactSize >= 0 ? FileCheck::WrongSize : FileCheck::TooLarge;
        s.error = QStringLiteral("%1 is more than %2 bytes").arg(path).arg(limit);
        return fail(s);
    }
    // Too many bytes were caught above, so this finds a file that became shorter after its size
    // was checked.
    if (exactSize >= 0 && data.size() != exactSize) {
        s.check = FileCheck::WrongSize;
        s.error = QStringLiteral("%1 is %2 bytes, not %3").arg(path).arg(data.size()).arg(exactSize);
        return fail(s);
    }
    // The status reports the bytes actually read, which can differ from the size at opening.
    s.size = data.size();
    if (status)
        *status = s;
    *out = data;
    return true;
}

}  // namespace kx
