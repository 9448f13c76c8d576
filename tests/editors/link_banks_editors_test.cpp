// Editors on a connection that cannot reach banks 2..4 (a type 5 over the line): what lies there
// is neither read nor written, and the rest still is.
#include "editors/alarms/alarm.h"
#include "editors/cameras/scu_in.h"
#include "editors/system/basis.h"
#include "editors/terminals/display.h"
#include "editors/terminals/macro_select.h"
#include "tests/editors/editor_test_support.h"
#include "tests/link/link_fixture.h"

namespace kxtest {
namespace {

using namespace kx;

// Puts a type 5 matrix behind the simulated line, with known contents in banks 2 to 4 and a
// snapshot of all four banks. The tests load, store and then compare the simulator's memory with
// the snapshot, so a byte that lands in the wrong bank shows up even if no editor would read it
// back.
class LinkBanksEditors : public LinkFixture {
protected:
    void SetUp() override {
        // Simulator and link must agree on the type. The poke comes before the snapshot, so it
        // does not count as a change.
        sim.poke(1, mem::MatrixTypeAddr, 5);
        link->setMatrixType(5);
        // The pattern depends on bank and address: where the address ends in 0x10, banks 2, 3 and
        // 4 hold 0x23, 0x33 and 0x43.
        for (int b = 2; b <= 4; ++b)
            for (int a = mem::ImageBase; a <= 0xFFFF; ++a)
                sim.poke(b, static_cast<uint16_t>(a), static_cast<uint8_t>(a * b + 3));
        // The counter is an int because a uint16_t would wrap after 0xFFFF and never end the loop.
        // Bank b is kept at index b - 1.
        for (int b = 1; b <= 4; ++b)
            for (int a = 0; a <= 0xFFFF; ++a)
                before[b - 1].push_back(sim.peek(b, static_cast<uint16_t>(a)));
    }
    // Addresses of bank 1 that changed, and whether any other bank changed at all.
    std::vector<int> changedInBankOne() const {
        std::vector<int> r;
        for (int a = 0; a <= 0xFFFF; ++a)
            if (sim.peek(1, static_cast<uint16_t>(a)) != before[0][a])
                r.push_back(a);
        return r;
    }
    bool otherBanksChanged() const {
        for (int b = 2; b <= 4; ++b)
            for (int a = 0; a <= 0xFFFF; ++a)
                if (sim.peek(b, static_cast<uint16_t>(a)) != before[b - 1][a])
                    return true;
        return false;
    }
    std::array<std::vector<uint8_t>, 4> before;
};

TEST_F(LinkBanksEditors, AlarmBaseOkWithoutAChangeKeepsTheDetectorLineCount) {
    sim.poke(1, 0xB886, 0x2C);  // 300 lines would be 0x2C and 0x01 in bank 3
    // A poke made after SetUp must be repeated in the snapshot, or changedInBankOne would report
    // it as the work of the store.
    before[0][0xB886] = 0x2C;
    MatrixAccess mem(*link);
    AlarmBase p = loadAlarmBase(mem);
    ASSERT_FALSE(mem.failed());
    EXPECT_EQ(p.detectorLines, 0x2C);
    EXPECT_EQ(detectorLineMaximum(*link), 255);
    mem.reset();
    storeAlarmBase(mem, p);
    ASSERT_FALSE(mem.failed());
    EXPECT_EQ(sim.peek(1, 0xB886), 0x2C) << "the count kept its low byte";
    EXPECT_TRUE(changedInBankOne().empty()) << "an OK without a change changed bank 1";
    EXPECT_FALSE(otherBanksChanged());
}

TEST_F(LinkBanksEditors, MacrosAndFailureFlagsAreNotOfferedAndNotWritten) {
    MatrixAccess mem(*link);
    const MacroSelection macros = loadMacroSelection(mem);
    EXPECT_FALSE(macros.reachable);
    DisplaySettings display = loadDisplaySettings(mem, 5);
    ASSERT_FALSE(mem.failed());
    EXPECT_TRUE(display.failureFlags);
    EXPECT_FALSE(display.failureReachable);
    // Transfers from here on belong to the stores; those of the loads are left out of the check
    // below.
    const size_t from = dev->wire.size();
    mem.reset();
    storeMacroSelection(mem, macros);
    // Gives the store flags it could write, so that leaving them out is its own decision.
    display.failure.fill(1);
    storeDisplaySettings(mem, display);
    ASSERT_FALSE(mem.failed());
    for (const Transfer& t : transfersOn(dev->wire, from))
        EXPECT_TRUE(t.address < mem::Macros) << std::hex << t.address << ": bytes of banks 2..4 go nowhere over the line";
    EXPECT_FALSE(otherBanksChanged());
    for (int a = mem::Macros; a <= 0xFFFF; ++a)
        ASSERT_EQ(sim.peek(1, static_cast<uint16_t>(a)), before[0][a]) << std::hex << a << " (camera text area of bank 1)";
}


TEST_F(LinkBanksEditors, BaseParametersOkKeepsTheCameraCountsLowByte) {
    // 300 cameras: 0x2C in bank 1, 0x01 in bank 3, which the line cannot reach.
    sim.poke(1, mem::CameraCountAddr, 0x2C);
    before[0][mem::CameraCountAddr] = 0x2C;
    sim.poke(3, mem::CameraCountAddr, 0x01);
    // 300 is 0x01 * 256 + 0x2C. The high byte goes into the snapshot too, so otherBanksChanged
    // fails if the store clears it.
    before[2][mem::CameraCountAddr] = 0x01;
    MatrixAccess mem(*link);
    const BaseParameters p = loadBaseParameters(mem);
    ASSERT_FALSE(mem.failed());
    EXPECT_EQ(p.cameraCount, 0x2C);
    EXPECT_EQ(cameraCountMaximum(*link), 255);
    mem.reset();
    storeBaseParameters(mem, p, false);
    ASSERT_FALSE(mem.failed());
    EXPECT_EQ(sim.peek(1, mem::CameraCountAddr), 0x2C);
    EXPECT_FALSE(otherBanksChanged());
}


TEST_F(LinkBanksEditors, ACameraHeadsTelemetryPortIsLeftWhereTheLineCannotReachIt) {
    MatrixAccess mem(*link);
    ScuCamera c = loadScuCamera(mem, 7, 5);
    ASSERT_FALSE(mem.failed());
    EXPECT_EQ(c.port, 0) << "bank 3 was not read";
    // One changed value for the unreachable bank and one for bank 1: the first must be dropped
    // without failing the store, the second must arrive.
    c.port = 3;
    c.quorbitInput = 9;
    mem.reset();
    storeScuCamera(mem, 7, c, 5);
    ASSERT_FALSE(mem.failed());
    EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(QuorbitInputBase + 6)), 9) << "bank 1 was written";
    EXPECT_FALSE(otherBanksChanged());
}

}  // namespace
}  // namespace kxtest
