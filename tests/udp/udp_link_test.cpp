// The UDP transport over real loopback sockets against a scripted matrix: the datagrams it
// sends, which answers end a wait, time-outs with Retry/Abort, and the monitor's queue.
#include "common/settings_values.h"
#include "link/matrix_link.h"
#include "link/udp_link.h"
#include "tests/link/bank_cases.h"
#include "tests/udp/udp_support.h"


namespace kxtest {
namespace {

using Answer = ScriptedMatrix::Answer;

// A program link in UDP mode and a scripted matrix, each on its own loopback address.
struct Rig {
    // Leaves ok false and the reason in why when an address cannot be used. link and udp are then
    // still null, so a user of a Rig must check ok first.
    Rig() {
        addrs = loopbackPair();
        if (!portsFree(addrs.program, &why) || !matrix.bind(addrs.matrix, &why))
            return;
        matrix.programAddress = QHostAddress(addrs.program);
        matrix.foreignAddress = addrs.foreign;
        matrixIp = addrs.matrix;
        // These tests use UDP alone, so the factory for serial devices has none to give.
        link = std::make_unique<kx::MatrixLink>(clock, [] { return nullptr; }, ui);
        // Reads matrixIp at the time of the call, so a test can change the address after the Rig
        // is built.
        udp = std::make_unique<kx::UdpLink>(*link, clock, [this] { return matrixIp; });
        udp->setBindAddress(QHostAddress(addrs.program));
        link->setUdpTransport(udp.get());
        // Puts the link into UDP mode by hand. No probe is sent, so the scripted matrix receives
        // nothing but the datagrams of the test itself.
        link->UdpMode = true;
        link->CurrentPort = kx::UdpPortNumber;
        link->LinkOk = true;
        // The program and the scripted matrix share one thread. While the link waits, this hook
        // lets the matrix read requests and answer them; without it every wait would time out.
        ui.duringWait = [this] { matrix.pump(); };
        ok = true;
    }

    // Lets datagrams on their way arrive at the scripted matrix (at most maxMs).
    void deliver(size_t expected, int maxMs = 1000) {
        // Needed after calls that do not wait, since no hook pumps the matrix then. Refused calls
        // use it the other way round: they wait a short time for a datagram that must not come.
        QElapsedTimer t;
        t.start();
        while (matrix.received.size() < expected && t.elapsed() < maxMs) {
            QThread::msleep(5);
            matrix.pump();
        }
    }

    // The state after a failed operation: UDP mode is left, no port is selected, and the last
    // status text names the cause.
    void expectOffline(const QString& status) {
        EXPECT_FALSE(link->LinkOk);
        EXPECT_FALSE(link->UdpMode);
        EXPECT_EQ(link->CurrentPort, 0);
        EXPECT_TRUE(link->OfflineMode);
        // back() on an empty vector is undefined, so the helper stops here if no status was shown.
        ASSERT_FALSE(ui.statusTexts.empty());
        EXPECT_EQ(ui.statusTexts.back(), status);
    }

    bool ok = false;
    QString why;
    LoopbackPair addrs;
    FastClock clock{10};
    RecordingUi ui;
    ScriptedMatrix matrix;
    QString matrixIp;
    // Members are destroyed in reverse order: udp goes before the link it refers to, and both go
    // before the clock, ui and matrix they use. The lambdas hold this, so a Rig must stay where it
    // was built.
    std::unique_ptr<kx::MatrixLink> link;
    std::unique_ptr<kx::UdpLink> udp;
};

// Builds a new Rig for each test, because many of them leave the link offline, and skips the test
// when the ports are taken.
class UdpLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig = std::make_unique<Rig>();
        if (!rig->ok)
            GTEST_SKIP() << qPrintable(rig->why);
    }
    std::unique_ptr<Rig> rig;
};

// Lets binary payloads be written as numbers, including values above 0x7F and zeros, which would
// end a plain string literal.
QByteArray bytes(std::initializer_list<int> l) {
    QByteArray r;
    for (int v : l)
        r += static_cast<char>(v);
    return r;
}

TEST_F(UdpLinkTest, ReadSendsTheRequestAndTakesItsAnswerFromTheMirror) {
    // Starting from type 0 means that the type 4 flags checked below must come from the answer.
    rig->link->setMatrixType(0);
    // A read request is ?M, the address and the byte count minus one, without a carriage return:
    // 0001 asks for two bytes.
    rig->matrix.answer = [](quint16, const QByteArray& d) -> Answer {
        if (d == "?M52FE0001")
            return {{9000, "!M52FE" + bytes({0x89, 0x99})}};
        return {};
    };
    std::vector<QString> reported;
    QObject::connect(rig->udp.get(), &kx::UdpLink::readReported, [&reported](const QString& t) { reported.push_back(t); });

    rig->link->ReadMatrixBlock(0x52FE, "0001", 1);

    EXPECT_EQ(rig->matrix.receivedOn(9000), std::vector<QByteArray>{"?M52FE0001"});
    EXPECT_TRUE(rig->link->LinkOk);
    EXPECT_EQ(rig->link->ReceiveBuffer[0], 0x89);
    EXPECT_EQ(rig->link->ReceiveBuffer[1], 0x99);
    // The mirror is indexed by matrix address, while ReceiveBuffer starts at 0 for each block.
    EXPECT_EQ(rig->udp->mirror(0x52FE), 0x89);
    // A data answer makes the matrix a second-generation type 4, whatever its type byte says.
    EXPECT_TRUE(rig->link->Type4Flag);
    EXPECT_TRUE(rig->link->SecondGeneration);
    EXPECT_FALSE(rig->link->TransferBusy);
    EXPECT_FALSE(rig->udp->pending());
    EXPECT_TRUE(rig->ui.questions.empty());
    ASSERT_EQ(reported.size(), 1u);
    const QString label = reported.front();
    EXPECT_TRUE(label.startsWith("52FE***") && label.endsWith(" ms")) << qPrintable(label);
}

// Each case is one answer that must not end the wait. All of them must look the same to the
// caller: a full time-out, one question, an untouched buffer and an offline link.
TEST_F(UdpLinkTest, OnlyTheAnswerForTheAddressFromTheMatrixEndsTheWait) {
    const struct {
        const char* name;
        Answer answer;
    } cases[] = {
        {"no answer", {}},
        {"an answer for another address", {{9000, "!M52FF" + bytes({0x89, 0x99})}}},
        {"an answer with one byte too few", {{9000, "!M52FE" + bytes({0x89})}}},
        {"an answer with a damaged address", {{9000, "!M52G0" + bytes({0x89, 0x99})}}},
        {"the answer from another port of the matrix", {{9002, "!M52FE" + bytes({0x89, 0x99})}}},
        {"the answer from another host", {{ScriptedMatrix::ForeignSender, "!M52FE" + bytes({0x89, 0x99})}}},
        {"a message", {{9000, "ALARM 001\r"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Rig for each case, since the time-out takes the link out of UDP mode.
        Rig r;
        if (!r.ok)
            GTEST_SKIP() << qPrintable(r.why);
        r.matrix.answer = [&c](quint16, const QByteArray&) { return c.answer; };
        // A filler that is in none of the answers, so a byte copied by mistake would show.
        r.link->ReceiveBuffer.fill(0xEE);
        const int64_t start = r.clock.nowMs();

        r.link->ReadMatrixBlock(0x52FE, "0001", 1);

        const int64_t waited = r.clock.nowMs() - start;
        // The wait is 5000 ms on the Rig's clock. The upper limit leaves room for slow runs but
        // not for a second wait, which would reach 10000.
        EXPECT_GE(waited, 5000);
        EXPECT_LT(waited, 8000);
        // No retryAnswers are set here, and the question then counts as Abort, so it appears once.
        EXPECT_EQ(r.ui.questions, std::vector<QString>{"UDP Port 9000 Timeout ! 52FE"});
        EXPECT_EQ(r.link->ReceiveBuffer[0], 0xEE);
        EXPECT_EQ(r.link->ReceiveBuffer[1], 0xEE);
        r.expectOffline("QIV MP2 down!");
        // Nothing from outside the matrix reaches the mirror.
        if (c.answer.size() == 1 && c.answer[0].first != 9000) {
            EXPECT_EQ(r.udp->mirror(0x52FE), 0);
        }
    }
}

TEST_F(UdpLinkTest, RetryAsksTheMatrixAgain) {
    int requests = 0;
    rig->matrix.answer = [&requests](quint16, const QByteArray& d) -> Answer {
        if (++requests == 1)
            return {};  // the first request gets lost
        // Characters 2 to 5 of the request are the address, here B7F0; the answer has to repeat it
        // to be accepted.
        return {{9000, "!M" + d.mid(2, 4) + bytes({0x12, 0x34})}};
    };
    // One entry for the one question expected: Retry.
    rig->ui.retryAnswers = {true};

    rig->link->ReadMatrixBlock(0xB7F0, "0001", 1);

    EXPECT_EQ(rig->ui.questions.size(), 1u);
    // The repeated request is the same datagram, and the caller sees a single successful read.
    EXPECT_EQ(rig->matrix.receivedOn(9000), (std::vector<QByteArray>{"?MB7F00001", "?MB7F00001"}));
    EXPECT_TRUE(rig->link->LinkOk);
    EXPECT_TRUE(rig->link->UdpMode);
    EXPECT_TRUE(rig->link->LinkCheckDue);
    EXPECT_EQ(rig->link->ReceiveBuffer[0], 0x12);
    EXPECT_EQ(rig->link->ReceiveBuffer[1], 0x34);
}

TEST_F(UdpLinkTest, WriteDatagramsFollowTheBankRule) {
    // Every write is read back: an acknowledgement names no address.
    rig->link->markType4SecondGeneration();
    // The bank decides the address in the datagram: bank 1 sends it as it is, bank 3 sends B85E -
    // 8000 = 385E. In the read-back the count is again one less than the bytes: 495 bytes give 494
    // = 01EE.
    const struct {
        const char* name;
        int bank;
        int address;
        QByteArray data;
        std::vector<QByteArray> datagrams;  // empty: refused, nothing sent
    } cases[] = {
        {"bank 1", 1, 0xB85E, "0102", {"!MB85E0102\r", "?MB85E0001"}},
        {"bank 3", 3, 0xB85E, "0102", {"!M385E0102\r", "?M385E0001"}},
        // Bank 2 has no address of its own on the network matrix: 0x8000 lower is bank 3.
        {"bank 2 at 0x8000", 2, 0x8000, "FF", {}},
        {"bank 2 below 0x8000", 2, 0x1000, "00", {}},
        {"bank 3 below 0x8000", 3, 0x7FFF, "00", {}},
        {"bank 0", 0, 0xB85E, "00", {}},
        {"more than one datagram holds", 1, 0x9800, QByteArray(2 * 496, '0'), {}},
        {"the most one datagram holds", 1, 0x9800, QByteArray(2 * 495, '0'),
         {"!M9800" + QByteArray(2 * 495, '0') + "\r", "?M980001EE"}},
    };
    MemoryMatrix memory;
    rig->matrix.answer = [&memory](quint16 port, const QByteArray& d) { return memory(port, d); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig->matrix.received.clear();
        // Cleared so that both outcomes can be seen: a write that succeeds must set it, a refused
        // one must leave it alone.
        rig->link->LinkOk = false;

        rig->link->WriteMatrixBlock(c.address, c.data, c.bank);

        if (c.datagrams.empty()) {
            EXPECT_TRUE(rig->link->RequestRefused);
            EXPECT_TRUE(rig->link->BlockFailed);
            // Gives a datagram sent in spite of the refusal 200 ms to turn up before its absence
            // is checked.
            rig->deliver(1, 200);
            EXPECT_TRUE(rig->matrix.received.empty());
            EXPECT_FALSE(rig->link->LinkOk);
        } else {
            EXPECT_FALSE(rig->link->RequestRefused);
            EXPECT_EQ(rig->matrix.receivedOn(9000), c.datagrams);
            EXPECT_TRUE(rig->link->LinkOk);
            EXPECT_EQ(rig->link->lastResult(), kx::BlockResult::Ok);
        }
    }
    EXPECT_TRUE(rig->ui.messages.empty());
    EXPECT_TRUE(rig->link->UdpMode);
}

TEST_F(UdpLinkTest, WriteWithoutAcknowledgementEndsUdpMode) {
    // An ACK from the message port is not the parameter port's acknowledgement.
    rig->matrix.answer = [](quint16, const QByteArray&) -> Answer { return {{9001, QByteArray(1, 0x06)}}; };

    rig->link->WriteMatrixBlock(0xB85E, "0102", 1);

    // A missing acknowledgement is reported as a message, whereas a read's time-out asks a
    // question.
    EXPECT_EQ(rig->ui.messages, std::vector<QString>{"UDP Port 9000 ACK Timeout !"});
    rig->expectOffline("QIV MP2 no ACK !");
    EXPECT_FALSE(rig->link->TransferBusy);
}

TEST_F(UdpLinkTest, WhileAnOperationWaitsASecondOneIsRefused) {
    bool busyDuringWait = false;
    int inner = 0;
    MemoryMatrix memory;
    rig->matrix.answer = [&memory](quint16 port, const QByteArray& d) { return memory(port, d); };
    rig->link->ReceiveBuffer.fill(0xAB);
    // Replaces the hook set by the Rig, so it has to pump the matrix itself at its end or the
    // outer write would get no answer.
    rig->ui.duringWait = [&] {
        busyDuringWait = busyDuringWait || rig->link->TransferBusy;
        // The second calls are made in the first wait only; the hook runs again for later waits.
        if (inner++ == 0) {
            EXPECT_TRUE(rig->link->operationInProgress());
            // Changed on purpose, so that a refused call that set it would be noticed. The outer
            // write sets it again when it succeeds.
            rig->link->LinkOk = false;
            // A status tick or a click during the wait: both refused, neither takes the
            // buffer as fresh data nor counts as done.
            rig->link->ReadMatrixBlock(0x1000, "0000", 1);
            EXPECT_TRUE(rig->link->RequestRefused);
            EXPECT_TRUE(rig->link->BlockFailed);
            rig->link->WriteMatrixBlock(0x1000, "00", 1);
            EXPECT_TRUE(rig->link->RequestRefused);
            EXPECT_TRUE(rig->link->BlockFailed);
            EXPECT_FALSE(rig->link->LinkOk);  // untouched by the refused calls
            EXPECT_EQ(rig->link->ReceiveBuffer[0], 0xAB);
        }
        rig->matrix.pump();
    };

    rig->link->WriteMatrixBlock(0xB85E, "0102", 1);

    EXPECT_TRUE(busyDuringWait);
    // Just the outer write and its read-back: neither call for address 1000 reached the matrix.
    EXPECT_EQ(rig->matrix.receivedOn(9000), (std::vector<QByteArray>{"!MB85E0102\r", "?MB85E0001"}));
    EXPECT_TRUE(rig->link->LinkOk);
    // The refused calls had set both flags during the wait; the outer write must end with its own
    // result, not with theirs.
    EXPECT_FALSE(rig->link->BlockFailed);
    EXPECT_FALSE(rig->link->RequestRefused);
    EXPECT_FALSE(rig->link->operationInProgress());
}

TEST_F(UdpLinkTest, AnAnswerRunningPastTheMirrorIsCutAtItsEnd) {
    rig->matrix.answer = [](quint16, const QByteArray&) -> Answer {
        // The answer carries 992 bytes from FFF0, but 16 of them already reach FFFF. The rest must
        // be dropped, not written behind the mirror.
        return {{9000, "!MFFF0" + QByteArray(992, char(0xAB))}};
    };
    // 000F asks for 16 bytes, FFF0 to FFFF, so the longer answer still satisfies the read.
    rig->link->ReadMatrixBlock(0xFFF0, "000F", 1);
    EXPECT_TRUE(rig->link->LinkOk);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(rig->link->ReceiveBuffer[static_cast<size_t>(i)], 0xAB);
    EXPECT_EQ(rig->udp->mirror(kx::UdpMirrorSize - 1), 0xAB);
}

TEST_F(UdpLinkTest, ReadOfMoreThanOneDatagramHoldsIsRefused) {
    // 03E0 is 992, one less than the bytes wanted, so this asks for 993.
    rig->link->ReadMatrixBlock(0x9800, "03E0", 1);
    EXPECT_TRUE(rig->link->RequestRefused);
    rig->deliver(1, 200);
    EXPECT_TRUE(rig->matrix.received.empty());
}

TEST_F(UdpLinkTest, AnAddressThatCannotBeResolvedEndsUdpMode) {
    // The Rig hands out the address on demand, so clearing it now makes the lookup fail before any
    // datagram is sent.
    rig->matrixIp.clear();
    rig->link->ReadMatrixBlock(0x52FE, "0001", 1);
    rig->expectOffline("*** Host Lookup cancelled !! *** ");
    EXPECT_TRUE(rig->ui.questions.empty());
}

TEST_F(UdpLinkTest, ALocalPortTakenBySomeoneElseIsReportedAndEndsUdpMode) {
    QUdpSocket squatter;
    // DontShareAddress makes the link's own bind fail. This works because the link has not yet
    // taken port 9000: the first operation comes after this line.
    ASSERT_TRUE(squatter.bind(QHostAddress(rig->addrs.program), 9000, QAbstractSocket::DontShareAddress));
    rig->link->WriteMatrixBlock(0xB85E, "00", 1);
    ASSERT_EQ(rig->ui.messages.size(), 1u);
    EXPECT_TRUE(rig->ui.messages[0].startsWith("UDP Port 9000 (" + rig->addrs.program + ")")) << qPrintable(rig->ui.messages[0]);
    rig->expectOffline("QIV MP2 down!");
}

TEST_F(UdpLinkTest, ResetTravelsAsOneDatagramToPort9000) {
    // Sends and returns without waiting for an answer, so deliver() has to pump the matrix. The
    // text must arrive unchanged, with no carriage return added.
    rig->link->SendRaw("!M00!00");
    rig->deliver(1);
    EXPECT_EQ(rig->matrix.receivedOn(9000), std::vector<QByteArray>{"!M00!00"});
}

TEST_F(UdpLinkTest, MessagePortDatagramsQueueForAListeningMonitor) {
    ASSERT_TRUE(rig->udp->UDP_9001_TX(QByteArray(1, 0x11)));
    rig->deliver(1);
    ASSERT_EQ(rig->matrix.receivedOn(9001), std::vector<QByteArray>{QByteArray(1, 0x11)});

    // Not listening: nothing is kept.
    rig->matrix.sendFrom(9001, "OLD\r", 9001);
    // Time for the datagram to reach the socket. If it came in after setMonitorListening(true), it
    // would be queued and the next check would fail.
    QThread::msleep(20);
    rig->udp->receivePending();
    rig->udp->setMonitorListening(true);
    // The argument is how long to wait for a byte, and -1 means that none came.
    EXPECT_EQ(rig->udp->takeMonitorByte(0), -1);

    rig->matrix.sendFrom(9001, "AB", 9001);
    rig->matrix.sendFrom(9001, QByteArray(1, 0x06), 9001);
    rig->matrix.sendFrom(ScriptedMatrix::ForeignSender, "XY", 9001);
    std::vector<int> got;
    // The queue is a stream of bytes without datagram borders: "AB" and the ACK come out as three
    // bytes. "XY" from the foreign host must be missing. The loop ends when 200 ms pass without a
    // byte.
    for (int b; (b = rig->udp->takeMonitorByte(200)) >= 0;)
        got.push_back(b);
    EXPECT_EQ(got, (std::vector<int>{'A', 'B', 0x06}));
    // Messages do not touch the parameter mirror or the link state.
    EXPECT_TRUE(rig->link->UdpMode);
    EXPECT_TRUE(rig->link->LinkOk);
}


// --- banks and results over UDP ---------------------------------------------------------------

class LinkBanksUdp : public UdpLinkTest {};

TEST_F(LinkBanksUdp, DatagramsNameTheWireAddressOrNothingGoes) {
    MemoryMatrix memory;
    rig->matrix.answer = [&memory](quint16 port, const QByteArray& d) { return memory(port, d); };
    for (const BankCase& c : bankCases()) {
        // The table also holds cases for other transports.
        if (c.kind != kx::TransportKind::Udp)
            continue;
        SCOPED_TRACE(testing::Message() << "type " << c.type << " bank " << c.bank << " at " << std::hex << c.address
                                        << ": " << c.why);
        rig->link->setMatrixType(c.type);
        rig->matrix.received.clear();
        // A copy to compare with later: a refused write must leave the matrix memory exactly as it
        // was.
        const std::map<int, uint8_t> before = memory.memory;
        rig->link->ReceiveBuffer.fill(0x5A);

        // The read and the write use the same address and bank, so both directions must follow the
        // same rule. 0000 asks for one byte.
        const kx::BlockResult read = rig->link->ReadMatrixBlock(c.address, "0000", c.bank);
        const kx::BlockResult write = rig->link->WriteMatrixBlock(c.address, "A5", c.bank);

        // A negative wire address marks a block that this type and bank cannot reach. Both calls
        // must say so, and nothing may be sent.
        if (c.wire < 0) {
            EXPECT_EQ(read, kx::BlockResult::Unreachable);
            EXPECT_EQ(write, kx::BlockResult::Unreachable);
            EXPECT_TRUE(rig->link->BlockFailed);
            rig->deliver(1, 100);
            EXPECT_TRUE(rig->matrix.received.empty()) << "a refused block sent a datagram";
            EXPECT_EQ(memory.memory, before);
            EXPECT_EQ(rig->link->ReceiveBuffer[0], 0x5A);
            continue;
        }
        const QByteArray wire = kx::WordToHex(c.wire);
        EXPECT_EQ(read, kx::BlockResult::Ok);
        EXPECT_EQ(write, kx::BlockResult::Ok);
        // One datagram for the read, then the write and its read-back, all three with the wire
        // address instead of the caller's.
        EXPECT_EQ(rig->matrix.receivedOn(9000),
                  (std::vector<QByteArray>{"?M" + wire + "0000", "!M" + wire + "A5\r", "?M" + wire + "0000"}));
        // The memory is indexed by the address on the wire, so this shows where the byte really
        // landed.
        EXPECT_EQ(memory.memory[c.wire], 0xA5);
    }
    // Refusals are not link failures: after all the cases the link is still in UDP mode.
    EXPECT_TRUE(rig->link->UdpMode);
}

class LinkResultUdp : public UdpLinkTest {};

TEST_F(LinkResultUdp, ARepeatedAcknowledgementDoesNotAnswerTheNextWrite) {
    // The matrix acknowledges twice; the second write is lost the first time, and an ACK comes
    // for it all the same. The read-back finds the block missing and sends it once more.
    MemoryMatrix memory;
    memory.doubleAcks = true;
    // Writes are counted from 0, so 1 is the second one, to 9840.
    memory.lostWrites = {1};
    rig->matrix.answer = [&memory](quint16 port, const QByteArray& d) { return memory(port, d); };

    EXPECT_EQ(rig->link->WriteMatrixBlock(0x9800, "0102", 1), kx::BlockResult::Ok);
    EXPECT_EQ(rig->link->WriteMatrixBlock(0x9840, "0304", 1), kx::BlockResult::Ok);

    EXPECT_EQ(memory.bytesAt(0x9800, 2), bytes({0x01, 0x02}));
    EXPECT_EQ(memory.bytesAt(0x9840, 2), bytes({0x03, 0x04}));
    // The first write takes two datagrams. The second takes four: the lost write, a read-back that
    // does not find 03 04, the same write again and a read-back that does.
    EXPECT_EQ(rig->matrix.receivedOn(9000),
              (std::vector<QByteArray>{"!M98000102\r", "?M98000001", "!M98400304\r", "?M98400001", "!M98400304\r",
                                       "?M98400001"}));
}

TEST_F(LinkResultUdp, AWriteThatNeverLandsFailsAfterOneMoreTry) {
    MemoryMatrix memory;
    // Loses both the write and its repetition, so the read-back fails twice.
    memory.lostWrites = {0, 1};
    rig->matrix.answer = [&memory](quint16 port, const QByteArray& d) { return memory(port, d); };

    EXPECT_EQ(rig->link->WriteMatrixBlock(0x9800, "0102", 1), kx::BlockResult::LinkFailed);

    EXPECT_TRUE(rig->link->BlockFailed);
    EXPECT_FALSE(rig->link->LinkOk);
    // Progress counts what the read-back confirmed, so it stays at 0 here.
    EXPECT_EQ(rig->link->lastWriteProgress().acknowledged, 0);
    EXPECT_EQ(memory.writes, 2) << "sent once more, then given up";
    EXPECT_EQ(memory.bytesAt(0x9800, 2), bytes({0, 0}));
}

TEST_F(LinkResultUdp, AStrayDataAnswerDoesNotChangeWhatAReadTakes) {
    MemoryMatrix memory;
    // Fills B85E to B861 with 11, 22, 33 and 44, the bytes that both reads must return.
    for (int i = 0; i < 4; ++i)
        memory.memory[0xB85E + i] = static_cast<uint8_t>(0x11 * (i + 1));
    rig->matrix.answer = [&memory](quint16 port, const QByteArray& d) { return memory(port, d); };
    const QByteArray right = bytes({0x11, 0x22, 0x33, 0x44});
    auto taken = [&] {
        return QByteArray(reinterpret_cast<const char*>(rig->link->ReceiveBuffer.data()), 4);
    };

    // A second answer for the same address right behind the real one.
    memory.strayAfterRead = true;
    EXPECT_EQ(rig->link->ReadMatrixBlock(0xB85E, "0003", 1), kx::BlockResult::Ok);
    EXPECT_EQ(taken(), right);
    // The stray answer left in the socket is not the next read's answer either.
    memory.strayAfterRead = false;
    rig->matrix.sendFrom(9000, "!M" + QByteArray("B85E") + bytes({0xEE, 0xEE, 0xEE, 0xEE}), 9000);
    // The stray answer must lie in the socket before the read starts. It has the right address,
    // port and length, so just its arrival before the request tells it from the real answer.
    QThread::msleep(20);
    // Clears the bytes of the first read, which are the expected ones and would hide a second read
    // that copied nothing.
    rig->link->ReceiveBuffer.fill(0);
    EXPECT_EQ(rig->link->ReadMatrixBlock(0xB85E, "0003", 1), kx::BlockResult::Ok);
    EXPECT_EQ(taken(), right);
}

}  // namespace
}  // namespace kxtest
