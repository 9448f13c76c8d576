// MatrixAccess, the editors' way into matrix memory: it stops at the first failure, sends
// nothing after it, and reports truthfully what was written; reads arrive whole.
#include "editors/editor_support.h"
#include "editors/system/kausfall.h"
#include "tests/editors/editor_test_support.h"
#include "tests/link/link_fixture.h"

#include <optional>

using namespace kx;
using namespace kxtest;

namespace {

// Drives MatrixAccess over the link against the simulator and judges it by what went over the
// wire, what the simulator's memory holds and what the report says. mark() gives the present
// length of the wire record and commandAddresses() lists the commands from such a mark on, so a
// test can look at one round without the traffic before it. Failures come from silencing the
// simulator or corrupting read chunks. A failure lasts until reset(), even if the simulator
// answers again.
class EditorAccess : public LinkFixture {
protected:
    std::vector<int> commandAddresses(size_t from, char kind) const { return dev->commandAddresses(kind, from); }
    size_t mark() const { return dev->wire.size(); }
};

TEST_F(EditorAccess, AFailedWriteStopsTheRoundAndTheReportSaysWhatWasWritten) {
    MatrixAccess access(*link);
    const size_t from = mark();
    access.write(0xB800, QByteArray(16, '\x11'));
    access.writeByte(0xB85E, 0x22);
    // The matrix stops answering before the third block.
    sim.setSilent(true);
    access.write(0xB900, QByteArray(20, '\x33'));
    sim.setSilent(false);  // back again: still nothing more goes out in this round
    access.writeByte(0xBA00, 0x44);
    access.write(0xBB00, QByteArray(3, '\x55'), 1);
    const QByteArray read = access.read(0xB800, 4);

    EXPECT_TRUE(access.failed());
    EXPECT_TRUE(access.writeFailed());
    EXPECT_EQ(access.writtenBlocks(), 2);
    EXPECT_EQ(read, QByteArray(4, '\0')) << "a read after the failure is no data";
    const auto writes = commandAddresses(from, '!');
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes[0], 0xB800);
    EXPECT_EQ(writes[1], 0xB85E);
    for (size_t i = 2; i < writes.size(); ++i)
        EXPECT_EQ(writes[i], 0xB900) << "only retries of the failed block";
    EXPECT_TRUE(commandAddresses(from, '?').empty());
    EXPECT_EQ(sim.peek(1, 0xBA00), 0x00);

    const QString en = access.failureReport(shippedTexts("dm_eng.txt"));
    EXPECT_TRUE(en.contains("failed at address B900 (20 bytes)")) << qPrintable(en);
    // Nothing of the block went out (the command frame found no answer): the report says so.
    EXPECT_TRUE(en.contains("0 bytes of it are acknowledged as written, up to 0 bytes may have arrived"))
        << qPrintable(en);
    EXPECT_TRUE(en.contains("Written before it: 2 blocks: B800 (16 bytes), B85E (1 byte).")) << qPrintable(en);
    EXPECT_TRUE(en.contains("Not written: 2 blocks: BA00 (1 byte), BB00 (3 bytes).")) << qPrintable(en);
    const QString de = access.failureReport(shippedTexts("dm_dt.txt"));
    EXPECT_TRUE(de.contains("Vorher geschrieben: 2 Blöcke")) << qPrintable(de);
    EXPECT_TRUE(de.contains("Nicht geschrieben: 2 Blöcke")) << qPrintable(de);
    // Every shipped language says the same in its own words; a file without the lines keeps German.
    const QString fr = access.failureReport(shippedTexts("dm_fr.txt"));
    EXPECT_TRUE(fr.contains("Échec de l'écriture dans la matrice vidéo à l'adresse B900 (20 octets)")) << qPrintable(fr);
    EXPECT_TRUE(fr.contains("Écrit auparavant : 2 blocs : B800 (16 octets), B85E (1 octet).")) << qPrintable(fr);
    const QString es = access.failureReport(shippedTexts("dm_sp.txt"));
    EXPECT_TRUE(es.contains("No escrito: 2 bloques: BA00 (1 byte), BB00 (3 bytes).")) << qPrintable(es);
    EXPECT_EQ(access.failureReport(LanguageText()), de);

    // A new round starts clean.
    access.reset();
    access.writeByte(0xBA00, 0x44);
    EXPECT_FALSE(access.failed());
    EXPECT_EQ(sim.peek(1, 0xBA00), 0x44);
}

TEST_F(EditorAccess, AFailedReadStopsTheRoundBeforeAnyFurtherTransfer) {
    MatrixAccess access(*link);
    sim.setSilent(true);
    const int64_t start = clock.nowMs();
    access.read(0xB800, 2);
    const int64_t oneFailure = clock.nowMs() - start;
    sim.setSilent(false);
    const size_t from = mark();
    access.read(0xB900, 2);
    access.write(0xB900, QByteArray(2, '\x01'));
    EXPECT_TRUE(access.readFailed());
    EXPECT_EQ(mark(), from) << "nothing sent after the failed read";
    EXPECT_GT(oneFailure, 10000) << "the failed read ran its retries";
    EXPECT_TRUE(access.failureReport(shippedTexts("dm_eng.txt")).contains("Reading from the video matrix failed at address B800"));
}

TEST_F(EditorAccess, SerialReadsArriveWholeWhateverTheirLength) {
    // The step of 13 repeats only after 256 bytes, so a lost or shifted chunk shows: byte 16 is
    // 0x30 + 208, which wraps to 0x00, not 0x30.
    for (int i = 0; i < 1000; ++i)
        sim.poke(1, static_cast<uint16_t>(0x9800 + i), static_cast<uint8_t>(0x30 + i * 13));
    MatrixAccess access(*link);
    for (int n : {1, 2, 16, 17, 18, 33, 49, 128, 257, 999, 1000}) {
        SCOPED_TRACE(n);
        link->ReceiveBuffer.fill(0xEE);  // a stale byte would show as 0xEE
        const QByteArray r = access.read(0x9800, n);
        ASSERT_EQ(r.size(), n);
        EXPECT_FALSE(access.failed());
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(static_cast<uint8_t>(r[i]), static_cast<uint8_t>(0x30 + i * 13)) << "byte " << i;
    }
}

TEST_F(EditorAccess, AFailedReReadInsideAStoreReportsTheBlocksAlreadyWritten) {
    // 200 cameras: the signal test writes the second block (two halves), then reads the first
    // block again before writing it. That read fails.
    sim.poke(1, mem::CameraCountAddr, 200);
    MatrixAccess access(*link);
    SignalTestStates s = loadSignalTest(access);
    ASSERT_FALSE(access.failed());
    s.evaluated[3] = false;
    s.evaluated[150] = false;
    const int next = sim.readChunksSent() + 1 + 16;  // after the 16 chunks of the second block
    for (int k = 0; k < 6; ++k)
        sim.addFault({kxsim::FaultKind::Corrupt, kxsim::FaultEvent::ReadChunk, next + k});
    access.reset();
    storeSignalTest(access, s);

    EXPECT_TRUE(access.readFailed());
    EXPECT_EQ(access.writtenBlocks(), 2);
    EXPECT_EQ(sim.peek(1, 0x9900 + 2 * (150 - 129)), NoSignalTestBit) << "the second block did land";
    EXPECT_EQ(sim.peek(1, 0x9800 + 2 * 2), 0x00) << "the first block was not written";
    const QString en = access.failureReport(shippedTexts("dm_eng.txt"));
    EXPECT_TRUE(en.contains("Reading from the video matrix failed at address 9800")) << qPrintable(en);
    EXPECT_TRUE(en.contains("Written before it: 2 blocks: 9900 (128 bytes), 9980 (127 bytes).")) << qPrintable(en);
    EXPECT_TRUE(en.contains("Not written: 2 blocks: 9800 (128 bytes), 9880 (127 bytes).")) << qPrintable(en);
}

// Every write is refused where it passes, with nothing sent: after a read that failed (until an
// opening reads everything again), under the PIN lock, and over a connection other than the one
// the opening read from. Each refusal says why.
TEST_F(EditorAccess, WritesAreRefusedAfterAFailedReadUnderTheLockAndOnAnotherConnection) {
    struct Case {
        const char* name;
        std::function<void(MatrixAccess&, bool& lock)> arrange;
        WriteRefusal refusal;
        const char* says;
    };
    const Case cases[] = {
        {"a read failed", [this](MatrixAccess& a, bool&) {
             sim.setSilent(true);
             a.read(0xB800, 4);
             sim.setSilent(false);
         }, WriteRefusal::ReadFailed, "the read at address B800 (4 bytes) failed"},
        {"PIN lock", [](MatrixAccess&, bool& lock) { lock = true; }, WriteRefusal::Locked, "PIN lock"},
        {"offline since", [this](MatrixAccess&, bool&) { link->OfflineMode = true; }, WriteRefusal::ConnectionChanged,
         "connection has changed"},
        {"UDP since", [this](MatrixAccess&, bool&) { link->UdpMode = true; }, WriteRefusal::ConnectionChanged,
         "connection has changed"},
        {"client mode since", [this](MatrixAccess&, bool&) { link->ClientMode = true; },
         WriteRefusal::ConnectionChanged, "connection has changed"},
        {"another port since", [this](MatrixAccess&, bool&) { link->CurrentPort = 2; },
         WriteRefusal::ConnectionChanged, "connection has changed"},
    };
    const LanguageText en = shippedTexts("dm_eng.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link->OfflineMode = false;
        link->UdpMode = false;
        link->ClientMode = false;
        link->CurrentPort = 1;
        link->LinkOk = true;
        bool lock = false;
        MatrixAccess access(*link, &lock);
        access.beginOpening();
        access.read(0xB85E, 2);
        access.endOpening();
        c.arrange(access, lock);
        access.reset();  // a new round (OK) does not forget the refusal's cause
        const size_t from = mark();
        access.writeByte(0xB85E, 0x77);
        access.write(0xB900, QByteArray(3, '\x01'));
        EXPECT_EQ(mark(), from) << "no frame left the program";
        EXPECT_EQ(access.refusal(), c.refusal);
        EXPECT_TRUE(access.failed());
        EXPECT_EQ(access.writtenBlocks(), 0);
        const QString report = access.failureReport(en);
        EXPECT_TRUE(report.contains(c.says)) << qPrintable(report);
        EXPECT_TRUE(report.startsWith("Nothing written")) << qPrintable(report);
    }
}

TEST_F(EditorAccess, AReReadEndsTheRefusal) {
    bool lock = false;
    MatrixAccess access(*link, &lock);
    sim.setSilent(true);
    access.beginOpening();
    access.read(0xB85E, 1);
    access.endOpening();
    sim.setSilent(false);
    EXPECT_TRUE(access.readFailedSinceOpening());
    EXPECT_EQ(access.writeRefusal(), WriteRefusal::ReadFailed);
    access.beginOpening();  // "read again"
    access.read(0xB85E, 1);
    access.endOpening();
    EXPECT_EQ(access.writeRefusal(), WriteRefusal::None);
    access.reset();
    access.writeByte(0xB85E, 0x42);
    EXPECT_FALSE(access.failed());
    EXPECT_EQ(sim.peek(1, 0xB85E), 0x42);
}

// A block that fails after acknowledged 16-byte frames: the report counts them as written (never
// "nothing written"), and the blocks it names as written are exactly what the matrix stored.
TEST_F(EditorAccess, AReportIsTrueToTheAcknowledgedFrame) {
    MatrixAccess access(*link);
    access.write(0xB800, QByteArray(2, '\x11'));
    sim.clearWriteLog();
    // The second data frame of the next block is refused six times: its first frame landed.
    for (int k = 2; k <= 7; ++k)
        sim.addFault({kxsim::FaultKind::Nak, kxsim::FaultEvent::DataFrame, k + 1});
    access.write(0xB900, QByteArray(40, '\x33'));
    ASSERT_TRUE(access.writeFailed());
    ASSERT_EQ(access.written().size(), 2u);
    EXPECT_EQ(access.written()[1].address, 0xB900);
    EXPECT_EQ(access.written()[1].bytes, 16);
    const QString en = access.failureReport(shippedTexts("dm_eng.txt"));
    EXPECT_TRUE(en.contains("16 bytes of it are acknowledged as written, up to 32 bytes may have arrived")) << qPrintable(en);
    EXPECT_TRUE(en.contains("Written before it: 2 blocks: B800 (2 bytes), B900 (16 bytes).")) << qPrintable(en);
    ASSERT_EQ(sim.writeLog().size(), 16u);
    for (size_t i = 0; i < sim.writeLog().size(); ++i)
        EXPECT_EQ(sim.writeLog()[i].addr, 0xB900 + i);
}

// A command the matrix executes goes out once; a lost acknowledgement is settled by reading back.
TEST_F(EditorAccess, ACommandIsSentOnceAndALostAckIsSettledByReadingBack) {
    struct Case {
        const char* name;
        std::optional<bool> readBack;
        CommandOutcome outcome;
        bool failed;
        const char* says;
    };
    const Case cases[] = {
        {"it ran", true, CommandOutcome::Ran, false, "has executed it"},
        {"it did not run", false, CommandOutcome::NotRun, true, "was not executed"},
        {"cannot tell", std::nullopt, CommandOutcome::Unknown, true, "is unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatrixAccess access(*link);
        sim.addFault({kxsim::FaultKind::Drop, kxsim::FaultEvent::DataFrame, sim.dataFramesSeen() + 1});
        const size_t from = mark();
        int asked = 0;
        const CommandOutcome o = access.writeCommand(0x8BFE, byteArray({0x07, 0x02}), 1, [&] {
            ++asked;
            return c.readBack;
        });
        EXPECT_EQ(o, c.outcome);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(commandAddresses(from, '!'), std::vector<int>{0x8BFE}) << "sent once";
        EXPECT_EQ(access.failed(), c.failed);
        const QString report = access.failureReport(shippedTexts("dm_eng.txt"));
        EXPECT_TRUE(report.contains(c.says)) << qPrintable(report);
        link->LinkOk = true;
    }
}

}  // namespace
