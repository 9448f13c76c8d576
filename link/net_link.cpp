#include "link/net_link.h"

#include "link/block_read.h"

#include "link/video_api.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QScopeGuard>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>

namespace kx {

namespace {

// A datagram as a readable line: printable characters as they are, other bytes in hex.
QString visible(const QByteArray& data) {
    QString out;
    for (char c : data) {
        const auto b = static_cast<uint8_t>(c);
        if (b >= 0x20 && b < 0x7F)
            out += QLatin1Char(c);
        else
            out += QLatin1Char('<') + QString::fromLatin1(ByteToHex(b)) + QLatin1Char('>');
    }
    return out;
}

bool allDigits(QByteArrayView v) {
    return !v.isEmpty() && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

QByteArray connectMessage(int port, int station) {
    // The port is padded to two digits so that parseConnect can split the digits by position: port
    // 3 and station 12 give "Connect0312".
    QByteArray p = QByteArray::number(port);
    if (p.size() < 2)
        p.prepend('0');
    return "Connect" + p + QByteArray::number(station);
}

bool parseConnect(const QByteArray& d, int* port, int* station) {
    // Seven letters, two port digits and one or two station digits make 10 or 11 bytes.
    // "Connect037" is port 3, station 7.
    if (!d.startsWith("Connect") || (d.size() != 10 && d.size() != 11))
        return false;
    const QByteArrayView p = QByteArrayView(d).sliced(7, 2);
    const QByteArrayView s = QByteArrayView(d).sliced(9);
    if (!allDigits(p) || !allDigits(s))
        return false;
    *port = p.toInt();
    *station = s.toInt();
    return *port >= 1 && *port <= MaxPorts && *station >= 1 && *station <= 98;
}

namespace {

// The offline images of the installation (bank 1, then banks 2..4).
bool isOfflineImageName(const QString& name) {
    static const QStringList images{QStringLiteral("tmp_file.dat"), QStringLiteral("tmp_file.da2"),
                                    QStringLiteral("tmp_file.da3"), QStringLiteral("tmp_file.da4")};
    return images.contains(name, Qt::CaseInsensitive);
}

// One file a save would write: a plain file (or none yet) that is not a link, with a data-file
// name, neither an offline image nor a program. Empty when it may be written.
QString refusedTarget(const QFileInfo& target, const QString& suffix) {
    const QString name = target.fileName();
    if (!name.endsWith(suffix, Qt::CaseInsensitive) || name.size() <= suffix.size())
        return QStringLiteral("%1: not a data file name").arg(name);
    if (isOfflineImageName(name))
        return QStringLiteral("%1 is an offline image of the installation").arg(name);
    if (target.isSymLink())
        return QStringLiteral("%1 is a link").arg(name);
    if (target.exists() && !target.isFile())
        return QStringLiteral("%1 is not a plain file").arg(name);
    if (target.exists() && target.isExecutable())
        return QStringLiteral("%1 is a program").arg(name);
    return {};
}

}  // namespace

QString resolveSavePath(const QString& installDir, const QString& requested, QString* why) {
    // A NUL would end the name where the system reads it ("x.so\0.dat" is "x.so"); no other
    // control character belongs in a file name either.
    if (std::any_of(requested.begin(), requested.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; })) {
        *why = QStringLiteral("a control character in the path");
        return {};
    }
    QString rel = requested;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (rel.isEmpty()) {
        *why = QStringLiteral("no file name");
        return {};
    }
    if (rel.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(rel) || (rel.size() >= 2 && rel[1] == QLatin1Char(':'))) {
        *why = QStringLiteral("an absolute path");
        return {};
    }
    const QStringList parts = rel.split(QLatin1Char('/'));
    if (parts.contains(QStringLiteral(".."))) {
        *why = QStringLiteral("\"..\" in the path");
        return {};
    }
    if (!rel.endsWith(QStringLiteral(".dat"), Qt::CaseInsensitive) || parts.last().size() <= 4) {
        *why = QStringLiteral("not a .dat file");
        return {};
    }
    const QString base = QFileInfo(installDir).canonicalFilePath();
    if (base.isEmpty()) {
        *why = QStringLiteral("the installation directory does not exist");
        return {};
    }
    const QString full = QDir::cleanPath(base + QLatin1Char('/') + rel);
    // The directory must exist and, with every link resolved, lie inside the installation.
    const QString dir = QFileInfo(QFileInfo(full).absolutePath()).canonicalFilePath();
    if (dir.isEmpty()) {
        *why = QStringLiteral("the directory does not exist");
        return {};
    }
    if (dir != base && !dir.startsWith(base + QLatin1Char('/'))) {
        *why = QStringLiteral("outside the installation directory");
        return {};
    }
    const QString path = dir + QLatin1Char('/') + QFileInfo(full).fileName();
    // The main file and every companion a download may write (.da2 .. .da4) pass the same rules:
    // a file writer follows a link, so a companion linked elsewhere would be written there.
    QString refused = refusedTarget(QFileInfo(path), QStringLiteral(".dat"));
    for (int bank = 2; bank <= 4 && refused.isEmpty(); ++bank) {
        QString companion = path;
        companion[companion.size() - 1] = QLatin1Char(static_cast<char>('0' + bank));
        refused = refusedTarget(QFileInfo(companion), QStringLiteral(".da") + QString::number(bank));
    }
    if (!refused.isEmpty()) {
        *why = refused;
        return {};
    }
    return path;
}

NetLink::NetLink(MatrixLink& link, LinkClock& clock, QObject* parent)
    : QObject(parent), link_(link), clock_(clock), mirror_(NetMirrorSize, 0) {
    setObjectName(QStringLiteral("NetLink"));
    socket_ = new QUdpSocket(this);
    socket_->setObjectName(QStringLiteral("UDP_101x"));
    connect(socket_, &QUdpSocket::readyRead, this, &NetLink::receivePending);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(Timer2IntervalMs);
    connect(Timer2, &QTimer::timeout, this, &NetLink::Timer2Timer);
    supervise_ = new QTimer(this);
    supervise_->setInterval(250);
    connect(supervise_, &QTimer::timeout, this, &NetLink::checkTimeouts);
}

NetLink::~NetLink() = default;

void NetLink::setVideoApi(bool enabled, const QByteArray& user, const QByteArray& password) {
    videoApi_ = enabled;
    videoUser_ = user;
    videoPassword_ = password;
}

bool NetLink::activate(QString* error) {
    if (active_)
        return true;
    if (!socket_->bind(bindAddress_, port_, QAbstractSocket::DontShareAddress)) {
        *error = QStringLiteral("UDP port %1 on %2 cannot be bound: %3.").arg(port_).arg(bindAddress_.toString(),
                                                                                     socket_->errorString());
        if (port_ < 1024)
            *error += QStringLiteral(" Ports below 1024 need privileges on Linux; set another port in kx_site.ini, "
                                     "[network] port (the same on the server and every client).");
        return false;
    }
    active_ = true;
    supervise_->start();
    return true;
}

void NetLink::list(const QString& line) { emit datagramListed(line); }

// Remembers one host and its address, since a name lookup blocks the program until it ends. An
// address given in digits needs no lookup. Failures are not remembered, so the next call tries
// again.
bool NetLink::resolve(const QString& host, QHostAddress* address) {
    const QString h = host.trimmed();
    if (h.isEmpty())
        return false;
    if (h == resolvedFor_ && !resolved_.isNull()) {
        *address = resolved_;
        return true;
    }
    QHostAddress a;
    if (!a.setAddress(h)) {
        const QHostInfo info = QHostInfo::fromName(h);
        for (const QHostAddress& c : info.addresses()) {
            // The first IPv4 address of the host is taken; a name that has only IPv6 addresses
            // counts as not resolved.
            if (c.protocol() == QAbstractSocket::IPv4Protocol) {
                a = c;
                break;
            }
        }
        if (a.isNull())
            return false;
    }
    resolvedFor_ = h;
    resolved_ = a;
    *address = a;
    return true;
}

bool NetLink::Netz_tx(const QByteArray& message, const QString& address) {
    if (!active_)
        return false;
    QHostAddress to;
    if (!resolve(address, &to)) {
        list(QStringLiteral("not sent, no address: ") + visible(message));
        return false;
    }
    // The datagram goes to port_ on the other side, whatever port that side sent from. True means
    // that the socket took the whole message, not that it arrived.
    return socket_->writeDatagram(message, to, port_) == message.size();
}

void NetLink::drainSocket() {
    while (socket_->hasPendingDatagrams()) {
        const QNetworkDatagram d = socket_->receiveDatagram(NetMaxDatagram + 1);
        if (!d.isValid())
            return;
        handleDatagram(d.data(), d.senderAddress(), static_cast<quint16>(d.senderPort()));
    }
}

void NetLink::receivePending() {
    if (!active_)
        return;
    drainSocket();
    // The server performs one request at a time; what arrives meanwhile waits its turn.
    if (!link_.ServerMode || processing_)
        return;
    processing_ = true;
    while (!queue_.empty()) {
        if (stopCheck_ && stopCheck_())
            break;
        const Request r = queue_.front();
        queue_.erase(queue_.begin());
        serverDatagram(r.data, r.from, r.fromPort);
        // A request's serial work lets the window run, and the socket does not signal a
        // datagram that arrived meanwhile again: look for it now.
        drainSocket();
    }
    processing_ = false;
}

void NetLink::handleDatagram(const QByteArray& data, const QHostAddress& from, quint16 fromPort) {
    if (data.isEmpty())
        return;
    if (data.size() > NetMaxDatagram) {
        list(QStringLiteral("ignored: a datagram of more than %1 bytes from %2").arg(NetMaxDatagram).arg(from.toString()));
        return;
    }
    list(QStringLiteral("%1 / ").arg(data.size()) + visible(data));
    if (link_.ServerMode)
        queue_.push_back({data, from, fromPort});
    else if (link_.ClientMode)
        clientDatagram(data, from, fromPort);
}

void NetLink::checkTimeouts() {
    if (!active_)
        return;
    const int64_t now = clock_.nowMs();
    if (link_.ServerMode && clientConnected() && !processing_ && queue_.empty() && sessionTimeoutS_ > 0 &&
        now - lastHeardMs_ >= int64_t{sessionTimeoutS_} * 1000) {
        // A client that was killed or lost its network would keep the server taken for good.
        list(QStringLiteral("released: the client %1 has been silent for %2 s").arg(ClientAddress).arg(sessionTimeoutS_));
        serverDisconnect();
        link_.ui().setStatusText(QStringLiteral("Server !"));
        return;
    }
    // (A read that waits meanwhile ends by its own time-out.)
    if (link_.ClientMode && !ClientIdle && awaitAddress_ < 0 && now - lastWriteMs_ >= NetAnswerWaitMs) {
        // The server's "Write ok" did not come: what became of the writes is not known.
        writeTimedOut_ = true;
        serverDown();
    }
}

// --- server ---------------------------------------------------------------------------------

void NetLink::sendTo(const QByteArray& message, const QHostAddress& to, quint16 toPort) {
    if (active_)
        socket_->writeDatagram(message, to, toPort);
}

// The answer goes back to the port it came from: a stranger on the client's machine is not
// answered at the client's port.
void NetLink::refuseSender(const QHostAddress& from, quint16 fromPort) {
    if (clientConnected())
        sendTo(netmsg::ServerInUseClient + ClientAddress.toLatin1(), from, fromPort);
    else
        sendTo(netmsg::ServerLocalUse, from, fromPort);
}

void NetLink::serverDatagram(const QByteArray& data, const QHostAddress& from, quint16 fromPort) {
    if (!allowed_.isEmpty() &&
        std::none_of(allowed_.begin(), allowed_.end(),
                     [&](const QHostAddress& a) { return a.isEqual(from, QHostAddress::TolerantConversion); })) {
        list(QStringLiteral("ignored: %1 is not an allowed client").arg(from.toString()));
        return;
    }
    // Only the connected client's address and port speak for the client.
    // (A client set without a connect speaks from the port every copy uses.)
    const bool fromClient = clientConnected() && fromPort == (clientPort_ ? clientPort_ : port_) &&
                            QHostAddress(ClientAddress).isEqual(from, QHostAddress::TolerantConversion);
    if (fromClient)
        lastHeardMs_ = clock_.nowMs();
    // The session's silence is counted from the server's last answer, not from the request.
    const auto heard = qScopeGuard([&] {
        if (fromClient && clientConnected())
            lastHeardMs_ = clock_.nowMs();
    });
    const char first = data[0];
    if (first == '?' || first == '!' || data.startsWith("SAVE:")) {
        if (!fromClient) {
            list(QStringLiteral("refused: %1:%2 is not the connected client").arg(from.toString()).arg(fromPort));
            refuseSender(from, fromPort);
            return;
        }
        if (data.startsWith("SAVE:")) {
            serverSave(data.mid(5));
            return;
        }
        const QByteArray address = data.mid(1, 4);
        if (address.size() != 4 || !isHexText(address)) {
            list(QStringLiteral("ignored: no address"));
            return;
        }
        const int a = HexToWord(address);
        if (first == '?') {
            const QByteArray count = data.mid(5, 4);
            if (data.size() != 9 || !isHexText(count) || HexToWord(count) + 1 > NetMaxReadBytes) {
                list(QStringLiteral("ignored: not a read the answer can carry"));
                return;
            }
            // readMatrixBytes, not one ReadMatrixBlock: a serial block whose last offset is a
            // multiple of 16 lacks its last byte, and that byte's place holds an older read's.
            bool ok = false;
            const QByteArray bytes = readMatrixBytes(link_, a, HexToWord(count) + 1, 1, &ok);
            if (!ok) {
                // Bytes that did not arrive are not sent as if they had.
                list(QStringLiteral("read %1 failed: not answered").arg(QString::fromLatin1(address)));
                return;
            }
            Netz_tx("*" + address + bytes, ClientAddress);
        } else {
            const QByteArray hex = data.mid(5);
            WriteAckCounter = 0;
            if (hex.isEmpty() || hex.size() % 2 != 0 || !isHexText(hex)) {
                list(QStringLiteral("ignored: not hex pairs"));
                writeFailed_ = true;
                return;
            }
            link_.WriteMatrixBlock(a, hex, 1);
            if (link_.BlockFailed) {
                writeFailed_ = true;
                list(QStringLiteral("write %1 failed").arg(QString::fromLatin1(address)));
            }
            WriteAckCounter = 0;
        }
        return;
    }
    if (data.startsWith("Disconnect")) {
        if (clientConnected() && !fromClient) {
            refuseSender(from, fromPort);
            return;
        }
        link_.ui().setStatusText(QStringLiteral("Server !"));
        emit connectionChanged(false);
        // The connected client is always let go, also when its matrix has failed meanwhile.
        if (fromClient)
            serverDisconnect();
        else
            refuseSender(from, fromPort);
        return;
    }
    if (data.startsWith("Connect")) {
        // Taken: by another client, or locally. The connected client itself may connect anew
        // (after a time-out it cannot tell whether the server still holds its session).
        if ((clientConnected() && !fromClient) || (link_.LinkOk && !fromClient)) {
            sendTo(netmsg::ServerInUse, from, fromPort);
            return;
        }
        int port = 0;
        int station = 0;
        if (!parseConnect(data, &port, &station)) {
            list(QStringLiteral("ignored: not a connect of line 1..20 and station 1..98"));
            return;
        }
        if (fromClient) {
            Timer2->stop();
            link_.ClosePort();
            link_.LinkOk = false;
        }
        setIdle(true);
        ClientAddress = from.toString();
        clientPort_ = fromPort;
        lastHeardMs_ = clock_.nowMs();
        link_.CurrentPort = port;
        link_.StationNumber = station;
        serverConnect();
        return;
    }
}

void NetLink::serverSave(const QByteArray& requested) {
    QString why;
    const QString path = resolveSavePath(link_.installDir(), QString::fromLatin1(requested), &why);
    if (path.isEmpty()) {
        list(QStringLiteral("SAVE refused (%1): ").arg(why) + visible(requested));
        Netz_tx(netmsg::SaveFailed, ClientAddress);
        return;
    }
    if (!link_.LinkOk || !saveRunner_) {
        list(QStringLiteral("SAVE refused (no matrix connection): ") + QDir::toNativeSeparators(path));
        Netz_tx(netmsg::SaveFailed, ClientAddress);
        return;
    }
    // The copy keeps progress and result going to the client that asked, even if ClientAddress
    // changes while the save runs.
    const QString client = ClientAddress;
    const bool ok = saveRunner_(path, [this, client](int block) {
        Netz_tx("Saving:" + QByteArray::number(block) + "%", client);
    });
    list(QStringLiteral("%1: ").arg(ok ? QStringLiteral("saved") : QStringLiteral("SAVE failed")) +
         QDir::toNativeSeparators(path));
    Netz_tx(ok ? netmsg::SaveOk : netmsg::SaveFailed, client);
}

bool NetLink::serverConnect() {
    const QString station = QString::number(link_.StationNumber);
    if (videoApi_) {
        video_ = std::make_unique<VideoApiLibrary>(link_.installDir());
        if (video_->load())
            video_->bringUp(link_.CurrentPort, videoUser_, videoPassword_);
        link_.Delay(12001);
    }
    link_.LinkOk = false;
    if (link_.OpenPort(link_.CurrentPort) == link_.CurrentPort)
        link_.ConnectProbe();
    if (link_.LinkOk) {
        if (clientConnected()) {
            Netz_tx(netmsg::ConnectOk, ClientAddress);
            emit clientLabel(QStringLiteral("Client: ") + ClientAddress);
            WriteAckCounter = 3;
            writeFailed_ = false;
            Timer2->start();
        }
        emit dialogStatus(QStringLiteral("St.") + station + QStringLiteral(" connected!"));
        emit connectionChanged(true);
        link_.ReadBaseParameters();
        return true;
    }
    link_.ClosePort();
    videoDown();
    emit dialogStatus(QStringLiteral("St.") + station + QStringLiteral(" no connection!"));
    emit clientLabel(QString());
    link_.ui().setStatusText(QStringLiteral("OFFLINE"));
    // The client would otherwise believe it is connected: it is told, and forgotten.
    if (clientConnected()) {
        Netz_tx(netmsg::DisconnectOk, ClientAddress);
        ClientAddress.clear();
        clientPort_ = 0;
    }
    Timer2->stop();
    emit connectionChanged(false);
    return false;
}

void NetLink::serverDisconnect() {
    if (clientConnected())
        Netz_tx(netmsg::DisconnectOk, ClientAddress);
    ClientAddress.clear();
    clientPort_ = 0;
    Timer2->stop();
    link_.ClosePort();
    videoDown();
    link_.LinkOk = false;
    emit clientLabel(QString());
    emit connectionChanged(false);
}

void NetLink::videoDown() {
    if (!videoApi_)
        return;
    link_.Delay(2000);
    if (video_) {
        video_->shutDown(link_.CurrentPort);
        video_->unload();
        video_.reset();
    }
}

void NetLink::Timer2Timer() {
    // The ticks count from the end of the last write's serial work: none while a request (or
    // one still waiting in the socket) is being worked on.
    if (processing_ || !queue_.empty() || (active_ && socket_->hasPendingDatagrams()))
        return;
    if (WriteAckCounter == 2 && clientConnected()) {
        Netz_tx(writeFailed_ ? netmsg::WriteFailed : netmsg::WriteOk, ClientAddress);
        writeFailed_ = false;
    }
    WriteAckCounter = std::min(WriteAckCounter + 1, 3);
}

void NetLink::sendCloseDisconnect() {
    const QByteArray message = "Disconnect" + QByteArray::number(link_.StationNumber);
    if (link_.ClientMode && link_.LinkOk)
        Netz_tx(message, ServerAddress);
    else if (link_.ServerMode && clientConnected())
        Netz_tx(message, ClientAddress);
}

// --- client ---------------------------------------------------------------------------------

void NetLink::setIdle(bool idle) {
    ClientIdle = idle;
    emit busyChanged(!idle);
}

// Puts the read off to the event loop, so that it does not start inside the datagram handler that
// asked for it. baseReadPending_ is how a disconnect cancels it; it also makes a second queued
// call return without reading twice.
void NetLink::readBaseParametersSoon() {
    baseReadPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (!baseReadPending_)
            return;
        // A block operation started now would be refused, so the call queues itself again until
        // the running one has ended.
        if (link_.operationInProgress()) {
            readBaseParametersSoon();  // after the operation that runs now
            return;
        }
        baseReadPending_ = false;
        // The connection may have gone between the request and this moment, so it is checked
        // again.
        if (link_.ClientMode && link_.LinkOk)
            link_.ReadBaseParameters();
    });
}

void NetLink::clientDatagram(const QByteArray& data, const QHostAddress& from, quint16 fromPort) {
    QHostAddress server;
    if (!resolve(ServerAddress, &server) || fromPort != port_ || !server.isEqual(from, QHostAddress::TolerantConversion)) {
        list(QStringLiteral("ignored: from %1:%2, not the server").arg(from.toString()).arg(fromPort));
        return;
    }
    const QString station = QString::number(link_.StationNumber);
    if (data[0] == '*') {
        const QByteArray address = data.mid(1, 4);
        if (address.size() != 4 || !isHexText(address))
            return;
        const int a = HexToWord(address);
        const int n = std::min(static_cast<int>(data.size()) - 5, NetMirrorSize - a);
        for (int i = 0; i < n; ++i)
            mirror_[static_cast<size_t>(a + i)] = static_cast<uint8_t>(data[5 + i]);
        ReplyText = address;
        // The read takes the bytes of the first answer of exactly its address and length, from
        // this datagram: a later one (a stray, a repeat) cannot change them.
        if (!answered_ && a == awaitAddress_ && n == awaitBytes_ && data.size() == 5 + awaitBytes_) {
            answer_ = data.mid(5);
            answered_ = true;
        }
    } else if (data.startsWith("Connect")) {
        emit dialogStatus(QStringLiteral("Es.") + station + QStringLiteral(" connected!"));
        link_.ui().setStatusText(QStringLiteral(" Es.") + station + QStringLiteral(" ok!"));
        link_.LinkOk = true;
        emit connectionChanged(true);
        readBaseParametersSoon();
    } else if (data.startsWith("Disconnect")) {
        emit dialogStatus(QStringLiteral("Es.") + station + QStringLiteral(" disconnected!"));
        link_.LinkOk = false;
        link_.clientSessionEnded();
        baseReadPending_ = false;
        emit connectionChanged(false);
        link_.ui().setStatusText(QStringLiteral("OFFLINE"));
    } else if (data.startsWith("Server")) {
        emit dialogStatus(QStringLiteral("Server in Use !"));
        link_.LinkOk = false;
        link_.clientSessionEnded();
        baseReadPending_ = false;
        link_.ui().setStatusText(QStringLiteral("OFFLINE"));
    } else if (data == netmsg::SaveOk) {
        link_.LinkOk = true;
        saveState_ = SaveState::Ok;
        link_.ui().setStatusText(QStringLiteral(" Es.") + station + QStringLiteral(" ok!"));
        emit busyChanged(false);
    } else if (data == netmsg::SaveFailed) {
        link_.LinkOk = true;
        saveState_ = SaveState::Failed;
        link_.ui().setStatusText(QString::fromLatin1(netmsg::SaveFailed));
        emit busyChanged(false);
    } else if (data.startsWith("Saving:")) {
        link_.ui().setStatusText(QString::fromLatin1(data));
    } else if (data == netmsg::WriteOk) {
        setIdle(true);
    } else if (data == netmsg::WriteFailed) {
        writeAnsweredFailed_ = true;
        setIdle(true);
        link_.LinkOk = false;
        link_.LinkCheckDue = true;
        link_.ui().setStatusText(QString::fromLatin1(netmsg::WriteFailed));
    }
}

bool NetLink::waitFor(const std::function<bool()>& done, int ms) {
    const int64_t start = clock_.nowMs();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        receivePending();
        checkTimeouts();
        if (done())
            return true;
        const int64_t left = ms - (clock_.nowMs() - start);
        if (left <= 0)
            return false;
        socket_->waitForReadyRead(static_cast<int>(std::min<int64_t>(left, 10)));
    }
}

bool NetLink::readPiece(int address, int bytes, QByteArray* out) {
    const QByteArray hexAddress = WordToHex(address);
    // Answers that came before the request (late ones of an earlier read) are taken now, while
    // no read waits, so none of them can end this one's wait.
    awaitAddress_ = -1;
    receivePending();
    ReplyText.clear();
    answer_.clear();
    awaitAddress_ = address;
    awaitBytes_ = bytes;
    answered_ = false;
    if (!Netz_tx("?" + hexAddress + WordToHex(bytes - 1), ServerAddress)) {
        awaitAddress_ = -1;
        return false;
    }
    const int64_t start = clock_.nowMs();
    int left = -1;
    for (;;) {
        receivePending();
        const int64_t elapsed = clock_.nowMs() - start;
        if (answered_) {
            left = static_cast<int>(std::max<int64_t>(0, NetAnswerWaitMs - elapsed));
            break;
        }
        if (elapsed >= NetAnswerWaitMs)
            break;
        // The window keeps running; a block operation it starts meanwhile is refused.
        link_.keepWindowAlive();
        if (!answered_)
            socket_->waitForReadyRead(static_cast<int>(std::min<int64_t>(10, NetAnswerWaitMs - elapsed)));
    }
    awaitAddress_ = -1;
    emit readReported(QString::fromLatin1(ReplyText) + QStringLiteral("***") + QString::number(std::max(left, 0)) +
                      QStringLiteral(" ms"));
    if (left < 0)
        return false;
    *out += answer_;
    return true;
}

void NetLink::serverDown() {
    // The server learns that this client gives up, so that it does not stay taken.
    if (link_.LinkOk)
        Netz_tx("Disconnect" + QByteArray::number(link_.StationNumber), ServerAddress);
    link_.ui().showMessage(QStringLiteral("TCP/IP Timeout !"));
    link_.LinkOk = false;
    link_.LinkCheckDue = true;
    link_.clientSessionEnded();
    ServerAddress.clear();
    resolvedFor_.clear();
    baseReadPending_ = false;
    link_.ui().setStatusText(QStringLiteral("Server down!"));
    emit dialogStatus(QStringLiteral("Server down!"));
    emit connectionChanged(false);
    setIdle(true);
}

void NetLink::read(MatrixLink& link, int, int address, const QByteArray& count) {
    const int bytes = HexToWord(count) + 1;
    if (address + bytes > NetMirrorSize || bytes > ReceiveBufferSize) {
        link.RequestRefused = true;
        return;
    }
    // An answer carries at most NetMaxReadBytes: a longer block is asked for in pieces.
    QByteArray got;
    for (int done = 0; done < bytes; done += NetMaxReadBytes) {
        if (!readPiece(address + done, std::min(NetMaxReadBytes, bytes - done), &got)) {
            serverDown();
            return;
        }
    }
    link.LinkOk = true;
    std::copy(got.begin(), got.begin() + bytes, link.ReceiveBuffer.begin());
}

void NetLink::write(MatrixLink& link, int, int address, const QByteArray& hexPairs) {
    // The server takes datagrams of at most NetMaxDatagram bytes: a longer block goes in pieces.
    const int chars = 2 * NetMaxWriteBytes;
    for (int pos = 0; pos < hexPairs.size(); pos += chars) {
        if (!Netz_tx("!" + WordToHex(address + pos / 2) + hexPairs.mid(pos, chars), ServerAddress)) {
            link.LinkOk = false;
            link.LinkCheckDue = true;
            return;
        }
    }
    // The wait for "Write ok" runs from the last write on, as long as a read's.
    lastWriteMs_ = clock_.nowMs();
    writeTimedOut_ = false;
    writeAnsweredFailed_ = false;
    setIdle(false);
}

bool NetLink::confirmWrites(MatrixLink& link) {
    if (!active_)
        return false;
    // The time-out check ends the wait NetAnswerWaitMs after the last write (serverDown sets
    // ClientIdle), so the wait is bounded as a read's is.
    for (;;) {
        receivePending();
        checkTimeouts();
        if (ClientIdle)
            break;
        // The window keeps running; a block operation it starts meanwhile is refused.
        link.keepWindowAlive();
        if (!ClientIdle)
            socket_->waitForReadyRead(10);
    }
    return !writeTimedOut_ && !writeAnsweredFailed_;
}

void NetLink::clientConnect() {
    Netz_tx(connectMessage(link_.CurrentPort, link_.StationNumber), ServerAddress);
    // Set without waiting for the reply. A refusal or a disconnect from the server clears it again
    // in clientDatagram.
    link_.LinkOk = true;
}

void NetLink::clientDisconnect() {
    Netz_tx("Disconnect" + QByteArray::number(link_.StationNumber), ServerAddress);
    link_.LinkOk = false;
    link_.clientSessionEnded();
    baseReadPending_ = false;
    emit connectionChanged(false);
}

// Asks the server to save under path, which resolveSavePath takes there as relative to the
// server's installation directory. True only means that the request was sent; the result comes
// later through saveState_.
bool NetLink::clientSave(const QString& path) {
    link_.LinkOk = false;
    saveState_ = SaveState::Running;
    emit busyChanged(true);
    if (!Netz_tx("SAVE:" + path.toLatin1(), ServerAddress)) {
        saveState_ = SaveState::Failed;
        emit busyChanged(false);
        return false;
    }
    return true;
}

}  // namespace kx
