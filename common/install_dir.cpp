/*
 * Finds the installation directory by probing for program files, and works out the start directory
 * from the arguments. Only the probing touches the disk; the argument parsing handles paths as
 * text.
 */
#include "common/install_dir.h"

#include <QDir>
#include <QFileInfo>

namespace kx {

QString installDirFor(const QString& currentDir) {
    QString dir = QDir::cleanPath(currentDir);
    // cleanPath drops a trailing slash except on the root, so "/" must not get a second one.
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

bool startDirFromArguments(const QStringList& args, const QString& currentDir, QString* dir, QString* error) {
    QString chosen = currentDir;
    for (int i = 0; i < args.size(); ++i) {
        QString value;
        if (args[i] == QLatin1String("--dir")) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty()) {
                *error = QStringLiteral("--dir needs a directory");
                return false;
            }
            value = args[++i];
        } else if (args[i].startsWith(QLatin1String("--dir="))) {
            // 6 is the length of "--dir=".
            value = args[i].mid(6);
            if (value.isEmpty()) {
                *error = QStringLiteral("--dir needs a directory");
                return false;
            }
        } else {
            continue;
        }
        // Each value is resolved against currentDir, not an earlier --dir, and the last wins: from
        // /a, "--dir x --dir y" gives /a/y.
        chosen = QDir(currentDir).absoluteFilePath(value);
    }
    *dir = QDir::cleanPath(chosen);
    return true;
}

}  // namespace kx
