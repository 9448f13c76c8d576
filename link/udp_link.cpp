/*
 * Exchanges text datagrams with the matrix over two UDP sockets, one for parameter blocks and one
 * for messages and commands. A block operation sets what it awaits, sends a request and then
 * polls; the socket signals and the polling both end in handleDatagram, which drops foreign
 * senders, fills the mirror and marks the awaited answer as received. An exchange must therefore
 * empty the sockets before it arms await_, or a leftover datagram could complete it. Failed sends
 * and unanswered exchanges take the link offline, except where the user chooses to retry a read.
 * Message datagrams also feed a bounded byte queue for the monitor.
 */
#include "link/udp_link.h"

#include "link/link_log.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <algorithm>

namespace kx {

namespace {

const QString kHostLookupCancelled = QStringLiteral("*** Host Lookup cancelled !! *** ");
const QString kReceiveException = QStringLiteral("*** Exception UDP 9000 Parameter RX ! *** ");
const QString kMatrixDown = QStringLiteral("QIV MP2 down!");

// A datagram as readable text for the network form: control bytes by name or in hex.
QString visible(const QByteArray& data, int maxChars = 240) {
    QString out;
    for (char c : data) {
        const auto b = static_cast<uint8_t>(c);
        switch (b) {
        case 0x06: out += QStringLiteral("<ACK>"); break;
        case 0x0D: out += QStringLiteral("<CR>"); break;
        case 0x11: out += QStringLiteral("<DC1>"); break;
        case 0x13: out += QStringLiteral("<DC3>"); break;
        case 0x15: out += QStringLiteral("<NAK>"); break;
        default:
            if (b >= 0x20 && b < 0x7F)
                out += QLatin1Char(c);
            else
                out += QLatin1Char('<') + QString::fromLatin1(ByteToHex(b)) + QLatin1Char('>');
        }
        // The limit counts output characters, not bytes: an ACK takes five. It is checked after a
        // whole byte has been written, so a name is never cut, but the text can end a little above
        // maxChars.
        if (out.size() >= maxChars) {
            out += QStringLiteral("...");
            break;
        }
    }
    return out;
}

}  // namespace

// The address comes from a callback that resolveMatrix asks again for each send, so a changed
// setting takes effect without a new UdpLink. The sockets are children of this object and are
// deleted with it.
UdpLink::UdpLink(MatrixLink& link, LinkClock& clock, std::function<QString()> matrixAddress, QObject* parent)
    : QObject(parent), link_(link), clock_(clock), matrixAddress_(std::move(matrixAddress)),
      mirror_(UdpMirrorSize, 0) {
    setObjectName(QStringLiteral("UdpLink"));
    UDP_9000x = new QUdpSocket(this);
    UDP_9000x->setObjectName(QStringLiteral("UDP_9000x"));
    UDP_9001x = new QUdpSocket(this);
    UDP_9001x->setObjectName(QStringLiteral("UDP_9001x"));
    connect(UDP_9000x, &QUdpSocket::readyRead, this, [this] { drain(UDP_9000x, UdpParameterPort); });
    connect(UDP_9001x, &QUdpSocket::readyRead, this, [this] { drain(UDP_9001x, UdpMessagePort); });
}

UdpLink::~UdpLink() = default;

// Closing both sockets and clearing bound_ makes the next send bind them to the new address. Until
// then receivePending does nothing.
void UdpLink::setBindAddress(const QHostAddress& address) {
    if (address == bindAddress_)
        return;
    bindAddress_ = address;
    UDP_9000x->close();
    UDP_9001x->close();
    bound_ = false;
}

// --- sending --------------------------------------------------------------------------------

bool UdpLink::ensureBound() {
    if (bound_)
        return true;
    for (auto [socket, port] : {std::pair{UDP_9000x, UdpParameterPort}, std::pair{UDP_9001x, UdpMessagePort}}) {
        // If the second port failed earlier, the first socket is still bound; a new attempt skips
        // it and binds just the missing one.
        if (socket->state() == QAbstractSocket::BoundState)
            continue;
        // Exclusive: a second program on the same address and port must fail here instead of
        // silently sharing the matrix's answers.
        if (!socket->bind(bindAddress_, port, QAbstractSocket::DontShareAddress)) {
            // The text is built before close(), which resets the socket's error string.
            const QString error = QStringLiteral("UDP Port %1 (%2): %3")
                                      .arg(port)
                                      .arg(bindAddress_.toString(), socket->errorString());
            socket->close();
            localError_ = error;
            endUdpMode(kMatrixDown);
            link_.ui().showMessage(error);
            return false;
        }
    }
    bound_ = true;
    return true;
}

// Gives the matrix address, from the cache as long as the host text is unchanged. A literal IP
// address needs no lookup; a name goes through QHostInfo::fromName, which blocks until the lookup
// ends. Failures are not cached, so the next call tries again.
bool UdpLink::resolveMatrix(QHostAddress* address) {
    const QString host = matrixAddress_ ? matrixAddress_().trimmed() : QString();
    if (host == resolvedFor_ && !resolved_.isNull()) {
        *address = resolved_;
        return true;
    }
    QHostAddress a;
    if (!a.setAddress(host)) {
        if (host.isEmpty()) {
            localError_ = QStringLiteral("no matrix address is set");
            return false;
        }
        const QHostInfo info = QHostInfo::fromName(host);
        for (const QHostAddress& candidate : info.addresses()) {
            // The first IPv4 address wins; with other kinds alone, a stays null and the call fails
            // below.
            if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
                a = candidate;
                break;
            }
        }
        if (a.isNull()) {
            localError_ = info.error() == QHostInfo::NoError
                              ? QStringLiteral("the matrix address %1 has no IPv4 address").arg(host)
                              : QStringLiteral("the matrix address %1 cannot be resolved: %2").arg(host, info.errorString());
            return false;
        }
    }
    resolvedFor_ = host;
    resolved_ = a;
    *address = a;
    return true;
}

void UdpLink::endUdpMode(const QString& status) {
    // Without UDP there is no link left: the program works offline.
    link_.goOffline();
    link_.LinkOk = false;
    link_.ui().setStatusText(status);
}

// True means that the socket took the whole datagram, not that the matrix received it. localError_
// is cleared first, so a reason found there belongs to the latest send.
bool UdpLink::send(QUdpSocket* socket, quint16 port, const QByteArray& text) {
    localError_.clear();
    if (!link_.UdpMode)
        return false;
    // Binding comes before sending because the matrix answers to the port a datagram came from; an
    // unbound socket would send from a port picked by the system.
    if (!ensureBound())
        return false;
    QHostAddress to;
    if (!resolveMatrix(&to) || socket->writeDatagram(text, to, port) != text.size()) {
        endUdpMode(kHostLookupCancelled);
        return false;
    }
    return true;
}

bool UdpLink::UDP_9000_TX(const QByteArray& text) { return send(UDP_9000x, UdpParameterPort, text); }

bool UdpLink::UDP_9001_TX(const QByteArray& text) { return send(UDP_9001x, UdpMessagePort, text); }

void UdpLink::sendRaw(MatrixLink&, const QByteArray& text) { UDP_9000_TX(text); }

void UdpLink::sendCommand(MatrixLink&, const QByteArray& text) { UDP_9001_TX(text); }

// Replaces the callback by a fixed host and empties the cache. Until the address is resolved
// again, arriving datagrams match no matrix and are ignored.
void UdpLink::setMatrixAddress(const QString& host) {
    matrixAddress_ = [host] { return host; };
    resolvedFor_.clear();
    resolved_ = QHostAddress();
}

// --- receiving ------------------------------------------------------------------------------

void UdpLink::receivePending() {
    if (!bound_)
        return;
    drain(UDP_9000x, UdpParameterPort);
    drain(UDP_9001x, UdpMessagePort);
}

void UdpLink::drain(QUdpSocket* socket, quint16 port) {
    // Qt does not announce further datagrams with readyRead while one is left unread, so the queue
    // is emptied completely.
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram d = socket->receiveDatagram();
        if (!d.isValid()) {
            // If UDP mode has already ended, its status text stays as it is and the error is only
            // listed.
            if (link_.UdpMode)
                endUdpMode(kReceiveException);
            listLine(port, {}, QStringLiteral("receive error: ") + socket->errorString());
            return;
        }
        handleDatagram(port, d.data(), d.senderAddress(), static_cast<quint16>(d.senderPort()));
    }
}

// A lone ACK on port 9000 is listed as 9000: 1 / <ACK>, with the note, if there is one, in
// brackets behind it.
void UdpLink::listLine(quint16 port, const QByteArray& data, const QString& note) {
    QString line = QStringLiteral("%1: %2 / ").arg(port).arg(data.size()) + visible(data);
    if (!note.isEmpty())
        line += QStringLiteral("  (") + note + QLatin1Char(')');
    emit datagramListed(line);
}

// Takes a datagram from the caller instead of a socket. With nothing sent yet resolved_ may be
// null and the sender check would fail, so the address is resolved first; the local variable only
// receives the copy.
void UdpLink::takeDatagram(quint16 port, const QByteArray& data, const QHostAddress& from, quint16 fromPort) {
    QHostAddress matrix;
    if (resolved_.isNull())
        resolveMatrix(&matrix);
    handleDatagram(port, data, from, fromPort);
}

void UdpLink::handleDatagram(quint16 port, const QByteArray& data, const QHostAddress& from, quint16 fromPort) {
    if (data.isEmpty())
        return;
    // Answers come from the matrix address and the port they were sent to.
    const bool fromMatrix =
        !resolved_.isNull() && from.isEqual(resolved_, QHostAddress::TolerantConversion) && fromPort == port;
    if (!fromMatrix) {
        listLine(port, data, QStringLiteral("ignored: from %1:%2, not the matrix").arg(from.toString()).arg(fromPort));
        return;
    }
    ReplyText.clear();
    const auto first = static_cast<uint8_t>(data[0]);
    // Six bytes are the shortest data answer: the mark, one character and four address digits,
    // with no data behind them.
    if (first == '!' && data.size() >= 6 && isHexText(QByteArrayView(data).sliced(2, 4))) {
        // A data answer: "!" + one character + address + the bytes as raw values.
        const int address = HexToWord(QByteArrayView(data).sliced(2, 4));
        // The copy is clipped at the end of the mirror. A datagram of 22 bytes carries 16 data
        // bytes if there is room for them; from an address past the end n is not positive and
        // nothing is copied.
        const int n = std::min(static_cast<int>(data.size()) - 6, UdpMirrorSize - address);
        for (int i = 0; i < n; ++i)
            mirror_[static_cast<size_t>(address + i)] = static_cast<uint8_t>(data[6 + i]);
        ReplyText = data.mid(2, 4);
        link_.markType4SecondGeneration();
        // The first answer that names the awaited address is the read's: a later one cannot
        // change what the read takes.
        if (await_ == Await::Data && !answered_ && port == UdpParameterPort && address == awaitAddress_ &&
            n >= awaitBytes_) {
            // A longer answer is cut to the bytes asked for. A shorter one fails the test above:
            // it still updates the mirror, but the read goes on waiting.
            answer_ = data.mid(6, awaitBytes_);
            answered_ = true;
        }
    } else if (first == ACK) {
        ReplyText = data.left(1);
        // An ACK that arrives while a read waits changes ReplyText but does not end the wait.
        if (await_ == Await::Ack && port == UdpParameterPort)
            answered_ = true;
    } else {
        ReplyText = data;
        // Only the parameter port is listed here, since message port datagrams of every form are
        // listed below and would otherwise appear twice.
        if (port == UdpParameterPort)
            listLine(port, data);
    }
    if (port == UdpMessagePort) {
        listLine(port, data);
        if (monitorListening_) {
            // A datagram enters the queue whole or not at all, so the monitor never gets the
            // beginning of a message without its end.
            if (monitorQueue_.size() + data.size() <= UdpMonitorQueueLimit)
                monitorQueue_ += data;
            else
                listLine(port, data, QStringLiteral("not shown: the monitor's queue is full"));
        }
    }
}

// Returns the milliseconds left of UdpAnswerWaitMs, or -1 on time-out or when UDP mode ends. Zero
// is still a success: with a wait of 500 ms, an answer after 120 ms gives 380 and one at the very
// end gives 0.
int UdpLink::waitForAnswer() {
    const int64_t start = clock_.nowMs();
    for (;;) {
        // The sockets are read before the time is checked, so an answer already queued when the
        // deadline passes still counts.
        receivePending();
        const int64_t elapsed = clock_.nowMs() - start;
        if (answered_)
            return static_cast<int>(std::max<int64_t>(0, UdpAnswerWaitMs - elapsed));
        if (elapsed >= UdpAnswerWaitMs || !link_.UdpMode)
            return -1;
        // The window keeps running; a block operation it starts meanwhile is refused.
        link_.keepWindowAlive();
        // While the window ran, the readyRead handler may have taken the answer already; waiting
        // on the socket now would be waiting for a datagram that is gone.
        if (answered_ || !link_.UdpMode)
            continue;
        // Returns the moment a datagram arrives.
        UDP_9000x->waitForReadyRead(static_cast<int>(std::min<int64_t>(10, UdpAnswerWaitMs - elapsed)));
    }
}

// --- block operations -----------------------------------------------------------------------

bool UdpLink::readExchange(MatrixLink& link, int address, int bytes, QByteArray* answer) {
    const QByteArray hexAddress = WordToHex(address);
    for (;;) {
        // What is left from an earlier exchange is not this read's answer.
        receivePending();
        ReplyText.clear();
        answer_.clear();
        // Armed only after the sockets were emptied: a leftover answer for the same address meets
        // Await::None and merely updates the mirror.
        await_ = Await::Data;
        awaitAddress_ = address;
        awaitBytes_ = bytes;
        answered_ = false;
        // The request carries the count less one: 18 bytes at 0x9800 go out as ?M98000011.
        if (!UDP_9000_TX("?M" + hexAddress + WordToHex(bytes - 1))) {
            await_ = Await::None;
            return false;
        }
        // Set just around the wait, because that is when window code runs and could start another
        // block operation.
        UdpPending = true;
        const int left = waitForAnswer();
        UdpPending = false;
        await_ = Await::None;
        if (left >= 0) {
            emit readReported(QString::fromLatin1(hexAddress) + QStringLiteral("***") + QString::number(left) +
                              QStringLiteral(" ms"));
            *answer = answer_;
            ReplyText.clear();
            return true;
        }
        if (!link.UdpMode)
            return false;  // the link ended during the wait; its status text says why
        qCDebug(lcLink) << "UDP read at" << Qt::hex << address << ": time-out";
        if (link.ui().askRetry(QStringLiteral("UDP Port 9000 Timeout ! ") + QString::fromLatin1(hexAddress))) {
            // Retry asks the matrix for the block again.
            link.LinkCheckDue = true;
            // The next round empties the sockets again, so an answer that came while the question
            // was on screen is dropped and the block is requested anew.
            continue;
        }
        link.LinkOk = false;
        link.ui().setStatusText(kMatrixDown);
        link.goOffline();
        ReplyText.clear();
        return false;
    }
}

void UdpLink::read(MatrixLink& link, int, int address, const QByteArray& count) {
    const int bytes = HexToWord(count) + 1;
    // One answer datagram carries at most 992 bytes.
    if (bytes > UdpMaxReadBytes || address + bytes > UdpMirrorSize) {
        qCDebug(lcLink) << "UDP read refused:" << bytes << "bytes do not fit one answer";
        link.RequestRefused = true;
        return;
    }
    QByteArray answer;
    // ReceiveBuffer stays untouched here; readExchange has already dealt with the link's state.
    if (!readExchange(link, address, bytes, &answer))
        return;
    link.LinkOk = true;
    std::copy(answer.begin(), answer.begin() + bytes, link.ReceiveBuffer.begin());
    link.SendHeader = false;
}

// Sends one write datagram and waits for an ACK. True means only that an ACK arrived after the
// sending; write() compares the contents where that matters.
bool UdpLink::writeExchange(MatrixLink& link, const QByteArray& datagram) {
    // A late or repeated acknowledgement still waiting would answer this write.
    receivePending();
    ReplyText.clear();
    await_ = Await::Ack;
    answered_ = false;
    if (!UDP_9000_TX(datagram)) {
        await_ = Await::None;
        return false;
    }
    UdpPending = true;
    const int left = waitForAnswer();
    UdpPending = false;
    await_ = Await::None;
    if (left >= 0)
        return true;
    // Reports a time-out only if UDP mode is still on; if it ended during the wait, the link is
    // already offline with its own status text.
    if (link.UdpMode) {
        qCDebug(lcLink) << "UDP write: no acknowledgement";
        link.ui().showMessage(QStringLiteral("UDP Port 9000 ACK Timeout !"));
        link.LinkOk = false;
        link.ui().setStatusText(QStringLiteral("QIV MP2 no ACK !"));
        link.goOffline();
    }
    return false;
}

void UdpLink::write(MatrixLink& link, int, int address, const QByteArray& hexPairs) {
    // The bytes 12 34 at 0x9800 become !M98001234 and a carriage return. The size is 7 characters
    // plus two per byte, so 16 bytes make 39.
    const QByteArray datagram = "!M" + WordToHex(address) + hexPairs + "\r";
    if (datagram.size() > UdpMaxDatagram) {
        qCDebug(lcLink) << "UDP write refused: the datagram would be" << datagram.size() << "bytes";
        link.RequestRefused = true;
        return;
    }
    if (link.sendingOnce()) {
        // A command the matrix executes: one datagram, and its acknowledgement is the answer;
        // the caller reads back what it needs to know whether the command ran.
        if (writeExchange(link, datagram))
            link.LinkOk = true;
        return;
    }
    const QByteArray bytes = hexToBytes(hexPairs);
    // An acknowledgement names no address: what the matrix holds afterwards tells whether this
    // write landed. A write that did not is sent once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!writeExchange(link, datagram))
            return;
        QByteArray back;
        // A read-back that gets no answer is not a differing one: readExchange has already handled
        // the failure, so nothing is sent again.
        if (!readExchange(link, address, static_cast<int>(bytes.size()), &back))
            return;
        if (back == bytes) {
            link.LinkOk = true;
            return;
        }
        qCDebug(lcLink) << "UDP write at" << Qt::hex << address << ": the read-back differs"
                        << (attempt == 0 ? ", sent once more" : ", write failed");
    }
    // Reached after two differing read-backs. The matrix did answer, so UDP mode stays on and the
    // link is only marked as failed and due for a check.
    link.LinkOk = false;
    link.LinkCheckDue = true;
}

// --- monitor --------------------------------------------------------------------------------

void UdpLink::setMonitorListening(bool on) {
    monitorListening_ = on;
    // Emptied on both switching on and switching off, so a monitor that starts listening sees no
    // bytes from an earlier session.
    monitorQueue_.clear();
}

// Returns the next queued byte as 0 to 255, or -1 when there is none. With waitMs at zero or below
// it only collects what has already arrived.
int UdpLink::takeMonitorByte(int waitMs) {
    receivePending();
    if (monitorQueue_.isEmpty() && waitMs > 0 && bound_) {
        const int64_t start = clock_.nowMs();
        for (;;) {
            const int64_t left = waitMs - (clock_.nowMs() - start);
            if (left <= 0 || !monitorQueue_.isEmpty())
                break;
            link_.keepAliveIfDue();  // a message that is slow to come keeps the window running
            // A false result can be a plain 10 ms time-out, after which the loop goes on; the wait
            // is given up only if the socket is no longer bound.
            if (!UDP_9001x->waitForReadyRead(static_cast<int>(std::min<int64_t>(left, 10))) &&
                UDP_9001x->state() != QAbstractSocket::BoundState)
                break;
            receivePending();
        }
    }
    if (monitorQueue_.isEmpty())
        return -1;
    const auto b = static_cast<uint8_t>(monitorQueue_[0]);
    monitorQueue_.remove(0, 1);
    return b;
}

}  // namespace kx
