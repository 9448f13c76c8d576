// Which bank and address a block call reaches over each connection, and that whatever a
// connection cannot reach is refused with nothing on the wire and nothing written.
#include "link/link_log.h"
#include "link/matrix_link.h"
#include "tests/link/bank_cases.h"
#include "tests/link/link_fixture.h"

#include <QFile>
#include <QLoggingCategory>
#include <QStringList>

namespace kxtest {
namespace {

using kx::BlockResult;
using kx::TransportKind;

// Returns copies, so the loops below can range over the temporary vector: the range-for keeps it
// alive until the loop ends.
std::vector<BankCase> casesOf(TransportKind kind) {
    std::vector<BankCase> r;
    for (const BankCase& c : bankCases())
        if (c.kind == kind)
            r.push_back(c);
    return r;
}

// Asks reachableWireAddress alone, with no link or device behind it. The serial and offline tests
// below then hold the real block calls to the same table of cases.
TEST(LinkBanks, TheRuleOfEveryConnection) {
    for (const BankCase& c : bankCases()) {
        SCOPED_TRACE(testing::Message() << kindName(c.kind) << " type " << c.type << " bank " << c.bank << " at "
                                        << std::hex << c.address << ": " << c.why);
        const std::optional<int> wire = kx::reachableWireAddress(c.kind, c.type, c.bank, c.address);
        // A negative wire in a case means the address cannot be reached, for which the function
        // has to return an empty optional rather than some number.
        if (c.wire < 0)
            EXPECT_FALSE(wire.has_value());
        else
            EXPECT_EQ(wire, std::optional<int>(c.wire));
    }
}

// The address bytes of the first command frame in what the program sent.
int frameAddress(const std::vector<uint8_t>& sent) {
    // The bound i + 3 keeps all four bytes of a frame head inside the vector. The address follows
    // the two letters high byte first: '?', 'M', 0xB8, 0x19 gives 0xB800 | 0x19 = 0xB819.
    for (size_t i = 0; i + 3 < sent.size(); ++i)
        if ((sent[i] == '?' || sent[i] == '!') && sent[i + 1] == 'M')
            return sent[i + 2] << 8 | sent[i + 3];
    // No frame found. The callers compare with a wire address that is not negative, so -1 fails
    // their check.
    return -1;
}

// Each case gets a fresh rig, plants a marker byte, reads it, overwrites it, and then compares
// results, sent frames and matrix memory with the table.
TEST(LinkBanks, SerialSendsTheWireAddressOrNothing) {
    for (const BankCase& c : casesOf(TransportKind::Serial)) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " bank " << c.bank << " at " << std::hex << c.address
                                        << ": " << c.why);
        LinkRig rig;
        // Both ends need the same type: this byte is the simulated matrix's own, while
        // setMatrixType tells the link.
        rig.sim.poke(1, kx::mem::MatrixTypeAddr, static_cast<uint8_t>(c.type));
        rig.link->setMatrixType(c.type);
        // A case may name a bank that does not exist. Its marker then goes to bank 1, because the
        // memory helpers and the snapshot here work with banks 1 to 4.
        const int memBank = c.bank >= 1 && c.bank <= 4 ? c.bank : 1;
        rig.sim.poke(memBank, static_cast<uint16_t>(c.address), 0x3C);
        // Snapshot of all four banks over the full 64 KiB, taken after the marker is planted and
        // before the link is called, so any later difference comes from the calls.
        std::array<std::vector<uint8_t>, 4> before;
        for (int b = 1; b <= 4; ++b)
            for (int a = 0; a <= 0xFFFF; ++a)
                before[b - 1].push_back(rig.sim.peek(b, static_cast<uint16_t>(a)));
        // Discards what was sent so far, so that readSent holds the read's bytes only.
        rig.takeSent();
        // 0x5A is neither the marker 0x3C nor the written 0xA5, so a buffer nobody touched can be
        // told from one that was filled.
        rig.link->ReceiveBuffer.fill(0x5A);

        // The count is the last offset, not the length: "0000" asks for one byte. The read has to
        // come before the write, which replaces the marker.
        const BlockResult read = rig.link->ReadMatrixBlock(c.address, "0000", c.bank);
        const std::vector<uint8_t> readSent = rig.takeSent();
        const BlockResult write = rig.link->WriteMatrixBlock(c.address, "A5", c.bank);
        const std::vector<uint8_t> writeSent = rig.takeSent();

        if (c.wire < 0) {
            EXPECT_EQ(read, BlockResult::Unreachable);
            EXPECT_EQ(write, BlockResult::Unreachable);
            // BlockFailed speaks of the latest call, here the write; the read is judged by its
            // returned result.
            EXPECT_TRUE(rig.link->BlockFailed);
            EXPECT_TRUE(readSent.empty()) << "a refused read went on the wire";
            EXPECT_TRUE(writeSent.empty()) << "a refused write went on the wire";
            EXPECT_EQ(rig.link->ReceiveBuffer[0], 0x5A);
            // The whole memory is compared, so a refused write that landed in another bank or at
            // another address would show too.
            for (int b = 1; b <= 4; ++b)
                for (int a = 0; a <= 0xFFFF; ++a)
                    ASSERT_EQ(rig.sim.peek(b, static_cast<uint16_t>(a)), before[b - 1][a]) << "bank " << b << " at " << a;
            continue;
        }
        EXPECT_EQ(read, BlockResult::Ok);
        EXPECT_EQ(write, BlockResult::Ok);
        EXPECT_EQ(frameAddress(readSent), c.wire);
        EXPECT_EQ(frameAddress(writeSent), c.wire);
        if (c.address >= kx::mem::ImageBase) {
            // The byte came from and went to the bank meant.
            EXPECT_EQ(rig.link->ReceiveBuffer[0], 0x3C);
            EXPECT_EQ(rig.sim.peek(c.bank, static_cast<uint16_t>(c.address)), 0xA5);
            // The same address in the other banks must keep its old byte, which catches a write
            // that reached the wrong bank.
            for (int b = 1; b <= 4; ++b)
                if (b != c.bank)
                    EXPECT_EQ(rig.sim.peek(b, static_cast<uint16_t>(c.address)), before[b - 1][c.address]) << "bank " << b;
        }
    }
}

// The offline counterpart of the serial test: four image files stand in for the banks, and the
// files themselves are compared after the calls.
TEST(LinkBanks, OfflineReadsAndWritesTheBankImageOrNothing) {
    for (const BankCase& c : casesOf(TransportKind::Offline)) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " bank " << c.bank << " at " << std::hex << c.address
                                        << ": " << c.why);
        QTemporaryDir dir;
        VirtualClock clock;
        kx::SilentLinkUi ui;
        kx::MatrixLink link(clock, nullptr, ui, dir.path() + "/");
        // Both flags are needed: offline without a loaded set, block reads fail.
        link.OfflineMode = true;
        link.OfflineImageLoaded = true;
        link.setMatrixType(c.type);
        std::array<QByteArray, 4> images;
        for (int b = 1; b <= 4; ++b) {
            // Each bank has its own fill, 0x10, 0x20, 0x30 or 0x40, so a single byte read tells
            // which image it came from.
            images[b - 1] = QByteArray(kx::mem::ImageSize, static_cast<char>(0x10 * b));
            QFile f(link.offlineImages().path(b));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(images[b - 1]);
        }
        // Opens the file anew on each call, so the checks see what is on disk and not what the
        // link may hold in memory.
        auto image = [&](int b) {
            QFile f(link.offlineImages().path(b));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            return f.readAll();
        };
        link.ReceiveBuffer.fill(0x5A);

        const BlockResult read = link.ReadMatrixBlock(c.address, "0000", c.bank);
        // Copied before the write, so the later check sees what the read alone left in the buffer.
        const uint8_t got = link.ReceiveBuffer[0];
        const BlockResult write = link.WriteMatrixBlock(c.address, "A5", c.bank);

        if (c.wire < 0) {
            EXPECT_EQ(read, BlockResult::Unreachable);
            EXPECT_EQ(write, BlockResult::Unreachable);
            EXPECT_EQ(got, 0x5A);
            EXPECT_FALSE(link.offlineImages().ImageChanged);
            for (int b = 1; b <= 4; ++b)
                EXPECT_EQ(image(b), images[b - 1]) << "image of bank " << b << " changed";
            continue;
        }
        EXPECT_EQ(read, BlockResult::Ok);
        EXPECT_EQ(write, BlockResult::Ok);
        EXPECT_EQ(got, 0x10 * c.bank);
        for (int b = 1; b <= 4; ++b) {
            QByteArray expected = images[b - 1];
            // Only the addressed bank may differ, and in one byte, at the address less ImageBase.
            // Comparing whole arrays also holds the file size fixed.
            if (b == c.bank)
                expected[c.address - kx::mem::ImageBase] = static_cast<char>(0xA5);
            EXPECT_EQ(image(b), expected) << "image of bank " << b;
        }
    }
}

TEST(LinkBanks, TypeFiveCameraCountOverSerialIsItsLowByte) {
    // 0x2C in bank 1 and 0x01 in bank 3: 300 cameras, of which the line reaches the count's low
    // byte only.
    LinkRig rig;
    rig.sim.poke(1, kx::mem::MatrixTypeAddr, 5);
    rig.sim.poke(1, kx::mem::CameraCountAddr, 0x2C);
    rig.sim.poke(3, kx::mem::CameraCountAddr, 0x01);
    rig.link->ReadBaseParameters();
    EXPECT_FALSE(rig.link->BlockFailed);
    EXPECT_EQ(rig.link->MatrixType, 5);
    // 0x2C is 44, the low byte of 300 (0x012C); the 0x01 in bank 3 must not be mixed in.
    EXPECT_EQ(rig.link->CameraCount, 0x2C);
    EXPECT_EQ(rig.ui.messages, "Cameras above 255 are not reachable over this connection.\n");
    // Said once for the connection.
    rig.link->ReadBaseParameters();
    // messages accumulates over both calls, so a count of 1 shows that the second read added no
    // further notice.
    EXPECT_EQ(rig.ui.messages.count("Cameras above 255"), 1);
    EXPECT_FALSE(rig.link->reachable(3, kx::mem::CameraCountAddr));
    EXPECT_TRUE(rig.link->reachable(1, kx::mem::CameraCountAddr));

    // The offline images hold bank 3: there the count is whole.
    QTemporaryDir dir;
    VirtualClock clock;
    kx::SilentLinkUi ui;
    kx::MatrixLink offline(clock, nullptr, ui, dir.path() + "/");
    offline.OfflineMode = true;
    offline.OfflineImageLoaded = true;
    for (int b = 1; b <= 4; ++b) {
        QByteArray img(kx::mem::ImageSize, '\0');
        // setMatrixType is not called on this link, so the type 5 has to come from bank 1's image.
        if (b == 1) {
            img[kx::mem::CameraCountAddr - kx::mem::ImageBase] = 0x2C;
            img[kx::mem::MatrixTypeAddr - kx::mem::ImageBase] = 5;
        }
        if (b == 3)
            img[kx::mem::CameraCountAddr - kx::mem::ImageBase] = 0x01;
        QFile f(offline.offlineImages().path(b));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(img);
    }
    offline.ReadBaseParameters();
    // Bank 3 gives the high byte and bank 1 the low one: 0x01 * 256 + 0x2C = 256 + 44 = 300.
    EXPECT_EQ(offline.CameraCount, 300);
    EXPECT_TRUE(ui.messages.isEmpty());
}


// Ids are compared with the one just before, so what is shown is that each switch changes the id,
// not that an id never returns.
TEST(LinkResult, ConnectionIdMovesWithEverySwitchOfTheConnection) {
    LinkRig rig;
    const quint64 first = rig.link->connectionId();
    EXPECT_EQ(rig.link->connectionId(), first) << "the same connection keeps its id";
    // Opened again on the same port: another matrix may be behind it now.
    ASSERT_TRUE(rig.link->useSerial(1));
    const quint64 again = rig.link->connectionId();
    EXPECT_NE(again, first);
    rig.link->goOffline();
    const quint64 offline = rig.link->connectionId();
    EXPECT_NE(offline, again);
    EXPECT_TRUE(rig.link->OfflineMode);
    EXPECT_EQ(rig.link->CurrentPort, 0);
    EXPECT_FALSE(rig.link->portIsOpen(1));
    // Flags changed by hand name another connection too.
    rig.link->OfflineMode = false;
    rig.link->CurrentPort = 1;
    EXPECT_NE(rig.link->connectionId(), offline);
    rig.link->useClient(5);
    EXPECT_TRUE(rig.link->ClientMode);
    EXPECT_EQ(rig.link->CurrentPort, 5);
}

// A Qt message handler is a plain function and can capture nothing, so the test hands it its list
// through this pointer. While it is null, lines are dropped.
QStringList* logged = nullptr;
void keepLinkLines(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (logged && QByteArray(context.category) == "kx.link")
        *logged << text;
}

TEST(LinkResult, TheLinkLogIsOffByDefaultAndSaysWhyWhenOn) {
    QStringList lines;
    logged = &lines;
    // The previous handler is kept so it can be put back at the end.
    const QtMessageHandler previous = qInstallMessageHandler(keepLinkLines);
    LinkRig rig;
    rig.link->setMatrixType(5);
    EXPECT_FALSE(kx::lcLink().isDebugEnabled());
    // Bank 2 is unreachable for type 5 on this serial link, so the call has a reason to log; with
    // debug off it must stay silent.
    rig.link->ReadMatrixBlock(0xB819, "0000", 2);
    EXPECT_TRUE(lines.isEmpty()) << qPrintable(lines.join('\n'));

    QLoggingCategory::setFilterRules(QStringLiteral("kx.link.debug=true"));
    rig.link->ReadMatrixBlock(0xB819, "0000", 2);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("unreachable")) << qPrintable(lines[0]);
    // Drops the refusal's line, so the counts below belong to the silent read alone.
    lines.clear();
    // A matrix that does not answer: the time-outs and retries of the command frame.
    rig.sim.setSilent(true);
    rig.link->ReadMatrixBlock(0xB000, "0000", 1);
    // The one command frame times out six times, each with a retry line, but the read as a whole
    // reports its failure once.
    EXPECT_EQ(lines.filter("time-out").size(), 6) << qPrintable(lines.join('\n'));
    EXPECT_EQ(lines.filter("retry").size(), 6);
    EXPECT_EQ(lines.filter("read failed").size(), 1);
    // Filter rules, handler and pointer are process-wide while lines is local: left in place, a
    // later kx.link line would be appended to a destroyed list.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    logged = nullptr;
}

}  // namespace
}  // namespace kxtest
