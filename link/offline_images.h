// The offline images: one file per bank in the installation directory, each a flat copy of
// addresses 0x9800..0xFFFF (0x6800 bytes, no header). Every access opens the file, reads or
// writes the bytes and closes it again.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kx {

class OfflineImages {
public:
    explicit OfflineImages(QString installDir = {});

    void setInstallDir(const QString& installDir);
    // "tmp_file.dat" for bank 1, "tmp_file.da2" .. "tmp_file.da4" for banks 2..4.
    QString path(int bank) const;
    // "tmp_file.jnl": the journal that replaces the images as one set (persist/data_files.h).
    QString journalPath() const;

    enum class Result { Ok, Missing, OutOfRange, Damaged, FileError };
    // Reads n bytes at address of the bank into out. Only a regular file of exactly the image
    // size is read (Damaged otherwise, with the reason in error).
    Result read(int bank, int address, int n, uint8_t* out, QString* error) const;
    // Writes the bytes at address, into an image of exactly the image size only (a short,
    // damaged image is never extended by a write).
    Result write(int bank, int address, QByteArrayView bytes, QString* error);

    // Set by every offline write, cleared when a parameter data file is loaded or saved.
    bool ImageChanged = false;

private:
    Result openRange(QFile& f, int bank, int address, int n, QIODevice::OpenMode mode, QString* error) const;

    QString installDir_;
};

}  // namespace kx
