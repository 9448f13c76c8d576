// Banks through a server copy: a request to the server names no bank, so a client reaches bank
// 1, and on a type 4 bank 3 at its address minus 0x8000 (the server's line shows bank 3 there).
#include "persist/data_files.h"
#include "tests/link/bank_cases.h"
#include "tests/net/net_support.h"

#include <QFile>
#include <QThread>
#include <QTimer>

namespace kxtest {
namespace {

class LinkBanksClient : public LoopbackPeers {
protected:
    void SetUp() override {
        pumpTurns = 300;
        LoopbackPeers::SetUp();
        if (IsSkipped())
            return;
        server->sim.poke(1, kx::mem::MatrixTypeAddr, 4);
        client->link.CurrentPort = 5;
        client->link.StationNumber = 1;
        client->net.clientConnect();
        ASSERT_TRUE(pump([this] { return client->dialog.contains("Es.1 connected!") && !client->net.baseReadPending(); }));
        server->net.Timer2->stop();
        ASSERT_EQ(client->link.MatrixType, 4);
    }
    // The block requests the server received ("?" reads, "!" writes).
    QStringList requests() const {
        QStringList r;
        for (const QString& l : server->lines) {
            const QString text = l.section(QStringLiteral(" / "), 1);
            if (text.startsWith('?') || text.startsWith('!'))
                r << text;
        }
        return r;
    }

};

TEST_F(LinkBanksClient, RequestsNameTheWireAddressOrNothingGoes) {
    for (const BankCase& c : bankCases()) {
        if (c.kind != kx::TransportKind::Client)
            continue;
        SCOPED_TRACE(testing::Message() << "type " << c.type << " bank " << c.bank << " at " << std::hex << c.address
                                        << ": " << c.why);
        client->link.setMatrixType(c.type);
        server->lines.clear();
        const int memBank = c.bank >= 1 && c.bank <= 4 ? c.bank : 1;
        server->sim.poke(memBank, static_cast<uint16_t>(c.address), 0x3C);
        const uint8_t before = server->sim.peek(memBank, static_cast<uint16_t>(c.address));
        const uint8_t bank1Before = server->sim.peek(1, static_cast<uint16_t>(c.address & 0x7FFF));
        client->link.ReceiveBuffer.fill(0x5A);

        const kx::BlockResult read = client->link.ReadMatrixBlock(c.address, "0000", c.bank);
        const uint8_t got = client->link.ReceiveBuffer[0];
        const kx::BlockResult write = client->link.WriteMatrixBlock(c.address, "A5", c.bank);

        if (c.wire < 0) {
            EXPECT_EQ(read, kx::BlockResult::Unreachable);
            EXPECT_EQ(write, kx::BlockResult::Unreachable);
            EXPECT_EQ(got, 0x5A);
            pump([] { return false; }, 20);
            EXPECT_TRUE(requests().isEmpty()) << qPrintable(requests().join(' '));
            EXPECT_EQ(server->sim.peek(memBank, static_cast<uint16_t>(c.address)), before);
            EXPECT_EQ(server->sim.peek(1, static_cast<uint16_t>(c.address & 0x7FFF)), bank1Before);
            continue;
        }
        const QString wire = QString::fromLatin1(kx::WordToHex(c.wire));
        EXPECT_EQ(read, kx::BlockResult::Ok);
        EXPECT_EQ(write, kx::BlockResult::Ok);
        ASSERT_TRUE(pump([&] { return requests().size() >= 2; }));
        EXPECT_EQ(requests(), (QStringList{"?" + wire + "0000", "!" + wire + "A5"}));
        if (c.address >= kx::mem::ImageBase) {
            EXPECT_EQ(got, 0x3C);
            EXPECT_TRUE(pump([&] { return server->sim.peek(c.bank, static_cast<uint16_t>(c.address)) == 0xA5; }));
        }
    }
}

TEST_F(LinkBanksClient, ADownloadOfATypeFourSetCarriesBankThree) {
    // Other bytes in each bank; the station (the server's line prefix) and the type stay.
    const uint8_t station = server->sim.peek(1, kx::mem::StationAddr);
    for (int a = kx::mem::ImageBase; a <= 0xFFFF; ++a) {
        server->sim.poke(1, static_cast<uint16_t>(a), static_cast<uint8_t>(a * 7 + 1));
        server->sim.poke(3, static_cast<uint16_t>(a), static_cast<uint8_t>(a * 13 + 5));
    }
    server->sim.poke(1, kx::mem::StationAddr, station);
    server->sim.poke(1, kx::mem::MatrixTypeAddr, 4);
    // Bank 3 as the line shows it: a type 4 answers its identification and firmware addresses
    // (0x52FE, 0x7CA0..0x7CFF) from bank 1 there, the same as a download on the server's line.
    auto shown = [&](int bank, int a) {
        const bool hole = bank == 3 && ((a >= 0xD2FE && a <= 0xD2FF) || (a >= 0xFCA0 && a <= 0xFCFF));
        return hole ? server->sim.peek(1, static_cast<uint16_t>(a - 0x8000)) : server->sim.peek(bank, static_cast<uint16_t>(a));
    };
    const QString path = client->dir.path() + "/SET4.dat";
    const kx::TransferOutcome r = kx::downloadDataFile(client->link, path, kx::downloadKindFor(client->link, false));
    ASSERT_TRUE(r.ok) << qPrintable(r.message);
    for (int bank : {1, 3}) {
        QFile f(bank == 1 ? path : kx::companionPath(path, bank));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << bank;
        const QByteArray got = f.readAll();
        ASSERT_EQ(got.size(), kx::DataFileSize);
        int differ = 0;
        for (int a = kx::mem::ImageBase; a < 0xFFF0; ++a)  // the clock runs above 0xFFF0
            differ += static_cast<uint8_t>(got[a - kx::mem::ImageBase]) != shown(bank, a);
        EXPECT_EQ(differ, 0) << "bank " << bank;
    }
}

}  // namespace
}  // namespace kxtest
