// Server and client copies over real loopback sockets, in one process: the server on an
// in-process simulated matrix, the client reaching it through the server.
#include "tests/net/net_support.h"

#include "editors/matrix_access.h"
#include "persist/data_files.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>

using namespace kxtest;

namespace {

// n bytes as hex pairs, so 2 * n characters. Byte i is seed + 7 * i modulo 256: fill(200, 3)
// begins with 0x03, 0x0A, 0x11. Neighbours differ, so a piece put in the wrong place is noticed.
QByteArray fill(int n, int seed) {
    QByteArray hex;
    for (int i = 0; i < n; ++i)
        hex += kx::ByteToHex(static_cast<uint8_t>(seed + 7 * i));
    return hex;
}

}  // namespace

// --- the message codec ----------------------------------------------------------------------

TEST(ServerClientCodec, ConnectMessageCarriesTwoDigitPortAndStation) {
    // The port is padded to two digits and the station is not, so the reader takes two digits for
    // the port and whatever follows for the station: "053" is port 5, station 3.
    EXPECT_EQ(kx::connectMessage(5, 12), QByteArray("Connect0512"));
    EXPECT_EQ(kx::connectMessage(5, 3), QByteArray("Connect053"));
    EXPECT_EQ(kx::connectMessage(17, 98), QByteArray("Connect1798"));

    struct Case {
        const char* datagram;
        bool ok;
        int port, station;
    };
    // After "Connect" come two port digits and one or two station digits. Port 20 and station 98
    // are still accepted; port 0, station 0 and the pair 21 and 99 are refused, as are a missing
    // station, a third station digit and a character that is no digit.
    const Case cases[] = {
        {"Connect0512", true, 5, 12}, {"Connect053", true, 5, 3},  {"Connect2098", true, 20, 98},
        {"Connect05", false, 0, 0},   {"Connect05123", false, 0, 0}, {"Connect2199", false, 0, 0},
        {"Connect0500", false, 0, 0}, {"Connect0x12", false, 0, 0}, {"Connect0099", false, 0, 0},
        {"Konnect0512", false, 0, 0},
    };
    for (const Case& c : cases) {
        // Both start at -1, which no accepted message yields, so a parser that returns true
        // without setting them is caught. After a refusal their values are not looked at.
        int port = -1, station = -1;
        EXPECT_EQ(kx::parseConnect(c.datagram, &port, &station), c.ok) << c.datagram;
        if (c.ok) {
            EXPECT_EQ(port, c.port) << c.datagram;
            EXPECT_EQ(station, c.station) << c.datagram;
        }
    }
}

TEST(ServerClientCodec, SavePathStaysInsideTheInstallation) {
    QTemporaryDir install, outside;
    ASSERT_TRUE(QDir(install.path()).mkdir("SETS"));
    // Two ways out by link: "out" is a directory that leads elsewhere, "linked.dat" a file name
    // that does. The target x.dat is never created, so a link must be refused even when it points
    // to nothing.
    ASSERT_TRUE(QFile::link(outside.path(), install.path() + "/out"));
    ASSERT_TRUE(QFile::link(outside.path() + "/x.dat", install.path() + "/linked.dat"));
    // Accepted paths come back in canonical form. Comparing with install.path() would fail where
    // the temporary directory is itself reached through a link.
    const QString base = QFileInfo(install.path()).canonicalFilePath();
    struct Case {
        QString requested;
        QString expected;  // empty: refused
    };
    const Case cases[] = {
        {"A.dat", base + "/A.dat"},
        {"SETS\\A.dat", base + "/SETS/A.dat"},
        {"SETS/B.DAT", base + "/SETS/B.DAT"},
        {"../x.dat", {}},
        {"SETS/../../x.dat", {}},
        {"/tmp/x.dat", {}},
        {outside.path() + "/x.dat", {}},
        {"C:\\x.dat", {}},
        {"out/x.dat", {}},
        {"linked.dat", {}},
        {"A.txt", {}},
        {".dat", {}},
        {"NOSUCHDIR/A.dat", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        QString why;
        EXPECT_EQ(kx::resolveSavePath(install.path() + "/", c.requested, &why), c.expected) << qPrintable(c.requested);
        if (c.expected.isEmpty())
            EXPECT_FALSE(why.isEmpty()) << qPrintable(c.requested);
    }
}

// --- two copies on loopback -----------------------------------------------------------------

class ServerClientLoopback : public LoopbackPeers {
protected:
    // GTEST_SKIP in the base class only leaves the base's SetUp, so this one has to ask
    // IsSkipped() before it goes on. The poke makes the simulated matrix station 12, the one
    // connectClient() asks for.
    void SetUp() override {
        LoopbackPeers::SetUp();
        if (IsSkipped())
            return;
        server->sim.poke(1, kx::mem::StationAddr, 0x12);
    }

    // The condition never holds, so all 10 turns run, 20 ms or more. Used before checking that
    // something did not arrive, or to let a message that was just sent come in.
    void settle() {
        pump([] { return false; }, 10);
    }

    void connectClient() {
        client->link.CurrentPort = 5;
        client->link.StationNumber = 12;
        client->net.clientConnect();
        ASSERT_TRUE(pump([this] {
            return client->dialog.contains("Es.12 connected!") && !client->net.baseReadPending();
        })) << qPrintable(server->lines.join('\n'));
        // Timer2 is ticked by hand where a test needs it.
        server->net.Timer2->stop();
    }

    // A listed line is the length, " / " and the text, for example "8 / Write ok". Matching from
    // the separator to the end counts whole messages only, not longer ones that merely end the
    // same way.
    int receivedCount(const QString& text) const {
        return static_cast<int>(std::count_if(client->lines.begin(), client->lines.end(),
                                              [&](const QString& l) { return l.endsWith(" / " + text); }));
    }

};

TEST_F(ServerClientLoopback, ConnectTakesLineAndStationAndReadsBaseParameters) {
    // Set before connecting, because the client reads its base parameters as part of the connect.
    server->sim.poke(1, kx::mem::CameraCountAddr, 48);
    server->sim.poke(1, kx::mem::CameraCountAddr + 1, 9);
    connectClient();
    EXPECT_TRUE(server->lines.contains("11 / Connect0512"));
    EXPECT_EQ(server->link.CurrentPort, 5);
    EXPECT_EQ(server->link.StationNumber, 12);
    EXPECT_TRUE(server->link.LinkOk);
    EXPECT_EQ(server->net.ClientAddress, a.client);
    EXPECT_TRUE(client->link.LinkOk);
    EXPECT_TRUE(client->ui.statusTexts.contains(" Es.12 ok!"));
    // The client's base parameters came through the server.
    EXPECT_EQ(client->link.CameraCount, 48);
    EXPECT_EQ(client->link.MonitorCount, 9);
    EXPECT_EQ(client->link.StationNumber, 12);
}

TEST_F(ServerClientLoopback, ClientReadFillsMirrorAndEndsTheWait) {
    connectClient();
    const uint8_t bytes[] = {0x11, 0x22, 0x33, 0x44};
    for (int i = 0; i < 4; ++i)
        server->sim.poke(1, static_cast<uint16_t>(0xB85E + i), bytes[i]);
    QString report;
    QObject::connect(&client->net, &kx::NetLink::readReported, [&](const QString& t) { report = t; });
    const int64_t before = client->clock.nowMs();
    // 0003 is the last offset, so four bytes from B85E to B861 are asked for. The call returns
    // when the answer is in, while the hook lets the server run and moves the client's clock by 20
    // ms a turn.
    client->link.ReadMatrixBlock(0xB85E, "0003", 1);
    EXPECT_FALSE(client->link.BlockFailed);
    EXPECT_TRUE(client->link.LinkOk);
    // Time here is the client's virtual clock. Less than the full wait means that the answer ended
    // it, not the time-out.
    EXPECT_LT(client->clock.nowMs() - before, kx::NetAnswerWaitMs);
    EXPECT_TRUE(report.startsWith("B85E***")) << qPrintable(report);
    for (int i = 0; i < 4; ++i) {
        // One answer fills two places: the mirror by matrix address and ReceiveBuffer by offset
        // from the start of the block.
        EXPECT_EQ(client->net.mirror(0xB85E + i), bytes[i]);
        EXPECT_EQ(client->link.ReceiveBuffer[i], bytes[i]);
    }
    EXPECT_TRUE(server->lines.contains("9 / ?B85E0003"));
}

TEST_F(ServerClientLoopback, LongBlocksTravelInPiecesThatFitADatagram) {
    connectClient();
    // 200 bytes written (more than one datagram carries) and 400 bytes read back.
    const QByteArray hex = fill(200, 3);
    // A datagram of 319 bytes holds "!", four address digits and 157 hex pairs. 200 bytes would
    // need 405 characters, so the write has to be split.
    client->link.WriteMatrixBlock(0xC000, hex, 1);
    EXPECT_FALSE(client->link.BlockFailed);
    // A client's write returns once it is sent, so the test waits for the last byte, at C0C7,
    // before it compares. That byte is 3 + 7 * 199 = 1396, or 0x74 modulo 256, and so differs from
    // the zero the memory held.
    ASSERT_TRUE(pump([&] { return server->sim.peek(1, 0xC000 + 199) == kx::HexToByte(hex.right(2)); }));
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(server->sim.peek(1, static_cast<uint16_t>(0xC000 + i)), kx::HexToByte(hex.mid(2 * i, 2))) << i;
    for (int i = 200; i < 400; ++i)
        server->sim.poke(1, static_cast<uint16_t>(0xC000 + i), static_cast<uint8_t>(i));
    // 018F is 399, hence 400 bytes. Answers carry plain bytes, not hex pairs, so one datagram
    // holds up to 314 and this read too needs more than one.
    client->link.ReadMatrixBlock(0xC000, "018F", 1);
    ASSERT_FALSE(client->link.BlockFailed);
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(client->link.ReceiveBuffer[i], server->sim.peek(1, static_cast<uint16_t>(0xC000 + i))) << i;
}

TEST_F(ServerClientLoopback, ThreeQuickWritesGiveOneWriteOkTwoTicksLater) {
    connectClient();
    client->link.WriteMatrixBlock(0xB85E, "0A", 1);
    client->link.WriteMatrixBlock(0xB85F, "0B", 1);
    client->link.WriteMatrixBlock(0xB860, "0C", 1);
    // The client stays busy after its writes have been sent. Only the server's word on them,
    // checked at the end of this test, makes it idle again.
    EXPECT_FALSE(client->net.ClientIdle);
    ASSERT_TRUE(pump([&] { return server->sim.peek(1, 0xB860) == 0x0C; }));
    EXPECT_EQ(server->sim.peek(1, 0xB85E), 0x0A);
    EXPECT_EQ(server->sim.peek(1, 0xB85F), 0x0B);
    std::vector<int> seen;
    // Each tick is followed by settle(), so a message sent on that tick is counted under it and
    // not under the next.
    for (int tick = 1; tick <= 5; ++tick) {
        server->net.Timer2Timer();
        settle();
        seen.push_back(receivedCount("Write ok"));
    }
    // The counter runs 0, 1, 2 after the last write: the tick that finds 2 sends, once.
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 1, 1}));
    EXPECT_TRUE(client->net.ClientIdle);
    EXPECT_TRUE(client->link.LinkOk);
}

TEST_F(ServerClientLoopback, AFailedWriteIsNotAcknowledgedAsWritten) {
    connectClient();
    server->link.ClosePort();  // the matrix can no longer be reached
    client->link.WriteMatrixBlock(0xB85E, "0A", 1);
    ASSERT_TRUE(pump([&] { return server->lines.contains("write B85E failed"); }));
    // An acknowledgement would be due on the third tick, as the test of three quick writes shows.
    // Running three makes its absence mean something.
    for (int tick = 0; tick < 3; ++tick)
        server->net.Timer2Timer();
    ASSERT_TRUE(pump([&] { return client->net.ClientIdle; }));
    EXPECT_EQ(receivedCount("Write ok"), 0);
    EXPECT_EQ(receivedCount("Write failed!"), 1);
    // A failed write also ends the client's good link state, not just the write.
    EXPECT_FALSE(client->link.LinkOk);
}

// An editor's round over a server copy: the writes return once sent, and the round counts
// them as written only after the server's "Write ok". "Write failed!" or no answer within the
// wait leaves them unconfirmed: may or may not have landed, never reported as written.
TEST_F(ServerClientLoopback, AnEditorsWritesCountOnlyOnceTheServerConfirmsThem) {
    connectClient();
    // While the client waits, the server takes its datagrams and its Timer2 ticks.
    client->ui.hook = [this] {
        server->net.receivePending();
        server->net.Timer2Timer();
        client->clock.advance(20);
    };
    {
        SCOPED_TRACE("the server's matrix stores the writes");
        kx::MatrixAccess access(client->link);
        // The length is given explicitly, so the array is made of exactly these bytes and not of a
        // string up to its terminator.
        access.write(0xB85E, QByteArray("\x0A\x0B", 2));
        access.write(0xC000, QByteArray(20, '\x5A'));
        // Waits for the server's word by running the hook above. Until this returns true,
        // written() only says what has been sent.
        EXPECT_TRUE(access.confirmWrites());
        EXPECT_FALSE(access.failed());
        // The two writes are counted separately, though a single "Write ok" answers for both.
        EXPECT_EQ(access.written().size(), 2u);
        EXPECT_TRUE(access.unconfirmed().empty());
        EXPECT_EQ(server->sim.peek(1, 0xB85F), 0x0B);
        EXPECT_EQ(server->sim.peek(1, 0xC013), 0x5A);
        EXPECT_EQ(receivedCount("Write ok"), 1);
    }
    {
        SCOPED_TRACE("the server's matrix does not answer the write");
        server->sim.setSilent(true);
        kx::MatrixAccess access(client->link);
        access.write(0xC100, QByteArray(20, '\x33'));
        ASSERT_EQ(access.written().size(), 1u);  // sent; not yet known to have landed
        EXPECT_FALSE(access.confirmWrites());
        EXPECT_TRUE(access.writeFailed());
        EXPECT_TRUE(access.written().empty());
        ASSERT_EQ(access.unconfirmed().size(), 1u);
        // The caller learns which range is in doubt, here 20 bytes from C100, and the report names
        // that address for the user.
        EXPECT_EQ(access.unconfirmed()[0].address, 0xC100);
        EXPECT_EQ(access.unconfirmed()[0].bytes, 20);
        EXPECT_EQ(receivedCount("Write failed!"), 1);
        const QString report = access.failureReport(kx::LanguageText());
        EXPECT_TRUE(report.contains("C100")) << qPrintable(report);
        // A LanguageText made without arguments gives German text. fromUtf8 is needed for the
        // umlaut.
        EXPECT_TRUE(report.contains(QString::fromUtf8("nicht bestätigt"))) << qPrintable(report);
        server->sim.setSilent(false);
    }
}

TEST_F(ServerClientLoopback, AnUnansweredWriteIsUnconfirmedAfterTheWait) {
    connectClient();
    // Replacing the hook is enough to silence the server, because during a client's wait it runs
    // only from there. The clock moves 100 ms a turn, so the test does not spend the wait in real
    // time.
    client->ui.hook = [this] { client->clock.advance(100); };  // the server never answers
    kx::MatrixAccess access(client->link);
    access.write(0xB85E, QByteArray("\x0A", 1));
    const int64_t before = client->clock.nowMs();
    EXPECT_FALSE(access.confirmWrites());
    // One hook step of 100 ms is allowed as tolerance below the full wait.
    EXPECT_GE(client->clock.nowMs() - before, kx::NetAnswerWaitMs - 100);
    EXPECT_TRUE(client->net.writeTimedOut());
    EXPECT_TRUE(access.written().empty());
    EXPECT_EQ(access.unconfirmed().size(), 1u);
    EXPECT_TRUE(client->ui.statusTexts.contains("Server down!"));
}

// A session the server ended (its operator's "Disconnect!", its session time-out) is over for
// the dialogs that read in it: their writes are refused and nothing is sent, also once the
// client has connected again to the same line and station.
TEST_F(ServerClientLoopback, WritesOfASessionTheServerEndedAreRefused) {
    connectClient();
    kx::MatrixAccess access(client->link);
    // The reads between beginOpening() and endOpening() tie this access to the session they ran
    // in. Later writes are checked against that session.
    access.beginOpening();
    access.read(0xB85E, 2);
    access.endOpening();
    ASSERT_FALSE(access.failed());
    ASSERT_EQ(access.writeRefusal(), kx::WriteRefusal::None);
    server->net.serverDisconnect();
    ASSERT_TRUE(pump([&] { return !client->link.LinkOk; }));
    EXPECT_EQ(access.writeRefusal(), kx::WriteRefusal::ConnectionChanged);
    // Needed before connecting again: the "connected!" of the first session is still in the list
    // and would end the wait in connectClient() at once.
    client->dialog.clear();
    connectClient();
    ASSERT_TRUE(client->link.LinkOk);
    // Line and station are the same as before, so the refusal cannot rest on comparing them; the
    // session itself counts.
    EXPECT_EQ(access.writeRefusal(), kx::WriteRefusal::ConnectionChanged);
    // reset() does not carry the access over into the new session: the next write is still
    // refused. Only a new opening, as at the end of this test, lifts the refusal.
    access.reset();
    access.write(0xB85E, QByteArray("\x01", 1));
    EXPECT_TRUE(access.failed());
    EXPECT_EQ(access.refusal(), kx::WriteRefusal::ConnectionChanged);
    settle();
    EXPECT_FALSE(server->lines.contains("9 / !B85E01"));
    // A dialog that opens in the new session writes.
    access.beginOpening();
    access.read(0xB85E, 2);
    access.endOpening();
    EXPECT_EQ(access.writeRefusal(), kx::WriteRefusal::None);
}

TEST_F(ServerClientLoopback, AFailedServerReadIsNotAnsweredWithOldBytes) {
    connectClient();
    // With the port closed the server cannot read the matrix. It lists the failure and sends no
    // data, so the client's read runs into its own time-out, which is why the status says "Server
    // down!".
    server->link.ClosePort();
    client->link.ReadMatrixBlock(0xB85E, "0003", 1);
    EXPECT_TRUE(client->link.BlockFailed);
    EXPECT_FALSE(client->link.LinkOk);
    EXPECT_TRUE(server->lines.contains("read B85E failed: not answered"));
    EXPECT_TRUE(client->ui.statusTexts.contains("Server down!"));
}

// Over the server's serial line a block whose last offset is a multiple of 16 comes one chunk
// short; the answer still carries the matrix's bytes, none from an earlier read.
TEST_F(ServerClientLoopback, ReadAnswersCarryEveryByteWhateverTheCount) {
    connectClient();
    // The values run from 0x30 to 0x6F and never reach 0xEE, so a byte left over in the server's
    // buffer cannot pass for a real one.
    for (int i = 0; i < 0x40; ++i)
        server->sim.poke(1, static_cast<uint16_t>(0x9800 + i), static_cast<uint8_t>(0x30 + i));
    // Last offsets around the chunk limit: 0x0F is exactly 16 bytes, 0x10, 0x20 and 0x30 each
    // begin a further chunk with a single byte, and 0x11 has two bytes in it.
    for (int last : {0x0F, 0x10, 0x11, 0x20, 0x30}) {
        SCOPED_TRACE(last);
        server->link.ReceiveBuffer.fill(0xEE);  // what an earlier read would have left
        client->link.ReadMatrixBlock(0x9800, kx::WordToHex(last), 1);
        ASSERT_FALSE(client->link.BlockFailed);
        for (int i = 0; i <= last; ++i)
            ASSERT_EQ(client->link.ReceiveBuffer[static_cast<size_t>(i)], 0x30 + i) << "byte " << i;
    }
}

TEST_F(ServerClientLoopback, ASecondClientGetsServerInUse) {
    connectClient();
    Stranger second;
    ASSERT_TRUE(second.bind(a));
    // The same line and station as the connected client, so a request that would change nothing on
    // the server is turned away as well.
    second.send("Connect0512", a.server);
    QList<QByteArray> answers;
    ASSERT_TRUE(pump([&] {
        answers += second.received();
        return !answers.isEmpty();
    }));
    // A refused connect gets the bare text. Other requests from a stranger get the address of the
    // client added, as the next test shows.
    EXPECT_EQ(answers, QList<QByteArray>{"Server in Use!"});
    EXPECT_EQ(server->net.ClientAddress, a.client);  // the first client keeps the server
}

TEST_F(ServerClientLoopback, AStrangersRequestsChangeNothing) {
    connectClient();
    Stranger stranger;
    ASSERT_TRUE(stranger.bind(a));
    // Remembered so that the check after the refused write does not depend on what the simulator
    // holds at this address.
    const uint8_t before = server->sim.peek(1, 0xB85E);
    stranger.send("!B85EFF", a.server);
    stranger.send("SAVE:stolen.dat", a.server);
    stranger.send("?B85E0003", a.server);
    stranger.send("Disconnect12", a.server);
    QList<QByteArray> answers;
    // One answer for each request. Waiting for all four makes sure that the server has dealt with
    // every one before the state is checked.
    ASSERT_TRUE(pump([&] {
        answers += stranger.received();
        return answers.size() >= 4;
    }));
    const QByteArray inUse = "Server in Use!Client: " + a.client.toLatin1();
    EXPECT_EQ(answers, (QList<QByteArray>{inUse, inUse, inUse, inUse}));
    EXPECT_EQ(server->sim.peek(1, 0xB85E), before);
    EXPECT_FALSE(QFile::exists(server->dir.path() + "/stolen.dat"));
    EXPECT_TRUE(server->link.LinkOk);
    EXPECT_EQ(server->net.ClientAddress, a.client);
    // The stranger's "Disconnect12" names the right station, yet the real client must not be told
    // that it is disconnected.
    EXPECT_EQ(receivedCount("Disconnect ok!"), 0);
}

TEST_F(ServerClientLoopback, WithoutAClientEveryRequestIsRefused) {
    Stranger stranger;
    ASSERT_TRUE(stranger.bind(a));
    const uint8_t before = server->sim.peek(1, 0xB85E);
    // No client is connected in this test, so the server refuses with another text, "local Use",
    // and names no address.
    stranger.send("!B85EFF", a.server);
    stranger.send("Disconnect1", a.server);
    QList<QByteArray> answers;
    ASSERT_TRUE(pump([&] {
        answers += stranger.received();
        return answers.size() >= 2;
    }));
    EXPECT_EQ(answers, (QList<QByteArray>{"Server in local Use!", "Server in local Use!"}));
    EXPECT_EQ(server->sim.peek(1, 0xB85E), before);
}

TEST_F(ServerClientLoopback, DatagramsLongerThan319BytesAreIgnoredNotCut) {
    connectClient();
    // "!" + address + 157 pairs is 319 bytes: written; one pair more is 321 bytes: ignored.
    const QByteArray fits = "!C000" + fill(157, 1);
    const QByteArray tooLong = "!C200" + fill(158, 2);
    ASSERT_EQ(fits.size(), 319);
    // The long datagram goes first. Once the second has been written, the first has been dealt
    // with too, so the untouched range at C200 is a result and not just a matter of time.
    client->net.Netz_tx(tooLong, a.server);
    client->net.Netz_tx(fits, a.server);
    ASSERT_TRUE(pump([&] { return server->sim.peek(1, 0xC000 + 156) == kx::HexToByte(fits.right(2)); }));
    EXPECT_TRUE(server->lines.contains(QStringLiteral("ignored: a datagram of more than 319 bytes from %1").arg(a.client)));
    for (int i = 0; i < 158; ++i)
        ASSERT_EQ(server->sim.peek(1, static_cast<uint16_t>(0xC200 + i)), 0) << i;
}

TEST_F(ServerClientLoopback, SavePathsOutsideTheInstallationAreRefused) {
    connectClient();
    bool ran = false;
    // The runner only notes that it was called and reports success. If a path got past the check,
    // both the save state and this flag would show it.
    server->net.setSaveRunner([&](const QString&, const std::function<void(int)>&) { return ran = true; });
    QTemporaryDir outside;
    for (const QString& path : {QStringLiteral("../x.dat"), QStringLiteral("/tmp/x.dat"), outside.path() + "/x.dat",
                                QStringLiteral("SETS\\..\\..\\x.dat"), QStringLiteral("x.exe")}) {
        // True means only that the request went out. The path is judged on the server, and the
        // verdict arrives later as the save state.
        ASSERT_TRUE(client->net.clientSave(path));
        ASSERT_TRUE(pump([&] { return client->net.saveState() != kx::NetLink::SaveState::Running; })) << qPrintable(path);
        EXPECT_EQ(client->net.saveState(), kx::NetLink::SaveState::Failed) << qPrintable(path);
        // A refused path is no fault of the connection, so the client stays connected and can send
        // the next request.
        EXPECT_TRUE(client->link.LinkOk) << qPrintable(path);
        EXPECT_TRUE(std::any_of(server->lines.begin(), server->lines.end(),
                                [](const QString& l) { return l.startsWith("SAVE refused"); }));
    }
    EXPECT_FALSE(ran);
    EXPECT_FALSE(QFile::exists(QFileInfo(server->dir.path() + "/../x.dat").absoluteFilePath()));
    EXPECT_FALSE(QFile::exists(outside.path() + "/x.dat"));
    // One answer for each of the five paths, so none is refused in silence and none is answered
    // twice.
    EXPECT_EQ(receivedCount("SAVE FAILED"), 5);
}

TEST_F(ServerClientLoopback, SaveDownloadsIntoTheInstallationWithProgress) {
    connectClient();
    for (int i = 0; i < 0x6800; i += 97)
        server->sim.poke(1, static_cast<uint16_t>(0x9800 + i), static_cast<uint8_t>(i / 97));
    // Runs the server's own download on the server's link and passes each finished block on as
    // progress. TransferBusy is held for exactly the length of the transfer.
    server->net.setSaveRunner([&](const QString& path, const std::function<void(int)>& progress) {
        server->link.TransferBusy = true;
        const kx::TransferOutcome r =
            kx::downloadDataFile(server->link, path, kx::DownloadKind::Standard, [&](int block) { progress(block); });
        server->link.TransferBusy = false;
        return r.ok;
    });
    ASSERT_TRUE(client->net.clientSave("SET1.dat"));
    ASSERT_TRUE(pump([&] { return client->net.saveState() != kx::NetLink::SaveState::Running; }, 2000));
    EXPECT_EQ(client->net.saveState(), kx::NetLink::SaveState::Ok);
    EXPECT_EQ(receivedCount("Saving:1%"), 1);
    // The figure is the block number in spite of the percent sign: 0x6800 bytes are 104 blocks of
    // 256, so the last message says 104.
    EXPECT_EQ(receivedCount("Saving:104%"), 1);
    EXPECT_TRUE(client->link.LinkOk);
    // The progress must not stay in the status line: after the save the normal connection text is
    // the last one shown.
    EXPECT_EQ(client->ui.statusTexts.last(), " Es.12 ok!");
    QFile f(server->dir.path() + "/SET1.dat");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    ASSERT_EQ(data.size(), 0x6800);
    for (int i = 0; i < 0x6800; ++i)
        ASSERT_EQ(static_cast<uint8_t>(data[i]), server->sim.peek(1, static_cast<uint16_t>(0x9800 + i))) << i;
}

TEST_F(ServerClientLoopback, ClientReadTimeOutSaysServerDown) {
    client->ui.hook = [this] { client->clock.advance(100); };  // the server never answers
    // Set by hand, as this test does not connect. It gives the check below a state that the
    // time-out has to change.
    client->link.LinkOk = true;
    const int64_t before = client->clock.nowMs();
    client->link.ReadMatrixBlock(0xB85E, "0003", 1);
    EXPECT_TRUE(client->link.BlockFailed);
    EXPECT_FALSE(client->link.LinkOk);
    EXPECT_GE(client->clock.nowMs() - before, kx::NetAnswerWaitMs);
    EXPECT_TRUE(client->ui.messages.contains("TCP/IP Timeout !"));
    EXPECT_TRUE(client->ui.statusTexts.contains("Server down!"));
    // After a time-out the client forgets its server, so the address has to be set again before
    // another request.
    EXPECT_TRUE(client->net.ServerAddress.isEmpty());
}

TEST_F(ServerClientLoopback, DisconnectFromEitherSide) {
    connectClient();
    // First half: the client leaves, and the server must both forget it and close COM port 5. The
    // second half ends the session from the server's side, after a new connect has shown that the
    // server was free again.
    client->net.clientDisconnect();
    ASSERT_TRUE(pump([&] { return client->dialog.contains("Es.12 disconnected!"); }));
    EXPECT_FALSE(server->net.clientConnected());
    EXPECT_FALSE(server->link.LinkOk);
    EXPECT_FALSE(server->link.portIsOpen(5));
    EXPECT_FALSE(client->link.LinkOk);

    client->dialog.clear();
    connectClient();
    server->net.sendCloseDisconnect();  // the server program closes
    ASSERT_TRUE(pump([&] { return client->dialog.contains("Es.12 disconnected!"); }));
    EXPECT_FALSE(client->link.LinkOk);
}

TEST_F(ServerClientLoopback, AnAllowListKeepsOtherAddressesOut) {
    server->net.setAllowedClients({QHostAddress(a.stranger)});
    client->link.CurrentPort = 5;
    client->link.StationNumber = 12;
    // Called directly, because connectClient() demands success and here the connect must fail.
    client->net.clientConnect();
    EXPECT_TRUE(pump([&] { return server->lines.contains(QStringLiteral("ignored: %1 is not an allowed client").arg(a.client)); }));
    settle();
    EXPECT_FALSE(server->net.clientConnected());
    EXPECT_FALSE(server->link.LinkOk);
    // The refused client gets no answer at all; only the server's list mentions it.
    EXPECT_TRUE(client->dialog.isEmpty());
}

TEST_F(ServerClientLoopback, AMatrixThatDoesNotAnswerLeavesTheClientDisconnected) {
    server->sim.poke(1, kx::mem::StationAddr, 0x07);  // the matrix is station 7, not 12
    client->link.CurrentPort = 5;
    client->link.StationNumber = 12;
    client->net.clientConnect();
    // Far more turns than usual, since the server first has to try the matrix before it can tell
    // the client that the connection has failed.
    ASSERT_TRUE(pump([&] { return client->dialog.contains("Es.12 disconnected!"); }, 4000));
    EXPECT_FALSE(server->net.clientConnected());
    EXPECT_FALSE(server->link.LinkOk);
    EXPECT_FALSE(client->link.LinkOk);
}

// --- what a SAVE may write ------------------------------------------------------------------

TEST(ServerClientSave, TheRulesHoldForEveryFileASaveWrites) {
    QTemporaryDir install, outside;
    const QString root = install.path() + "/";
    ASSERT_TRUE(QDir(root).mkdir("SETS"));
    // Each refused companion gets its own obstacle: a directory at dirc.da2 and a link to outside
    // at comp.da3. The requested names, dirc.dat and comp.dat, do not exist and would be fine by
    // themselves.
    ASSERT_TRUE(QDir(root).mkdir("dirc.da2"));
    ASSERT_TRUE(QFile::link(outside.path() + "/victim", root + "comp.da3"));
    for (const char* f : {"tmp_file.dat", "fine.da3", "prog.dat"}) {
        QFile file(root + f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The execute permission is what makes this file a program; its name is that of an ordinary
    // set.
    ASSERT_TRUE(QFile::setPermissions(root + "prog.dat", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString base = QFileInfo(install.path()).canonicalFilePath();
    struct Case {
        QString requested;
        bool allowed;
    };
    const Case cases[] = {
        {QStringLiteral("plain.dat"), true},
        {QStringLiteral("fine.dat"), true},  // a plain companion is replaced like the main file
        {QStringLiteral("SETS/plain.dat"), true},
        // A NUL ends the name where the system reads it: this one would be the video library.
        {QStringLiteral("libVIDEOAPI.so") + QChar(0) + QStringLiteral(".dat"), false},
        {QStringLiteral("A\n.dat"), false},
        {QStringLiteral("A\t.dat"), false},
        {QStringLiteral("A\x1b.dat"), false},
        {QStringLiteral("A\x7f.dat"), false},
        {QStringLiteral("SETS/\rB.dat"), false},
        // The offline images are the installation's own.
        {QStringLiteral("tmp_file.dat"), false},
        {QStringLiteral("TMP_FILE.DAT"), false},
        {QStringLiteral("SETS/tmp_file.dat"), false},
        // Companions: a link leads elsewhere, a directory is no file.
        {QStringLiteral("comp.dat"), false},
        {QStringLiteral("dirc.dat"), false},
        // A program.
        {QStringLiteral("prog.dat"), false},
    };
    for (const Case& c : cases) {
        QString why;
        const QString got = kx::resolveSavePath(root, c.requested, &why);
        // Percent encoding makes control characters visible in a failure message; printed as they
        // are, a NUL would cut the text short.
        EXPECT_EQ(!got.isEmpty(), c.allowed) << qPrintable(c.requested.toLatin1().toPercentEncoding()) << " " << qPrintable(why);
        if (c.allowed)
            EXPECT_TRUE(got.startsWith(base + "/")) << qPrintable(got);
        else
            EXPECT_FALSE(why.isEmpty());
    }
}

// The server's own download, as both programs run it, behind the rules.
class ServerClientSaveLoopback : public ServerClientLoopback {
protected:
    void useRealDownload() {
        // Like the runner in the progress test, but the kind of download follows the connected
        // matrix. That matters for type 4, where a companion file is written as well.
        server->net.setSaveRunner([this](const QString& path, const std::function<void(int)>& progress) {
            server->link.TransferBusy = true;
            // The client takes its progress messages as they come (as its window would).
            const kx::TransferOutcome r = kx::downloadDataFile(server->link, path, kx::downloadKindFor(server->link, false),
                                                               [&](int block) {
                                                                   progress(block);
                                                                   client->net.receivePending();
                                                               });
            server->link.TransferBusy = false;
            return r.ok;
        });
    }
    // Sends the request and waits until the save is no longer running. It uses EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    kx::NetLink::SaveState save(const QString& path) {
        EXPECT_TRUE(client->net.clientSave(path));
        EXPECT_TRUE(pump([&] { return client->net.saveState() != kx::NetLink::SaveState::Running; }, 3000));
        return client->net.saveState();
    }
    // The text "(missing)" keeps a file that is not there apart from one that is empty.
    static QByteArray contents(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
};

TEST_F(ServerClientSaveLoopback, ASaveWritesNoFileTheRulesRefuse) {
    server->sim.poke(1, kx::mem::MatrixTypeAddr, 4);  // type 4: the save writes a .da3 companion
    connectClient();
    ASSERT_TRUE(server->link.Type4Flag);
    useRealDownload();
    const QString root = server->dir.path() + "/";
    QTemporaryDir outside;
    const QString victim = outside.path() + "/victim";
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    v.write("outside");
    v.close();
    // SET.dat itself is a permitted name; only its companion leads outside. The save must
    // therefore look at both files before it writes either.
    ASSERT_TRUE(QFile::link(victim, root + "SET.da3"));
    for (const char* image : {"tmp_file.dat", "tmp_file.da2", "tmp_file.da3", "tmp_file.da4"}) {
        QFile f(root + image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each image holds its own name, so overwriting one or mixing them up shows when they are
        // read back.
        f.write(image);
    }

    EXPECT_EQ(save(QStringLiteral("libVIDEOAPI.so") + QChar(0) + QStringLiteral(".dat")), kx::NetLink::SaveState::Failed);
    EXPECT_FALSE(QFileInfo::exists(root + "libVIDEOAPI.so"));
    EXPECT_EQ(save("SET.dat"), kx::NetLink::SaveState::Failed);
    EXPECT_EQ(contents(victim), "outside");
    // The main file must be absent too: the refusal comes before the first byte is written, not
    // halfway through.
    EXPECT_FALSE(QFileInfo::exists(root + "SET.dat"));
    EXPECT_EQ(save("tmp_file.dat"), kx::NetLink::SaveState::Failed);
    for (const char* image : {"tmp_file.dat", "tmp_file.da2", "tmp_file.da3", "tmp_file.da4"})
        EXPECT_EQ(contents(root + image), image);

    // A name the rules allow is saved, with its companion.
    EXPECT_EQ(save("GOOD.dat"), kx::NetLink::SaveState::Ok);
    EXPECT_EQ(QFileInfo(root + "GOOD.dat").size(), 0x6800);
    EXPECT_EQ(QFileInfo(root + "GOOD.da3").size(), 0x6800);
}

// --- who speaks for the client --------------------------------------------------------------

TEST_F(ServerClientLoopback, OnlyTheClientsAddressAndPortSpeakForIt) {
    connectClient();
    // Another program on the client's machine, on another port.
    QUdpSocket other;
    // Port 0 lets the system choose a free port, so this socket shares the client's address but
    // not its port. Matching the address alone would take it for the client.
    ASSERT_TRUE(other.bind(QHostAddress(a.client), 0));
    const uint8_t before = server->sim.peek(1, 0xB85E);
    for (const QByteArray& d : {QByteArray("!B85EFF"), QByteArray("SAVE:x.dat"), QByteArray("Disconnect12"),
                                QByteArray("Connect0599")})
        other.writeDatagram(d, QHostAddress(a.server), a.port);
    QList<QByteArray> answers;
    ASSERT_TRUE(pump([&] {
        while (other.hasPendingDatagrams())
            answers << other.receiveDatagram().data();
        return answers.size() >= 4;
    }));
    const QByteArray inUse = "Server in Use!Client: " + a.client.toLatin1();
    // The first three requests get the text that names the client, and the connect gets the bare
    // one, just as for a stranger on another address.
    EXPECT_EQ(answers, (QList<QByteArray>{inUse, inUse, inUse, "Server in Use!"}));
    EXPECT_EQ(server->sim.peek(1, 0xB85E), before);
    EXPECT_TRUE(server->link.LinkOk);
    EXPECT_EQ(server->net.ClientAddress, a.client);
    // Still 12, so the refused "Connect0599" did not leave its own station number behind.
    EXPECT_EQ(server->link.StationNumber, 12);
    // The answers went to the sender, not to the client copy.
    settle();
    EXPECT_FALSE(std::any_of(client->lines.begin(), client->lines.end(), [](const QString& l) { return l.contains("Server in Use"); }));
    EXPECT_TRUE(client->link.LinkOk);
}

TEST_F(ServerClientLoopback, TheClientsDisconnectIsHonouredAfterAMatrixFailure) {
    connectClient();
    server->link.ClosePort();  // the matrix is gone: the next write fails
    client->link.WriteMatrixBlock(0xB85E, "0A", 1);
    ASSERT_TRUE(pump([&] { return server->lines.contains("write B85E failed"); }));
    ASSERT_FALSE(server->link.LinkOk);
    client->link.LinkOk = true;  // as the client's dialog still offers "Disconnect!"
    client->net.clientDisconnect();
    ASSERT_TRUE(pump([&] { return receivedCount("Disconnect ok!") == 1; }));
    // The failed write has cleared the server's LinkOk, but its client is still the same. Its
    // disconnect must not be turned away as coming from a stranger.
    EXPECT_EQ(receivedCount("Server in Use!Client: " + a.client), 0);
    EXPECT_FALSE(server->net.clientConnected());
    // The server is free for the next connect.
    server->sim.poke(1, kx::mem::StationAddr, 0x12);
    client->dialog.clear();
    connectClient();
    EXPECT_TRUE(server->link.LinkOk);
}

TEST_F(ServerClientLoopback, AfterServerDownTheDialogNoLongerSaysConnected) {
    connectClient();
    ASSERT_EQ(client->dialog.last(), "Es.12 connected!");
    // Starts as true, so only a signal with false can satisfy the last check.
    bool connectedControls = true;
    QObject::connect(&client->net, &kx::NetLink::connectionChanged, [&](bool c) { connectedControls = c; });
    client->ui.hook = [this] { client->clock.advance(100); };  // the server has gone
    client->link.ReadMatrixBlock(0xB85E, "0003", 1);
    EXPECT_TRUE(client->ui.statusTexts.contains("Server down!"));
    EXPECT_EQ(client->dialog.last(), "Server down!");
    EXPECT_FALSE(connectedControls);
}

// --- the client takes the answer that matched -----------------------------------------------

class ServerClientAnswers : public ServerClientLoopback {
protected:
    void SetUp() override {
        ServerClientLoopback::SetUp();
        if (IsSkipped())
            return;
        // Frees the server's address and port for the plain socket. From here on pump(), settle()
        // and connectClient() cannot be used, as they reach into the server copy.
        server.reset();  // a server made of a plain socket answers here
        if (!fake.socket.bind(QHostAddress(a.server), a.port, QAbstractSocket::DontShareAddress))
            GTEST_SKIP() << "loopback port not available";
        fake.port = a.port;
        client->link.LinkOk = true;
        // Takes the place of the hook that ran the server copy. Every request is noted and
        // answered with the datagrams listed for exactly that text, in their order; a request that
        // is not in the map gets none.
        client->ui.hook = [this] {
            while (fake.socket.hasPendingDatagrams()) {
                const QByteArray request = fake.socket.receiveDatagram().data();
                requests << request;
                for (const QByteArray& answer : answers.value(request))
                    fake.send(answer, a.client);
            }
            client->clock.advance(20);
        };
    }
    Stranger fake;
    QList<QByteArray> requests;
    QMap<QByteArray, QList<QByteArray>> answers;  // what the fake server sends for a request
};

TEST_F(ServerClientAnswers, AStrayOrLateAnswerIsNotTakenForTheRequested) {
    // A read answer is five characters, "*" and the address, then the plain bytes. All three
    // datagrams carry the address asked for, so only their length and the moment they arrive tell
    // them apart.
    const QByteArray good = QByteArray("*B85E") + '\x11' + '\x22' + '\x33' + '\x44';
    const QByteArray stray = QByteArray("*B85E") + '\xEE' + '\xEE' + '\xEE' + '\xEE';
    const QByteArray shortOne = QByteArray("*B85E") + '\xDD' + '\xDD';
    struct Case {
        const char* name;
        QList<QByteArray> before;  // already waiting in the client's socket when the read starts
        QList<QByteArray> reply;   // the server's datagrams after the request
    };
    // The right answer is the first one of the right length after the request. What was waiting
    // before, what follows it and what is too short must not end up in the buffer.
    const Case cases[] = {
        {"a stray answer right after the real one", {}, {good, stray}},
        {"a late answer of an earlier read", {stray}, {good}},
        {"an answer of another length first", {}, {shortOne, good}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QByteArray& d : c.before)
            fake.send(d, a.client);
        // Gives the early datagrams time to reach the client's socket, so they are really waiting
        // there when the read starts.
        QThread::msleep(5);
        answers["?B85E0003"] = c.reply;
        // Both are set for each case, because a read that times out clears them.
        client->net.ServerAddress = a.server;
        client->link.LinkOk = true;
        client->link.ReadMatrixBlock(0xB85E, "0003", 1);
        ASSERT_FALSE(client->link.BlockFailed);
        // The filler values tell what was taken by mistake: 0xEE comes from the stray answer, 0xDD
        // from the short one.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(client->link.ReceiveBuffer.data()), 4), good.mid(5));
        QThread::msleep(5);
        client->net.receivePending();  // what is left over goes before the next case
    }
}
