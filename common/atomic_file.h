// Writing small files so that a write cannot half-happen: the new contents go into a temporary
// file beside the target, are written out to the disk and checked (every byte written, the
// size on disk right), and only then replace the target in one rename. On a full disk, a file
// size limit or any other error the target keeps what it held and the temporary file is
// removed; the message names the file and the reason.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace kx {

// Permissions a new file asks for, as QFile gives them (the umask then takes its share).
inline constexpr QFileDevice::Permissions DefaultFilePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup |
    QFileDevice::ReadOther | QFileDevice::WriteOther;

// Replaces path (the file a symbolic link points at, when it is one) with data. The new file
// keeps the old one's permissions; a new file gets newFilePermissions less the umask. A
// directory, FIFO or device in path's place is refused, not replaced.
bool replaceFileAtomically(const QString& path, const QByteArray& data, QString* error,
                           QFileDevice::Permissions newFilePermissions = DefaultFilePermissions);

// Creates path with data (permissions less the umask), never replacing a file that is there
// or appeared meanwhile: either the whole file appears or none does.
bool createFileAtomically(const QString& path, const QByteArray& data, QFileDevice::Permissions permissions,
                          QString* error);

// Writes data into path under exactly that name (created or truncated; a symbolic link there is
// refused) and waits until it is on the disk. For files whose name must be known after a kill
// (a staged file of a journaled set); a failure may leave a partial file under that name.
bool writeFileDurably(const QString& path, const QByteArray& data, QString* error);

// Waits until the entries of the directory holding path (renames, new and removed names) are on
// the disk.
bool syncDirectoryOf(const QString& path);

}  // namespace kx
