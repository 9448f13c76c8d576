/*
 * Runs block reads and writes of an offline MatrixLink against image files instead of a serial
 * line. Each of the four banks has its own file in a temporary directory, and an address maps to
 * the file offset address minus 0x9800. The fixture writes a known pattern to all four files and
 * marks the set as loaded; the tests then compare ReceiveBuffer or the whole file with that
 * pattern. Failures are seen through the recorded messages, BlockFailed and a buffer that keeps
 * its old contents.
 */
#include "link/matrix_link.h"
#include "tests/support/virtual_clock.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx;

namespace {

class Offline : public ::testing::Test {
protected:
    void SetUp() override {
        // No device factory is needed, since no test here opens a port. The link must exist before
        // the images are written because it supplies their paths.
        link = std::make_unique<MatrixLink>(clock, nullptr, ui, dir.path() + "/");
        link->OfflineMode = true;
        link->OfflineImageLoaded = true;
        for (int bank = 1; bank <= 4; ++bank)
            writeImage(bank, image(bank));
    }
    static QByteArray image(int bank, int size = mem::ImageSize) {
        QByteArray b(size, '\0');
        // 31 is odd, so 256 consecutive bytes all differ, and the bank number shifts the whole
        // pattern. A wrong offset or bank therefore shows: byte 1 is 32 in bank 1 and 34 in bank
        // 3.
        for (int i = 0; i < size; ++i)
            b[i] = static_cast<char>((i * 31 + bank) & 0xFF);
        return b;
    }
    void writeImage(int bank, const QByteArray& bytes) {
        // Truncating matters when a shorter image replaces a full one.
        QFile f(link->offlineImages().path(bank));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray readImage(int bank) {
        QFile f(link->offlineImages().path(bank));
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    QTemporaryDir dir;
    kxtest::VirtualClock clock;
    SilentLinkUi ui;
    std::unique_ptr<MatrixLink> link;
};

TEST_F(Offline, FileNames) {
    EXPECT_EQ(link->offlineImages().path(1), dir.path() + "/tmp_file.dat");
    EXPECT_EQ(link->offlineImages().path(2), dir.path() + "/tmp_file.da2");
    EXPECT_EQ(link->offlineImages().path(4), dir.path() + "/tmp_file.da4");
}

TEST_F(Offline, ReadTakesTheBytesAtAddressMinus9800) {
    // 0xB85E - 0x9800 = 0x205E, and the count field holds the length minus one, so 0003 asks for
    // four bytes.
    link->ReadMatrixBlock(0xB85E, "0003", 1);
    const QByteArray img = image(1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(link->ReceiveBuffer[i], static_cast<uint8_t>(img[0x205E + i])) << i;
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(Offline, WriteToBankThreeChangesOnlyItsBytesAndMarksTheImage) {
    link->setMatrixType(5);
    EXPECT_FALSE(link->offlineImages().ImageChanged);
    // The last two addresses of the 16-bit range: 0xFFFE - 0x9800 = 0x67FE. Type 5 is set first so
    // that bank 3 can be used.
    link->WriteMatrixBlock(0xFFFE, "0102", 3);
    QByteArray expected = image(3);
    expected[0x67FE] = 0x01;
    expected[0x67FF] = 0x02;
    EXPECT_EQ(readImage(3), expected);
    EXPECT_EQ(readImage(1), image(1));
    EXPECT_TRUE(link->offlineImages().ImageChanged);
    EXPECT_FALSE(link->TransferBusy);
}

TEST_F(Offline, NothingIsReadBeforeASetIsLoadedOrBelow9800) {
    // A marker the image cannot supply at this address: the pattern holds 0x63 there.
    link->ReceiveBuffer.fill(0x44);
    link->OfflineImageLoaded = false;
    link->ReadMatrixBlock(0xB85E, "0003", 1);
    EXPECT_EQ(link->ReceiveBuffer[0], 0x44);
    link->OfflineImageLoaded = true;
    link->ReadMatrixBlock(0x52FE, "0001", 1);
    EXPECT_EQ(link->ReceiveBuffer[0], 0x44);
    EXPECT_TRUE(ui.messages.isEmpty());
    // A write below the image has no place to go and changes no file.
    link->WriteMatrixBlock(0x8BFE, "0102", 1);
    EXPECT_EQ(readImage(1), image(1));
}

TEST_F(Offline, MissingImageReportsAndKeepsTheBuffer) {
    QFile::remove(link->offlineImages().path(1));
    link->ReceiveBuffer.fill(0x44);
    link->ReadMatrixBlock(0xB85E, "0003", 1);
    EXPECT_EQ(link->ReceiveBuffer[0], 0x44);
    EXPECT_TRUE(ui.messages.contains("Fehler beim Lesen !"));
    // Cleared so that the write has to report the missing file itself; it must not create one
    // either.
    ui.messages.clear();
    link->WriteMatrixBlock(0xB85E, "01", 1);
    EXPECT_TRUE(ui.messages.contains("Fehler beim Lesen !"));
    EXPECT_FALSE(QFile::exists(link->offlineImages().path(1)));
}

TEST_F(Offline, ShortImageIsNeitherMisreadNorExtended) {
    const QByteArray shortImage = image(1, 0x1000);
    writeImage(1, shortImage);
    link->ReceiveBuffer.fill(0x44);
    // Offsets 0x0FFE to 0x1001, while the file ends after 0x0FFF.
    link->ReadMatrixBlock(0xA7FE, "0003", 1);  // crosses the end of the short file
    EXPECT_EQ(link->ReceiveBuffer[0], 0x44);
    EXPECT_FALSE(ui.messages.isEmpty());
    link->WriteMatrixBlock(0xB85E, "0102", 1);
    EXPECT_EQ(readImage(1), shortImage);
    // Only an image of the exact size is read, even where the short file does hold the bytes.
    link->ReadMatrixBlock(0x9800, "0001", 1);
    EXPECT_EQ(link->ReceiveBuffer[0], 0x44);
    EXPECT_TRUE(link->BlockFailed);
}

TEST_F(Offline, BaseParametersComeFromTheImages) {
    // One write sets two neighbouring counts, 0x2C cameras and 0x10 = 16 monitors. The 01 in bank
    // 3 adds 256, giving 44 + 256 = 300.
    link->WriteMatrixBlock(mem::CameraCountAddr, "2C10", 1);
    link->WriteMatrixBlock(mem::StationAddr, "12", 1);
    link->WriteMatrixBlock(mem::MatrixTypeAddr, "05", 1);
    // Set by hand because the bank 3 write below comes before ReadBaseParameters has read the type
    // byte.
    link->setMatrixType(5);
    link->WriteMatrixBlock(mem::CameraCountAddr, "01", 3);
    link->ReadBaseParameters();
    EXPECT_EQ(link->CameraCount, 300);
    EXPECT_EQ(link->MonitorCount, 16);
    EXPECT_EQ(link->StationNumber, 12);
    EXPECT_EQ(link->MatrixType, 5);
}

}  // namespace
