// One block operation at a time, and a window that keeps running while the link waits: what a
// window handler finds when it reaches the link during a wait, when the link lets the window
// run, and what counts as a failed block.
#include "tests/link/link_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace kxtest {
namespace {

// The link rig with the window turns recorded on demand.
struct BusyRig : LinkRig {
    // Records the virtual time of every window turn and whether a byte was waiting then.
    void recordTurns() {
        ui.hook = [this] {
            turns.push_back(clock.nowMs());
            if (dev->bytesWaiting() > 0)
                ++turnsWithByteWaiting;
        };
    }
    // The longest stretch between start, the window turns and end.
    int64_t longestGap(int64_t start, int64_t end) const {
        int64_t last = start, gap = 0;
        for (int64_t t : turns) {
            gap = std::max(gap, t - last);
            last = t;
        }
        return std::max(gap, end - last);
    }

    std::vector<int64_t> turns;
    int turnsWithByteWaiting = 0;
};

class LinkBusy : public ::testing::Test, public BusyRig {};

TEST_F(LinkBusy, NestedOperationsDuringASerialWaitAreRefusedAndSendNothing) {
    sim.setSilent(true);
    link->ReceiveBuffer.fill(0xAB);
    int nested = 0;
    size_t wireBefore = 0;
    ui.hook = [&] {
        if (nested++ > 0)
            return;
        EXPECT_TRUE(link->operationInProgress());
        wireBefore = dev->wire.size();
        const bool linkOk = link->LinkOk;
        link->ReadMatrixBlock(0x9800, "0003", 1);
        EXPECT_TRUE(link->RequestRefused);
        EXPECT_TRUE(link->BlockFailed);
        link->WriteMatrixBlock(0x9800, "01", 1);
        EXPECT_TRUE(link->RequestRefused);
        EXPECT_TRUE(link->BlockFailed);
        link->ReadBaseParameters();
        link->SendByte(kx::DC3, 1);
        link->SendRaw("!M00!00");
        EXPECT_EQ(dev->wire.size(), wireBefore) << "a window handler put bytes on the line";
        EXPECT_EQ(link->LinkOk, linkOk);
        EXPECT_EQ(link->ReceiveBuffer[0], 0xAB);
    };

    link->WriteMatrixBlock(0xB85E, "0102", 1);

    EXPECT_GT(nested, 0) << "the window never ran during a dead link's time-outs";
    EXPECT_TRUE(link->BlockFailed);
    EXPECT_FALSE(link->RequestRefused) << "the nested refusals are not the write's";
    EXPECT_FALSE(link->LinkOk);
    EXPECT_FALSE(link->operationInProgress());
    // Free again: the next operation goes through.
    sim.setSilent(false);
    ui.hook = nullptr;
    link->ReadMatrixBlock(0xB85E, "0001", 1);
    EXPECT_FALSE(link->RequestRefused);
    EXPECT_FALSE(link->BlockFailed);
}

TEST_F(LinkBusy, TheWindowRunsThroughEveryWaitButNeverWhileAnAnswerByteWaits) {
    const struct {
        const char* name;
        std::function<void(BusyRig&)> arrange;
        std::function<void(kx::MatrixLink&)> act;
    } cases[] = {
        {"a write to a silent matrix", [](BusyRig& f) { f.sim.setSilent(true); },
         [](kx::MatrixLink& l) { l.WriteMatrixBlock(0xB85E, "0102", 1); }},
        {"a read of a silent matrix on a slow link (400 ms polls)",
         [](BusyRig& f) {
             f.sim.setSilent(true);
             f.link->SlowLink = true;
         },
         [](kx::MatrixLink& l) { l.ReadMatrixBlock(0x9800, "0003", 1); }},
        {"a chunk that stops half-way (a lost byte)",
         [](BusyRig& f) {
             for (int k = 1; k <= 6; ++k)
                 f.sim.addFault({kxsim::FaultKind::Drop, kxsim::FaultEvent::ReadChunk, k});
         },
         [](kx::MatrixLink& l) { l.ReadMatrixBlock(0x9800, "000F", 1); }},
        {"the reset pause", [](BusyRig&) {}, [](kx::MatrixLink& l) { l.Delay(6000); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BusyRig f;
        c.arrange(f);
        f.recordTurns();
        const int64_t start = f.clock.nowMs();
        c.act(*f.link);
        const int64_t end = f.clock.nowMs();
        EXPECT_GT(end - start, 1000);
        EXPECT_LE(f.longestGap(start, end), 2 * kx::KeepAliveIntervalMs);
        EXPECT_EQ(f.turnsWithByteWaiting, 0);
    }
}

TEST_F(LinkBusy, AHealthyTransferLetsTheWindowRunOnlyBeforeAnswersAndKeepsItsTiming) {
    // The in-process matrix answers at once: nothing is late, so the window never runs
    // inside a chunk, and a 1000-byte read takes no virtual time at all.
    for (int i = 0; i < 1000; ++i)
        sim.poke(1, static_cast<uint16_t>(0x9800 + i), static_cast<uint8_t>(i * 7));
    recordTurns();
    const int64_t start = clock.nowMs();
    link->ReadMatrixBlock(0x9800, "03E7", 1);
    EXPECT_EQ(clock.nowMs(), start);
    EXPECT_FALSE(link->BlockFailed);
    EXPECT_EQ(turnsWithByteWaiting, 0);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(link->ReceiveBuffer[i], static_cast<uint8_t>(i * 7)) << i;
}

TEST_F(LinkBusy, BaseParametersStayAsTheyWereWhenAReadFails) {
    sim.poke(1, kx::mem::CameraCountAddr, 64);
    sim.poke(1, kx::mem::MonitorCountAddr, 8);
    link->ReadBaseParameters();
    ASSERT_FALSE(link->BlockFailed);
    ASSERT_EQ(link->CameraCount, 64);
    const int type = link->MatrixType;

    // The second read (station number) fails: the first read's fresh counts are not taken
    // either, and nothing is mixed from a failed read's buffer.
    sim.poke(1, kx::mem::CameraCountAddr, 99);
    const int next = sim.commandFramesSeen() + 2;
    for (int k = 0; k < 6; ++k)
        sim.addFault({kxsim::FaultKind::Nak, kxsim::FaultEvent::CommandFrame, next + k});
    link->ReadBaseParameters();
    EXPECT_TRUE(link->BlockFailed);
    EXPECT_EQ(link->CameraCount, 64);
    EXPECT_EQ(link->MonitorCount, 8);
    EXPECT_EQ(link->MatrixType, type);
}

// What a block call reports, for calls that cannot deliver and for good ones.
class BlockResult : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.path() + "/";
        QFile f(root + "tmp_file.dat");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(kx::mem::ImageSize, '\x5A'));
        f.close();
        link = std::make_unique<kx::MatrixLink>(clock, [] { return std::unique_ptr<kx::SerialDevice>(); }, ui, root);
        link->OfflineMode = true;
        link->OfflineImageLoaded = true;
        link->setMatrixType(3);
    }
    QTemporaryDir dir;
    QString root;
    VirtualClock clock;
    kx::SilentLinkUi ui;
    std::unique_ptr<kx::MatrixLink> link;
};

TEST_F(BlockResult, ReadsThatCannotDeliverFailAndLeaveTheBuffer) {
    const struct {
        const char* name;
        std::function<void(kx::MatrixLink&)> arrange;
        int address;
        const char* count;
        int bank;
        bool refused;
    } cases[] = {
        {"offline below the images", nullptr, 0x8000, "0003", 1, false},
        {"offline without a loaded set", [](kx::MatrixLink& l) { l.OfflineImageLoaded = false; }, 0x9800, "0003", 1,
         false},
        {"bank 2 on a first-generation matrix", nullptr, 0x9800, "0003", 2, true},
        {"a count past the buffer", nullptr, 0x9800, "03E8", 1, true},
        {"neither online nor offline", [](kx::MatrixLink& l) { l.OfflineMode = false; }, 0x9800, "0003", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.arrange)
            c.arrange(*link);
        link->ReceiveBuffer.fill(0xAB);
        link->ReadMatrixBlock(c.address, c.count, c.bank);
        EXPECT_TRUE(link->BlockFailed);
        EXPECT_EQ(link->RequestRefused, c.refused);
        EXPECT_EQ(link->ReceiveBuffer[0], 0xAB);
    }
    SetUp();
    link->ReadMatrixBlock(0x9800, "0003", 1);
    EXPECT_FALSE(link->BlockFailed);
    EXPECT_EQ(link->ReceiveBuffer[0], 0x5A);
}

TEST_F(BlockResult, OfflineWritesBelowTheImagesFail) {
    link->WriteMatrixBlock(0x8000, "01", 1);
    EXPECT_TRUE(link->BlockFailed);
    link->WriteMatrixBlock(0x9800, "01", 1);
    EXPECT_FALSE(link->BlockFailed);
}

}  // namespace
}  // namespace kxtest
