// Server and client copies of the program on UDP port 101.
//
// A server copy sits at the matrix and owns its COM port; client copies parametrize the
// matrix through it. A client's block reads and writes travel as short text datagrams; the
// server performs them on its serial link and answers. Both roles live in NetLink: the
// client side is the client Transport behind MatrixLink, the server side answers the
// datagrams of its connected client.
//
// The server serves only the address of its connected client (and, when an allow-list is set,
// only listed addresses may connect). A save request names a ".dat" file inside the
// installation directory, nothing else. Datagrams longer than NetMaxDatagram are ignored.
#pragma once

#include "link/link_clock.h"
#include "link/matrix_link.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class QUdpSocket;

namespace kx {

class VideoApiLibrary;

inline constexpr quint16 NetDefaultPort = 101;
inline constexpr int NetMaxDatagram = 319;
inline constexpr int NetAnswerWaitMs = 5000;
inline constexpr int NetMirrorSize = 66000;
// A read answer is "*" + four address characters + the bytes: at most this many bytes fit.
inline constexpr int NetMaxReadBytes = NetMaxDatagram - 5;
// A write is "!" + four address characters + hex pairs.
inline constexpr int NetMaxWriteBytes = (NetMaxDatagram - 5) / 2;
inline constexpr int Timer2IntervalMs = 300;
// [network] session_timeout: a server releases a client silent for this many seconds.
inline constexpr int NetSessionTimeoutS = 60;

// The messages both copies speak.
namespace netmsg {
inline constexpr const char* WriteOk = "Write ok";
inline constexpr const char* WriteFailed = "Write failed!";
inline constexpr const char* ConnectOk = "Connect ok! ";
inline constexpr const char* DisconnectOk = "Disconnect ok!";
inline constexpr const char* ServerInUse = "Server in Use!";
inline constexpr const char* ServerInUseClient = "Server in Use!Client: ";
inline constexpr const char* ServerLocalUse = "Server in local Use!";
inline constexpr const char* SaveOk = "SAVE OK";
inline constexpr const char* SaveFailed = "SAVE FAILED";
}  // namespace netmsg

// "Connect" + port as two digits + station.
QByteArray connectMessage(int port, int station);
// Port and station of a "Connect" datagram of 10 or 11 bytes; false when it is malformed.
bool parseConnect(const QByteArray& datagram, int* port, int* station);
// A "SAVE:" path: a ".dat" file inside installDir once resolved (no absolute path, no "..",
// no link that leads out). The full path, or empty with the reason in *why.
QString resolveSavePath(const QString& installDir, const QString& requested, QString* why);

class NetLink final : public QObject, public Transport {
    Q_OBJECT
public:
    // Runs a download of the matrix into path; progress(block) after every block. True when
    // the whole set is in the file.
    using SaveRunner = std::function<bool(const QString& path, const std::function<void(int)>& progress)>;

    NetLink(MatrixLink& link, LinkClock& clock, QObject* parent = nullptr);
    ~NetLink() override;

    // --- configuration (before activate) ---------------------------------------------------
    void setPort(quint16 port) { port_ = port; }
    quint16 port() const { return port_; }
    void setBindAddress(const QHostAddress& address) { bindAddress_ = address; }
    const QHostAddress& bindAddress() const { return bindAddress_; }
    // Addresses that may connect; empty: every address.
    void setAllowedClients(const QList<QHostAddress>& addresses) { allowed_ = addresses; }
    void setSaveRunner(SaveRunner runner) { saveRunner_ = std::move(runner); }
    // The video interface library a server drives while it is connected.
    void setVideoApi(bool enabled, const QByteArray& user, const QByteArray& password);

    // Binds the port; the network role is active from then on. False with a reason.
    bool activate(QString* error);
    bool active() const { return active_; }

    // Sends the message as one datagram to address at the port. Only while active.
    bool Netz_tx(const QByteArray& message, const QString& address);
    // Reads the datagrams that wait (the socket's readyRead does the same); a server then works
    // through its requests one by one, reading the socket again after each.
    void receivePending();
    // The time-outs that free what they hold: a server's session whose client has been silent
    // for the session time-out, a client's wait for "Write ok" (NetAnswerWaitMs after the last
    // write). Runs on a timer while active, and in every wait of the client.
    void checkTimeouts();
    // Seconds of silence after which a server releases its client's session; 0: never.
    void setSessionTimeout(int seconds) { sessionTimeoutS_ = seconds; }
    // Asked between two requests: true ends the server's work through its backlog.
    void setStopCheck(std::function<bool()> check) { stopCheck_ = std::move(check); }

    // --- client transport ------------------------------------------------------------------
    // The server reaches bank 1 only: the link hands over bank 3 of a type 4 at its address
    // there (see reachableWireAddress), so the bank goes no further.
    TransportKind kind() const override { return TransportKind::Client; }
    void read(MatrixLink& link, int bank, int address, const QByteArray& count) override;
    void write(MatrixLink& link, int bank, int address, const QByteArray& hexPairs) override;
    void sendRaw(MatrixLink&, const QByteArray&) override {}
    // A write returns once sent; the server's "Write ok" (or "Write failed!") answers for all
    // writes since the last answer. Waits for it as a read waits, at most NetAnswerWaitMs
    // after the last write (then the server is down). True after "Write ok".
    bool confirmWrites(MatrixLink& link) override;

    // --- the network dialog's connect button -----------------------------------------------
    // Client: "Connect" + port + station to the server; LinkOk set.
    void clientConnect();
    // Client: "Disconnect" + station; LinkOk clear.
    void clientDisconnect();
    // Client: the server saves the matrix into path (relative to its installation directory).
    bool clientSave(const QString& path);
    // Server: video interface, open CurrentPort, probe; true when the matrix answered.
    bool serverConnect();
    void serverDisconnect();
    // Closing the program: "Disconnect" + station to the peer when connected.
    void sendCloseDisconnect();

    // Timer2 (server, while a client is connected): "Write ok" two ticks after the last write.
    void Timer2Timer();
    QTimer* Timer2;

    // Dispatches events and reads datagrams until done() holds or ms pass; true when it held.
    bool waitFor(const std::function<bool()>& done, int ms);

    // --- state -----------------------------------------------------------------------------
    QString ServerAddress;          // client: the server copy's address
    QString ClientAddress;          // server: the connected client's address; empty when none
    bool ClientIdle = true;         // client: the last request has been answered
    int WriteAckCounter = 3;        // server: Timer2 ticks since the last write message
    QByteArray ReplyText;           // client: the address of the last read answer
    bool clientConnected() const { return !ClientAddress.isEmpty(); }
    uint8_t mirror(int address) const { return mirror_[static_cast<size_t>(address)]; }
    QUdpSocket* socket() const { return socket_; }
    // Client: the base parameters that follow a connect are still to be read.
    bool baseReadPending() const { return baseReadPending_; }
    // Client: the last wait for "Write ok" ended without one.
    bool writeTimedOut() const { return writeTimedOut_; }
    // Client: the outcome of the last "SAVE:" request.
    enum class SaveState { None, Running, Ok, Failed };
    SaveState saveState() const { return saveState_; }

signals:
    // A line for the network form's list: length, " / " and the datagram's text.
    void datagramListed(const QString& line);
    // The outcome of the last client read for the network form's label.
    void readReported(const QString& text);
    // The network dialog's connection state (Label5) and connected client (Label4).
    void dialogStatus(const QString& text);
    void clientLabel(const QString& text);
    // Connected (station field and line buttons disabled) or not.
    void connectionChanged(bool connected);
    // A request to the server is unanswered (wait cursor) or answered.
    void busyChanged(bool busy);

private:
    void drainSocket();
    void handleDatagram(const QByteArray& data, const QHostAddress& from, quint16 fromPort);
    void serverDatagram(const QByteArray& data, const QHostAddress& from, quint16 fromPort);
    void clientDatagram(const QByteArray& data, const QHostAddress& from, quint16 fromPort);
    void serverSave(const QByteArray& requested);
    void sendTo(const QByteArray& message, const QHostAddress& to, quint16 toPort);
    void refuseSender(const QHostAddress& from, quint16 fromPort);
    void serverDown();
    bool resolve(const QString& host, QHostAddress* address);
    void setIdle(bool idle);
    void readBaseParametersSoon();
    void videoDown();
    void list(const QString& line);
    bool readPiece(int address, int bytes, QByteArray* out);

    MatrixLink& link_;
    LinkClock& clock_;
    QUdpSocket* socket_;
    quint16 port_ = NetDefaultPort;
    QHostAddress bindAddress_{QHostAddress::AnyIPv4};
    QList<QHostAddress> allowed_;
    bool active_ = false;
    SaveRunner saveRunner_;
    bool videoApi_ = false;
    QByteArray videoUser_, videoPassword_;
    std::unique_ptr<VideoApiLibrary> video_;
    std::vector<uint8_t> mirror_;
    bool writeFailed_ = false;      // server: a write since the last acknowledgement failed
    bool processing_ = false;       // server: a request is being performed
    struct Request {
        QByteArray data;
        QHostAddress from;
        quint16 fromPort;
    };
    std::vector<Request> queue_;
    std::function<bool()> stopCheck_;
    QTimer* supervise_;
    quint16 clientPort_ = 0;        // server: the connected client's port
    int64_t lastHeardMs_ = 0;       // server: the client's last request (or its answer)
    int sessionTimeoutS_ = NetSessionTimeoutS;
    int64_t lastWriteMs_ = 0;       // client: the last write sent
    bool writeTimedOut_ = false;
    bool writeAnsweredFailed_ = false;  // client: the server answered "Write failed!"
    bool baseReadPending_ = false;
    SaveState saveState_ = SaveState::None;
    QString resolvedFor_;
    QHostAddress resolved_;
    // client read wait
    int awaitAddress_ = -1;
    int awaitBytes_ = 0;
    bool answered_ = false;
    QByteArray answer_;             // the bytes of the answer that matched
};

}  // namespace kx
