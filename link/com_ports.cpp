/*
 * Turns a port number into a device name; outside Windows an existing COMn in installDir wins,
 * otherwise port 1 becomes /dev/ttyS0.
 */
#include "link/com_ports.h"

#include <QFileInfo>

namespace kx {

QString comPortDeviceName(const QString& installDir, int n) {
#ifdef Q_OS_WIN
    Q_UNUSED(installDir);
    return QStringLiteral("\\\\.\\COM%1").arg(n);
#else
    // installDir must already end with a separator.
    const QString local = installDir + QStringLiteral("COM%1").arg(n);
    if (QFileInfo::exists(local))
        return local;
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
#endif
}

}  // namespace kx
