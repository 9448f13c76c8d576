// A soak of block reads and writes against the in-process matrix with seeded random faults
// (lost bytes, bad checksums, NAKs), stretches of silence and line noise (extra bytes the
// matrix never sent), in virtual time. A type-4 matrix, so that transfers go to bank 1 and,
// through bank 1's lower addresses, to bank 3. Every transfer must end either with exactly
// the matrix's bytes (a read) or the bytes in the matrix (a write), or as a failure its
// caller sees (BlockFailed, LinkOk clear): never wrong bytes taken as good.
#include "link/block_read.h"
#include "tests/link/link_fixture.h"

#include <cstdio>
#include <random>

namespace kxtest {
namespace {

// Bank-3 addresses a type-4 matrix answers from bank 1 (its identification and firmware
// bytes sit where they arrive on the line): not part of bank 3 as the link reaches it.
bool inType4Hole(int address) {
    return (address >= 0xD2FE && address <= 0xD2FF) || (address >= 0xFCA0 && address <= 0xFCFF);
}

struct SoakCounts {
    int reads = 0, writes = 0, failedReads = 0, failedWrites = 0, silentStretches = 0, bank3 = 0;
};

TEST(FaultSoak, EveryTransferIsExactOrAVisibleFailure) {
    LinkRig rig;
    rig.sim.poke(1, kx::mem::MatrixTypeAddr, 4);
    rig.link->setMatrixType(4);
    rig.sim.setRandomFaults(20261215, 0.1);
    rig.dev->setNoise(4711, 0.002);
    std::mt19937 rnd(7);
    auto uniform = [&rnd](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
    // The matrix's byte at address of bank as the link reaches it.
    auto matrixByte = [&](int bank, int address) {
        if (bank == 3 && inType4Hole(address))
            return rig.sim.peek(1, static_cast<uint16_t>(address - 0x8000));
        return rig.sim.peek(bank, static_cast<uint16_t>(address));
    };
    // A block that leaves the matrix type byte and bank 3's unreachable bytes alone.
    auto writable = [](int bank, int address, int n) {
        for (int a = address; a < address + n; ++a)
            if ((bank == 1 && a == kx::mem::MatrixTypeAddr) || (bank == 3 && inType4Hole(a)))
                return false;
        return true;
    };

    SoakCounts k;
    for (int i = 0; i < 10000; ++i) {
        // Now and then the matrix falls silent for one transfer.
        const bool silent = uniform(0, 199) == 0;
        rig.sim.setSilent(silent);
        k.silentStretches += silent;
        const int bank = uniform(0, 3) == 0 ? 3 : 1;
        k.bank3 += bank == 3;
        if (uniform(0, 1) == 0) {
            const int n = uniform(1, 256);
            const int address = uniform(0x9800, 0xFF00 - n);
            ++k.reads;
            bool ok = false;
            const QByteArray got = kx::readMatrixBytes(*rig.link, address, n, bank, &ok);
            if (!ok) {
                ++k.failedReads;
                ASSERT_TRUE(rig.link->BlockFailed) << "transfer " << i;
                ASSERT_FALSE(rig.link->LinkOk) << "transfer " << i;
                continue;
            }
            ASSERT_EQ(got.size(), n);
            for (int j = 0; j < n; ++j)
                ASSERT_EQ(static_cast<uint8_t>(got[j]), matrixByte(bank, address + j))
                    << "transfer " << i << ": read of " << n << " bytes at " << std::hex << address << " bank " << bank
                    << " byte " << std::dec << j;
        } else {
            const int n = uniform(1, 64);
            int address = uniform(0x9800, 0xFF00 - n);
            while (!writable(bank, address, n))
                address = uniform(0x9800, 0xFF00 - n);
            QByteArray data(n, '\0');
            for (char& c : data)
                c = static_cast<char>(uniform(0, 255));
            ++k.writes;
            rig.link->WriteMatrixBlock(address, kx::bytesToHex(data), bank);
            if (rig.link->BlockFailed) {
                ++k.failedWrites;
                ASSERT_FALSE(rig.link->LinkOk) << "transfer " << i;
                continue;
            }
            for (int j = 0; j < n; ++j)
                ASSERT_EQ(matrixByte(bank, address + j), static_cast<uint8_t>(data[j]))
                    << "transfer " << i << ": write of " << n << " bytes at " << std::hex << address << " bank " << bank
                    << " byte " << std::dec << j;
        }
    }
    std::printf("fault soak: %d reads (%d failed), %d writes (%d failed), %d in bank 3, %d silent stretches, "
                "%d noise bytes, %lld virtual s\n",
                k.reads, k.failedReads, k.writes, k.failedWrites, k.bank3, k.silentStretches, rig.dev->noiseBytes(),
                static_cast<long long>(rig.clock.nowMs() / 1000));
    // The soak means something only if faults did make transfers fail, and most went through.
    EXPECT_GT(k.failedReads + k.failedWrites, 20);
    EXPECT_GT(rig.dev->noiseBytes(), 100);
    EXPECT_GT(k.reads - k.failedReads, k.reads / 2);
    EXPECT_GT(k.writes - k.failedWrites, k.writes / 2);
}

}  // namespace
}  // namespace kxtest
