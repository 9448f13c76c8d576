// The byte logic of the system dialogs, without windows: against the in-process simulator
// (what goes over the wire, in which order) and against offline images (banks 2..4).
#include "editors/system/basis.h"
#include "editors/system/kausfall.h"
#include "editors/system/uhr.h"
#include "editors/system/ustation.h"
#include "tests/editors/editor_test_support.h"
#include "tests/link/link_fixture.h"

#include <QTemporaryDir>

using namespace kx;
using namespace kxtest;

namespace {

using Writes = std::vector<std::pair<int, std::vector<uint8_t>>>;

// Reduces decoded transfers to address and data pairs, so a test can compare a whole write
// sequence, including its order, with one EXPECT_EQ. Time stamps are dropped; a test that checks a
// waiting time has to go to writesOf directly.
Writes writesIn(const std::vector<Transfer>& t) {
    Writes r;
    for (const Transfer& x : writesOf(t))
        r.emplace_back(x.address, x.data);
    return r;
}

// Adds a window onto the wire log to the link fixture. A test takes mark() just before the action
// it examines and hands the value to transfersSince(), so the traffic of opening the link or of an
// earlier load does not mix into the expected sequence.
class OnlineBytes : public LinkFixture {
protected:
    std::vector<Transfer> transfersSince(size_t from) const { return transfersOn(dev->wire, from); }
    size_t mark() const { return dev->wire.size(); }
};

// A link without a serial device: the factory yields a null pointer and both offline flags are set
// by hand, so loads and stores go to the image files. The tests poke and peek these files
// directly. Member order matters, because destruction runs backwards: the link goes first, while
// the clock and the ui passed to its constructor still exist, and the temporary directory goes
// last.
class OfflineBytes : public ::testing::Test {
protected:
    void SetUp() override {
        // QTemporaryDir::path() has no trailing slash, so it is added here. ImageFiles and the
        // link must get the same root, otherwise the tests would poke files that the link does not
        // read.
        root = dir.path() + "/";
        files = std::make_unique<ImageFiles>(root);
        files->create();
        link = std::make_unique<MatrixLink>(clock, [] { return std::unique_ptr<SerialDevice>(); }, ui, root);
        link->OfflineMode = true;
        link->OfflineImageLoaded = true;
    }
    QTemporaryDir dir;
    QString root;
    std::unique_ptr<ImageFiles> files;
    VirtualClock clock;
    SilentLinkUi ui;
    std::unique_ptr<MatrixLink> link;
};

// --- base parameters ------------------------------------------------------------------------

TEST(RelayByte, ModeIsBitsTwoAndThreeWithEightReadAsTwelve) {
    struct Case {
        uint8_t stored;
        int mode;
        uint8_t rewritten;  // encoded unchanged
    };
    // Bits 2 and 3 hold the mode and 0xF3 masks the other six. 0xFB has the mode bits 8, which
    // reads as 12, so even an unchanged record is rewritten as 0xF3 | 0x0C = 0xFF. 0x5D already
    // holds 12 and comes back as it was.
    const Case cases[] = {{0x00, 0, 0x00}, {0x04, 4, 0x04}, {0x08, 12, 0x0C}, {0x0C, 12, 0x0C},
                          {0xF3, 0, 0xF3}, {0xFB, 12, 0xFF}, {0x5D, 12, 0x5D}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const RelayByte r = decodeRelayByte(c.stored);
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_EQ(r.preserved, c.stored & 0xF3);
        EXPECT_EQ(encodeRelayByte(r), c.rewritten);
    }
    // The modes step in the cycle 0, 4, 12, 0; 8 is not a step of its own. Going from 0 to 4 turns
    // 0xF3 into 0xF3 | 0x04 = 0xF7.
    RelayByte r = decodeRelayByte(0xF3);
    r.mode = nextRelayMode(r.mode);
    EXPECT_EQ(r.mode, 4);
    EXPECT_EQ(encodeRelayByte(r), 0xF7) << "the other six bits survive";
    EXPECT_EQ(nextRelayMode(4), 12);
    EXPECT_EQ(nextRelayMode(12), 0);
}

// Fixes both sequences on the wire: thirteen reads on load, and on store a different order in
// which the two counts go out as one block. Flags are poked with values such as 5 and 7 to show
// that a non-zero byte loads as true and is stored as 1, not as the byte that was read.
TEST_F(OnlineBytes, BaseParametersAreReadInShowOrderAndWrittenInOkOrder) {
    sim.poke(1, mem::CameraCountAddr, 32);
    sim.poke(1, mem::MonitorCountAddr, 16);
    sim.poke(1, IgnoreSignalTestAddr, 1);
    sim.poke(1, LockFailedCamerasAddr, 5);
    sim.poke(1, TopTerminalAddr, 12);
    sim.poke(1, FixedTerminalsAddr, 3);
    sim.poke(1, LanRouterAddr, 1);
    sim.poke(1, StoreSwitchingStateAddr, 1);
    sim.poke(1, VideoStandardAddr, 7);
    sim.poke(1, RelayModeAddr, 0xF3);
    sim.poke(1, OsdChipAddr, 0);
    MatrixAccess access(*link);

    size_t from = mark();
    BaseParameters p = loadBaseParameters(access);
    EXPECT_EQ(addressesOf(transfersSince(from), 'R'),
              (std::vector<int>{0xB7F0, 0xB8AD, 0xB885, 0xB7F2, 0xBC12, 0xB893, 0xB898, 0xBC6B, 0xB89F, 0xB8A9, 0xB8B1,
                                0xB889, 0xBC4B}));
    EXPECT_FALSE(access.readFailed());
    EXPECT_EQ(p.cameraCount, 32);
    EXPECT_EQ(p.monitorCount, 16);
    EXPECT_TRUE(p.ignoreSignalTest);
    EXPECT_TRUE(p.lockFailedCameras);
    EXPECT_EQ(p.topTerminal, 12);
    EXPECT_EQ(p.fixedTerminals, 3);
    EXPECT_TRUE(p.lanRouter);
    EXPECT_TRUE(p.storeSwitchingState);
    EXPECT_TRUE(p.ntsc) << "any non-zero byte is NTSC";
    EXPECT_EQ(p.relay.mode, 0);
    EXPECT_FALSE(p.osdChip);

    p.relay.mode = 4;
    from = mark();
    storeBaseParameters(access, p, true);
    // The first block carries camera count 32 (0x20) and monitor count 16 (0x10) together. The
    // blocks compare in order, so moving a store call in storeBaseParameters fails this test even
    // when the memory ends up the same.
    Writes expected = {{0xB7F0, {0x20, 0x10}}, {0xBC6B, {0x0C}}, {0xB893, {0x01}}, {0xB898, {0x01}},
                       {0xB89F, {0x03}},       {0xB8A9, {0x01}}, {0xB8A0, {0x01}}, {0xB8B1, {0x01}}};
    // With the last argument true, the camera count is also copied into byte 3 of the 16-byte
    // record of each existing output, starting at 0xB000. Output 16 is therefore at 0xB003 + 16 *
    // 15 = 0xB0F3, and 0xB103 would belong to output 17.
    for (int k = 0; k < 16; ++k)
        expected.push_back({0xB003 + 16 * k, {0x20}});
    expected.push_back({0xB889, {0xF7}});
    expected.push_back({0xBC4B, {0x00}});
    EXPECT_EQ(writesIn(transfersSince(from)), expected);
    EXPECT_EQ(sim.peek(1, 0xB0F3), 0x20);
    EXPECT_EQ(sim.peek(1, 0xB103), 0x00) << "output 17 does not exist";
    EXPECT_EQ(sim.peek(1, 0xB889), 0xF7);
}

TEST_F(OnlineBytes, CameraLimitCopyEndsAtTheLastOutputRecord) {
    // A monitor count beyond the 127 output records must not reach the counts and the
    // terminal table that follow them.
    MatrixAccess access(*link);
    BaseParameters p = loadBaseParameters(access);
    // Taken before the store, because 0xB7F3 is where the copy for an output 128 would land:
    // 0xB003 + 16 * 127. The comparison at the end shows that the entry kept its value.
    const uint8_t terminalEntry = sim.peek(1, 0xB7F3);
    p.monitorCount = 200;
    const size_t from = mark();
    storeBaseParameters(access, p, true);
    const std::vector<int> writes = addressesOf(transfersSince(from), 'W');
    // The range stops short of 0xB7F0, so the block with the two counts is not included. The 127
    // records of 16 bytes fill 0xB000 to 0xB7EF exactly; the last copy goes to 0xB003 + 16 * 126 =
    // 0xB7E3.
    EXPECT_EQ(std::count_if(writes.begin(), writes.end(), [](int a) { return a >= 0xB000 && a < 0xB7F0; }), 127);
    EXPECT_EQ(sim.peek(1, 0xB7E3), 32);
    EXPECT_EQ(sim.peek(1, 0xB7F3), terminalEntry);
}

// On type 5 the camera count has a low byte in bank 1 and a high byte at the same address in bank
// 3: 0x01 and 0x2C give 256 + 44 = 300. The per-output copies are split in the same way, while the
// monitor count is stored whole in both banks.
TEST_F(OfflineBytes, Type5CameraCountSpansBanksOneAndThree) {
    files->poke(1, mem::MatrixTypeAddr, 5);
    files->poke(1, mem::CameraCountAddr, 0x2C);
    files->poke(1, mem::MonitorCountAddr, 8);
    files->poke(3, mem::CameraCountAddr, 0x01);
    MatrixAccess access(*link);
    BaseParameters p = loadBaseParameters(access);
    EXPECT_EQ(p.cameraCount, 300);
    EXPECT_EQ(cameraCountMaximum(*link), 999);

    p.monitorCount = 16;
    storeBaseParameters(access, p, true);
    EXPECT_EQ(files->peek(1, 0xB7F0), 0x2C);
    EXPECT_EQ(files->peek(1, 0xB7F1), 16);
    EXPECT_EQ(files->peek(3, 0xB7F0), 0x01);
    EXPECT_EQ(files->peek(3, 0xB7F1), 16);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(files->peek(1, 0xB003 + 16 * k), 0x2C) << k;
        EXPECT_EQ(files->peek(3, 0xB003 + 16 * k), 0x01) << k;
    }
    EXPECT_EQ(files->peek(1, 0xB103), 0);
    EXPECT_EQ(files->peek(3, 0xB103), 0);
    // The link keeps a count of its own. Reading it again shows that the two stored bytes are put
    // together there in the same way as in loadBaseParameters.
    link->ReadBaseParameters();
    EXPECT_EQ(link->CameraCount, 300);

    // 999 is the upper limit for type 5 and equals 0x03E7, so 0xE7 belongs in bank 1 and 0x03 in
    // bank 3.
    p.cameraCount = 999;
    storeBaseParameters(access, p, false);
    EXPECT_EQ(files->peek(1, 0xB7F0), 0xE7);
    EXPECT_EQ(files->peek(3, 0xB7F0), 0x03);
    link->ReadBaseParameters();
    EXPECT_EQ(link->CameraCount, 999);
}

TEST_F(OfflineBytes, OtherTypesStoreOneCountByteOnly) {
    MatrixAccess access(*link);
    BaseParameters p = loadBaseParameters(access);
    // With a single count byte the limit is 255. Storing exactly this value proves that the top of
    // the range fits without a high byte, and the comparison of the whole bank 3 image catches a
    // stray write at any address.
    EXPECT_EQ(cameraCountMaximum(*link), 255);
    p.cameraCount = 255;
    p.monitorCount = 4;
    storeBaseParameters(access, p, true);
    EXPECT_EQ(files->peek(1, 0xB7F0), 0xFF);
    EXPECT_EQ(files->all(3), QByteArray(mem::ImageSize, '\0')) << "no bank 3 on type 0";
}

// --- signal test per input ------------------------------------------------------------------

TEST_F(OnlineBytes, HundredCamerasLeaveTheSecondBlockAlone) {
    sim.poke(1, mem::CameraCountAddr, 100);
    for (int n = 1; n <= 128; ++n)
        sim.poke(1, 0x9800 + 2 * (n - 1), n == 7 ? 0x12 : 0x02);  // camera-head bit on all
    sim.poke(1, 0x98FF, 0x77);  // second byte of camera 128, outside the block
    for (int a = 0x9900; a <= 0x99FF; ++a)
        sim.poke(1, a, 0xA5);
    MatrixAccess access(*link);

    size_t from = mark();
    SignalTestStates s = loadSignalTest(access);
    // The camera count is read first because it decides which blocks follow. With 100 cameras no
    // read starts at 0x9900.
    EXPECT_EQ(addressesOf(transfersSince(from), 'R'), (std::vector<int>{0xB7F0, 0x9800}));
    EXPECT_EQ(s.cameraCount, 100);
    EXPECT_FALSE(s.evaluated[7]);
    EXPECT_TRUE(s.evaluated[8]);

    s.evaluated[50] = false;
    s.evaluated[7] = true;
    from = mark();
    // The store reads the block again and changes the evaluation bits in that fresh content, which
    // is how the camera-head bit 0x02 and the second bytes are kept. The block has 255 bytes and
    // goes out as 128 + 127, ending at 0x98FE, so 0x98FF is not part of it.
    storeSignalTest(access, s);
    const auto t = transfersSince(from);
    EXPECT_EQ(addressesOf(t, 'R'), (std::vector<int>{0x9800}));
    const auto w = writesOf(t);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].address, 0x9800);
    EXPECT_EQ(w[0].data.size(), 128u);
    EXPECT_EQ(w[1].address, 0x9880);
    EXPECT_EQ(w[1].data.size(), 127u);
    // Camera 50 gains the bit, 0x02 | 0x10 = 0x12, and camera 7 loses it, 0x12 back to 0x02.
    // Camera 8 was not changed and shows that its neighbour's edit stays local.
    EXPECT_EQ(sim.peek(1, 0x9800 + 2 * 49), 0x12);
    EXPECT_EQ(sim.peek(1, 0x9800 + 2 * 6), 0x02);
    EXPECT_EQ(sim.peek(1, 0x9800 + 2 * 7), 0x02);
    EXPECT_EQ(sim.peek(1, 0x98FF), 0x77);
    for (int a = 0x9900; a <= 0x99FF; ++a)
        ASSERT_EQ(sim.peek(1, a), 0xA5) << std::hex << a;
}

TEST_F(OnlineBytes, UncheckingCamera150Of200SetsOnlyItsBit) {
    sim.poke(1, mem::CameraCountAddr, 200);
    // The second block begins with camera 129, so camera 150 is at offset 2 * (150 - 129) = 42.
    // Offset 43 is its second byte and offset 44 the first byte of camera 151; both must come
    // through the store unchanged.
    sim.poke(1, 0x9900 + 42, 0x02);
    sim.poke(1, 0x9900 + 43, 0x5A);
    sim.poke(1, 0x9900 + 44, 0x10);  // camera 151 not evaluated
    MatrixAccess access(*link);
    SignalTestStates s = loadSignalTest(access);
    EXPECT_TRUE(s.evaluated[150]);
    EXPECT_FALSE(s.evaluated[151]);
    s.evaluated[150] = false;
    const size_t from = mark();
    storeSignalTest(access, s);
    // Above the first block's cameras both blocks are written, the upper one first, each in two
    // pieces that start 0x80 apart.
    EXPECT_EQ(addressesOf(transfersSince(from), 'W'), (std::vector<int>{0x9900, 0x9980, 0x9800, 0x9880}));
    EXPECT_EQ(sim.peek(1, 0x9900 + 42), 0x12);
    EXPECT_EQ(sim.peek(1, 0x9900 + 43), 0x5A);
    EXPECT_EQ(sim.peek(1, 0x9900 + 44), 0x10);
}

TEST_F(OnlineBytes, SignalTestWritesNothingBackAfterAFailedRead) {
    sim.poke(1, mem::CameraCountAddr, 200);
    MatrixAccess access(*link);
    SignalTestStates s = loadSignalTest(access);
    s.evaluated[3] = false;
    // Every attempt at the first chunk of the next read comes back with a bad checksum.
    const int next = sim.readChunksSent() + 1;
    // Six faults in a row cover the retries as well; a single bad chunk could be made good by the
    // next attempt and the read would succeed. They are added after the load, so it is the store's
    // own read that fails.
    for (int k = 0; k < 6; ++k)
        sim.addFault({kxsim::FaultKind::Corrupt, kxsim::FaultEvent::ReadChunk, next + k});
    const size_t from = mark();
    storeSignalTest(access, s);
    EXPECT_TRUE(access.readFailed());
    // The store merges into what it has just read. After a failed read there is nothing valid to
    // merge into, so no block may go out, and camera 3 at 0x9804 keeps 0x00 instead of getting
    // 0x10.
    EXPECT_TRUE(writesOf(transfersSince(from)).empty());
    EXPECT_EQ(sim.peek(1, 0x9804), 0x00);
}

TEST_F(OfflineBytes, Type5SignalTestCountsTheHighByte) {
    files->poke(1, mem::MatrixTypeAddr, 5);
    files->poke(1, mem::CameraCountAddr, 0x2C);
    files->poke(3, mem::CameraCountAddr, 0x01);
    // Camera 200 is the proof that the high byte counts: the low byte 0x2C alone would mean 44
    // cameras, and neither camera 200 nor the block it is in would be covered.
    files->poke(1, 0x9800 + 2 * 199, 0x10);  // camera 200 not evaluated
    link->ReadBaseParameters();
    MatrixAccess access(*link);
    SignalTestStates s = loadSignalTest(access);
    EXPECT_EQ(s.cameraCount, 300);
    EXPECT_EQ(link->CameraCount, 300);
    EXPECT_FALSE(s.evaluated[200]);
    EXPECT_TRUE(s.evaluated[255]);
}

// --- sub-stations ---------------------------------------------------------------------------

TEST(SubStationRecord, ChannelRangeRulesWrapModulo256) {
    struct Case {
        int low, high;
        char field;  // 'L' lowest, 'H' highest
        int value;
        int expLow, expHigh;
    };
    const Case cases[] = {
        {10, 20, 'L', 15, 15, 20},  {10, 20, 'L', 30, 30, 31},   {10, 5, 'L', 255, 255, 0},
        {10, 20, 'L', 20, 20, 20},  {10, 20, 'H', 25, 10, 25},   {10, 20, 'H', 5, 4, 5},
        {10, 20, 'H', 0, 255, 0},   {200, 250, 'L', 250, 250, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high << " " << c.field << "=" << c.value);
        SubStationRecord r;
        // Byte 0 of the record is the count, followed by a lowest and highest pair per
        // sub-station. Sub-station s therefore has its lowest channel at byte 2 * s - 1, which is
        // 3 for sub-station 2.
        r.bytes[3] = static_cast<uint8_t>(c.low);  // sub-station 2
        r.bytes[4] = static_cast<uint8_t>(c.high);
        const bool otherChanged = c.field == 'L' ? r.setLowest(2, c.value) : r.setHighest(2, c.value);
        EXPECT_EQ(r.lowest(2), c.expLow);
        EXPECT_EQ(r.highest(2), c.expHigh);
        // The return value tells whether the other bound had to move, so a caller knows if it has
        // a second field to refresh. Setting the lowest channel to 20 in 10..20 moves nothing and
        // returns false.
        EXPECT_EQ(otherChanged, c.field == 'L' ? c.expHigh != c.high : c.expLow != c.low);
        EXPECT_EQ(r.lowest(1), 0) << "neighbours untouched";
        EXPECT_EQ(r.lowest(3), 0);
    }
}

TEST(SubStationRecord, ButtonsFollowTheCount) {
    // The list includes a count of 0, where the first button must stay usable, and 200, which is
    // above the number of sub-stations and simply enables all of them.
    for (int count : {0, 1, 3, 26, 200}) {
        SCOPED_TRACE(count);
        for (int s = 1; s <= SubStationCount; ++s)
            EXPECT_EQ(subStationButtonEnabled(s, count), s == 1 || s <= count) << s;
    }
    EXPECT_TRUE(subStationButtonEnabled(1, 0));
    EXPECT_FALSE(subStationButtonEnabled(2, 0));
}

TEST_F(OnlineBytes, SubStationRecordIsOneBlockOf53Bytes) {
    sim.poke(1, 0xB91B, 2);
    sim.poke(1, 0xB91C, 1);
    sim.poke(1, 0xB91D, 8);
    // The record is one count byte plus 26 pairs, 1 + 2 * 26 = 53 bytes, so it ends at 0xB91B + 52
    // = 0xB94F. The poke at 0xB950 would reveal a block that is one byte too long.
    sim.poke(1, 0xB94F, 99);  // highest channel of sub-station 26
    sim.poke(1, 0xB950, 0x33);  // the byte after the record
    MatrixAccess access(*link);
    size_t from = mark();
    SubStationRecord r = loadSubStations(access);
    const auto reads = transfersSince(from);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].address, 0xB91B);
    EXPECT_EQ(reads[0].count, 53);
    EXPECT_EQ(r.count(), 2);
    EXPECT_EQ(subStationRangeText("Eingang", r, 1), "Eingang 1...8");
    EXPECT_EQ(r.highest(26), 99);
    r.setCount(3);
    // Sub-station 3 still has 0 as its highest channel. Setting the lowest to 9 pulls it up to 10,
    // and the two values arrive at 0xB920 and 0xB921.
    r.setLowest(3, 9);
    from = mark();
    storeSubStations(access, r);
    const auto writes = writesOf(transfersSince(from));
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].address, 0xB91B);
    EXPECT_EQ(writes[0].data.size(), 53u);
    EXPECT_EQ(sim.peek(1, 0xB91B), 3);
    EXPECT_EQ(sim.peek(1, 0xB920), 9);
    EXPECT_EQ(sim.peek(1, 0xB921), 10);
    EXPECT_EQ(sim.peek(1, 0xB950), 0x33);
}

// --- system clock ---------------------------------------------------------------------------

TEST(ClockBytes, CorrectionIsMagnitudeAndSignBit) {
    struct Case {
        uint8_t stored;
        int value;
        int shown;
    };
    // The low five bits are the magnitude and bit 0x20 set means positive; the two top bits are
    // ignored, so 0xA3 is +3 and 0xC1 is -1. The displayed number is the magnitude times 5.4,
    // rounded and without a sign: 3 gives 16.2 and shows 16, 31 gives 167.4 and shows 167.
    const Case cases[] = {{0x25, 5, 27}, {0x05, -5, 27}, {0x3F, 31, 167}, {0x1F, -31, 167},
                          {0x00, 0, 0},  {0x20, 0, 0},   {0xA3, 3, 16},   {0xC1, -1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(decodeCorrection(c.stored), c.value);
        EXPECT_EQ(correctionDisplayValue(decodeCorrection(c.stored)), c.shown);
    }
    // Zero is encoded as 0x00 without the sign bit. A stored 0x20 also decodes to 0, so that byte
    // does not survive a decode and encode.
    const std::pair<int, uint8_t> encodings[] = {{-31, 0x1F}, {31, 0x3F}, {0, 0x00}, {2, 0x22}, {-5, 0x05}};
    for (const auto& [value, byte] : encodings)
        EXPECT_EQ(encodeCorrection(value), byte) << value;
}

TEST(ClockBytes, SpinButtonsStopAtTheirLimits) {
    EXPECT_EQ(stepCorrection(30, true), 31);
    EXPECT_EQ(stepCorrection(31, true), 31);
    EXPECT_EQ(stepCorrection(-30, false), -31);
    EXPECT_EQ(stepCorrection(-31, false), -31);
    EXPECT_EQ(stepCorrection(-31, true), -30);
    struct Case {
        int field, value;
        bool up;
        int result;
    };
    const int monitors = 8;
    // The upper limit depends on the field: 16 for field 1, 10 for field 2 and the monitor count
    // for field 3. A value already above its limit, such as 20 with 8 monitors, is not pulled down
    // by a step up; it stays, and a step down gives 19.
    const Case cases[] = {{1, 15, true, 16}, {1, 16, true, 16}, {2, 9, true, 10}, {2, 10, true, 10},
                          {3, 7, true, 8},   {3, 8, true, 8},   {3, 0, false, 0}, {1, 1, false, 0},
                          {3, 20, true, 20}, {3, 20, false, 19}};
    for (const Case& c : cases)
        EXPECT_EQ(stepClockField(c.field, c.value, c.up, monitors), c.result)
            << c.field << " " << c.value << (c.up ? " up" : " down");
}

// The first byte is the encoded correction with 0x80 added, so +2 gives 0x22 | 0x80 = 0xA2 and -31
// gives 0x9F. Then follow seconds, minutes, hours, weekday, day, month and year, two decimal
// digits to a byte. The weekday runs from Monday as 1 to Sunday as 7.
TEST(ClockBytes, PcTimeBytesOfSunday5January2025) {
    const QDateTime t(QDate(2025, 1, 5), QTime(14, 3, 9));
    const QByteArray b = pcTimeBytes(t, 2);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.end()), bytesOf({0xA2, 0x09, 0x03, 0x14, 0x07, 0x05, 0x01, 0x25}));
    const QByteArray monday = pcTimeBytes(QDateTime(QDate(2024, 12, 30), QTime(0, 0, 0)), -31);
    EXPECT_EQ(static_cast<uint8_t>(monday[0]), 0x9F);
    EXPECT_EQ(monday[4], 0x01);
}

TEST(ClockBytes, TimeLine) {
    const QStringList names = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    struct Case {
        std::vector<uint8_t> bcd;
        const char* line;
    };
    // The cases pin down the edges. Weekday 7 and weekday 0 both name Sunday, while 9 leaves the
    // name empty instead of wrapping round. Two-digit years from 81 on belong to the 1900s and
    // those up to 80 to the 2000s, so 81 is 1981 and 80 is 2080.
    const Case cases[] = {
        {{0x09, 0x03, 0x14, 0x07, 0x05, 0x01, 0x25}, "So, 05.01 2025    14:03:09"},
        {{0x59, 0x59, 0x23, 0x01, 0x31, 0x12, 0x99}, "Mo, 31.12 1999    23:59:59"},
        {{0x00, 0x00, 0x00, 0x06, 0x01, 0x01, 0x05}, "Sa, 01.01 2005    00:00:00"},
        {{0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x80}, "So, 01.01 2080    00:00:00"},
        {{0x00, 0x00, 0x00, 0x09, 0x01, 0x01, 0x81}, ", 01.01 1981    00:00:00"},
    };
    for (const Case& c : cases) {
        // The length is passed explicitly because the time bytes contain zeros, at which a
        // constructor for C strings would stop.
        const QByteArray b(reinterpret_cast<const char*>(c.bcd.data()), 7);
        EXPECT_EQ(clockTimeLine(b, names, ","), QString::fromLatin1(c.line));
    }
}

TEST_F(OnlineBytes, ClockSettingsReadAndWriteOrder) {
    sim.poke(1, mem::ClockSetting, 1);
    sim.poke(1, mem::Clock, 0x05);
    // Eight clocks with four bytes each; the rising pattern shows a shifted or shortened block at
    // once.
    for (int i = 0; i < 32; ++i)
        sim.poke(1, 0xB85E + i, static_cast<uint8_t>(i));
    MatrixAccess access(*link);
    size_t from = mark();
    ClockSettings s = loadClockSettings(access);
    EXPECT_EQ(addressesOf(transfersSince(from), 'R'), (std::vector<int>{0xFFF3, 0xFFF8, 0xB85E}));
    EXPECT_TRUE(s.winterTime);
    EXPECT_EQ(s.correction, -5);
    EXPECT_EQ(s.clocks[31], 31);

    std::vector<uint8_t> clocks(s.clocks.begin(), s.clocks.end());
    // The correction is stored twice in different forms: as the control byte at 0xFFF8 with the
    // sign in bit 0x20, and at 0xB89B as magnitude followed by a sign byte that is 1 for positive.
    // So -31 gives 0x1F and {0x1F, 0x00}, +31 gives 0x3F and {0x1F, 0x01}. Bit 0x80 stays clear
    // here, unlike in the block that sets the time.
    for (const auto& [value, control, copy] :
         {std::tuple{-31, 0x1F, std::vector<uint8_t>{0x1F, 0x00}}, std::tuple{31, 0x3F, std::vector<uint8_t>{0x1F, 0x01}}}) {
        s.correction = value;
        s.winterTime = false;
        from = mark();
        storeClockSettings(access, s);
        EXPECT_EQ(writesIn(transfersSince(from)),
                  (Writes{{0xB85E, clocks}, {0xFFF3, {0x00}}, {0xFFF8, {static_cast<uint8_t>(control)}}, {0xB89B, copy}}))
            << value;
    }
}

TEST_F(OnlineBytes, TakingThePcTimeArmsWaitsAndSetsTheClock) {
    sim.setClock(QDateTime(QDate(2020, 6, 1), QTime(8, 0, 0)), clock.nowMs());
    MatrixAccess access(*link);
    const size_t from = mark();
    // The time source is a callback, so the test can hand in a fixed moment. The sequence is an
    // arming byte 0x08, a pause of at least three seconds, then control byte and time in one block
    // of eight bytes.
    takePcTime(access, 2, [] { return QDateTime(QDate(2025, 1, 5), QTime(14, 3, 9)); });
    const auto w = writesOf(transfersSince(from));
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].address, 0xB89A);
    EXPECT_EQ(w[0].data, bytesOf({0x08}));
    EXPECT_EQ(w[1].address, 0xFFF8);
    EXPECT_EQ(w[1].data, bytesOf({0xA2, 0x09, 0x03, 0x14, 0x07, 0x05, 0x01, 0x25}));
    EXPECT_GE(w[1].atMs - w[0].atMs, 3000);
    // The simulated matrix takes the time over and runs on from it.
    const QByteArray now = access.read(0xFFF9, 7);
    EXPECT_EQ(std::vector<uint8_t>(now.begin(), now.end()), bytesOf({0x09, 0x03, 0x14, 0x07, 0x05, 0x01, 0x25}));
    // Two seconds after 09 the byte is 0x11, the decimal digits of 11, not a binary 0x0B.
    clock.advance(2000);
    EXPECT_EQ(static_cast<uint8_t>(access.read(0xFFF9, 1)[0]), 0x11);
}

}  // namespace
