// Two copies of the program in one test process: a server on an in-process simulated matrix
// and a client, each with its own link state and its own port-101 socket on a loopback address
// of its own. The port comes from the process id, so tests running in parallel never meet.
#pragma once

#include "link/net_link.h"
#include "tests/link/link_fixture.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kxtest {

// Port and loopback addresses of one test: server, client and a stranger.
struct NetAddresses {
    quint16 port;
    QString server, client, stranger;
};

inline NetAddresses netAddresses() {
    static int next = 0;
    const int pid = static_cast<int>(::getpid());
    const int b = 1 + pid % 250;
    const int x = 1 + 4 * (next++ % 60);
    const QString base = QStringLiteral("127.201.%1.").arg(b);
    return {static_cast<quint16>(20000 + pid % 30000), base + QString::number(x), base + QString::number(x + 1),
            base + QString::number(x + 2)};
}

// A link UI that records the status line and messages and runs a hook where the window would
// run its events.
class NetUi final : public kx::LinkUi {
public:
    void showMessage(const QString& text) override { messages << text; }
    void setStatusText(const QString& text) override { statusTexts << text; }
    void keepAlive() override {
        if (hook)
            hook();
    }
    QStringList messages, statusTexts;
    std::function<void()> hook;
};

// The server copy: its link reaches the simulated matrix on any COM number.
struct ServerPeer {
    explicit ServerPeer(const NetAddresses& a)
        : link(clock, [this] {
              auto d = std::make_unique<SimSerialDevice>(sim, clock);
              dev = d.get();
              return d;
          }, ui, dir.path() + "/"),
          net(link, clock) {
        link.ServerMode = true;
        net.setPort(a.port);
        net.setBindAddress(QHostAddress(a.server));
        QObject::connect(&net, &kx::NetLink::datagramListed, [this](const QString& l) { lines << l; });
    }
    QTemporaryDir dir;
    VirtualClock clock;
    kxsim::MatrixSimEngine sim;
    NetUi ui;
    SimSerialDevice* dev = nullptr;
    kx::MatrixLink link;
    kx::NetLink net;
    QStringList lines;
};

// The client copy: no serial port; its waits let the server answer.
struct ClientPeer {
    explicit ClientPeer(const NetAddresses& a)
        : link(clock, [] { return std::unique_ptr<kx::SerialDevice>(); }, ui, dir.path() + "/"), net(link, clock) {
        link.ClientMode = true;
        link.setClientTransport(&net);
        net.setPort(a.port);
        net.setBindAddress(QHostAddress(a.client));
        net.ServerAddress = a.server;
        QObject::connect(&net, &kx::NetLink::datagramListed, [this](const QString& l) { lines << l; });
        QObject::connect(&net, &kx::NetLink::dialogStatus, [this](const QString& t) { dialog << t; });
    }
    QTemporaryDir dir;
    VirtualClock clock;
    NetUi ui;
    kx::MatrixLink link;
    kx::NetLink net;
    QStringList lines;
    QStringList dialog;
};

// A copy of a third program on the same port: sends what a test tells it and keeps what comes.
struct Stranger {
    bool bind(const NetAddresses& a) {
        port = a.port;
        return socket.bind(QHostAddress(a.stranger), a.port, QAbstractSocket::DontShareAddress);
    }
    void send(const QByteArray& data, const QString& to) { socket.writeDatagram(data, QHostAddress(to), port); }
    QList<QByteArray> received() {
        QList<QByteArray> r;
        while (socket.hasPendingDatagrams())
            r << socket.receiveDatagram().data();
        return r;
    }
    QUdpSocket socket;
    quint16 port = 0;
};

// A server copy and a client copy on loopback addresses of their own. While the client waits
// for an answer, the server copy runs and the client's time goes on. Skips the test when the
// port is taken.
class LoopbackPeers : public ::testing::Test {
protected:
    void SetUp() override {
        a = netAddresses();
        server = std::make_unique<ServerPeer>(a);
        client = std::make_unique<ClientPeer>(a);
        QString e1, e2;
        if (!server->net.activate(&e1) || !client->net.activate(&e2))
            GTEST_SKIP() << "loopback port not available: " << qPrintable(e1 + e2);
        client->ui.hook = [this] {
            server->net.receivePending();
            client->clock.advance(20);
        };
    }

    // Lets both copies take their datagrams until done() holds; false when it never did.
    // turns 0: pumpTurns.
    bool pump(const std::function<bool()>& done, int turns = 0) {
        for (int i = 0; i < (turns > 0 ? turns : pumpTurns); ++i) {
            QCoreApplication::processEvents();
            server->net.receivePending();
            client->net.receivePending();
            if (done())
                return true;
            QThread::msleep(2);
        }
        return false;
    }

    int pumpTurns = 200;
    NetAddresses a;
    std::unique_ptr<ServerPeer> server;
    std::unique_ptr<ClientPeer> client;
};

}  // namespace kxtest
