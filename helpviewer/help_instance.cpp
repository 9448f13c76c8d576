#include "helpviewer/help_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace kx {

namespace {
// A request is one line: the page's absolute path in UTF-8. Longer is not a page.
constexpr qint64 kMaxRequest = 4096;
}  // namespace

QString helpInstanceName(const QString& page) {
    // help/<language>/page.html -> help/
    const QString helpRoot = QFileInfo(QFileInfo(page).absolutePath()).absolutePath();
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    const QByteArray key = (QDir::cleanPath(helpRoot) + QLatin1Char('\n') + user).toUtf8();
    return QStringLiteral("kx_help-") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

HelpInstance::HelpInstance(const QString& name, QObject* parent) : QObject(parent), name_(name) {}

HelpInstance::~HelpInstance() = default;

bool HelpInstance::sendToRunning(const QString& name, const QString& page, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(QFileInfo(page).absoluteFilePath().toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The viewer closes the connection once it has taken the page.
    socket.waitForDisconnected(timeoutMs);
    return true;
}

bool HelpInstance::listen(QString* error) {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // A socket file left by a viewer that did not end cleanly: nobody answers on it.
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_)) {
            if (error)
                *error = server_->errorString();
            return false;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (!s->canReadLine()) {
                    if (s->bytesAvailable() > kMaxRequest)
                        s->abort();
                    return;
                }
                const QString page = QString::fromUtf8(s->readLine(kMaxRequest)).trimmed();
                s->disconnectFromServer();
                if (!page.isEmpty())
                    emit pageRequested(page);
            });
        }
    });
    return true;
}

}  // namespace kx
