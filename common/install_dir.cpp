#include "common/install_dir.h"

#include <QDir>
#include <QFileInfo>

namespace kx {

QString installDirFor(const QString& currentDir) {
    QString dir = QDir::cleanPath(currentDir);
    if (!dir.endsWith('/'))
        dir += '/';
    // The Windows names and the names the programs carry on Linux.
    static const char* const kProgramFiles[] = {"KX_WIN8.EXE", "KX.EXE", "kx_win8", "kx"};
    for (const char* name : kProgramFiles) {
        if (QFileInfo(dir + QLatin1String(name)).isFile())
            return dir;
    }
    return dir + QStringLiteral("QRV/");
}

QString installDir() { return installDirFor(QDir::currentPath()); }

}  // namespace kx
