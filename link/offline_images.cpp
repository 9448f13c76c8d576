#include "link/offline_images.h"

#include "link/memory_map.h"

#include <QFile>

namespace kx {

OfflineImages::OfflineImages(QString installDir) : installDir_(std::move(installDir)) {}

void OfflineImages::setInstallDir(const QString& installDir) { installDir_ = installDir; }

QString OfflineImages::path(int bank) const {
    if (bank <= 1)
        return installDir_ + QStringLiteral("tmp_file.dat");
    return installDir_ + QStringLiteral("tmp_file.da%1").arg(bank);
}

namespace {

bool inImage(int address, int n) {
    return n > 0 && address >= mem::ImageBase && address + n - 1 <= 0xFFFF;
}

}  // namespace

// Opens the bank's image and checks that n bytes at address lie inside it.
OfflineImages::Result OfflineImages::openRange(QFile& f, int bank, int address, int n, QIODevice::OpenMode mode,
                                               QString* error) const {
    if (!inImage(address, n))
        return Result::OutOfRange;
    f.setFileName(path(bank));
    if (!f.exists())
        return Result::Missing;
    if (!f.open(mode)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(f.fileName(), f.errorString());
        return Result::FileError;
    }
    const qint64 offset = address - mem::ImageBase;
    if (f.size() < offset + n) {
        if (error)
            *error = QStringLiteral("%1: image holds only %2 bytes, not %3").arg(f.fileName()).arg(f.size()).arg(mem::ImageSize);
        return Result::Damaged;
    }
    if (!f.seek(offset)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(f.fileName(), f.errorString());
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
            *error = QStringLiteral("%1: %2").arg(f.fileName(), f.errorString());
        return Result::FileError;
    }
    return Result::Ok;
}

OfflineImages::Result OfflineImages::write(int bank, int address, QByteArrayView bytes, QString* error) {
    const int n = static_cast<int>(bytes.size());
    QFile f;
    const Result r = openRange(f, bank, address, n, QIODevice::ReadWrite, error);
    if (r != Result::Ok)
        return r;
    if (f.write(bytes.data(), n) != n || !f.flush()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(f.fileName(), f.errorString());
        return Result::FileError;
    }
    return Result::Ok;
}

}  // namespace kx
