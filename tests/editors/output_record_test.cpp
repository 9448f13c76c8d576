// The video output record codec shared by the output and alarm output editors.
#include "editors/outputs/output_record.h"
#include "tests/editors/editor_test_support.h"
#include "tests/link/link_fixture.h"

using namespace kx;
using namespace kx::outputs;
using namespace kxtest;

namespace {

// The low two bits hold the mode: none set is CameraNumber, bit 1 is Group, and bit 0 is
// ShiftCameras whatever bit 1 says. Decoding must ignore the upper bits and applying must carry
// them through, so 0x81 set to Group becomes 0x82.
TEST(OutputRecord, SwitchModeDecodeAndApplyKeepOtherBits) {
    EXPECT_EQ(decodeSwitchMode(0x80), SwitchMode::CameraNumber);
    EXPECT_EQ(decodeSwitchMode(0x82), SwitchMode::Group);
    EXPECT_EQ(decodeSwitchMode(0x01), SwitchMode::ShiftCameras);
    EXPECT_EQ(decodeSwitchMode(0x03), SwitchMode::ShiftCameras);  // bit 0 wins

    OutputBytes r{};
    r[AutoModeByte] = 0x81;
    r[AutoCountByte] = 0x34;
    applySwitchMode(r, AutoModeByte, SwitchMode::Group);
    EXPECT_EQ(r[AutoModeByte], 0x82);
    EXPECT_EQ(r[AutoCountByte], 0x34);
    applySwitchMode(r, AutoModeByte, SwitchMode::CameraNumber);
    EXPECT_EQ(r[AutoModeByte], 0x80);
    // Choosing CameraNumber for the automatic byte also resets its count byte, here from 0x34 to
    // 0x11, one camera on one monitor. The switch to Group above left the count alone.
    EXPECT_EQ(r[AutoCountByte], 0x11);
    r[ManualModeByte] = 0x40;
    applySwitchMode(r, ManualModeByte, SwitchMode::ShiftCameras);
    EXPECT_EQ(r[ManualModeByte], 0x41);
}

TEST(OutputRecord, CameraLimitHighByteLivesInBankThreeOnTypeFive) {
    OutputBytes r{}, b3{};
    b3[0] = 0x55;
    // 700 is 0x2BC: the record takes 0xBC and the bank-3 record 0x02. Read back without the bank-3
    // byte, only 0xBC, or 188, is left.
    setCameraLimit(r, b3, 700, true);
    EXPECT_EQ(r[LimitByte], 0xBC);
    EXPECT_EQ(b3[Bank3LimitHighByte], 0x02);
    EXPECT_EQ(b3[0], 0x55);
    EXPECT_EQ(cameraLimit(r, b3, true), 700);
    EXPECT_EQ(cameraLimit(r, b3, false), 0xBC);

    OutputBytes r4{}, b34{};
    b34[Bank3LimitHighByte] = 0x07;
    setCameraLimit(r4, b34, 200, false);
    EXPECT_EQ(r4[LimitByte], 200);
    EXPECT_EQ(b34[Bank3LimitHighByte], 0x07);  // other types leave the bank-3 record alone
}

class OutputPageTransfers : public LinkFixture {};

TEST_F(OutputPageTransfers, PageOfOutput33ReadsAndWritesItsBlocksInOrder) {
    for (int i = 0; i < 256; ++i)
        sim.poke(1, static_cast<uint16_t>(0xB200 + i), static_cast<uint8_t>(i));
    MatrixAccess mem(*link);
    std::array<OutputBytes, OutputPageState::Size> page{};
    const size_t before = dev->wire.size();
    readOutputPage(mem, 33, page, 1, 64);
    ASSERT_FALSE(mem.failed());
    std::vector<int> at;
    for (const Transfer& t : transfersOn(dev->wire, before))
        at.push_back(t.address);
    // Output 33 starts 32 records of 16 bytes after 0xB000, at 0xB200. The page is 16 records, 256
    // bytes, so a block size of 64 gives four reads, and the 128 used below gives two writes.
    EXPECT_EQ(at, (std::vector<int>{0xB200, 0xB240, 0xB280, 0xB2C0}));
    EXPECT_EQ(page[0][0], 0);
    EXPECT_EQ(page[5][3], 5 * 16 + 3);
    EXPECT_EQ(page[15][15], 255);

    page[15][15] = 0x11;
    const size_t mid = dev->wire.size();
    writeOutputPage(mem, 33, page, 1, 128);
    ASSERT_FALSE(mem.failed());
    const auto writes = writesOf(transfersOn(dev->wire, mid));
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].address, 0xB200);
    EXPECT_EQ(writes[1].address, 0xB280);
    EXPECT_EQ(sim.peek(1, 0xB2FF), 0x11);
    EXPECT_EQ(sim.peek(1, 0xB2FE), 254);
}

}  // namespace
