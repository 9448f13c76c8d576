// UDP to a network matrix: parameter reads and writes as short ASCII datagrams on port 9000,
// remote-control commands and the matrix's messages on port 9001.
//
// The block operations send one datagram and wait up to 5 s for the answer while window events
// keep running (MatrixLink::keepWindowAlive, without user input); a second block operation
// meanwhile is refused.
// A read takes the bytes of the data answer that named its address, copied as that datagram
// arrived; data answers also land in a memory mirror of 66000 entries for the network form.
// An acknowledgement names no address: every write is read back, sent once more when the
// matrix does not hold it, then reported failed. Datagrams left over from an earlier exchange are
// drained before each send.
// Only datagrams from the matrix address and the socket's own port count: anything else is
// listed on the network form and otherwise ignored.
#pragma once

#include "link/link_clock.h"
#include "link/matrix_link.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QUdpSocket;

namespace kx {

inline constexpr quint16 UdpParameterPort = 9000;  // parameter reads and writes
inline constexpr quint16 UdpMessagePort = 9001;    // remote control and messages
inline constexpr int UdpAnswerWaitMs = 5000;
inline constexpr int UdpMirrorSize = 66000;
inline constexpr int UdpMaxDatagram = 998;
inline constexpr int UdpMaxReadBytes = UdpMaxDatagram - 6;  // "!M" + address + data
// Bytes of port-9001 datagrams kept for an open monitor that has not taken them yet.
inline constexpr int UdpMonitorQueueLimit = 64 * 1024;

class UdpLink final : public QObject, public Transport {
    Q_OBJECT
public:
    // matrixAddress gives the current network address of the matrix (MatrixIp): a numeric
    // address or a host name. The clock bounds the waits; it must advance with real time.
    UdpLink(MatrixLink& link, LinkClock& clock, std::function<QString()> matrixAddress,
            QObject* parent = nullptr);
    ~UdpLink() override;

    // Local address both sockets bind to (default: any IPv4 address). The ports stay 9000 and
    // 9001. Takes effect at the next bind; an already bound socket is rebound.
    void setBindAddress(const QHostAddress& address);
    const QHostAddress& bindAddress() const { return bindAddress_; }

    // The matrix's address from now on (the connection owner's useUdp).
    void setMatrixAddress(const QString& host);

    // --- Transport -------------------------------------------------------------------------
    TransportKind kind() const override { return TransportKind::Udp; }
    bool pending() const override { return UdpPending; }
    void read(MatrixLink& link, int bank, int address, const QByteArray& count) override;
    void write(MatrixLink& link, int bank, int address, const QByteArray& hexPairs) override;
    void sendRaw(MatrixLink& link, const QByteArray& text) override;
    void sendCommand(MatrixLink& link, const QByteArray& text) override;

    // Send the text as one datagram to MatrixIp, port 9000 (9001). Only in UdpMode. A failed
    // send ends UDP mode; false then.
    bool UDP_9000_TX(const QByteArray& text);
    bool UDP_9001_TX(const QByteArray& text);
    // Why the last send failed on this machine: the local sockets could not be bound, or the
    // matrix's host name did not resolve. Empty when the last send went out (or failed for
    // another reason).
    const QString& localError() const { return localError_; }

    // --- the monitor's side of port 9001 ---------------------------------------------------
    // While listening, every datagram from the matrix on port 9001 is queued byte by byte for
    // the monitor; switching clears the queue.
    void setMonitorListening(bool on);
    bool monitorListening() const { return monitorListening_; }
    // The next queued byte, waiting up to waitMs for a datagram when the queue is empty (the
    // window keeps running, without user input); -1 when none came.
    int takeMonitorByte(int waitMs);

    // Reads whatever datagrams wait on both sockets (the sockets' readyRead does the same).
    void receivePending();
    // One datagram as a socket hands it over: the receive path without the sockets, for
    // tests and fuzzing. The matrix address is resolved first when that has not happened yet.
    void takeDatagram(quint16 port, const QByteArray& data, const QHostAddress& from, quint16 fromPort);
    // Bytes queued for the monitor and not yet taken.
    int monitorQueued() const { return static_cast<int>(monitorQueue_.size()); }

    // --- state -----------------------------------------------------------------------------
    bool UdpPending = false;
    // The last answer on 9000 or 9001: the four address characters of a data answer, the
    // 0x06 of an acknowledgement, or the whole of any other datagram.
    QByteArray ReplyText;
    uint8_t mirror(int address) const { return mirror_[static_cast<size_t>(address)]; }

    QUdpSocket* UDP_9000x;
    QUdpSocket* UDP_9001x;

signals:
    // A line for the network form's list (datagrams that are not block answers).
    void datagramListed(const QString& line);
    // The outcome of the last read for the network form's label.
    void readReported(const QString& text);

private:
    enum class Await { None, Data, Ack };

    bool send(QUdpSocket* socket, quint16 port, const QByteArray& text);
    bool ensureBound();
    bool resolveMatrix(QHostAddress* address);
    void endUdpMode(const QString& status);
    void drain(QUdpSocket* socket, quint16 port);
    void handleDatagram(quint16 port, const QByteArray& data, const QHostAddress& from, quint16 fromPort);
    // Dispatches events and reads datagrams until the awaited answer came or 5 s passed;
    // the milliseconds left of the wait, or -1 on time-out.
    int waitForAnswer();
    void listLine(quint16 port, const QByteArray& data, const QString& note = {});
    // One read exchange: the answer's bytes into *bytes; false when none came (time-out
    // answered with Abort, or UDP ended).
    bool readExchange(MatrixLink& link, int address, int bytes, QByteArray* answer);
    // One write exchange: true when acknowledged; false when UDP ended.
    bool writeExchange(MatrixLink& link, const QByteArray& datagram);

    MatrixLink& link_;
    LinkClock& clock_;
    std::function<QString()> matrixAddress_;
    QHostAddress bindAddress_{QHostAddress::AnyIPv4};
    bool bound_ = false;
    QString localError_;
    QString resolvedFor_;
    QHostAddress resolved_;
    std::vector<uint8_t> mirror_;

    Await await_ = Await::None;
    int awaitAddress_ = 0;
    int awaitBytes_ = 0;
    bool answered_ = false;
    QByteArray answer_;  // the awaited data answer's bytes, as that datagram brought them

    bool monitorListening_ = false;
    QByteArray monitorQueue_;
};

}  // namespace kx
