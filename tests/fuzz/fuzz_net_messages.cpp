// The server copy's port-101 receive path, over loopback: a connected client and a stranger
// send datagrams of any content, and well-formed requests with fuzzed fields.
// Rules: a stranger's datagram never reaches the matrix, never takes the connection and never
// ends it; from the client, only a well-formed read, write, connect or disconnect makes the
// server talk to the matrix; a read answer carries exactly the matrix's bytes; no request
// creates a file (no save runner is set, so every SAVE is refused).
#include "link/hex_codec.h"
#include "link/link_ui.h"
#include "link/matrix_link.h"
#include "link/net_link.h"
#include "sim/matrix_sim_engine.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/sim_serial_device.h"
#include "tests/support/virtual_clock.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QNetworkDatagram>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <unistd.h>

using namespace kxfuzz;

namespace {

QCoreApplication* app() {
    static int argc = 1;
    static char name[] = "fuzz_net_messages";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* a = QCoreApplication::instance() ? QCoreApplication::instance()
                                                              : new QCoreApplication(argc, argv);
    return a;
}

int fileCount(const QString& dir) {
    int n = 0;
    for (QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext();
         it.next())
        ++n;
    return n;
}

bool wellFormedRead(const QByteArray& d) {
    return d.size() == 9 && d[0] == '?' && kx::isHexText(d.mid(1, 4)) && kx::isHexText(d.mid(5, 4)) &&
           kx::HexToWord(d.mid(5, 4)) + 1 <= kx::NetMaxReadBytes;
}

bool wellFormedWrite(const QByteArray& d) {
    const QByteArray hex = d.mid(5);
    return d.size() >= 7 && d.size() <= kx::NetMaxDatagram && d[0] == '!' && kx::isHexText(d.mid(1, 4)) &&
           hex.size() % 2 == 0 && kx::isHexText(hex);
}

// What may make the server talk to the matrix when the connected client sends it.
bool mayReachMatrix(const QByteArray& d) {
    if (d.isEmpty() || d.size() > kx::NetMaxDatagram)
        return false;
    return wellFormedRead(d) || wellFormedWrite(d) || d.startsWith("Connect") || d.startsWith("Disconnect");
}

QByteArray hex4(int v) { return kx::WordToHex(v & 0xFFFF); }

struct Setup {
    explicit Setup(const QString& root)
        : link(clock, [this] { return std::make_unique<kxtest::SimSerialDevice>(sim, clock); }, ui, root),
          net(link, clock) {}
    kxtest::VirtualClock clock;
    kxsim::MatrixSimEngine sim;
    kx::SilentLinkUi ui;
    kx::MatrixLink link;
    kx::NetLink net;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    app();
    Input in(data, size);
    Scratch scratch;
    FUZZ_CHECK(scratch.ok(), "no scratch directory");
    const QString install = scratch.path("inst/");
    QDir().mkpath(install);

    // Loopback addresses of this process, so that parallel runs never meet.
    const int pid = static_cast<int>(::getpid());
    const quint16 port = static_cast<quint16>(20000 + pid % 30000);
    const QString base = QStringLiteral("127.202.%1.").arg(1 + pid % 250);
    const QHostAddress serverAddress(base + "1"), clientAddress(base + "2"), strangerAddress(base + "3");

    Setup s(install);
    s.link.ServerMode = true;
    s.net.setPort(port);
    s.net.setBindAddress(serverAddress);
    QString error;
    FUZZ_CHECK(s.net.activate(&error), "the server cannot bind: %s", qPrintable(error));
    s.net.Timer2->stop();
    QUdpSocket client, stranger;
    FUZZ_CHECK(client.bind(clientAddress, port, QAbstractSocket::DontShareAddress), "client bind");
    FUZZ_CHECK(stranger.bind(strangerAddress, port, QAbstractSocket::DontShareAddress), "stranger bind");

    int listed = 0;
    QObject::connect(&s.net, &kx::NetLink::datagramListed, [&listed](const QString&) { ++listed; });
    // Sends one datagram and lets the server take it; false when it never arrived.
    auto deliver = [&](QUdpSocket& from, const QByteArray& d) {
        const int before = listed;
        if (from.writeDatagram(d, serverAddress, port) != d.size())
            return false;
        for (int i = 0; i < 200; ++i) {
            s.net.receivePending();
            if (listed > before)
                return true;
            QCoreApplication::processEvents();
            QThread::usleep(200);
        }
        return false;
    };
    auto received = [](QUdpSocket& socket) {
        QList<QByteArray> r;
        while (socket.hasPendingDatagrams())
            r << socket.receiveDatagram().data();
        return r;
    };
    auto connectClient = [&] {
        // A client's write may have changed the matrix's own station number (0xB8AD); the line
        // is set up as station 12 again before the client connects to it.
        s.sim.poke(1, kx::mem::StationAddr, 0x12);
        FUZZ_CHECK(deliver(client, kx::connectMessage(1, 12)), "the connect never arrived");
        FUZZ_CHECK(s.link.LinkOk && s.net.ClientAddress == clientAddress.toString(), "the client could not connect");
        s.net.Timer2->stop();
        received(client);
    };
    connectClient();
    const int filesAtStart = fileCount(scratch.path());

    for (int steps = 0; steps < 24 && !in.empty(); ++steps) {
        const uint8_t op = in.byte();
        const bool fromStranger = op & 1;
        QByteArray d;
        switch ((op >> 1) % 5) {
        case 0: d = in.chunk(); break;
        // One value a statement, so that the input is read in the same order by every compiler.
        case 1: {
            const QByteArray address = hex4(in.u16());
            d = "?" + address + hex4(in.range(0, kx::NetMaxReadBytes + 2));
            break;
        }
        case 2: {
            const QByteArray address = hex4(in.u16());
            d = "!" + address + kx::bytesToHex(in.chunk().left(kx::NetMaxWriteBytes + 1));
            break;
        }
        case 3: {
            static const char* const prefixes[] = {"SAVE:", "Disconnect", "Connect", "?", "!"};
            d = QByteArray(prefixes[in.byte() % 5]);
            d += in.chunk();
            break;
        }
        default: d = in.chunk().repeated(in.byte() % 4 + 1); break;
        }
        if (d.isEmpty())
            continue;
        if (!s.link.LinkOk)
            connectClient();

        const int framesBefore = s.sim.commandFramesSeen();
        const QString clientBefore = s.net.ClientAddress;
        const bool linkBefore = s.link.LinkOk;
        FUZZ_CHECK(deliver(fromStranger ? stranger : client, d), "a datagram of %lld bytes never arrived",
                   (long long)d.size());
        if (fromStranger || !mayReachMatrix(d))
            FUZZ_CHECK(s.sim.commandFramesSeen() == framesBefore, "%s datagram reached the matrix: %s",
                       fromStranger ? "a stranger's" : "a malformed", d.toPercentEncoding().constData());
        if (fromStranger) {
            FUZZ_CHECK(s.net.ClientAddress == clientBefore && s.link.LinkOk == linkBefore,
                       "a stranger changed the connection: %s", d.toPercentEncoding().constData());
            received(stranger);
        }
        // A read answer holds the matrix's bytes. Checked before the next request can change them.
        QList<QByteArray> answers = received(client);
        if (!fromStranger && wellFormedRead(d)) {
            for (int i = 0; i < 100 && answers.isEmpty(); ++i) {
                QThread::usleep(200);
                answers = received(client);
            }
        }
        for (const QByteArray& answer : answers) {
            if (!answer.startsWith('*') || answer.size() < 5)
                continue;
            const int address = kx::HexToWord(answer.mid(1, 4));
            const QByteArray bytes = answer.mid(5);
            for (qsizetype i = 0; i < bytes.size() && address + i <= 0xFFFF; ++i)
                FUZZ_CHECK(static_cast<uint8_t>(bytes[i]) == s.sim.peek(1, static_cast<uint16_t>(address + i)),
                           "read answer byte %lld at %04X is not the matrix's", (long long)i, address);
        }
    }
    FUZZ_CHECK(fileCount(scratch.path()) == filesAtStart, "a request created a file");
    return 0;
}
