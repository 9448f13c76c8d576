#pragma once

#include <QString>

namespace kx {

// The device behind COM port n. Linux: InstallDir + "COM" + n when that path exists (a link
// to any serial device), otherwise /dev/ttyS(n-1). Windows: \\.\COMn.
QString comPortDeviceName(const QString& installDir, int n);

}  // namespace kx
