/*
 * Puts a byte array on disk in three ways: replacing a file in one step, creating one only if the
 * name is free, or rewriting one in place. The first two share a path: writeTemporary fills and
 * syncs a new file beside the target, a single system call then gives it the final name, and
 * syncDirectoryOf flushes the directory entry. Readers of that name therefore find the old state
 * or the complete new file. The in-place way opens the target directly and shares only writeOut,
 * which loops, syncs and checks the size. Failures come back as false with a message through fail.
 */
#include "common/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx {

namespace {

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Returns false in every case, so callers can report and leave in one statement. A null error just
// drops the message.
bool fail(QString* error, const QString& path, const QString& why) {
    if (error)
        *error = QStringLiteral("%1: cannot write (%2)").arg(path, why);
    return false;
}

// Either the Owner or the User flag sets the owner bit. ReadOwner, WriteOwner and ReadGroup
// together give 0640.
mode_t toMode(QFileDevice::Permissions p) {
    mode_t m = 0;
    if (p & (QFileDevice::ReadOwner | QFileDevice::ReadUser)) m |= S_IRUSR;
    if (p & (QFileDevice::WriteOwner | QFileDevice::WriteUser)) m |= S_IWUSR;
    if (p & (QFileDevice::ExeOwner | QFileDevice::ExeUser)) m |= S_IXUSR;
    if (p & QFileDevice::ReadGroup) m |= S_IRGRP;
    if (p & QFileDevice::WriteGroup) m |= S_IWGRP;
    if (p & QFileDevice::ExeGroup) m |= S_IXGRP;
    if (p & QFileDevice::ReadOther) m |= S_IROTH;
    if (p & QFileDevice::WriteOther) m |= S_IWOTH;
    if (p & QFileDevice::ExeOther) m |= S_IXOTH;
    return m;
}

// Writes all of data to fd, then to the disk, and checks the size the file has there. 0 or the
// error number.
int writeOut(int fd, const QByteArray& data) {
    // write may take less than it was offered: of 10000 bytes it might accept 4096, and the next
    // round offers the other 5904. A signal before any byte went out gives EINTR and the same
    // range is tried again.
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        done += n;
    }
    if (::fsync(fd) != 0)
        return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    // The comparison counts on a file that was empty at the start, which O_EXCL or O_TRUNC ensures
    // in the callers.
    return st.st_size == data.size() ? 0 : EIO;
}

// A new file beside target holding data, on the disk; its name in *tempPath. Created
// exclusively with mode (less the umask).
bool writeTemporary(const QString& target, const QByteArray& data, mode_t mode, QString* tempPath, QString* error) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The random number becomes eight padded hex digits: 48879 for a.txt gives
        // a.txt.0000beef~. Staying in the target's directory keeps both names on one file system,
        // as rename and link require.
        const QString name = QStringLiteral("%1.%2~").arg(target).arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                       QLatin1Char('0'));
        const QByteArray encoded = QFile::encodeName(name);
        const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            // Another file has this name, so a new number is drawn; other errors would not go away
            // with a new name.
            if (errno == EEXIST)
                continue;
            return fail(error, target, systemError(errno));
        }
        const int err = writeOut(fd, data);
        // close runs whether or not the write failed, but an earlier write error takes precedence
        // in the message. errno is saved before unlink can change it.
        if (::close(fd) != 0 && err == 0) {
            const int closeErr = errno;
            ::unlink(encoded.constData());
            return fail(error, target, systemError(closeErr));
        }
        if (err != 0) {
            ::unlink(encoded.constData());
            return fail(error, target, systemError(err));
        }
        *tempPath = name;
        return true;
    }
    return fail(error, target, QStringLiteral("no free temporary name"));
}

}  // namespace

// fsync on a file does not cover its name, which lives in the directory; without this a power loss
// could undo a finished rename or link.
bool syncDirectoryOf(const QString& path) {
    const QString dir = QFileInfo(path).absolutePath();
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool replaceFileAtomically(const QString& path, const QByteArray& data, QString* error,
                           QFileDevice::Permissions newFilePermissions) {
    // A link is followed: the file it points at is the one replaced, the link stays.
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        // rename would replace the link itself, so the real path is needed. It is empty when the
        // link's end does not exist.
        target = info.canonicalFilePath();
        if (target.isEmpty())
            return fail(error, path, QStringLiteral("a link to nothing"));
    }
    struct stat st {};
    mode_t mode = toMode(newFilePermissions);
    bool keepMode = false;
    // ENOENT is the one failure that lets the call go on: the file is new and gets
    // newFilePermissions less the umask.
    if (::stat(QFile::encodeName(target).constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return fail(error, path, QStringLiteral("not a regular file"));
        // A file its owner made read-only stays as it is.
        if (::access(QFile::encodeName(target).constData(), W_OK) != 0)
            return fail(error, path, systemError(errno));
        mode = st.st_mode & 07777;
        keepMode = true;
    } else if (errno != ENOENT) {
        return fail(error, path, systemError(errno));
    }
    QString temp;
    // While being filled, the replacement for an existing file has owner bits at most. An old mode
    // of 0664 creates it as 0600, and chmod then sets 0664, which the umask does not reduce.
    if (!writeTemporary(target, data, keepMode ? (mode & 0700) : mode, &temp, error))
        return false;
    const QByteArray encodedTemp = QFile::encodeName(temp);
    if (keepMode)
        ::chmod(encodedTemp.constData(), mode);
    if (::rename(encodedTemp.constData(), QFile::encodeName(target).constData()) != 0) {
        const int err = errno;
        ::unlink(encodedTemp.constData());
        return fail(error, path, systemError(err));
    }
    syncDirectoryOf(target);
    return true;
}

// Unlike replaceFileAtomically, this does not follow a link at path: even a dangling one counts as
// an existing name.
bool createFileAtomically(const QString& path, const QByteArray& data, QFileDevice::Permissions permissions,
                          QString* error) {
    QString temp;
    if (!writeTemporary(path, data, toMode(permissions), &temp, error))
        return false;
    const QByteArray encodedTemp = QFile::encodeName(temp);
    const QByteArray encodedPath = QFile::encodeName(path);
    // link() never replaces an existing name; renameat2(RENAME_NOREPLACE) where the file
    // system has no hard links.
    int rc = ::link(encodedTemp.constData(), encodedPath.constData());
    int err = rc == 0 ? 0 : errno;
    if (rc == 0) {
        ::unlink(encodedTemp.constData());
    } else if (err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK) {
        // A successful rename uses up the temporary name, so only the link route has to unlink it.
        // On failure it is still there and is removed below.
        rc = ::renameat2(AT_FDCWD, encodedTemp.constData(), AT_FDCWD, encodedPath.constData(), RENAME_NOREPLACE);
        err = rc == 0 ? 0 : errno;
    }
    if (rc != 0) {
        ::unlink(encodedTemp.constData());
        return fail(error, path, err == EEXIST ? QStringLiteral("it exists already") : systemError(err));
    }
    syncDirectoryOf(path);
    return true;
}

// The existing file is emptied at open and keeps its inode and mode, so a reader can see it empty
// or half written. A link as the last part of path makes the open fail.
bool writeFileDurably(const QString& path, const QByteArray& data, QString* error) {
    // O_NONBLOCK: a FIFO in the name's place fails at once instead of waiting for a reader.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, toMode(DefaultFilePermissions));
    if (fd < 0)
        return fail(error, path, systemError(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(error, path, QStringLiteral("not a regular file"));
    }
    const int err = writeOut(fd, data);
    const bool closed = ::close(fd) == 0;
    if (err != 0)
        return fail(error, path, systemError(err));
    if (!closed)
        return fail(error, path, systemError(errno));
    return true;
}

}  // namespace kx
