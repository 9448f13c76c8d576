// Pictures of the installation (bitmaps of terminals, monitors, the main window), read through
// the bounded reader: a FIFO, a device, a directory or a file above 32 MiB in a picture's place
// is taken as a picture that is not there, instead of hanging or filling the memory.
#pragma once

#include "common/bounded_file.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace kx {

// The picture at path; a null image when it is missing, refused or no picture.
inline QImage loadPicture(const QString& path) {
    QByteArray bytes;
    if (!readBoundedFile(path, file_limit::Picture, &bytes, nullptr))
        return {};
    return QImage::fromData(bytes);
}

}  // namespace kx
