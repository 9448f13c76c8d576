/*
 * Reads and writes byte ranges of the per-bank image files, addressed as in the matrix. Both read
 * and write go through openRange, which checks the range, opens the file and leaves it positioned
 * at the first byte. The QFile is local to each call, so its destructor closes the file on every
 * return path.
 */
#include "link/offline_images.h"

#include "link/image_file.h"
#include "link/memory_map.h"

#include <QFile>

namespace kx {

OfflineImages::OfflineImages(QString installDir) : installDir_(std::move(installDir)) {}

void OfflineImages::setInstallDir(const QString& installDir) { installDir_ = installDir; }

QString OfflineImages::path(int bank) const {
    // Bank 0 and negative banks also land on the bank 1 file. The directory is a plain prefix, so
    // it must end with a separator.
    if (bank <= 1)
        return installDir_ + QStringLiteral("tmp_file.dat");
    return installDir_ + QStringLiteral("tmp_file.da%1").arg(bank);
}

QString OfflineImages::journalPath() const { return installDir_ + QStringLiteral("tmp_file.jnl"); }

namespace {

bool inImage(int address, int n) {
    // The last byte counts, not the end: one byte at 0xFFFF passes, two would reach 0x10000 and
    // fail. An empty range is refused.
    return n > 0 && address >= mem::ImageBase && address + n - 1 <= 0xFFFF;
}

}  // namespace

// Opens the bank's image, a regular file of exactly the image size (a FIFO, a device or a
// short or overlong file is refused before anything is read), and seeks to address.
OfflineImages::Result OfflineImages::openRange(QFile& f, int bank, int address, int n, QIODevice::OpenMode mode,
                                               QString* error) const {
    // This result leaves error untouched.
    if (!inImage(address, n))
        return Result::OutOfRange;
    const ImageFileStatus s = openImageFile(f, path(bank), mode, mem::ImageSize);
    if (!s.ok()) {
        if (error)
            *error = s.error;
        switch (s.check) {
        case ImageFileCheck::Missing: return Result::Missing;
        case ImageFileCheck::Unreadable: return Result::FileError;
        default: return Result::Damaged;
        }
    }
    // The file has no header, so address 0x9A00 lies at offset 0x200.
    if (!f.seek(address - mem::ImageBase)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path(bank), f.errorString());
        return Result::FileError;
    }
    return Result::Ok;
}

OfflineImages::Result OfflineImages::read(int bank, int address, int n, uint8_t* out, QString* error) const {
    QFile f;
    const Result r = openRange(f, bank, address, n, QIODevice::ReadOnly, error);
    if (r != Result::Ok)
        return r;
    if (f.read(reinterpret_cast<char*>(out), n) != n) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path(bank), f.errorString());
        return Result::FileError;
    }
    return Result::Ok;
}

OfflineImages::Result OfflineImages::write(int bank, int address, QByteArrayView bytes, QString* error) {
    const int n = static_cast<int>(bytes.size());
    QFile f;
    // ReadWrite keeps the existing bytes; QFile truncates the file under plain WriteOnly.
    const Result r = openRange(f, bank, address, n, QIODevice::ReadWrite, error);
    if (r != Result::Ok)
        return r;
    // QFile buffers writes, so without the flush a failure would surface only at close, after Ok
    // was returned.
    if (f.write(bytes.data(), n) != n || !f.flush()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path(bank), f.errorString());
        return Result::FileError;
    }
    return Result::Ok;
}

}  // namespace kx
