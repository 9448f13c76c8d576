/*
 * Compares parameter sets held as one byte image per bank, then turns the differences into uploads
 * and runs them against a simulated matrix. The comparison tests are pure: they build two sets,
 * change single bytes and check the reported runs. The upload tests go through the
 * ParameterDiffUpload fixture: fill the simulator's memory, read it back as the current set,
 * change a copy, plan the differing blocks, run the plan, then inspect the frames sent and the
 * memory. Emptying the record of sent bytes after the read is essential, because later checks
 * expect upload traffic alone.
 */
#include "persist/memory_regions.h"
#include "persist/parameter_diff.h"
#include "tests/link/link_fixture.h"

#include <QFile>
#include <string>
#include <utility>
#include <vector>

using namespace kx;
using namespace kxtest;

namespace {

// Bytes 0x80..0xFF only: written data never looks like the "!M" of a command frame.
QByteArray image(int seed) {
    // The term i >> 8 makes pages differ, since i * 13 repeats every 128 bytes in the low seven
    // bits. With seed 1, byte 0 is 0x87 and byte 256 is 0x88, so a block stored one page off is
    // noticed.
    QByteArray b(DataFileSize, '\0');
    for (int i = 0; i < b.size(); ++i)
        b[i] = static_cast<char>(0x80 | ((i * 13 + seed * 7 + (i >> 8)) & 0x7F));
    return b;
}

// The bank must already hold an image that covers the address: 0xB000 becomes index 0x1800.
// Toggling bit 0 guarantees a difference and keeps bit 7 set, so changed data still cannot look
// like a command frame. Flipping the same address twice would undo the change.
void flip(ParameterSet& set, int bank, int address) {
    char& c = set.bank[bank][address - mem::ImageBase];
    c = static_cast<char>(c ^ 0x01);
}

std::vector<std::string> lines(const ParameterDiff& diff) {
    std::vector<std::string> r;
    for (const DiffRange& range : diff.ranges)
        r.push_back(diffRangeLine(range).toStdString());
    return r;
}

struct Change {
    int bank;
    int address;
};

TEST(ParameterDiffCompare, RunsRegionsAndTheClock) {
    struct Case {
        const char* what;
        std::vector<Change> changes;
        std::vector<std::string> lines;
        const char* summary;
    };
    // Joining depends on the distance from the last differing byte: A000 to A007 is 7 and joins,
    // A007 to A00F is 8 and splits. The summary counts differing bytes, not run lengths, so
    // A000-A007 adds 2 rather than 8. The clock is left out in bank 1 alone; bank 3 reports FFF9.
    const Case cases[] = {
        {"equal sets", {}, {}, "0 bytes differ in 0 ranges"},
        {"three changes in three regions",
         {{1, 0xB000}, {1, 0xB85E}, {1, 0xD78D}},
         {"1:B000-B000 VideoOutputs", "1:B85E-B85E SystemBlock", "1:D78D-D78D Sequences"},
         "3 bytes differ in 3 ranges"},
        {"two changes 5 bytes apart make one run", {{1, 0xB000}, {1, 0xB005}}, {"1:B000-B005 VideoOutputs"},
         "2 bytes differ in 1 ranges"},
        {"7 apart joins, 8 apart starts a new run",
         {{1, 0xA000}, {1, 0xA007}, {1, 0xA00F}},
         {"1:A000-A007 CameraTextPointers", "1:A00F-A00F CameraTextPointers"},
         "3 bytes differ in 2 ranges"},
        {"a run is named by the region of its first byte", {{1, 0xB7EE}, {1, 0xB7F1}}, {"1:B7EE-B7F1 VideoOutputs"},
         "2 bytes differ in 1 ranges"},
        {"the clock bytes from FFF8 are left out", {{1, 0xFFF7}, {1, 0xFFF8}, {1, 0xFFFC}, {1, 0xFFFF}},
         {"1:FFF7-FFF7 ClockSetting"}, "1 bytes differ in 1 ranges"},
        {"the top page has no name", {{1, 0xFF00}}, {"1:FF00-FF00 -"}, "1 bytes differ in 1 ranges"},
        {"bank 1 regions at bank 3's special addresses", {{1, 0x9810}, {1, 0xDF8D}, {1, 0xEB8D}},
         {"1:9810-9810 CameraTable", "1:DF8D-DF8D CameraTextArea", "1:EB8D-EB8D CameraTextArea"},
         "3 bytes differ in 3 ranges"},
        {"bank 3 has its own regions there, and no clock",
         {{3, 0x9810}, {3, 0xDF8D}, {3, 0xEB8D}, {3, 0xFFF9}},
         {"3:9810-9810 InterfaceBlock1", "3:DF8D-DF8D Macros", "3:EB8D-EB8D MacroSelection", "3:FFF9-FFF9 -"},
         "4 bytes differ in 4 ranges"},
        {"runs never cross banks", {{1, 0xFFF0}, {3, 0x9800}, {3, 0x9803}},
         {"1:FFF0-FFF0 -", "3:9800-9803 InterfaceBlock0"}, "3 bytes differ in 2 ranges"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParameterSet matrix;
        matrix.bank[1] = image(1);
        matrix.bank[3] = image(3);
        ParameterSet file = matrix;
        for (const Change& ch : c.changes)
            flip(file, ch.bank, ch.address);
        // The matrix set goes first here, while changedUploadPlan takes the set to be written
        // first.
        const ParameterDiff diff = compareParameterSets(matrix, file);
        EXPECT_EQ(lines(diff), c.lines);
        EXPECT_EQ(diffSummaryLine(diff).toStdString(), c.summary);
        EXPECT_EQ(diff.equal(), c.lines.empty());
    }
}

TEST(ParameterDiffCompare, OnlyBanksBothSetsHoldAreCompared) {
    ParameterSet matrix;
    matrix.bank[1] = image(1);
    matrix.bank[3] = image(3);
    ParameterSet file;
    file.bank[1] = image(1);
    // Bank 3 is missing from the file set and must be skipped, not reported as 26624 differing
    // bytes.
    EXPECT_TRUE(compareParameterSets(matrix, file).equal());
    // Seeds 3 and 4 give different values at each index, so the list has a first range to look at.
    file.bank[3] = image(4);
    EXPECT_EQ(compareParameterSets(matrix, file).ranges.front().bank, 3);
}

// Every byte below the top page belongs to exactly one named region in each bank, and no
// region reaches into the clock.
TEST(ParameterDiffRegions, EachByteOfEachBankHasOneRegion) {
    for (int bank = 1; bank <= 4; ++bank) {
        for (int a = mem::ImageBase; a <= 0xFFFF; ++a) {
            int holders = 0;
            for (const MemoryRegion& r : memoryRegions())
                holders += (r.banks & (1 << bank)) && a >= r.first && a <= r.last;
            // In the top page the one named stretch is bank 1 from ClockSetting up to, but not
            // including, Clock.
            const int expected = a < 0xFF00 || (bank == 1 && a >= mem::ClockSetting && a < mem::Clock) ? 1 : 0;
            ASSERT_EQ(holders, expected) << "bank " << bank << " address " << std::hex << a;
        }
    }
}

// The write frames the program sent: the address and count of each "!M" command frame.
std::vector<std::pair<int, int>> writeFrames(const std::vector<uint8_t>& sent) {
    std::vector<std::pair<int, int>> r;
    // Adding 5 to i, rather than subtracting from size(), keeps the unsigned bound right when
    // fewer than six bytes were sent. The scan tries each offset, which works because image data
    // has no byte below 0x80. Bytes 21 4D B0 00 00 3F give the pair 0xB000, 0x3F, where the count
    // is the number of bytes minus one.
    for (size_t i = 0; i + 5 < sent.size(); ++i)
        if (sent[i] == '!' && sent[i + 1] == 'M')
            r.emplace_back(sent[i + 2] << 8 | sent[i + 3], sent[i + 4] << 8 | sent[i + 5]);
    return r;
}

class ParameterDiffUpload : public LinkFixture {
protected:
    // Pokes memory directly, so preparing a bank leaves no traffic in the sent bytes.
    void fill(int bank, const QByteArray& data) {
        for (int i = 0; i < data.size(); ++i)
            sim.poke(bank, static_cast<uint16_t>(mem::ImageBase + i), static_cast<uint8_t>(data[i]));
    }
    QByteArray bank(int b) {
        QByteArray r(DataFileSize, '\0');
        for (int i = 0; i < r.size(); ++i)
            r[i] = static_cast<char>(sim.peek(b, static_cast<uint16_t>(mem::ImageBase + i)));
        return r;
    }
    // Reads the matrix's set and counts the read frames.
    ParameterSet readSet(int expectedBlocks) {
        ParameterSet set;
        int progressCalls = 0;
        const TransferOutcome r = readMatrixSet(*link, parameterSetBanks(*link), &set, [&](int) { ++progressCalls; });
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(r.blocksDone, expectedBlocks);
        EXPECT_EQ(progressCalls, expectedBlocks);
        EXPECT_EQ(matrixSetBlockCount(*link, parameterSetBanks(*link)), expectedBlocks);
        // Drops the read traffic, so the next takeSent() returns what the upload sent and nothing
        // else.
        takeSent();
        return set;
    }
};

TEST_F(ParameterDiffUpload, AnEqualSetWritesNothing) {
    fill(1, image(1));
    // 104 blocks are 26624 bytes in pieces of 256. The full upload's 412 blocks are 64 bytes each
    // and cover 26368 bytes, because the top page is left out.
    const ParameterSet matrix = readSet(104);
    const UploadPlan plan = changedUploadPlan(*link, matrix, matrix);
    EXPECT_TRUE(plan.blocks.empty());
    EXPECT_EQ(plan.fullBlockCount, 412);
    const TransferOutcome r = runUpload(*link, plan);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.blocksDone, 0);
    EXPECT_TRUE(takeSent().empty());
}

TEST_F(ParameterDiffUpload, WritesExactlyTheBlocksThatDifferAndNeverTheTopPage) {
    fill(1, image(1));
    const ParameterSet matrix = readSet(104);
    ParameterSet file = matrix;
    // Seven changes give four blocks: B005 and B03F share block B000, B040 opens the next one,
    // FEFF lies in block FEC0, and the two addresses from FF00 up are not written.
    for (int a : {0x9800, 0xB005, 0xB03F, 0xB040, 0xFEFF, 0xFF10, 0xFFF9})
        flip(file, 1, a);
    const uint8_t topBefore = sim.peek(1, 0xFF10);

    const UploadPlan plan = changedUploadPlan(*link, file, matrix);
    const TransferOutcome r = runUpload(*link, plan);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.blocksDone, 4);
    const std::vector<std::pair<int, int>> expected{{0x9800, 0x3F}, {0xB000, 0x3F}, {0xB040, 0x3F}, {0xFEC0, 0x3F}};
    EXPECT_EQ(writeFrames(takeSent()), expected);
    // 0x6700 is 0xFF00 - 0x9800, so the comparison ends just below the top page.
    EXPECT_EQ(bank(1).left(0x6700), file.bank[1].left(0x6700));
    EXPECT_EQ(sim.peek(1, 0xFF10), topBefore);
}

TEST_F(ParameterDiffUpload, Type4BankThreeDifferenceGoesThroughBankOneAddresses) {
    link->setMatrixType(4);
    fill(1, image(1));
    // This must follow fill(), which overwrites the type byte with image data. The simulator's
    // type has to agree with the link's, or the bank 3 addresses would land in bank 1.
    sim.poke(1, mem::MatrixTypeAddr, 4);
    fill(3, image(3));
    const ParameterSet matrix = readSet(832);
    ASSERT_TRUE(matrix.holds(3));
    ParameterSet file = matrix;
    flip(file, 3, 0xEB8D);

    const ParameterDiff diff = compareParameterSets(matrix, file);
    EXPECT_EQ(lines(diff), std::vector<std::string>{"3:EB8D-EB8D MacroSelection"});
    const UploadPlan plan = changedUploadPlan(*link, file, matrix);
    // Two banks of 412 blocks. The opening write is not counted, so one changed block gives
    // blocksDone 1 although two write frames go out.
    EXPECT_EQ(plan.fullBlockCount, 824);
    const TransferOutcome r = runUpload(*link, plan);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.blocksDone, 1);
    // The type-4 opening write, then the bank-3 block at its address minus 0x8000.
    const std::vector<std::pair<int, int>> expected{{0x8000, 0x0001}, {0x6B80, 0x3F}};
    EXPECT_EQ(writeFrames(takeSent()), expected);
    EXPECT_EQ(sim.peek(3, 0xEB8D), static_cast<uint8_t>(file.bank[3][0xEB8D - mem::ImageBase]));
    EXPECT_EQ(bank(1).left(0x6700), matrix.bank[1].left(0x6700));
}

TEST_F(ParameterDiffUpload, AFailedReadLeavesTheSetEmpty) {
    fill(1, image(1));
    // Command frame 30 gets no answer, so 29 blocks are complete and the failing one starts at
    // 0x9800 + 0x1D00 = 0xB500. Those 29 blocks must not remain as a half-filled bank.
    sim.addFault({kxsim::FaultKind::Silent, kxsim::FaultEvent::CommandFrame, 30});
    ParameterSet set;
    const TransferOutcome r = readMatrixSet(*link, {1}, &set);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.blocksDone, 29);
    EXPECT_EQ(r.failedAddress, 0x9800 + 29 * 256);
    EXPECT_FALSE(set.holds(1));
    EXPECT_TRUE(writeFrames(takeSent()).empty());
}

// Offline each bank's differing blocks go into its own image; there is no opening write.
TEST_F(ParameterDiffUpload, OfflineWritesTheDifferingBlocksIntoTheImages) {
    link->OfflineMode = true;
    link->OfflineImageLoaded = true;
    link->setMatrixType(4);
    // Each bank gets its own seed, so a block written to the wrong bank's file would show. Each
    // QFile closes at the end of its pass, which flushes the image before it is read.
    for (int b = 1; b <= 4; ++b) {
        QFile f(link->offlineImages().path(b));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(image(10 + b));
    }
    const ParameterSet matrix = readSet(4 * 104);
    ParameterSet file = matrix;
    flip(file, 2, 0xA001);
    flip(file, 4, 0xFF00);  // reported, never written
    EXPECT_EQ(lines(compareParameterSets(matrix, file)),
              (std::vector<std::string>{"2:A001-A001 CameraTextPointers", "4:FF00-FF00 -"}));
    const UploadPlan plan = changedUploadPlan(*link, file, matrix);
    EXPECT_FALSE(plan.openingWrite);
    EXPECT_EQ(plan.fullBlockCount, 4 * 412);
    const TransferOutcome r = runUpload(*link, plan);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.blocksDone, 1);
    QFile f2(link->offlineImages().path(2));
    ASSERT_TRUE(f2.open(QIODevice::ReadOnly));
    EXPECT_EQ(f2.readAll(), file.bank[2]);
    QFile f4(link->offlineImages().path(4));
    ASSERT_TRUE(f4.open(QIODevice::ReadOnly));
    EXPECT_EQ(f4.readAll(), matrix.bank[4]);
}

TEST_F(ParameterDiffUpload, MissingCompanionsAreReportedNotTaken) {
    const QString main = dir.path() + "/set.dat";
    QFile f(main);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(image(1));
    // Closing flushes the buffered image; the reader opens the same path separately.
    f.close();
    const ParameterFiles files = readParameterFiles(main, {1, 3});
    // A missing companion does not fail the read: ok() depends on the main file here, and the
    // caller finds the absent bank in companionErrors.
    EXPECT_TRUE(files.ok());
    EXPECT_TRUE(files.set.holds(1));
    EXPECT_FALSE(files.set.holds(3));
    ASSERT_EQ(files.companionErrors.size(), 1);
    EXPECT_TRUE(files.companionErrors[0].contains("set.da3")) << files.companionErrors[0].toStdString();

    // On type 4 the set without bank 3 is sent as the full upload sends it: bank 1 alone.
    link->setMatrixType(4);
    const UploadPlan plan = fullUploadPlan(*link, files.set);
    EXPECT_TRUE(plan.bank3Missing);
    EXPECT_EQ(plan.blocks.size(), 412u);

    const ParameterFiles none = readParameterFiles(dir.path() + "/none.dat", {1, 3});
    EXPECT_FALSE(none.ok());
    EXPECT_FALSE(none.set.holds(1));
}

}  // namespace
