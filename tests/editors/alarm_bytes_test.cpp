// The byte logic of the alarm editors, without windows: against the in-process simulator (what
// goes over the wire, in which order) and against offline images (banks 2..4).
#include "editors/alarms/al_moni.h"
#include "editors/alarms/al_sel.h"
#include "editors/alarms/alarm.h"
#include "editors/alarms/alarm_csv.h"
#include "editors/alarms/alarm_output_bytes.h"
#include "editors/alarms/meld.h"
#include "editors/alarms/reset1.h"
#include "tests/editors/editor_test_support.h"
#include "tests/link/link_fixture.h"
#include "editors/cameras/camera_texts_csv.h"

#include <QTemporaryDir>

using namespace kx;
using namespace kxtest;

namespace {

using Writes = std::vector<std::pair<int, std::vector<uint8_t>>>;

// Turns a wire log into address and data pairs, in the order sent. Tests compare the whole
// sequence at once, so an extra, missing, split or reordered write fails as surely as a wrong
// byte.
Writes writesIn(const std::vector<Transfer>& t) {
    Writes r;
    for (const Transfer& x : writesOf(t))
        r.emplace_back(x.address, x.data);
    return r;
}

class AlarmOnline : public LinkFixture {
protected:
    // The type byte in the simulator's bank 1 and the type held by the link have to agree. Call
    // this before loading anything, because addresses and banks depend on the type.
    void type(int t) {
        sim.poke(1, mem::MatrixTypeAddr, static_cast<uint8_t>(t));
        link->setMatrixType(t);
    }
    // A position in the wire log. Take it after loading and before storing, then pass it to
    // writesSince, so that earlier traffic stays out of the comparison.
    size_t mark() const { return dev->wire.size(); }
    Writes writesSince(size_t from) const { return writesIn(transfersOn(dev->wire, from)); }
};

// Fixture for image files in a temporary directory, with no device behind the link. It makes banks
// 2..4 directly checkable, including places that the serial line cannot address.
class AlarmOffline : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.path() + "/";
        files = std::make_unique<ImageFiles>(root);
        files->create();
        // The device factory returns null, so these tests have no serial device to talk to. The
        // link gets the same root directory as the image files; that is how a poke through files
        // becomes visible to MatrixAccess.
        link = std::make_unique<MatrixLink>(clock, [] { return std::unique_ptr<SerialDevice>(); }, ui, root);
        link->OfflineMode = true;
        link->OfflineImageLoaded = true;
    }
    void type(int t) {
        files->poke(1, mem::MatrixTypeAddr, static_cast<uint8_t>(t));
        link->setMatrixType(t);
    }
    // Members are destroyed in reverse order: link goes before the ui, the clock and the files,
    // and the temporary directory is removed last. Keep dir first and link last.
    QTemporaryDir dir;
    QString root;
    std::unique_ptr<ImageFiles> files;
    VirtualClock clock;
    SilentLinkUi ui;
    std::unique_ptr<MatrixLink> link;
};

// --- alarm areas ------------------------------------------------------------------------------

TEST(AlarmAreaRecords, DecodeAndEncodeTimesWeekdaysAndRelease) {
    // A record is a flag byte, four BCD time bytes and three more bytes. Bit 0 of the flags is the
    // release and bit d is weekday d: 0x8F sets bits 0, 1, 2, 3 and 7, hence released on days 1,
    // 2, 3 and 7.
    struct Case {
        std::array<uint8_t, 8> stored;
        bool released;
        std::array<bool, 8> days;  // index 1..7
        std::array<int, 4> times;
        std::array<uint8_t, 8> written;
    };
    const Case cases[] = {
        // Monday, Tuesday, Wednesday and Sunday, 07:30 to 18:00; bytes 5..7 go out as 00.
        {{0x8F, 0x07, 0x30, 0x18, 0x00, 0x11, 0x22, 0x33}, true, {0, 1, 1, 1, 0, 0, 0, 1}, {7, 30, 18, 0},
         {0x8F, 0x07, 0x30, 0x18, 0x00, 0, 0, 0}},
        {{0x7E, 0x23, 0x59, 0x00, 0x01, 0, 0, 0}, false, {0, 1, 1, 1, 1, 1, 1, 0}, {23, 59, 0, 1},
         {0x7E, 0x23, 0x59, 0x00, 0x01, 0, 0, 0}},
        // A time byte that is no BCD number stays as stored unless its field is edited.
        {{0x01, 0x3A, 0xFF, 0x99, 0x00, 0, 0, 0}, true, {}, {40, 165, 99, 0}, {0x01, 0x3A, 0xFF, 0x99, 0x00, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        QByteArray table(64, '\0');
        // Records are 8 bytes long and counted from 0, so record 2 occupies bytes 16..23 of the
        // 64-byte table.
        for (int i = 0; i < 8; ++i)
            table[16 + i] = static_cast<char>(c.stored[i]);  // record 2
        // The decoded table fills the front of the 16 areas and the rest keep their defaults,
        // because the encoder takes the full array.
        std::array<AlarmAreaRecord, 16> areas{};
        const auto decoded = decodeAreaRecords(table);
        std::copy(decoded.begin(), decoded.end(), areas.begin());
        const AlarmAreaRecord& r = areas[2];
        EXPECT_EQ(r.released(), c.released);
        for (int d = 1; d <= 7; ++d)
            EXPECT_EQ(r.weekday(d), c.days[d]) << d;
        // Decoding takes high nibble times 10 plus low nibble without checking the digits: 0x3A
        // gives 30 + 10 = 40 and 0xFF gives 150 + 15 = 165.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(r.time(i), c.times[i]) << i;
        const QByteArray out = encodeAreaRecords(areas, 0);
        ASSERT_EQ(out.size(), 64);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(static_cast<uint8_t>(out[16 + i]), c.written[i]) << i;
    }
}

TEST(AlarmAreaRecords, TimeWindowTextShowsTheBcdDigits) {
    AlarmAreaRecord r;
    r.bcd = {0x07, 0x05, 0x18, 0x30};
    EXPECT_EQ(areaTimeWindow(r), "07:05 <-> 18:30.");
}

// Leading blanks, a sign and the hex prefixes $ and 0x are accepted. An empty field, a prefix
// without digits, trailing letters or a blank inside the number give no value at all rather than a
// partial one.
TEST(AlarmAreaRecords, TimeFieldParsing) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"7", 7}, {"  12", 12}, {"+5", 5}, {"-3", -3}, {"$1F", 31}, {"0x10", 16}, {"", std::nullopt},
        {"1a", std::nullopt}, {"$", std::nullopt}, {"0x", std::nullopt}, {"1 2", std::nullopt}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(parseTimeField(QString::fromLatin1(text)), value) << text;
}

// Areas 9..16 use the same addresses as areas 1..8, but in bank 2. Area 12 is the fourth there, so
// it sits at 0xB819 + 8 * 3, and area 14 at 0xB819 + 8 * 5; in the areas array they are indexes 11
// and 13.
TEST_F(AlarmOffline, AlarmAreasNineToSixteenLiveInBankTwoOnTheSecondGeneration) {
    type(5);
    files->poke(1, 0xB819, 0x8F);
    files->poke(1, 0xB81A, 0x07);
    files->poke(2, 0xB819 + 8 * 3, 0x03);   // area 12: released, Monday
    files->poke(2, 0xB819 + 8 * 3 + 1, 0x22);
    files->poke(2, 0xB819 + 8 * 3 + 4, 0x45);
    MatrixAccess mem(*link);
    AlarmBase p = loadAlarmBase(mem);
    ASSERT_FALSE(mem.failed());
    EXPECT_TRUE(p.areas[0].released());
    EXPECT_TRUE(p.areas[11].released());
    EXPECT_TRUE(p.areas[11].weekday(1));
    EXPECT_EQ(p.areas[11].time(0), 22);
    EXPECT_EQ(p.areas[11].time(3), 45);
    // One bit per area, clear for the area that was set up here: area 1 clears bit 0, which leaves
    // 0xFE, and area 12 clears bit 3 of the second byte, which leaves 0xF7.
    EXPECT_EQ(p.windowOff1, 0xFE);
    EXPECT_EQ(p.windowOff9, 0xF7);
    p.areas[13].flags = 0x81;  // area 14
    p.areas[13].bcd = {DecimalToBcd(6), 0, DecimalToBcd(19), DecimalToBcd(30)};
    storeAlarmBase(mem, p);
    ASSERT_FALSE(mem.failed());
    EXPECT_EQ(files->peek(2, 0xB819 + 8 * 5), 0x81);
    EXPECT_EQ(files->peek(2, 0xB819 + 8 * 5 + 1), 0x06);
    EXPECT_EQ(files->peek(2, 0xB819 + 8 * 5 + 3), 0x19);
    EXPECT_EQ(files->peek(2, 0xB819 + 8 * 5 + 4), 0x30);
    // Area 12 was loaded but not edited, so its hour must come through the store of area 14
    // unchanged.
    EXPECT_EQ(files->peek(2, 0xB819 + 8 * 3 + 1), 0x22);
    EXPECT_EQ(files->peek(1, 0xB819), 0x8F) << "bank 1 keeps areas 1..8";
}

// --- detector line count and the other base bytes -------------------------------------------------

TEST_F(AlarmOnline, DetectorLineCountOnEachType) {
    struct Case {
        int type;
        uint8_t low, high;  // high: bank 3, second generation only
        int shown;
        int edited;
        std::vector<std::pair<int, std::vector<uint8_t>>> extra;  // writes after the 42 bytes
    };
    // On type 4 the serial link reaches banks 2..4 at the address minus 0x8000.
    const Case cases[] = {
        {0, 21, 0, 21, 200, {}},
        {1, 0, 0, 0, 3, {}},
        // Type 3 online: the group count 100 / 16 + 1 = 7 at 0x87FA.
        {3, 40, 0, 40, 100, {{0x87FA, {7}}}},
        // Type 4: low byte, high byte, the other 41 bytes, then the closing FF FF at 0x8000.
        {4, 0x2C, 1, 300, 301, {{0x8000, {0xFF, 0xFF}}}},
        // A stored combination above 510 shows 32.
        {4, 0x10, 2, 32, 32, {{0x8000, {0xFF, 0xFF}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        type(c.type);
        sim.poke(1, 0xB886, c.low);
        // Poked for every type, though it counts on type 4 alone: 0x2C with high byte 1 is 44 +
        // 256 = 300. The combination 0x10 with 2 is 528, above the limit of 510, and so loads as
        // 32.
        sim.poke(3, 0xB886, c.high);
        sim.poke(1, TimerResetBaseAddr, 5);
        sim.poke(1, 0xB8AF, 0x42);
        std::vector<uint8_t> sys;
        // Snapshot of 0xB886..0xB8AF, 42 bytes, taken before the store. The expected writes are
        // built from it, so each byte after the count must go back as it was read.
        for (int a = 0xB886; a <= 0xB8AF; ++a)
            sys.push_back(sim.peek(1, static_cast<uint16_t>(a)));
        MatrixAccess mem(*link);
        AlarmBase p = loadAlarmBase(mem);
        ASSERT_FALSE(mem.failed());
        EXPECT_EQ(p.detectorLines, c.shown);
        p.detectorLines = c.edited;
        const size_t from = mark();
        mem.reset();
        storeAlarmBase(mem, p);
        ASSERT_FALSE(mem.failed());
        Writes w = writesSince(from);
        // The area table first. Areas 9..16 live in bank 2, which no frame on the line can
        // name (0x3819 would be bank 3): over serial they are neither read nor written.
        const size_t tables = 1;
        ASSERT_GE(w.size(), tables);
        EXPECT_EQ(w[0].first, 0xB819);
        // The area table has been checked by address; dropping it lets the remaining writes be
        // compared as one list.
        w.erase(w.begin(), w.begin() + static_cast<long>(tables));
        Writes expected;
        // The first of the 42 bytes is the low byte of the count. For 301 that is 0x2D, and the
        // high byte is 1.
        sys[0] = static_cast<uint8_t>(c.edited & 0xFF);
        if (c.type == 4) {
            // 0x3886 is bank 3's 0xB886 minus 0x8000. The low byte goes out alone, then the high
            // byte, and the other 41 bytes follow from 0xB887.
            expected = {{0xB886, {sys[0]}}, {0x3886, {static_cast<uint8_t>(c.edited >> 8)}},
                        {0xB887, std::vector<uint8_t>(sys.begin() + 1, sys.end())}};
        } else {
            expected = {{0xB886, sys}};
        }
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(w, expected);
        EXPECT_EQ(sim.peek(1, 0xB886), c.edited & 0xFF);
        EXPECT_EQ(sim.peek(1, 0xB8AF), 0x42) << "carried through";
        if (c.type == 4) {
            // Reads the high byte back at its bank-3 address, which confirms that the write to
            // 0x3886 arrived there.
            EXPECT_EQ(sim.peek(3, 0xB886), c.edited >> 8);
        }
    }
}

TEST_F(AlarmOffline, DetectorLineCountOfTypeFiveHasItsHighByteInBankThree) {
    type(5);
    files->poke(1, 0xB886, 0x10);
    files->poke(3, 0xB886, 0x02);  // 528: above 510, shows 32
    MatrixAccess mem(*link);
    AlarmBase p = loadAlarmBase(mem);
    EXPECT_EQ(p.detectorLines, 32);
    // 300 is 0x012C, so 0x2C belongs in bank 1 and 0x01 in bank 3. Both stored bytes differ from
    // the old 0x10 and 0x02, so a skipped write would show.
    p.detectorLines = 300;
    storeAlarmBase(mem, p);
    ASSERT_FALSE(mem.failed());
    EXPECT_EQ(files->peek(1, 0xB886), 0x2C);
    EXPECT_EQ(files->peek(3, 0xB886), 0x01);
}

TEST(AlarmDetectorLineCount, OnlyTheSecondGenerationStoresMoreThanOneByte) {
    LinkState s;
    for (int t = 0; t <= 5; ++t) {
        // The maximum follows from this flag, which is set by hand here because no link is
        // involved; types 4 and 5 count as second generation.
        s.SecondGeneration = t >= 4;
        EXPECT_EQ(detectorLineMaximum(s), t >= 4 ? 510 : 255) << t;
    }
}

// Over serial, a type 4 store also writes to addresses such as 0x3886 and 0x8000. Offline the same
// store has to finish without reporting a failure and still put the low byte into bank 1.
TEST_F(AlarmOffline, TypeFourOfflineLeavesOutTheWritesBelowTheImages) {
    type(4);
    MatrixAccess mem(*link);
    AlarmBase p = loadAlarmBase(mem);
    p.detectorLines = 17;
    storeAlarmBase(mem, p);
    EXPECT_FALSE(mem.failed()) << qPrintable(mem.failureReport(LanguageText()));
    EXPECT_EQ(files->peek(1, 0xB886), 17);
}

TEST(AlarmBaseSteppers, FirstAlarmRelayAndQivSteps) {
    // The value is rounded down to a multiple of 32 and capped at 64: 40 gives 32, 31 gives 0 and
    // 200 gives 64.
    EXPECT_EQ(qivFirstAlarm(40), 32);
    EXPECT_EQ(qivFirstAlarm(31), 0);
    EXPECT_EQ(qivFirstAlarm(200), 64);
    // QIV: up 32 -> 64 -> 0; down 64 -> 32 -> 0 -> 64.
    EXPECT_EQ(firstAlarmUp(32, true), 64);
    EXPECT_EQ(firstAlarmUp(64, true), 0);
    EXPECT_EQ(firstAlarmDown(64, true), 32);
    EXPECT_EQ(firstAlarmDown(32, true), 0);
    EXPECT_EQ(firstAlarmDown(0, true), 64);
    // Without the QIV flag the steps do not wrap: 80 stays on the way up and 0 on the way down.
    EXPECT_EQ(firstAlarmUp(80, false), 80);
    EXPECT_EQ(firstAlarmDown(0, false), 0);
    // Relay mode 0 -> 1 -> 2 -> 0 in bits 0..1; the camera-failure bits 2..3 and the rest stay.
    const std::pair<uint8_t, uint8_t> relay[] = {{0x00, 0x01}, {0x01, 0x02}, {0x02, 0x00}, {0xFC, 0xFD},
                                                 {0x0E, 0x0C}, {0x03, 0x00}, {0x0F, 0x0C}};
    // A mode of 3 is outside the cycle and goes to 0 just as 2 does, so 0x0F becomes 0x0C with
    // bits 2..3 intact.
    for (auto [from, to] : relay)
        EXPECT_EQ(nextRelayByte(from), to) << int(from);
}

// --- alarm switching of an output -----------------------------------------------------------

TEST(AlarmSwitchingBytes, SteppersKeepTheOtherBits) {
    using alarmout::AlarmSwitching;
    struct Case {
        const char* what;
        AlarmSwitching before;
        std::function<void(AlarmSwitching&)> act;
        uint8_t b0, b5, b12, b13;
    };
    // Bytes that a row does not care about are passed as 0, so they also serve as a check that the
    // stepper left them alone.
    auto with = [](uint8_t b0, uint8_t b5, uint8_t b12, uint8_t b13) {
        AlarmSwitching w;
        w.b0 = b0;
        w.b5 = b5;
        w.b12 = b12;
        w.b13 = b13;
        return w;
    };
    // The recorder is the low nibble of byte 0, from 0 to 8, and the terminal the low five bits of
    // byte 13, from 0 to 31. Thus 0x9F is terminal 31 with bit 7 set and steps no further, since a
    // carry would spill into the upper bits.
    const Case cases[] = {
        {"chain 5/4 down keeps 4 cameras", with(0, 0, 0x45, 0), [](AlarmSwitching& w) { w.chainDown(); }, 0, 0, 0x44, 0},
        {"chain 4/4 down: both 3", with(0, 0, 0x44, 0), [](AlarmSwitching& w) { w.chainDown(); }, 0, 0, 0x33, 0},
        {"chain 1 down stays", with(0, 0, 0x11, 0), [](AlarmSwitching& w) { w.chainDown(); }, 0, 0, 0x11, 0},
        {"chain up stops at 12", with(0, 0, 0x1C, 0), [](AlarmSwitching& w) { w.chainUp(12); }, 0, 0, 0x1C, 0},
        {"chain up to 15 after the double click", with(0, 0, 0x1C, 0), [](AlarmSwitching& w) { w.chainUp(15); }, 0, 0, 0x1D, 0},
        {"cameras up limited by the chain", with(0, 0, 0x22, 0), [](AlarmSwitching& w) { w.camerasUp(4); }, 0, 0, 0x22, 0},
        {"cameras up limited by 4", with(0, 0, 0x48, 0), [](AlarmSwitching& w) { w.camerasUp(4); }, 0, 0, 0x48, 0},
        {"cameras up to 5 on type 4", with(0, 0, 0x48, 0), [](AlarmSwitching& w) { w.camerasUp(8); }, 0, 0, 0x58, 0},
        {"cameras down stops at 1", with(0, 0, 0x18, 0), [](AlarmSwitching& w) { w.camerasDown(); }, 0, 0, 0x18, 0},
        {"recorder up keeps bits 4..7", with(0xC7, 0, 0, 0), [](AlarmSwitching& w) { w.recorderUp(); }, 0xC8, 0, 0, 0},
        {"recorder up stops at 8", with(0xC8, 0, 0, 0), [](AlarmSwitching& w) { w.recorderUp(); }, 0xC8, 0, 0, 0},
        {"recorder down stops at 0", with(0x80, 0, 0, 0), [](AlarmSwitching& w) { w.recorderDown(); }, 0x80, 0, 0, 0},
        {"terminal up keeps the pulse bit", with(0, 0, 0, 0x85), [](AlarmSwitching& w) { w.terminalUp(); }, 0, 0, 0, 0x86},
        {"terminal up stops at 31", with(0, 0, 0, 0x9F), [](AlarmSwitching& w) { w.terminalUp(); }, 0, 0, 0, 0x9F},
        {"terminal down stops at 0", with(0, 0, 0, 0x80), [](AlarmSwitching& w) { w.terminalDown(); }, 0, 0, 0, 0x80},
        {"reset reach up stops at 8", with(0, 8, 0, 0), [](AlarmSwitching& w) { w.resetReachUp(); }, 0, 8, 0, 0},
        {"reset reach down stops at 0", with(0, 0, 0, 0), [](AlarmSwitching& w) { w.resetReachDown(); }, 0, 0, 0, 0},
    };
    // All four bytes are compared after every step, so a stepper that disturbs a neighbouring
    // field fails too.
    for (const Case& c : cases) {
        AlarmSwitching w = c.before;
        c.act(w);
        EXPECT_EQ(w.b0, c.b0) << c.what;
        EXPECT_EQ(w.b5, c.b5) << c.what;
        EXPECT_EQ(w.b12, c.b12) << c.what;
        EXPECT_EQ(w.b13, c.b13) << c.what;
    }
}

// With bit 2 of byte 11 set (series), the cameras per alarm are lowered until they divide the
// chain length. For 0x47, 7 is divisible by neither 4, 3 nor 2, which leaves 1 and gives 0x17. A
// camera count of 0 skips the search.
TEST(AlarmSwitchingBytes, OkPutsOnlyTheAlarmBytesIntoTheRecord) {
    struct Case {
        uint8_t b11, b12;
        uint8_t written12;
    };
    const Case cases[] = {
        {0x04, 0x38, 0x28},  // series: 8 is no multiple of 3, of 2 it is
        {0x04, 0x47, 0x17},  // 7 with 4 becomes 1
        {0x04, 0x46, 0x36},  // 6 with 4 becomes 3
        {0x00, 0x38, 0x38},  // push: unchanged
        {0x04, 0x05, 0x05},  // no camera per alarm: no multiple to look for, stays
    };
    for (const Case& c : cases) {
        OutputBytes record{}, bank3{};
        // Each position gets its own value, and the two records use different ranges, so a byte
        // that was moved, or copied from the wrong record, is recognisable.
        for (int i = 0; i < 16; ++i) {
            record[i] = static_cast<uint8_t>(0xA0 + i);
            bank3[i] = static_cast<uint8_t>(0x50 + i);
        }
        alarmout::AlarmSwitching w = alarmout::AlarmSwitching::from(record, bank3);
        w.b0 = 0x83;
        w.b5 = 2;
        w.b11 = c.b11;
        w.b12 = c.b12;
        w.b13 = 0x07;
        // 0x21 goes to byte 1 of the record and 0x42 to byte 1 of the bank-3 record. The flag
        // decides whether the bank-3 record is touched at all.
        alarmout::applyAlarmSwitching(w, 0x21, 0x42, false, record, bank3);
        EXPECT_EQ(record[0], 0x83);
        EXPECT_EQ(record[1], 0x21);
        EXPECT_EQ(record[5], 2);
        EXPECT_EQ(record[11], c.b11);
        EXPECT_EQ(record[12], c.written12) << int(c.b12);
        EXPECT_EQ(record[13], 0x07);
        // Together with the bytes checked above, this covers all 16 positions: these ten belong to
        // other settings and must keep their fill values.
        for (int i : {2, 3, 4, 6, 7, 8, 9, 10, 14, 15})
            EXPECT_EQ(record[i], 0xA0 + i) << i;
        EXPECT_EQ(bank3[1], 0x51) << "the bank-3 areas stay without the second generation";
        alarmout::applyAlarmSwitching(w, 0x21, 0x42, true, record, bank3);
        EXPECT_EQ(bank3[1], 0x42);
        EXPECT_EQ(bank3[0], 0x50);
    }
}

// A chain of n at position p marks p + 1 up to p + n - 1; the head is marked only if its own
// output is enabled. Marks stop at the last shown position: chain 6 at 3 would reach 8, but with 5
// shown it marks 4 and 5.
TEST(AlarmChainMarks, ComputedFromTheRecords) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, uint8_t>> chains;  // position (1..16), byte 12
        std::vector<int> enabled;
        int shown;
        std::vector<int> marked;
    };
    const Case cases[] = {
        {"chain 4 at 5", {{5, 0x14}}, {}, 16, {6, 7, 8}},
        {"chain 15 marks the rest of the page", {{5, 0x1F}}, {}, 16, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"enabled outputs", {}, {1, 9}, 16, {1, 9}},
        {"enabled head of chain 2", {{8, 0x12}}, {8}, 16, {8, 9}},
        {"only shown positions", {{3, 0x16}}, {12}, 5, {4, 5}},
        {"chain of 1 marks nothing", {{2, 0x11}}, {}, 16, {}},
    };
    for (const Case& c : cases) {
        std::array<OutputBytes, 16> page{};
        for (auto [p, b] : c.chains)
            page[p - 1][12] = b;
        // Bit 7 of byte 0 is the enable bit. In the row with a chain at 8 this adds the head
        // itself to the marks.
        for (int p : c.enabled)
            page[p - 1][0] = 0x80;
        const auto marks = alarmout::chainMarks(page, c.shown);
        std::vector<int> got;
        for (int p = 1; p <= 16; ++p)
            if (marks[p - 1])
                got.push_back(p);
        EXPECT_EQ(got, c.marked) << c.what;
    }
}

// Two rows of eight areas, each 80 wide: y 40..139 holds positions 1..8 and y 240..339 positions
// 9..16. For (300, 300) the column is 300 / 80 = 3 counted from 0, so the position is 9 + 3 = 12.
// Anything outside gives 0.
TEST(AlarmDiagramHits, PositionsOfTheHitAreas) {
    const std::tuple<int, int, int> cases[] = {
        {0, 40, 1},   {79, 139, 1},  {80, 40, 2},  {639, 100, 8}, {640, 100, 0}, {10, 39, 0},
        {10, 140, 0}, {10, 240, 9},  {300, 300, 12}, {600, 339, 16}, {600, 340, 0}, {-1, 100, 0}, {100, 200, 0}};
    for (auto [x, y, p] : cases)
        EXPECT_EQ(alarmDiagramPosition(x, y), p) << x << "," << y;
}

// --- reset and stack ----------------------------------------------------------------------------

TEST(AlarmResetStates, AreaButtonsCycleWithOneFirstStateOnly) {
    AlarmReset r;
    // Third -> second -> first -> third when no other area holds the first state.
    EXPECT_EQ(r.state(1), 3);
    r.stepArea(1);
    EXPECT_EQ(r.state(1), 2);
    r.stepArea(1);
    EXPECT_EQ(r.state(1), 1);
    EXPECT_EQ(r.mask2 & 1, 1) << "the second-state bit stays set in the first state";
    r.stepArea(1);
    EXPECT_EQ(r.state(1), 3);
    EXPECT_EQ(r.mask1(), 0);
    EXPECT_EQ(r.mask2, 0);
    // Area 3 first, area 5 second: area 5 goes to the third state, not the first.
    r.block[BlockMask1] = 0x04;
    // Bits 2 and 4: area 3 is in both masks and thus first, area 5 in mask 2 alone and thus
    // second.
    r.mask2 = 0x14;
    r.stepArea(5);
    EXPECT_EQ(r.state(5), 3);
    EXPECT_EQ(r.state(3), 1);
    EXPECT_EQ(r.mask1(), 0x04);
    EXPECT_EQ(r.mask2, 0x04);
}

// Each code byte is a plain binary number from 0 to 99 that holds two decimal digits, so digits 1
// and 3 step by 10 and digits 2 and 4 by 1. A digit at 9 or 0 does not carry: 99 stays 99 when
// digit 2 goes up. The result tells whether anything changed.
TEST(AlarmResetStates, DigitSteppersStopAtTheirLimits) {
    struct Case {
        uint8_t code12, code34;  // 0xB8AC (digits 1, 2), 0xB8AB (digits 3, 4)
        int digit;
        bool up;
        bool changed;
        uint8_t after12, after34;
    };
    const Case cases[] = {
        {95, 10, 1, true, false, 95, 10},   // digit 1 at 9
        {95, 10, 1, false, true, 85, 10},
        {95, 10, 2, true, true, 96, 10},
        {90, 10, 2, false, false, 90, 10},  // digit 2 at 0
        {99, 10, 2, true, false, 99, 10},   // digit 2 at 9
        {0, 5, 3, false, false, 0, 5},      // digit 3 at 0
        {0, 5, 3, true, true, 0, 15},
        {0, 9, 4, true, false, 0, 9},
        {0, 9, 4, false, true, 0, 8},
    };
    for (const Case& c : cases) {
        AlarmReset r;
        r.code12 = c.code12;
        r.code34 = c.code34;
        EXPECT_EQ(c.up ? r.digitUp(c.digit) : r.digitDown(c.digit), c.changed) << c.digit << c.up;
        EXPECT_EQ(r.code12, c.after12);
        EXPECT_EQ(r.code34, c.after34);
    }
}

TEST_F(AlarmOnline, ResetBytesAreReadAndWrittenWithTheBlockCarriedThrough) {
    sim.poke(1, 0xB885, 3);
    sim.poke(1, 0xB88A, 0x12);
    // Rising values show which offset each field uses: 0x61 is mask 1 at offset 1 and 0x6B the
    // dwell at offset 11.
    for (int i = 0; i < 12; ++i)
        sim.poke(1, 0xB896 + i, static_cast<uint8_t>(0x60 + i));
    sim.poke(1, 0xB8AB, 34);
    sim.poke(1, 0xB8AC, 12);
    link->MonitorCount = 16;
    MatrixAccess mem(*link);
    AlarmReset r = loadAlarmReset(mem);
    EXPECT_EQ(r.cycleOutput, 3);
    EXPECT_EQ(r.mask2, 0x12);
    EXPECT_EQ(r.mask1(), 0x61);
    EXPECT_EQ(r.block[BlockDwell], 0x6B);
    EXPECT_EQ(r.code12, 12);
    EXPECT_EQ(r.code34, 34);
    r.cycleOutput = 7;
    // Mask 2 is 0x12, areas 2 and 5; mask 1 is 0x61, areas 1, 6 and 7. Removing area 2 leaves 0x10
    // in mask 2 and does not alter mask 1.
    r.stepArea(2);
    r.block[BlockDwell] = 20;
    EXPECT_TRUE(r.digitUp(4));
    const size_t from = mark();
    mem.reset();
    storeAlarmReset(mem, r);
    ASSERT_FALSE(mem.failed());
    std::vector<uint8_t> block;
    for (int i = 0; i < 12; ++i)
        block.push_back(static_cast<uint8_t>(0x60 + i));
    block[11] = 20;
    // Area 2 was in the second state while other areas hold mask-1 bits: it goes to the third.
    const Writes expected = {{0xB885, {7}}, {0xB88A, {0x10}}, {0xB896, block}, {0xB8AB, {35, 12}}};
    // The two code bytes go out in one write from 0xB8AB, digits 3 and 4 first: 34 has become 35,
    // followed by the unchanged 12.
    EXPECT_EQ(writesSince(from), expected);
    // Storing also updates the link's own copy of the cycle output.
    EXPECT_EQ(link->AlarmCycleOutput, 7);
}

// --- detector lines -------------------------------------------------------------------------------

TEST_F(AlarmOffline, DetectorLineThreeHundredOnTypeFiveWithItsExtension) {
    type(5);
    // Lines from 256 start again at 0xA800 in bank 2: 0xA800 + 8 * (300 - 256) = 0xA960. The
    // extension has the same address in bank 4.
    EXPECT_EQ(detectorLineAddress(300).address, 0xA960);
    files->poke(2, 0xA960, 0x53);
    files->poke(2, 0xA961, 0x10);
    files->poke(4, 0xA961, 0x01);  // camera 1 = 272
    files->poke(2, 0xA965, 0x81);
    files->poke(2, 0xA966, 12);
    files->poke(2, 0xA967, 0xEE);  // kept
    files->poke(4, 0xA965, 0x05);
    files->poke(1, TimerResetBaseAddr, 3);
    MatrixAccess mem(*link);
    DetectorLine d = loadDetectorLine(mem, 300);
    ASSERT_FALSE(mem.failed());
    EXPECT_TRUE(d.active());
    EXPECT_TRUE(d.breakContact());
    // The factor is the high nibble of byte 0, and the base was read from bank 1: 5 * 3 = 15. The
    // low bits of 0x53 supply active (bit 0) and break contact (bit 1).
    EXPECT_EQ(d.timerFactor() * d.timerBase, 15);
    EXPECT_EQ(d.cameras[0], 272);
    EXPECT_EQ(d.ext[5], 0x05);
    d.cameras[0] = 700;
    d.cameras[3] = 999;
    storeDetectorLine(mem, d);
    ASSERT_FALSE(mem.failed());
    const uint8_t main[8] = {0x53, 0xBC, 0, 0, 0xE7, 0x81, 12, 0xEE};
    // The extension holds the cameras' high bytes: 700 is 0x02BC and 999 is 0x03E7. Bytes 0, 6 and
    // 7 repeat the main record, although bank 4 held 0 there before, while byte 5 keeps its own
    // areas.
    const uint8_t ext[8] = {0x53, 0x02, 0, 0, 0x03, 0x05, 12, 0xEE};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(files->peek(2, 0xA960 + i), main[i]) << i;
        EXPECT_EQ(files->peek(4, 0xA960 + i), ext[i]) << i;
    }
    EXPECT_EQ(files->peek(1, 0xA960), 0) << "bank 1 untouched";
}

// On type 4 the extension lies in bank 3 and carries cameras 5..8 in bytes 1..4, and a third
// record at 0xEBD0 holds positions. All three are loaded and stored together, with one field
// edited in each.
TEST_F(AlarmOffline, DetectorLineOnTypeFourCarriesItsExtensionAndPositions) {
    type(4);
    const int a = 0xA800 + 8 * 9;  // line 10
    files->poke(1, a, 0x0D);       // bits 2..3 kept
    files->poke(1, a + 7, 0x77);
    for (int i = 0; i < 8; ++i)
        files->poke(3, a + i, static_cast<uint8_t>(0x30 + i));
    files->poke(3, 0xEBD0 + 8 * 9 + 3, 44);
    MatrixAccess mem(*link);
    DetectorLine d = loadDetectorLine(mem, 10);
    EXPECT_EQ(d.ext[1], 0x31);
    EXPECT_EQ(d.positions[3], 44);
    d.ext[2] = 200;          // camera 6
    d.positions[7] = 79;     // camera 8's position
    d.main[5] ^= 0x80;       // area 8
    storeDetectorLine(mem, d);
    ASSERT_FALSE(mem.failed());
    EXPECT_EQ(files->peek(1, a), 0x0D);
    EXPECT_EQ(files->peek(1, a + 5), 0x80);
    EXPECT_EQ(files->peek(1, a + 7), 0x77);
    // Only byte 2 differs from the fill. Unlike on type 5, bytes 0, 6 and 7 are not replaced by
    // those of the main record.
    const uint8_t ext[8] = {0x30, 0x31, 200, 0x33, 0x34, 0x35, 0x36, 0x37};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(files->peek(3, a + i), ext[i]) << i;
    EXPECT_EQ(files->peek(3, 0xEBD0 + 8 * 9 + 3), 44);
    EXPECT_EQ(files->peek(3, 0xEBD0 + 8 * 9 + 7), 79);
    EXPECT_EQ(files->peek(3, 0xEBD0 + 8 * 9), 0);
}

// A step adds or subtracts 0x10, so 0x23 becomes 0x33. At factor 15 or 0 the byte stays as it is;
// wrapping would turn the longest time into none.
TEST(AlarmDetectorLineRecord, TimerFactorSteps) {
    DetectorLine d;
    d.main[0] = 0xF3;
    d.timerUp();
    EXPECT_EQ(d.main[0], 0xF3);
    d.main[0] = 0x0F;
    d.timerDown();
    EXPECT_EQ(d.main[0], 0x0F);
    d.main[0] = 0x23;
    d.timerUp();
    EXPECT_EQ(d.main[0], 0x33);
}

// --- alarm-system mapping -----------------------------------------------------------------------

TEST(AlarmSystemMap, EntriesAreTheDigitsOfTheNumberTwoPerByte) {
    struct Case {
        AlarmMapFields f;
        std::vector<uint8_t> bytes;
        const char* number;
    };
    const Case cases[] = {
        {{25, 7, 3, 12}, {0x00, 0x07, 0x03, 0x00, 0x12, 0x19}, "0007030012"},
        {{255, 123, 99, 1}, {0x01, 0x23, 0x99, 0x00, 0x01, 0xFF}, "0123990001"},
        {{0, 999, 10, 99}, {0x09, 0x99, 0x10, 0x00, 0x99, 0x00}, "0999100099"},
    };
    for (const Case& c : cases) {
        const QByteArray b = encodeAlarmMapEntry(c.f);
        EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.end()), c.bytes) << c.number;
        EXPECT_EQ(alarmNumberText(c.f), QString::fromLatin1(c.number));
        const AlarmMapFields back = takeOverAlarmMapEntry(b, {});
        EXPECT_EQ(back.kkk, c.f.kkk);
        EXPECT_EQ(back.eb, c.f.eb);
        EXPECT_EQ(back.ml, c.f.ml);
    }
    // Entries are 6 bytes long and counted from 1: entry 200 is at 0xC1FE + 6 * 199 = 0xC6A8.
    EXPECT_EQ(alarmMapAddress(1), 0xC1FE);
    EXPECT_EQ(alarmMapAddress(200), 0xC6A8);
    // A KKK of 1000 is beyond the accepted 999, and the text comes back empty instead of being cut
    // or lengthened.
    EXPECT_TRUE(alarmNumberText({0, 1000, 1, 1}).isEmpty());
}

// An entry of six zero bytes counts as empty: group, KKK and EB stay as shown and ML goes up by
// one, from 12 to 13. As soon as some field is set, ML is no longer advanced.
TEST(AlarmSystemMap, SteppingOntoAnEmptyEntryProposesTheNextDetectorLine) {
    const AlarmMapFields shown{25, 7, 3, 12};
    const AlarmMapFields empty = takeOverAlarmMapEntry(QByteArray(6, '\0'), shown);
    EXPECT_EQ(empty.group, 25);
    EXPECT_EQ(empty.kkk, 7);
    EXPECT_EQ(empty.eb, 3);
    EXPECT_EQ(empty.ml, 13);
    // Set fields are taken over, zero fields keep the shown value.
    const AlarmMapFields partial = takeOverAlarmMapEntry(byteArray({0, 0, 0x42, 0, 0x05, 0}), shown);
    EXPECT_EQ(partial.group, 25);
    EXPECT_EQ(partial.kkk, 7);
    EXPECT_EQ(partial.eb, 42);
    EXPECT_EQ(partial.ml, 5);
}

}  // namespace

// --- CSV exports --------------------------------------------------------------------------------

// The detector line CSV read back field by field against the records as stored (line n at
// 0xA800 + 8 (n - 1), lines from 256 in bank 2; type 5: the cameras' high bytes in bank 3 / 4;
// type 4: cameras 5..8 in the bank-3 record, positions of cameras 2..8 at 0xEBD0 + 8 (n - 1)).
TEST_F(AlarmOffline, DetectorLinesCsvRoundTrip) {
    struct Case {
        int type;
        int countLow, countHigh;
        std::vector<std::pair<int, std::vector<QString>>> rows;  // line, fields after "line"
        int rowCount;
    };
    const Case cases[] = {
        {0, 3, 0, {{1, {"1", "break", "5", "1 3 8", "12", "0", "7", "255", "", "", "", "", "3", "", "", "", "", "", "", ""}},
                   {3, {"0", "make", "0", "", "0", "0", "0", "0", "", "", "", "", "0", "", "", "", "", "", "", ""}}}, 3},
        {4, 2, 0, {{1, {"1", "break", "5", "1 3 8 9 16", "12", "0", "7", "255", "5", "6", "7", "8", "3", "21", "22", "23", "24", "25", "26", "27"}}}, 2},
        {5, 300 - 256, 1, {{1, {"1", "break", "5", "1 3 8 9 16", "700", "0", "7", "255", "", "", "", "", "3", "", "", "", "", "", "", ""}},
                           {300, {"1", "make", "0", "2", "0", "0", "0", "999", "", "", "", "", "0", "", "", "", "", "", "", ""}}}, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Has to come before type(), which pokes the type into the image. Fresh images matter
        // between cases: the camera bytes 5..8 that type 4 puts into bank 3 would otherwise be
        // read as high bytes on type 5.
        files->create();
        type(c.type);
        files->poke(1, 0xB886, static_cast<uint8_t>(c.countLow));
        files->poke(3, 0xB886, static_cast<uint8_t>(c.countHigh));
        // 0x53 is active, break contact and factor 5; 0x85 has bits 0, 2 and 7 set, hence areas 1,
        // 3 and 8; byte 6 is position 1. On type 5 camera 1 is 700 = 0x02BC, so just its low byte
        // goes here.
        const uint8_t line1[8] = {0x53, static_cast<uint8_t>(c.type == 5 ? 0xBC : 12), 0, 7, 255, 0x85, 3, 0};
        for (int i = 0; i < 8; ++i)
            files->poke(1, 0xA800 + i, line1[i]);
        if (c.type == 5) {
            files->poke(3, 0xA800 + 1, 0x02);  // camera 700
            files->poke(2, 0xA800 + 8 * 44, 0x01);
            files->poke(2, 0xA800 + 8 * 44 + 5, 0x02);
            files->poke(2, 0xA800 + 8 * 44 + 4, 0xE7);
            files->poke(4, 0xA800 + 8 * 44 + 4, 0x03);  // 999
        }
        if (c.type >= 4)
            files->poke(3, 0xA800 + 5, 0x81);  // areas 9 and 16
        if (c.type == 4) {
            for (int k = 1; k <= 4; ++k)
                files->poke(3, 0xA800 + k, static_cast<uint8_t>(4 + k));
            for (int k = 1; k <= 7; ++k)
                files->poke(3, 0xEBD0 + k, static_cast<uint8_t>(20 + k));
        }
        MatrixAccess mem(*link);
        std::vector<QStringList> records;
        QString why;
        ASSERT_TRUE(parseCsv(detectorLinesCsv(mem), &records, &why)) << qPrintable(why);
        ASSERT_FALSE(mem.failed());
        // One row per configured detector line, active or not, plus the header. Type 5 therefore
        // gives 301 records for a count of 0x2C + 256 = 300.
        ASSERT_EQ(records.size(), static_cast<size_t>(c.rowCount) + 1);
        EXPECT_EQ(records[0].join(','), "line,active,contact,timer_factor,areas,camera1,camera2,camera3,camera4,camera5,"
                                        "camera6,camera7,camera8,position1,position2,position3,position4,position5,"
                                        "position6,position7,position8");
        for (const auto& [line, fields] : c.rows) {
            SCOPED_TRACE(line);
            // The header is record 0, so the line number serves directly as the index.
            const QStringList& r = records[static_cast<size_t>(line)];
            EXPECT_EQ(r.value(0), QString::number(line));
            EXPECT_EQ(r.mid(1), QStringList(fields.begin(), fields.end()));
        }
    }
}

// Entries that are all zero are left out, yet the others keep their own numbers, so 200 follows 1.
// Entry 200 has group 0 and is still listed, because its other fields are set.
TEST_F(AlarmOffline, AlarmMapCsvListsTheEntriesThatAreSet) {
    files->create();
    type(0);
    const uint8_t entry1[6] = {0x00, 0x07, 0x03, 0x00, 0x12, 0x19};  // KKK 7, EB 3, ML 12, group 25
    const uint8_t entry200[6] = {0x01, 0x23, 0x99, 0x00, 0x01, 0x00};
    for (int i = 0; i < 6; ++i) {
        files->poke(1, 0xC1FE + i, entry1[i]);
        files->poke(1, 0xC6A8 + i, entry200[i]);
    }
    MatrixAccess mem(*link);
    EXPECT_EQ(alarmMapCsv(mem).toStdString(), "entry,number,core_line,slot,detector_line,group\r\n"
                                              "1,0007030012,7,3,12,25\r\n"
                                              "200,0123990001,123,99,1,0\r\n");
}
