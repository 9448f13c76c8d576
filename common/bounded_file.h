// Reading files without trusting what their names point at. Every file the programs read
// (settings, language files, the PIN file, help profiles, camera texts, images, pictures)
// goes through here: only a regular file is taken, and only up to a size limit for its kind.
// A directory, a FIFO or a device is refused by what the name points at before anything is
// read: the name is looked at first (stat), then opened without blocking (O_NONBLOCK), and the
// opened file is checked again, so a FIFO cannot hang a program and /dev/zero cannot grow a
// buffer until it aborts. The bytes are read in pieces and never more than the limit.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kx {

enum class FileCheck { Ok, Missing, Directory, NotRegular, WrongSize, TooLarge, Unreadable };

struct FileStatus {
    FileCheck check = FileCheck::Missing;
    qint64 size = -1;  // the file's size when it is a regular file
    QString error;     // "PATH is a directory", "PATH is not a regular file (a FIFO)", ...
    bool ok() const { return check == FileCheck::Ok; }
};

// The largest file taken of each kind: well above what a sound file holds, far below what
// would hurt to read.
namespace file_limit {
inline constexpr qint64 Settings = 1 << 20;        // kxw.ini: 31-byte records, the phone book included
inline constexpr qint64 SiteSettings = 64 << 10;   // kx_site.ini
inline constexpr qint64 Language = 1 << 20;        // dm_*.txt
inline constexpr qint64 PinFile = 4 << 10;         // moni_s.bmp (188 bytes)
inline constexpr qint64 HelpProfile = 1 << 20;
inline constexpr qint64 HelpPage = 8 << 20;        // a help page or a picture in it
inline constexpr qint64 CameraTexts = 4 << 20;     // a camera text table to import
inline constexpr qint64 Picture = 32 << 20;        // bitmaps of the installation
inline constexpr qint64 OfflineJournal = 64 << 10;
}  // namespace file_limit

// What path names, without opening it. exactSize >= 0 takes that size only; otherwise any size
// up to maxSize (no limit when maxSize < 0).
FileStatus checkRegularFile(const QString& path, qint64 maxSize, qint64 exactSize = -1);

// Opens path as a regular file (never blocking on a FIFO, which is refused) and checks its
// size as checkRegularFile does. f is open only when the result is Ok.
FileStatus openRegularFile(QFile& f, const QString& path, QIODevice::OpenMode mode, qint64 maxSize,
                           qint64 exactSize = -1);

// Reads the whole of a regular file of at most maxSize bytes (exactly exactSize when that is
// >= 0) into out, in pieces. False with a message naming the file otherwise; out is then
// unchanged. status (when given) tells why, Missing included.
bool readBoundedFile(const QString& path, qint64 maxSize, QByteArray* out, QString* error,
                     FileStatus* status = nullptr, qint64 exactSize = -1);

}  // namespace kx
