#include "common/site_settings.h"

#include <QSettings>

namespace kx {

SiteSettings SiteSettings::load(const QString& installDir) {
    SiteSettings s;
    QSettings ini(installDir + SiteSettingsFileName, QSettings::IniFormat);
    s.pinUnlockValue = ini.value(QStringLiteral("pin/unlock_value"), s.pinUnlockValue).toString();
    s.udpBindAddress = ini.value(QStringLiteral("udp/bind_address"), s.udpBindAddress).toString().trimmed();
    bool ok = false;
    const int cp = ini.value(QStringLiteral("text/oem_codepage"), s.oemCodePage).toInt(&ok);
    if (ok && cp > 0)
        s.oemCodePage = cp;
    return s;
}

}  // namespace kx
