#include "common/site_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace kx {

SiteSettings SiteSettings::load(const QString& installDir) {
    SiteSettings s;
    QSettings ini(installDir + SiteSettingsFileName, QSettings::IniFormat);
    s.pinUnlockValue = ini.value(QStringLiteral("pin/unlock_value"), s.pinUnlockValue).toString();
    s.udpBindAddress = ini.value(QStringLiteral("udp/bind_address"), s.udpBindAddress).toString().trimmed();
    bool ok = false;
    const int port = ini.value(QStringLiteral("network/port"), s.networkPort).toInt(&ok);
    if (ok && port >= 1 && port <= 65535)
        s.networkPort = port;
    s.networkBindAddress = ini.value(QStringLiteral("network/bind_address")).toString().trimmed();
    const int session = ini.value(QStringLiteral("network/session_timeout"), s.sessionTimeoutS).toInt(&ok);
    if (ok && session >= 0)
        s.sessionTimeoutS = session;
    // "a, b" and "a b" lists alike.
    const QVariant allowed = ini.value(QStringLiteral("network/allowed_clients"));
    const QString joined = allowed.typeId() == QMetaType::QStringList ? allowed.toStringList().join(QLatin1Char(','))
                                                                      : allowed.toString();
    for (const QString& a : joined.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts))
        s.allowedClients << a;
    s.videoApiUser = ini.value(QStringLiteral("videoapi/user")).toString().toUtf8();
    s.videoApiPassword = ini.value(QStringLiteral("videoapi/password")).toString().toUtf8();
    const int cp = ini.value(QStringLiteral("text/oem_codepage"), s.oemCodePage).toInt(&ok);
    if (ok && cp > 0)
        s.oemCodePage = cp;
    return s;
}

bool SiteSettings::createForVideoApi(const QString& installDir) {
    const QString path = installDir + SiteSettingsFileName;
    if (QFileInfo::exists(path))
        return true;
    QFile f(path);
    // Created with the owner's permissions only: the file is never readable by others.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    f.write("[videoapi]\nuser=\npassword=\n");
    return f.error() == QFileDevice::NoError;
}

}  // namespace kx
