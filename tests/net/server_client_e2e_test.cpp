// kxctl serve and kxctl --client as two processes on two loopback addresses, the server's COM3
// being kx_matrix_sim on a pseudo-terminal.
#include "tests/net/net_support.h"
#include "tests/support/processes.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QFile>

using namespace kxtest;

namespace {

// Returns true only when the file opened and took the full length. The QFile closes on return, so
// the data is on disk before a child process is started to read it.
bool writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// SetUp prepares two installations and starts the simulator, and each test then calls startServer
// itself. Both directories get a kx_site.ini with the same port, so server and client can run on
// one machine only because each binds an address of its own.
class ServerClientProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        const NetAddresses n = netAddresses();
        port = n.port;
        const int pid = static_cast<int>(::getpid());
        // Keeps these processes on 127.202.x, apart from the 127.201.x addresses of
        // netAddresses(), whose port they share. With process id 1234, x is 1 + 1234 % 250 = 235
        // and the port is 21234.
        const QString base = QStringLiteral("127.202.%1.").arg(1 + pid % 250);
        serverAddress = base + "1";
        clientAddress = base + "2";
        serverDir = server.path() + "/";
        clientDir = client.path() + "/";
        const QByteArray site = "[network]\nport=" + QByteArray::number(port) + "\n";
        ASSERT_TRUE(writeFile(serverDir + "kx_site.ini", site));
        ASSERT_TRUE(writeFile(clientDir + "kx_site.ini", site));

        // A parameter set with a pattern in every byte, station 12, a first-generation type.
        set.resize(0x6800);
        // The factor 7 is odd, so 256 neighbouring bytes all differ and a block that is shifted or
        // swapped within that span shows in the comparison. The values start 3, 10, 17; k = 37
        // gives 262, which wraps to 6.
        for (int k = 0; k < set.size(); ++k)
            set[k] = static_cast<char>((k * 7 + 3) & 0xFF);
        // The set begins at matrix address 0x9800, so an address less 0x9800 is its index in the
        // array. These two bytes must follow the loop, which would overwrite them. The station is
        // kept as its decimal digits in hex: 0x12 is station 12.
        set[kx::mem::StationAddr - 0x9800] = 0x12;
        set[kx::mem::MatrixTypeAddr - 0x9800] = 3;
        ASSERT_TRUE(writeFile(serverDir + "pattern.dat", set));
        QString why;
        ASSERT_TRUE(sim.start({"--link", serverDir + "COM3", "--load", serverDir + "pattern.dat", "--station", "12",
                               "--type", "3"},
                              &why))
            << qPrintable(why);
    }

    // kxctl serve in its own process, ready when it has printed its ready line.
    bool startServer(QString* why) {
        serve.setProgram(QStringLiteral(KXCTL_PATH));
        serve.setArguments({"--dir", serverDir, "--bind", serverAddress, "serve"});
        serve.start();
        if (!serve.waitForStarted(5000)) {
            *why = serve.errorString();
            return false;
        }
        // The ready line may arrive in pieces, so output is collected until a newline is there.
        // The 5 seconds apply to each piece, not to the whole start.
        while (!serveOut.contains('\n')) {
            if (!serve.waitForReadyRead(5000)) {
                *why = "no ready line: " + QString::fromLocal8Bit(serve.readAllStandardError());
                return false;
            }
            serveOut += serve.readAllStandardOutput();
        }
        // Checks the address and port that were really bound. A different first line gives false
        // with *why left empty, so a caller that wants to see the cause has to print serveOut too.
        return serveOut.startsWith("ready " + serverAddress.toLatin1() + ":" + QByteArray::number(port));
    }

    CliRun client_(const QStringList& command) {
        return kxctl(QStringList{"--dir", clientDir, "--bind", clientAddress, "--client", serverAddress, "--line", "3",
                                 "--station", "12"} +
                     command);
    }

    // Runs also after a failed ASSERT, so the server does not outlive its test. A test that has
    // already stopped the server finds it NotRunning here and nothing is sent.
    void TearDown() override {
        if (serve.state() != QProcess::NotRunning) {
            serve.terminate();
            if (!serve.waitForFinished(5000))
                serve.kill();
        }
    }

    quint16 port = 0;
    QString serverAddress, clientAddress;
    QTemporaryDir server, client;
    QString serverDir, clientDir;
    QByteArray set;
    // The processes are declared after the temporary directories and are therefore destroyed
    // before them, so the directories are removed last.
    SimProcess sim;
    QProcess serve;
    // All standard output of the server so far. startServer begins it and a test appends the rest
    // once the server has stopped.
    QByteArray serveOut;
};

}  // namespace

TEST_F(ServerClientProcesses, ClientDownloadsTheSimulatorsSetThroughTheServer) {
    QString why;
    ASSERT_TRUE(startServer(&why)) << qPrintable(why) << serveOut.constData();

    const CliRun base = client_({"base"});
    ASSERT_EQ(base.exitCode, 0) << qPrintable(base.err);
    EXPECT_TRUE(base.out.contains("station=12 type=3")) << qPrintable(base.out);

    const QString file = clientDir + "got.dat";
    const CliRun r = client_({"download", file});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray got = f.readAll();
    ASSERT_EQ(got.size(), set.size());
    // All but the clock bytes at 0xFFF8..0xFFFF, which the simulated matrix keeps running.
    EXPECT_EQ(got.left(0x6800 - 8), set.left(0x6800 - 8));

    // A write lands (the server acknowledges it) and reads back.
    const CliRun w = client_({"write", "B860", "A1B2"});
    ASSERT_EQ(w.exitCode, 0) << qPrintable(w.err);
    // The second figure is the last offset, not a count: 0001 asks for two bytes, B860 and B861,
    // which is what the write of A1B2 filled.
    const CliRun back = client_({"read", "B860", "0001"});
    ASSERT_EQ(back.exitCode, 0) << qPrintable(back.err);
    EXPECT_EQ(back.out.trimmed(), "A1 B2");

    // An upload lands completely (writes acknowledged with "Write ok") and downloads back.
    QByteArray second = set;
    // Alters every fifth byte, so the upload cannot pass by leaving the old set in place. The loop
    // ends at 0x6700 because 0x9800 + 0x6700 is 0xFF00, the first address an upload leaves out.
    for (int k = 0; k < 0x6700; k += 5)
        second[k] = static_cast<char>(second[k] ^ 0x5A);
    // Station and type are set again in case the loop hit them; the following commands still
    // address station 12.
    second[kx::mem::StationAddr - 0x9800] = 0x12;
    second[kx::mem::MatrixTypeAddr - 0x9800] = 3;
    ASSERT_TRUE(writeFile(clientDir + "second.dat", second));
    const CliRun up = client_({"upload", clientDir + "second.dat"});
    ASSERT_EQ(up.exitCode, 0) << qPrintable(up.err);
    const CliRun again = client_({"download", clientDir + "again.dat"});
    ASSERT_EQ(again.exitCode, 0) << qPrintable(again.err);
    QFile g(clientDir + "again.dat");
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    // 0xFF00..0xFFFF is never uploaded.
    EXPECT_EQ(g.readAll().left(0x6700), second.left(0x6700));

    // The server lists every datagram as the network form does, and stops on SIGTERM.
    serve.terminate();
    ASSERT_TRUE(serve.waitForFinished(5000));
    EXPECT_EQ(serve.exitCode(), 0);
    // Read after the process has ended, so the list is complete down to the last disconnect.
    serveOut += serve.readAllStandardOutput();
    EXPECT_TRUE(serveOut.contains("11 / Connect0312\n")) << serveOut.constData();
    // Each line is the datagram's length and its text. "?980000FF" has 9 characters and asks for
    // 256 bytes from 9800 (last offset 00FF); "!B860A1B2" is the write above, with the data as hex
    // pairs.
    EXPECT_TRUE(serveOut.contains("9 / ?980000FF\n"));
    EXPECT_TRUE(serveOut.contains("9 / !B860A1B2\n"));
    EXPECT_TRUE(serveOut.contains("12 / Disconnect12\n"));
}

TEST_F(ServerClientProcesses, AClientWhoseLineHasNoMatrixFailsAndFreesTheServer) {
    QString why;
    ASSERT_TRUE(startServer(&why)) << qPrintable(why);
    // No matrix on COM4: the server says so and the client fails with exit status 1.
    const CliRun r = kxctl({"--dir", clientDir, "--bind", clientAddress, "--client", serverAddress, "--line", "4",
                            "--station", "12", "probe"},
                           60000);
    // Status 1 is a command that failed on a running server; a server that cannot start gives 2,
    // as ServeReportsAPortItCannotBind expects.
    EXPECT_EQ(r.exitCode, 1) << qPrintable(r.err);
    EXPECT_TRUE(r.err.startsWith("kxctl: the server at")) << qPrintable(r.err);
    // The server is free again afterwards.
    const CliRun ok = client_({"probe"});
    EXPECT_EQ(ok.exitCode, 0) << qPrintable(ok.err);
}

TEST(ServerClientCli, ServeReportsAPortItCannotBind) {
    QTemporaryDir dir;
    QUdpSocket holder;
    const int pid = static_cast<int>(::getpid());
    const QString address = QStringLiteral("127.203.%1.1").arg(1 + pid % 250);
    const quint16 port = static_cast<quint16>(20000 + pid % 30000);
    // The socket must be bound before kxctl starts and stay open until it has ended, since it is
    // what makes the server's own bind fail.
    ASSERT_TRUE(holder.bind(QHostAddress(address), port));
    ASSERT_TRUE(writeFile(dir.path() + "/kx_site.ini", "[network]\nport=" + QByteArray::number(port) + "\n"));
    const CliRun r = kxctl({"--dir", dir.path(), "--bind", address, "--com", "1", "serve"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("UDP port %1 on %2 cannot be bound").arg(port).arg(address))) << qPrintable(r.err);
}

TEST_F(ServerClientProcesses, ServeStopsOnSigtermAlsoInABacklog) {
    QString why;
    ASSERT_TRUE(startServer(&why)) << qPrintable(why);
    QUdpSocket c;
    // The test itself plays the client here, sending raw datagrams from the client's address and
    // port. No kxctl client runs in this test, so the address is free.
    ASSERT_TRUE(c.bind(QHostAddress(clientAddress), port, QAbstractSocket::DontShareAddress));
    // Takes datagrams until one matches or the time is up. It returns at the first match and
    // leaves the rest in the socket, so the next call goes on from there.
    auto until = [&](const std::function<bool(const QByteArray&)>& match, int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (c.hasPendingDatagrams() || c.waitForReadyRead(50)) {
                while (c.hasPendingDatagrams())
                    if (match(c.receiveDatagram().data()))
                        return true;
            }
        }
        return false;
    };
    c.writeDatagram("Connect0312", QHostAddress(serverAddress), port);
    ASSERT_TRUE(until([](const QByteArray& d) { return d == kx::netmsg::ConnectOk; }, 20000));
    // A backlog of reads of 314 bytes each.
    constexpr int Requests = 150;
    // 0139 is the last offset 313, hence 314 bytes. With the five characters "*9800" an answer is
    // 319 bytes long.
    for (int i = 0; i < Requests; ++i)
        c.writeDatagram("?98000139", QHostAddress(serverAddress), port);
    int answered = 0;
    // Three answers show that the server is in the middle of the backlog when it is told to stop.
    // The && counts only read answers, not other datagrams.
    ASSERT_TRUE(until([&](const QByteArray& d) { return d.startsWith("*9800") && ++answered >= 3; }, 20000));
    QElapsedTimer t;
    t.start();
    serve.terminate();
    ASSERT_TRUE(serve.waitForFinished(10000));
    const qint64 stopMs = t.elapsed();
    EXPECT_EQ(serve.exitCode(), 0);
    // The function never reports a match, so until() runs its full 200 ms and counts the answers
    // that were sent before the server ended. This comes after stopMs is taken, so it does not
    // lengthen the measured time.
    until([&](const QByteArray& d) {
        answered += d.startsWith("*9800");
        return false;
    }, 200);
    RecordProperty("stop_ms", static_cast<int>(stopMs));
    // It stopped after the request under way, not after the whole backlog.
    EXPECT_LT(answered, Requests);
    // The wait above allows 10 seconds, so a stop that takes between 2 and 10 fails here, with its
    // time recorded, and not there.
    EXPECT_LT(stopMs, 2000);
}

// A server that takes the client's writes and answers its reads for a while but never
// acknowledges a write, then goes away: the client's upload reports no block as written.
TEST(ServerClientCli, AnUploadCountsOnlyBlocksTheServerAcknowledged) {
    QTemporaryDir dir;
    const int pid = static_cast<int>(::getpid());
    const QString base = QStringLiteral("127.204.%1.").arg(1 + pid % 250);
    const QString serverAddress = base + "1", clientAddress = base + "2";
    const quint16 port = static_cast<quint16>(20000 + pid % 30000);
    ASSERT_TRUE(writeFile(dir.path() + "/kx_site.ini", "[network]\nport=" + QByteArray::number(port) + "\n"));
    ASSERT_TRUE(writeFile(dir.path() + "/set.dat", QByteArray(0x6800, '\x01')));
    QUdpSocket fake;
    // Bound before the client starts, so that its first "Connect" finds a receiver.
    ASSERT_TRUE(fake.bind(QHostAddress(serverAddress), port, QAbstractSocket::DontShareAddress));

    QProcess client;
    client.start(QStringLiteral(KXCTL_PATH), {"--dir", dir.path(), "--bind", clientAddress, "--client", serverAddress,
                                              "--line", "3", "--station", "12", "upload", dir.path() + "/set.dat"});
    ASSERT_TRUE(client.waitForStarted(5000));
    int reads = 0, writes = 0;
    QElapsedTimer t;
    t.start();
    while (client.state() != QProcess::NotRunning && t.elapsed() < 60000) {
        // Paces the loop and lets QProcess notice the end of the client; without it state() would
        // not change.
        client.waitForFinished(5);
        while (fake.hasPendingDatagrams()) {
            const QNetworkDatagram d = fake.receiveDatagram();
            const QByteArray m = d.data();
            // Answers go to the sender's address but to the fixed port, which the client copy is
            // bound to as well.
            auto answer = [&](const QByteArray& a) { fake.writeDatagram(a, d.senderAddress(), port); };
            // A connect is accepted, a write only counted, and the first 40 reads get zeros of the
            // length asked for: "?980000FF" is answered by "*9800" and 0xFF + 1 = 256 bytes. From
            // the 41st read on there is silence.
            if (m.startsWith("Connect"))
                answer(kx::netmsg::ConnectOk);
            else if (m.startsWith("!"))
                ++writes;
            else if (m.startsWith("?") && m.size() == 9 && ++reads <= 40)  // then it is gone
                answer("*" + m.mid(1, 4) + QByteArray(kx::HexToWord(m.mid(5, 4)) + 1, '\0'));
        }
    }
    ASSERT_EQ(client.state(), QProcess::NotRunning);
    const QString err = QString::fromLocal8Bit(client.readAllStandardError());
    EXPECT_EQ(client.exitCode(), 1) << qPrintable(err);
    // Without this check the test would also pass if the client gave up before it wrote anything,
    // since zero good blocks would then be no news.
    EXPECT_GT(writes, 0);
    EXPECT_TRUE(err.contains("after 0 good blocks")) << qPrintable(err);
}
