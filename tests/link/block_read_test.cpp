// readMatrixBytes: exactly n bytes, every one read from the matrix or the offline image.
#include "link/block_read.h"
#include "tests/link/link_fixture.h"

#include <QFile>

using namespace kx;
using namespace kxtest;

namespace {

class ExactRead : public LinkFixture {
protected:
    // Memory that is never 0, so a byte left over from a zeroed ReceiveBuffer shows.
    void fill(int bank, int address, int n) {
        for (int i = 0; i < n; ++i)
            sim.poke(bank, static_cast<uint16_t>(address + i), static_cast<uint8_t>(i % 251 + 1));
    }
    void expectMemory(const QByteArray& got, int bank, int address, int n) {
        ASSERT_EQ(got.size(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(static_cast<uint8_t>(got[i]), sim.peek(bank, static_cast<uint16_t>(address + i))) << "byte " << i;
    }
};

TEST_F(ExactRead, EveryLengthArrivesWhole) {
    // Lengths around the 16-byte chunks: 17, 33, 257 ... are the blocks whose last offset is
    // a multiple of 16, where one ReadMatrixBlock call leaves the last byte unread.
    const int lengths[] = {1, 2, 15, 16, 17, 18, 31, 32, 33, 34, 49, 65, 256, 257, 258, 993, 999, 1000};
    fill(1, 0x9800, 1000);
    for (int n : lengths) {
        SCOPED_TRACE(n);
        link->ReceiveBuffer.fill(0);
        bool ok = false;
        const QByteArray got = readMatrixBytes(*link, 0x9800, n, 1, &ok);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(link->LinkOk);
        expectMemory(got, 1, 0x9800, n);
        EXPECT_FALSE(link->TransferBusy);
    }
}

TEST_F(ExactRead, BankThreeOfATypeFourMatrix) {
    link->setMatrixType(4);
    sim.poke(1, mem::MatrixTypeAddr, 4);
    fill(3, 0xEB80, 33);
    for (int n : {17, 33}) {
        SCOPED_TRACE(n);
        link->ReceiveBuffer.fill(0);
        bool ok = false;
        const QByteArray got = readMatrixBytes(*link, 0xEB80, n, 3, &ok);
        EXPECT_TRUE(ok);
        expectMemory(got, 3, 0xEB80, n);
    }
}

TEST_F(ExactRead, AFailureOfEitherPartFailsTheRead) {
    fill(1, 0xB000, 17);
    // The first 16 bytes arrive, the matrix falls silent before the last one.
    sim.addFault({kxsim::FaultKind::Silent, kxsim::FaultEvent::CommandFrame, 2});
    bool ok = true;
    readMatrixBytes(*link, 0xB000, 17, 1, &ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(link->LinkOk);
    EXPECT_TRUE(link->LinkCheckDue);

    // A silent matrix from the start.
    ok = true;
    readMatrixBytes(*link, 0xB000, 4, 1, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(ExactRead, RefusedAndIgnoredRequestsTouchNothing) {
    const auto before = dev->wire.size();
    const struct {
        int address, n, bank;
        bool refused;
    } cases[] = {
        {0x9800, 0, 1, true},
        {0x9800, 1001, 1, true},
        {0xFFF0, 17, 1, true},   // past 0xFFFF
        {-1, 1, 1, true},
        {0xB000, 1, 2, true},    // no bank 2 on this matrix
        {0xB000, 1, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.address << " " << c.n << " bank " << c.bank);
        link->LinkOk = true;
        bool ok = true;
        EXPECT_TRUE(readMatrixBytes(*link, c.address, c.n, c.bank, &ok).isEmpty());
        EXPECT_FALSE(ok);
        EXPECT_EQ(link->RequestRefused, c.refused);
    }
    EXPECT_EQ(dev->wire.size(), before) << "a refused read touched the line";

    // No port and not offline: nothing to read from, whatever LinkOk says.
    link->CurrentPort = 0;
    link->LinkOk = true;
    bool ok = true;
    readMatrixBytes(*link, 0xB000, 1, 1, &ok);
    EXPECT_FALSE(ok);
}

class ExactReadOffline : public ::testing::Test {
protected:
    void SetUp() override {
        link = std::make_unique<MatrixLink>(clock, nullptr, ui, dir.path() + "/");
        link->OfflineMode = true;
        link->OfflineImageLoaded = true;
        writeImage(1, image(mem::ImageSize));
    }
    static QByteArray image(int size) {
        QByteArray b(size, '\0');
        for (int i = 0; i < size; ++i)
            b[i] = static_cast<char>(i % 253 + 1);
        return b;
    }
    void writeImage(int bank, const QByteArray& bytes) {
        QFile f(link->offlineImages().path(bank));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QTemporaryDir dir;
    VirtualClock clock;
    SilentLinkUi ui;
    std::unique_ptr<MatrixLink> link;
};

TEST_F(ExactReadOffline, BytesComeFromTheImage) {
    for (int n : {1, 17, 33, 1000}) {
        SCOPED_TRACE(n);
        bool ok = false;
        const QByteArray got = readMatrixBytes(*link, 0xB85E, n, 1, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(got, image(mem::ImageSize).mid(0xB85E - mem::ImageBase, n));
    }
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ExactReadOffline, ImagesThatCannotBeReadFailTheRead) {
    bool ok = true;
    // Below the images.
    readMatrixBytes(*link, 0x52FE, 2, 1, &ok);
    EXPECT_FALSE(ok);
    // No parameter set loaded.
    link->OfflineImageLoaded = false;
    ok = true;
    readMatrixBytes(*link, 0xB85E, 2, 1, &ok);
    EXPECT_FALSE(ok);
    link->OfflineImageLoaded = true;
    // A short image: the read crosses its end; the link says why.
    writeImage(1, image(0x1000));
    ok = true;
    readMatrixBytes(*link, 0xA7F0, 17, 1, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(ui.messages.contains("Fehler beim Lesen !"));
    // Only an image of the exact size is read: not even the bytes a short one does hold.
    ok = true;
    EXPECT_TRUE(readMatrixBytes(*link, 0x9800, 17, 1, &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(ui.messages.contains("is 4096 bytes, not 26624")) << ui.messages.toStdString();
    // A missing image.
    QFile::remove(link->offlineImages().path(1));
    ok = true;
    readMatrixBytes(*link, 0x9800, 1, 1, &ok);
    EXPECT_FALSE(ok);
}

}  // namespace
