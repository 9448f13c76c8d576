// The installation directory rule shared by both programs: the current directory, or its
// "QRV" sub-directory when none of the program files is in the current directory.
#pragma once

#include <QString>

namespace kx {

// Returns the installation directory with a trailing '/'.
QString installDirFor(const QString& currentDir);
// The directory of the running process.
QString installDir();

}  // namespace kx
