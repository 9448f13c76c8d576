#include "tests/link/link_fixture.h"

#include "link/com_ports.h"

#include <QFile>
#include <optional>

using namespace kx;
using namespace kxtest;

namespace {

// Sum of the bytes modulo 256. For 3F 4D B0 00 00 2F the sum is 0x16B, so the checksum is 0x6B.
constexpr uint8_t kChecksum(std::initializer_list<int> l) {
    int s = 0;
    for (int v : l)
        s += v;
    return static_cast<uint8_t>(s & 0xFF);
}

class SerialProtocol : public LinkFixture {
protected:
    // Steps of 7 make neighbouring bytes differ, so a chunk stored at the wrong place is noticed.
    // Seed 3 gives 3, 10, 17 and so on.
    void fill(int bank, int address, int n, int seed) {
        for (int i = 0; i < n; ++i)
            sim.poke(bank, static_cast<uint16_t>(address + i), static_cast<uint8_t>((seed + 7 * i) & 0xFF));
    }
    // Counts the letter followed by 'M' anywhere in the bytes, without following the frame
    // structure. The data a test writes must therefore not contain that pair.
    int countCommandFrames(const std::vector<uint8_t>& sent, uint8_t letter) {
        int n = 0;
        for (size_t i = 0; i + 1 < sent.size(); ++i)
            if (sent[i] == letter && sent[i + 1] == 'M')
                ++n;
        return n;
    }
};

TEST_F(SerialProtocol, TwentyByteWriteIsByteExact) {
    QByteArray hex;
    // Twenty bytes, A0 to B3, are more than one chunk holds, so they go out as 16 and 4.
    for (int i = 0; i < 20; ++i)
        hex += ByteToHex(static_cast<uint8_t>(0xA0 + i));
    link->WriteMatrixBlock(0xB85E, hex, 1);
    EXPECT_TRUE(link->LinkOk);

    std::vector<std::string> expected;
    // Letter, 'M', address, length minus one (0x13 for 20 bytes) and checksum: the six bytes add
    // up to 0x197, hence 0x97.
    append(expected, 'P', {0x21, 0x4D, 0xB8, 0x5E, 0x00, 0x13, 0x97});
    append(expected, 'M', {0x06});
    // The program answers the matrix's ACK with one of its own, after the command frame and after
    // each chunk.
    append(expected, 'P', {0x06});
    int sum = 0;
    for (int i = 0; i < 16; ++i) {
        append(expected, 'P', {0xA0 + i});
        sum += 0xA0 + i;
    }
    // A0 to AF add up to 0xA78, so 0x78 is sent.
    append(expected, 'P', {sum & 0xFF});
    append(expected, 'M', {0x06});
    append(expected, 'P', {0x06});
    // Each chunk has its own checksum. The last four bytes add up to 0x2C6 and give 0xC6; a
    // running sum would give another value.
    sum = 0;
    for (int i = 16; i < 20; ++i) {
        append(expected, 'P', {0xA0 + i});
        sum += 0xA0 + i;
    }
    append(expected, 'P', {sum & 0xFF});
    append(expected, 'M', {0x06});
    append(expected, 'P', {0x06});
    EXPECT_EQ(takeWire(), expected);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(0xB85E + i)), 0xA0 + i);
    EXPECT_FALSE(link->TransferBusy);
    EXPECT_FALSE(link->SendHeader);
}

TEST_F(SerialProtocol, ThreeChunkReadUsesOneCommandFrameAndNoWaiting) {
    // 48 bytes are three full chunks; the count field 002F is 47.
    fill(1, 0xB000, 48, 3);
    const int64_t t0 = clock.nowMs();
    link->ReadMatrixBlock(0xB000, "002F", 1);
    EXPECT_TRUE(link->LinkOk);
    // The command frame, our ACK to its ACK, and one ACK per chunk.
    EXPECT_EQ(takeSent(), bytes({0x3F, 0x4D, 0xB0, 0x00, 0x00, 0x2F, kChecksum({0x3F, 0x4D, 0xB0, 0x00, 0x00, 0x2F}),
                                 0x06, 0x06, 0x06, 0x06}));
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(link->ReceiveBuffer[i], sim.peek(1, static_cast<uint16_t>(0xB000 + i))) << i;
    // Every byte was waiting when asked for: a receive never sleeps while data is there.
    EXPECT_EQ(clock.nowMs(), t0);
}

TEST_F(SerialProtocol, SingleByteAndFullBlockReads) {
    fill(1, 0x9800, 256, 11);
    link->ReadMatrixBlock(0x9800, "0000", 1);
    EXPECT_TRUE(link->LinkOk);
    // Takes the first read's bytes out of the record, so that the frame count after the second
    // read covers that one alone.
    const auto sent = takeSent();
    ASSERT_GE(sent.size(), 7u);
    EXPECT_EQ(sent[4], 0x00);
    EXPECT_EQ(sent[5], 0x00);
    EXPECT_EQ(link->ReceiveBuffer[0], sim.peek(1, 0x9800));
    link->ReadMatrixBlock(0x9800, "00FF", 1);
    EXPECT_TRUE(link->LinkOk);
    // 256 bytes are 16 chunks, still requested with a single command frame.
    EXPECT_EQ(countCommandFrames(takeSent(), '?'), 1);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(link->ReceiveBuffer[i], sim.peek(1, static_cast<uint16_t>(0x9800 + i))) << i;
}

TEST_F(SerialProtocol, CorruptSecondChunkIsNakedAndRestartedFromItsAddress) {
    fill(1, 0xB000, 48, 5);
    // Damages the second chunk sent for a read, after the first has been accepted.
    sim.addFault({kxsim::FaultKind::Corrupt, kxsim::FaultEvent::ReadChunk, 2});
    link->ReadMatrixBlock(0xB000, "002F", 1);
    EXPECT_TRUE(link->LinkOk);
    EXPECT_TRUE(link->LinkCheckDue);

    const auto& wire = dev->wire;
    // Find our NAK and the command frame that follows it.
    size_t nakAt = wire.size();
    for (size_t i = 0; i < wire.size(); ++i)
        if (wire[i].fromProgram && wire[i].byte == NAK) {
            nakAt = i;
            break;
        }
    ASSERT_LT(nakAt, wire.size()) << "no NAK sent";
    size_t next = nakAt + 1;
    // Skips what the matrix still sends after the NAK; the next program byte has to open the new
    // command frame.
    while (next < wire.size() && !wire[next].fromProgram)
        ++next;
    ASSERT_LT(next + 6, wire.size());
    std::vector<uint8_t> frame;
    for (size_t i = next; i < next + 7; ++i)
        frame.push_back(wire[i].byte);
    // The new frame asks only for what is missing: address 0xB000 + 16 = 0xB010 and 32 bytes,
    // written as 001F. The first chunk is kept and not read again.
    EXPECT_EQ(frame, bytes({0x3F, 0x4D, 0xB0, 0x10, 0x00, 0x1F, kChecksum({0x3F, 0x4D, 0xB0, 0x10, 0x00, 0x1F})}));
    // The retry waits 400 ms after the NAK. The upper bound makes sure that no second pause is
    // added.
    EXPECT_GE(wire[next].atMs - wire[nakAt].atMs, 400);
    EXPECT_LT(wire[next].atMs - wire[nakAt].atMs, 450);
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(link->ReceiveBuffer[i], sim.peek(1, static_cast<uint16_t>(0xB000 + i))) << i;
}

TEST_F(SerialProtocol, SilentMatrixGetsSixCommandFramesThenTheLinkIsDown) {
    // The flags start opposite to the expected result and the buffer holds a marker, so the checks
    // below prove that the failed read changed the flags and left the data alone.
    link->LinkOk = true;
    link->LinkCheckDue = false;
    link->ReceiveBuffer.fill(0x5A);
    sim.setSilent(true);
    // Six tries of 2330 ms each add up to 13,980 ms, all of it virtual time.
    const int64_t t0 = clock.nowMs();
    link->ReadMatrixBlock(0xB7F0, "0001", 1);
    EXPECT_FALSE(link->LinkOk);
    EXPECT_TRUE(link->LinkCheckDue);
    EXPECT_TRUE(link->ReceiveTimedOut);
    const auto sent = takeSent();
    EXPECT_EQ(countCommandFrames(sent, '?'), 6);
    // 42 bytes are the six frames and nothing else: without an answer there is nothing to
    // acknowledge.
    EXPECT_EQ(sent.size(), 6u * 7u);
    EXPECT_EQ(link->ReceiveBuffer[0], 0x5A);
    EXPECT_EQ(link->ReceiveBuffer[1], 0x5A);
    // Each try: 51 polls of 30 ms for the ACK, 400 ms after the failed receive, 400 ms
    // before the next try.
    EXPECT_EQ(clock.nowMs() - t0, 6 * (51 * 30 + 400 + 400));
    EXPECT_FALSE(link->TransferBusy);
}

TEST_F(SerialProtocol, NakedCommandFrameIsRetried) {
    sim.poke(1, 0xB7F0, 0x21);
    // Only the first command frame is refused, so the second must succeed and deliver the byte.
    sim.addFault({kxsim::FaultKind::Nak, kxsim::FaultEvent::CommandFrame, 1});
    link->ReadMatrixBlock(0xB7F0, "0000", 1);
    EXPECT_TRUE(link->LinkOk);
    EXPECT_EQ(link->ReceiveBuffer[0], 0x21);
    EXPECT_EQ(countCommandFrames(takeSent(), '?'), 2);
}

TEST_F(SerialProtocol, RejectedDataFrameRestartsWithTheRemainingBytes) {
    // The first 16 bytes are accepted and the frame with the last four is refused. The transfer
    // must resume at 0xB85E + 0x10 = 0xB86E without sending the accepted bytes again.
    sim.addFault({kxsim::FaultKind::Nak, kxsim::FaultEvent::DataFrame, 2});
    QByteArray hex;
    for (int i = 0; i < 20; ++i)
        hex += ByteToHex(static_cast<uint8_t>(i + 1));
    link->WriteMatrixBlock(0xB85E, hex, 1);
    EXPECT_TRUE(link->LinkOk);
    const auto sent = takeSent();
    EXPECT_EQ(countCommandFrames(sent, '!'), 2);
    // The second command frame: 16 bytes further on, 4 bytes left.
    const std::vector<uint8_t> second = bytes({0x21, 0x4D, 0xB8, 0x6E, 0x00, 0x03, kChecksum({0x21, 0x4D, 0xB8, 0x6E, 0x00, 0x03})});
    EXPECT_NE(std::search(sent.begin(), sent.end(), second.begin(), second.end()), sent.end());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(0xB85E + i)), i + 1);
}

// A command the matrix executes goes out once: a lost ACK or a NAK is not answered by a second
// copy, and the progress says whether the data frame left.
TEST_F(SerialProtocol, CommandWriteIsSentOnce) {
    struct Case {
        const char* name;
        std::optional<kxsim::ScriptedFault> fault;
        kx::BlockResult result;
        int acknowledged, sent;
        bool landed;
    };
    const Case cases[] = {
        {"clean", std::nullopt, kx::BlockResult::Ok, 2, 2, true},
        {"lost ACK of the data frame", kxsim::ScriptedFault{kxsim::FaultKind::Drop, kxsim::FaultEvent::DataFrame, 1},
         kx::BlockResult::LinkFailed, 0, 2, true},
        {"NAK of the data frame", kxsim::ScriptedFault{kxsim::FaultKind::Nak, kxsim::FaultEvent::DataFrame, 1},
         kx::BlockResult::LinkFailed, 0, 2, false},
        {"NAK of the command frame", kxsim::ScriptedFault{kxsim::FaultKind::Nak, kxsim::FaultEvent::CommandFrame, 1},
         kx::BlockResult::LinkFailed, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkRig rig;
        if (c.fault)
            rig.sim.addFault(*c.fault);
        EXPECT_EQ(rig.link->WriteMatrixCommand(0x8BFE, "0705", 1), c.result);
        EXPECT_EQ(countCommandFrames(rig.takeSent(), '!'), 1);
        EXPECT_EQ(rig.link->lastWriteProgress().acknowledged, c.acknowledged);
        EXPECT_EQ(rig.link->lastWriteProgress().sent, c.sent);
        EXPECT_EQ(rig.sim.peek(1, 0x8BFF) == 0x05, c.landed);
        // The next plain write retries as before.
        rig.sim.addFault({kxsim::FaultKind::Nak, kxsim::FaultEvent::CommandFrame, rig.sim.commandFramesSeen() + 1});
        EXPECT_EQ(rig.link->WriteMatrixBlock(0xB85E, "11", 1), kx::BlockResult::Ok);
    }
}

// The link follows the program's lock flag: a change of the flag holds for the next write.
TEST_F(SerialProtocol, WritesFollowTheLockSource) {
    bool engaged = true;
    link->setWriteLockSource(&engaged);
    EXPECT_EQ(link->WriteMatrixBlock(0xB85E, "11", 1), kx::BlockResult::Locked);
    EXPECT_TRUE(takeSent().empty());
    engaged = false;
    EXPECT_EQ(link->WriteMatrixBlock(0xB85E, "11", 1), kx::BlockResult::Ok);
    EXPECT_EQ(sim.peek(1, 0xB85E), 0x11);
    link->setWritesLocked(true);  // an explicit lock holds whatever the flag says
    EXPECT_EQ(link->WriteMatrixBlock(0xB85E, "22", 1), kx::BlockResult::Locked);
}

TEST_F(SerialProtocol, ReadRetriesRunOutAfterSixFailuresOfOneChunk) {
    // The simulator counts the chunks it sends, repeats included. Chunk 1 passes, and numbers 2 to
    // 7 are the six tries of the second chunk, which is why the fault index is k + 1.
    for (int k = 1; k <= 6; ++k)
        sim.addFault({kxsim::FaultKind::Corrupt, kxsim::FaultEvent::ReadChunk, k + 1});
    link->ReadMatrixBlock(0xB000, "002F", 1);
    EXPECT_FALSE(link->LinkOk);
    EXPECT_TRUE(link->LinkCheckDue);
    // One frame for the whole block, then a new one for each of the second chunk's five
    // further tries; the third chunk is never asked for.
    EXPECT_EQ(countCommandFrames(takeSent(), '?'), 6);
    EXPECT_FALSE(link->SendHeader);
}

TEST_F(SerialProtocol, BankRules) {
    const auto before = dev->wire.size();
    // With type 3 only bank 1 is usable, and a request for another bank must end before a byte is
    // sent.
    link->setMatrixType(3);
    for (int bank : {0, 2, 3, 4, 5}) {
        link->ReadMatrixBlock(0xB000, "0000", bank);
        link->WriteMatrixBlock(0xB000, "00", bank);
    }
    EXPECT_EQ(dev->wire.size(), before) << "a refused bank touched the line";

    // Type 4: bank-3 addresses above 0x8000 go out 0x8000 lower.
    link->setMatrixType(4);
    // The simulated matrix gets the same type as the link, since both sides have to agree on the
    // shifted addresses.
    sim.poke(1, 0xBC12, 4);
    sim.poke(3, 0xEB8D, 0x77);
    takeSent();
    // 0xEB8D - 0x8000 = 0x6B8D, so the address bytes on the line are 6B and 8D.
    link->ReadMatrixBlock(0xEB8D, "0000", 3);
    EXPECT_TRUE(link->LinkOk);
    const auto sent = takeSent();
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent[2], 0x6B);
    EXPECT_EQ(sent[3], 0x8D);
    EXPECT_EQ(link->ReceiveBuffer[0], 0x77);
    // Bank 1 keeps its address.
    link->ReadMatrixBlock(0xEB8D, "0000", 1);
    EXPECT_EQ(takeSent()[2], 0xEB);
}

TEST_F(SerialProtocol, StationPrefixOnlyInServerModeWithAStation) {
    // The station is stored as BCD: 0x12 means station 12, matching the two digits sent after '{'.
    sim.poke(1, 0xB8AD, 0x12);
    link->ServerMode = true;
    link->StationNumber = 12;
    link->ReadMatrixBlock(0xB7F0, "0000", 1);
    EXPECT_TRUE(link->LinkOk);
    auto sent = takeSent();
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 5), bytes({'{', '1', '2', '?', 'M'}));
    // Server mode alone does not add the prefix, and neither does a station number without server
    // mode, as the next two reads show.
    link->StationNumber = 0;
    link->ReadMatrixBlock(0xB7F0, "0000", 1);
    EXPECT_EQ(takeSent()[0], '?');
    link->ServerMode = false;
    link->StationNumber = 12;
    link->ReadMatrixBlock(0xB7F0, "0000", 1);
    EXPECT_EQ(takeSent()[0], '?');
}

TEST_F(SerialProtocol, RequestsThatWouldOverrunAreRefused) {
    link->ReceiveBuffer.fill(0x33);
    const auto before = dev->wire.size();
    // 03E8 stands for 1001 bytes, one more than the buffer takes. The others are far too long, not
    // hexadecimal, or not four digits.
    for (const char* count : {"03E8", "FFFF", "00g0", "12", ""}) {
        link->ReadMatrixBlock(0x9800, count, 1);
        EXPECT_TRUE(link->RequestRefused) << count;
    }
    // 0010 means 17 bytes, so the last one would lie at 0x10000.
    link->ReadMatrixBlock(0xFFF0, "0010", 1);  // would run past 0xFFFF
    EXPECT_TRUE(link->RequestRefused);
    // Write data must be whole pairs of upper-case hex digits. These are half a byte, a non-hex
    // digit, a lower-case digit and no data at all.
    for (const char* hex : {"0", "0G", "0a", ""}) {
        link->WriteMatrixBlock(0x9800, hex, 1);
        EXPECT_TRUE(link->RequestRefused) << hex;
    }
    link->WriteMatrixBlock(0xFFFF, "0102", 1);
    EXPECT_TRUE(link->RequestRefused);
    // Checked once for the whole series: none of the refused requests may have sent a byte.
    EXPECT_EQ(dev->wire.size(), before);
    EXPECT_EQ(link->ReceiveBuffer[999], 0x33);
    // The largest block there is room for goes through.
    link->ReadMatrixBlock(0x9800, "03E7", 1);
    EXPECT_FALSE(link->RequestRefused);
    EXPECT_TRUE(link->LinkOk);
    EXPECT_EQ(link->ReceiveBuffer[999], sim.peek(1, 0x9800 + 999));
}

TEST_F(SerialProtocol, TransfersKeepACallersHoldOnTheLink) {
    // A transfer must put TransferBusy back to what it found. Clearing it at the end would release
    // a hold that a caller still needs for its next steps.
    for (bool held : {false, true}) {
        link->TransferBusy = held;
        link->ReadMatrixBlock(0xB7F0, "0000", 1);
        EXPECT_EQ(link->TransferBusy, held);
        link->WriteMatrixBlock(0xB000, "01", 1);
        EXPECT_EQ(link->TransferBusy, held);
    }
}

TEST_F(SerialProtocol, BaseParameters) {
    sim.poke(1, 0xB7F0, 0x2C);
    sim.poke(1, 0xB7F1, 17);
    sim.poke(1, 0xB8AD, 0x12);
    sim.poke(1, 0xB885, 4);
    for (int i = 0; i < 11; ++i)
        sim.poke(1, static_cast<uint16_t>(0xB7F2 + i), static_cast<uint8_t>(20 + i));
    sim.poke(1, 0xBC12, 5);
    takeSent();
    link->ReadBaseParameters();
    // Type 5 keeps the camera count's high byte at 0xB7F0 of bank 3, which no frame on the line
    // can name: the count is the low byte, and the last read is the type byte's.
    const auto sent = takeSent();
    // The last read: its command frame, our ACK to the matrix's ACK, our ACK to the chunk.
    const std::vector<uint8_t> typeRead = bytes({0x3F, 0x4D, 0xBC, 0x12, 0x00, 0x00});
    EXPECT_EQ(std::vector<uint8_t>(sent.end() - 9, sent.end() - 3), typeRead);
    EXPECT_EQ(link->CameraCount, 0x2C);
    EXPECT_EQ(link->MonitorCount, 17);
    EXPECT_EQ(link->StationNumber, 12);
    EXPECT_EQ(link->AlarmCycleOutput, 4);
    EXPECT_EQ(link->TerminalOutputs[0], 20);
    EXPECT_EQ(link->TerminalOutputs[9], 29);
    EXPECT_EQ(link->MatrixType, 5);
    EXPECT_TRUE(link->Type5Flag && link->SecondGeneration && link->SysFamily);

    // Switching to a type-3 matrix drops the extension banks again.
    sim.poke(1, 0xBC12, 3);
    sim.poke(1, 0xB8AD, 0x07);
    link->ReadBaseParameters();
    EXPECT_EQ(link->CameraCount, 0x2C);
    EXPECT_EQ(link->StationNumber, 7);
    EXPECT_TRUE(link->QivFamily);
    EXPECT_FALSE(link->SecondGeneration);
    const auto before = dev->wire.size();
    link->ReadMatrixBlock(0xB000, "0000", 2);
    EXPECT_EQ(dev->wire.size(), before);

    sim.poke(1, 0xBC12, 6);
    link->ReadBaseParameters();
    EXPECT_FALSE(link->SysFamily || link->QivFamily || link->SecondGeneration || link->Type1Flag ||
                 link->Type2Flag || link->Type4Flag || link->Type5Flag);
}

TEST_F(SerialProtocol, TypeFlagsTable) {
    struct Row { int code; bool sys, qiv, second, t1, t2, t4, t5; };
    const Row rows[] = {
        {0, true, false, false, false, false, false, false},
        {1, false, false, false, true, false, false, false},
        {2, false, false, false, false, true, false, false},
        {3, false, true, false, false, false, false, false},
        {4, false, true, true, false, false, true, false},
        {5, true, false, true, false, false, false, true},
        {200, false, false, false, false, false, false, false},
    };
    // One link goes through all rows, so each call must also reset what the previous row set. The
    // last row, 200, follows type 5 and must leave every flag false.
    for (const Row& r : rows) {
        link->setMatrixType(r.code);
        EXPECT_EQ(link->SysFamily, r.sys) << r.code;
        EXPECT_EQ(link->QivFamily, r.qiv) << r.code;
        EXPECT_EQ(link->SecondGeneration, r.second) << r.code;
        EXPECT_EQ(link->Type1Flag, r.t1) << r.code;
        EXPECT_EQ(link->Type2Flag, r.t2) << r.code;
        EXPECT_EQ(link->Type4Flag, r.t4) << r.code;
        EXPECT_EQ(link->Type5Flag, r.t5) << r.code;
    }
}

TEST_F(SerialProtocol, ConnectProbeAndSlowRetryWithModem) {
    // Starts from the opposite of the expected state, so a successful probe has to switch both
    // flags itself.
    link->OfflineMode = true;
    link->FramedMode = false;
    link->ConnectProbe();
    EXPECT_TRUE(link->LinkOk);
    EXPECT_FALSE(link->OfflineMode);
    EXPECT_TRUE(link->FramedMode);
    EXPECT_FALSE(link->TransferBusy);
    EXPECT_FALSE(link->SlowLinkActive);

    sim.setSilent(true);
    // With a modem installed, a failed probe is repeated with slow settings. When that fails too,
    // SlowLink has to be reset.
    link->ModemInstalled = true;
    link->ConnectProbe();
    EXPECT_FALSE(link->LinkOk);
    EXPECT_FALSE(link->SlowLink);
    EXPECT_FALSE(link->SlowLinkActive);
    EXPECT_EQ(link->PollInterval, 400);  // the slow probe's long polls stay in force
}

TEST_F(SerialProtocol, ClosedPortFailsAtOnce) {
    link->ClosePort();
    EXPECT_FALSE(link->portIsOpen(1));
    // A closed port must fail without polls, pauses or retries, so the clock stands still; a
    // silent matrix on an open port costs several seconds.
    const int64_t t0 = clock.nowMs();
    link->LinkOk = true;
    link->ReadMatrixBlock(0xB7F0, "0000", 1);
    EXPECT_FALSE(link->LinkOk);
    EXPECT_TRUE(link->LinkCheckDue);
    EXPECT_EQ(clock.nowMs(), t0);
}

TEST(ComPorts, InstallDirLinkWinsOverTheSystemPort) {
    QTemporaryDir d;
    const QString dir = d.path() + "/";
    // Nothing named COM3 exists in the directory yet, so the system name is used. It counts from
    // zero: port 3 is ttyS2.
    EXPECT_EQ(comPortDeviceName(dir, 3), "/dev/ttyS2");
    // An empty plain file is enough here, as only the name's presence decides. Port 1 has no such
    // entry and keeps its system name.
    QFile f(dir + "COM3");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(comPortDeviceName(dir, 3), dir + "COM3");
    EXPECT_EQ(comPortDeviceName(dir, 1), "/dev/ttyS0");
}

TEST(LineSettings, FromCodeAndFormat) {
    // The code is the baud rate divided by 100, so 192 means 19200.
    auto s = lineSettingsFrom(192, ",e,8,2");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->baudRate, 19200);
    EXPECT_EQ(s->parity, 'e');
    // One start bit, 8 data bits, one parity bit and 2 stop bits make 12. Without parity and with
    // one stop bit it is 10.
    EXPECT_EQ(s->bitsPerByte(), 12);
    s = lineSettingsFrom(96, ",n,8,1");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->bitsPerByte(), 10);
    // The leading comma is part of the format. An unknown parity letter and a rate of zero are
    // refused as well.
    EXPECT_FALSE(lineSettingsFrom(192, "e,8,2"));
    EXPECT_FALSE(lineSettingsFrom(192, ",x,8,2"));
    EXPECT_FALSE(lineSettingsFrom(0, ",e,8,2"));
}

}  // namespace
