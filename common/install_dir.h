// The installation directory rule shared by both programs: the current directory, or its
// "QRV" sub-directory when none of the program files is in the current directory.
#pragma once

#include <QString>
#include <QStringList>

namespace kx {

// Returns the installation directory with a trailing '/'.
QString installDirFor(const QString& currentDir);
// The directory of the running process.
QString installDir();

// The directory a program starts as if it were started in: DIR of "--dir DIR" or "--dir=DIR"
// among args (the installation directory rule above then applies to it), else currentDir. Other
// arguments are left to the program. False with a reason when --dir has no directory.
bool startDirFromArguments(const QStringList& args, const QString& currentDir, QString* dir, QString* error);

}  // namespace kx
