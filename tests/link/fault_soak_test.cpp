// A soak of block reads and writes against the in-process matrix with seeded random faults
// (lost bytes, bad checksums, NAKs) and stretches of silence, in virtual time. Every transfer
// must end either with exactly the matrix's bytes (a read) or the bytes in the matrix (a
// write), or as a failure its caller sees (BlockFailed, LinkOk clear): never wrong bytes taken
// as good.
#include "link/block_read.h"
#include "tests/link/link_fixture.h"

#include <cstdio>
#include <random>

namespace kxtest {
namespace {

TEST(FaultSoak, EveryTransferIsExactOrAVisibleFailure) {
    LinkRig rig;
    rig.sim.setRandomFaults(20261215, 0.1);
    std::mt19937 rnd(7);
    auto uniform = [&rnd](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };

    int reads = 0, writes = 0, failedReads = 0, failedWrites = 0, silentStretches = 0;
    for (int i = 0; i < 10000; ++i) {
        // Now and then the matrix falls silent for one transfer.
        const bool silent = uniform(0, 199) == 0;
        rig.sim.setSilent(silent);
        silentStretches += silent;
        if (uniform(0, 1) == 0) {
            const int n = uniform(1, 256);
            const int address = uniform(0x9800, 0xFF00 - n);
            ++reads;
            bool ok = false;
            const QByteArray got = kx::readMatrixBytes(*rig.link, address, n, 1, &ok);
            if (!ok) {
                ++failedReads;
                ASSERT_TRUE(rig.link->BlockFailed);
                continue;
            }
            ASSERT_EQ(got.size(), n);
            for (int k = 0; k < n; ++k)
                ASSERT_EQ(static_cast<uint8_t>(got[k]), rig.sim.peek(1, static_cast<uint16_t>(address + k)))
                    << "transfer " << i << ": read of " << n << " bytes at " << std::hex << address << " byte " << k;
        } else {
            const int n = uniform(1, 64);
            const int address = uniform(0x9800, 0xFF00 - n);
            QByteArray data(n, '\0');
            for (char& c : data)
                c = static_cast<char>(uniform(0, 255));
            ++writes;
            rig.link->WriteMatrixBlock(address, kx::bytesToHex(data), 1);
            if (rig.link->BlockFailed) {
                ++failedWrites;
                ASSERT_FALSE(rig.link->LinkOk);
                continue;
            }
            for (int k = 0; k < n; ++k)
                ASSERT_EQ(rig.sim.peek(1, static_cast<uint16_t>(address + k)), static_cast<uint8_t>(data[k]))
                    << "transfer " << i << ": write of " << n << " bytes at " << std::hex << address << " byte " << k;
        }
    }
    std::printf("fault soak: %d reads (%d failed), %d writes (%d failed), %d silent stretches, %lld virtual s\n", reads,
                failedReads, writes, failedWrites, silentStretches, static_cast<long long>(rig.clock.nowMs() / 1000));
    // The soak means something only if faults did make transfers fail, and most went through.
    EXPECT_GT(failedReads + failedWrites, 20);
    EXPECT_GT(reads - failedReads, reads / 2);
    EXPECT_GT(writes - failedWrites, writes / 2);
}

}  // namespace
}  // namespace kxtest
