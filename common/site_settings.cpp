#include "common/site_settings.h"

#include "common/atomic_file.h"
#include "common/bounded_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryFile>
#include <memory>

namespace kx {

namespace {

// The file's bytes come through the bounded reader (a FIFO or device in its place is refused,
// not opened); QSettings parses a private copy of them, so it never opens the name itself.
// Null when there is nothing to parse: then every key keeps its default, and error says why
// unless the file does not exist.
std::unique_ptr<QTemporaryFile> boundedCopy(const QString& path, QString* error) {
    QByteArray bytes;
    FileStatus status;
    if (!readBoundedFile(path, file_limit::SiteSettings, &bytes, error, &status)) {
        if (status.check == FileCheck::Missing)
            error->clear();
        else
            *error += QStringLiteral("; the defaults stand");
        return nullptr;
    }
    // QSettings needs a name to open, and a new one each time (it keeps what it read of a name).
    // The copy lives in a memory file system where there is one, since the file may hold the
    // video library's login; it is readable by its owner only and goes right after parsing.
    const QString shm = QStringLiteral("/dev/shm");
    const QString base = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
    auto copy = std::make_unique<QTemporaryFile>(base + QStringLiteral("/kx_site.XXXXXX.ini"));
    const bool ok = copy->open() && copy->write(bytes) == bytes.size() && copy->flush();
    bytes.fill('\0');
    if (!ok) {
        *error = QStringLiteral("%1: cannot be read (%2); the defaults stand").arg(path, copy->errorString());
        return nullptr;
    }
    copy->close();
    return copy;
}

}  // namespace

SiteSettings SiteSettings::load(const QString& installDir) {
    SiteSettings s;
    const auto copy = boundedCopy(installDir + SiteSettingsFileName, &s.fileError);
    if (!copy)
        return s;
    QSettings ini(copy->fileName(), QSettings::IniFormat);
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
    // Created with the owner's permissions only: the file is never readable by others. The
    // whole file appears or none does.
    QString error;
    return createFileAtomically(path, "[videoapi]\nuser=\npassword=\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner,
                                &error);
}

}  // namespace kx
