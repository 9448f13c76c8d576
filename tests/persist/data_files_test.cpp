/*
 * Moves matrix memory to and from data files and checks both ends byte for byte. The online tests
 * fill the simulated matrix or a file with a seeded pattern, run a download or upload over the
 * link, then compare the simulator's memory, the files and the frames sent. The offline tests load
 * and save whole sets, a main file plus companions for banks 2 to 4, against one image file per
 * bank. The type byte at 0xBC12 and the link's generation flags, which a load also updates, decide
 * whether companions take part. Many tests also break a transfer, load or save halfway and check
 * that existing files and images keep their contents.
 */
#include "persist/data_files.h"
#include "tests/link/link_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace kx;
using namespace kxtest;

namespace {

// A missing file reads as empty, so a comparison with a pattern fails instead of stopping the
// test. Where absence itself matters, the tests ask QFile::exists.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Truncating matters when a shorter file replaces a longer one, such as an image cut to 10 bytes.
// The data is flushed when the QFile goes out of scope, before the code under test opens the path.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Offsets where two images differ, for failure messages.
std::string differences(const QByteArray& a, const QByteArray& b) {
    std::string out;
    // Different sizes are reported first; the loop then compares only the common length and stops
    // after eight offsets to keep the message short.
    if (a.size() != b.size())
        out = "sizes " + std::to_string(a.size()) + " / " + std::to_string(b.size()) + "; ";
    int shown = 0;
    for (int i = 0; i < std::min(a.size(), b.size()) && shown < 8; ++i)
        if (a[i] != b[i]) {
            out += std::to_string(i) + " ";
            ++shown;
        }
    return out;
}

// Multiplying by 13 alone would repeat every 256 bytes, so a block stored one page off would go
// unnoticed. Adding i >> 8 makes the pages differ: with seed 1, byte 0 is 7 and byte 256 is 8. The
// seed shifts every byte, so two banks filled from neighbouring seeds differ everywhere.
QByteArray pattern(int seed, int size = DataFileSize) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>((i * 13 + seed * 7 + (i >> 8)) & 0xFF);
    return b;
}

// A type-4 controller keeps its identification (0x52FE) and firmware (0x7CA0) bytes where
// bank-3 addresses 0xD2FE and 0xFCA0 arrive on the line: those bank-3 bytes are not reachable.
QByteArray withoutType4Holes(QByteArray image) {
    // Offsets count from 0x9800, the first address in a data file, so 0xD2FE is offset 0x3AFE.
    // Both sides of a comparison must pass through here, or the cleared bytes themselves would
    // count as differences.
    for (int a : {0xD2FE, 0xD2FF})
        image[a - 0x9800] = 0;
    for (int a = 0xFCA0; a <= 0xFCFF; ++a)
        image[a - 0x9800] = 0;
    return image;
}

class DataFiles : public LinkFixture {
protected:
    QString file(const char* name) const { return dir.path() + "/" + name; }
    // Reads the simulator's memory directly instead of through the link, so the expected bytes do
    // not depend on the transfer code being tested.
    QByteArray bank(int b, int from, int size) {
        QByteArray r(size, '\0');
        for (int i = 0; i < size; ++i)
            r[i] = static_cast<char>(sim.peek(b, static_cast<uint16_t>(from + i)));
        return r;
    }
    // A full data file placed at 0x9800 ends exactly at 0xFFFF (0x9800 + 0x6800 = 0x10000). It
    // therefore also overwrites the type byte at 0xBC12, which type-4 tests must write again
    // afterwards.
    void fillBank(int b, int from, const QByteArray& data) {
        for (int i = 0; i < data.size(); ++i)
            sim.poke(b, static_cast<uint16_t>(from + i), static_cast<uint8_t>(data[i]));
    }
    int frames(char letter) {
        const auto sent = takeSent();
        int n = 0;
        // Written as i + 1 < size because the size is unsigned: size - 1 would wrap around when
        // nothing was sent.
        for (size_t i = 0; i + 1 < sent.size(); ++i)
            if (sent[i] == static_cast<uint8_t>(letter) && sent[i + 1] == 'M')
                ++n;
        return n;
    }
    // No temporary files left behind in the directory.
    QStringList strays() {
        // The negative lookahead keeps only names that do not end in .dat, .da2, .da3 or .da4.
        // Only this directory is listed, not the sets folder below it.
        return QDir(dir.path()).entryList(QDir::Files).filter(QRegularExpression("^(?!.*\\.(dat|da[2-4])$)"));
    }
};

// A companion's name swaps the last character for the bank digit and keeps the case of the rest.
// The old style instead puts a 2 before the extension.
TEST(DataFileNames, CompanionsAndOldStyle) {
    EXPECT_EQ(companionPath("/sets/ANLAGE.dat", 2), "/sets/ANLAGE.da2");
    EXPECT_EQ(companionPath("/sets/ANLAGE.DAT", 3), "/sets/ANLAGE.DA3");
    EXPECT_EQ(oldStyleCompanionPath("/sets/A.dat"), "/sets/A2.dat");
    EXPECT_EQ(oldStyleCompanionPath("/sets/A.DAT"), "/sets/A2.DAT");
    EXPECT_EQ(bareFileName("/sets/A.dat"), "A.dat");
}

TEST_F(DataFiles, StandardDownloadIs104BlocksOf256Bytes) {
    fillBank(1, 0x9800, pattern(1));
    int progressCalls = 0;
    const TransferOutcome r = downloadDataFile(*link, file("a.dat"), DownloadKind::Standard,
                                               [&](int) { ++progressCalls; });
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // 26624 bytes in blocks of 256 make 104, with one progress call and one read command for each
    // block.
    EXPECT_EQ(r.blocksDone, 104);
    EXPECT_EQ(progressCalls, 104);
    EXPECT_EQ(frames('?'), 104);
    // The file is the matrix's memory, the running clock at 0xFFF8.. included.
    const QByteArray memory = bank(1, 0x9800, DataFileSize);
    // Offset 0x67F8 is address 0xFFF8, where the clock starts. The clock may have changed since
    // the fill, so only the bytes before it are held against the pattern.
    EXPECT_EQ(memory.left(0x67F8), pattern(1).left(0x67F8));
    EXPECT_EQ(readFile(file("a.dat")), memory) << differences(readFile(file("a.dat")), memory);
    EXPECT_TRUE(strays().isEmpty()) << strays().join(' ').toStdString();
}

TEST_F(DataFiles, Type4DownloadReadsBankOneAndThreeInSmallBlocks) {
    link->setMatrixType(4);
    sim.poke(1, 0xBC12, 4);
    fillBank(1, 0x9800, pattern(2));
    // The fill has just put a pattern byte over the type, so it is set again; the file's type byte
    // is checked below.
    sim.poke(1, 0xBC12, 4);
    fillBank(3, 0x9800, pattern(3));
    const TransferOutcome r = downloadDataFile(*link, file("q.dat"), downloadKindFor(*link, false));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // Two banks of 26624 bytes in blocks of 64 make 2 * 416 = 832. The gauge range is a separate
    // figure, slightly larger than the block count.
    EXPECT_EQ(r.blocksDone, 832);
    EXPECT_EQ(downloadGaugeRange(DownloadKind::Type4), 840);
    EXPECT_EQ(readFile(file("q.dat")), bank(1, 0x9800, DataFileSize));
    EXPECT_EQ(static_cast<uint8_t>(readFile(file("q.dat"))[0xBC12 - 0x9800]), 4);
    const QByteArray da3 = readFile(file("q.da3"));
    EXPECT_EQ(withoutType4Holes(da3), withoutType4Holes(pattern(3))) << differences(da3, pattern(3));
}

TEST_F(DataFiles, FullDumpReadsTheLower32K) {
    fillBank(1, 0x0000, pattern(4, 0x8000));
    // The true argument asks for the full dump, which starts at address 0 and gives a file of
    // 0x8000 bytes (128 blocks of 256) instead of the usual data file size.
    const TransferOutcome r = downloadDataFile(*link, file("dump.dat"), downloadKindFor(*link, true));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.blocksDone, 128);
    EXPECT_EQ(readFile(file("dump.dat")), pattern(4, 0x8000));
}

TEST_F(DataFiles, FailedDownloadLeavesTheEarlierFileUntouched) {
    writeFile(file("a.dat"), pattern(9));
    writeFile(file("b.dat"), pattern(8));
    // The simulator falls silent at the 30th command frame, so 29 blocks arrive and the failing
    // one starts at 0x9800 + 29 * 256 = 0xB500.
    sim.addFault({kxsim::FaultKind::Silent, kxsim::FaultEvent::CommandFrame, 30});
    const TransferOutcome r = downloadDataFile(*link, file("a.dat"), DownloadKind::Standard);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.blocksDone, 29);
    EXPECT_EQ(r.failedAddress, 0x9800 + 29 * 256);
    EXPECT_FALSE(link->LinkOk);
    EXPECT_TRUE(link->LinkCheckDue);
    EXPECT_EQ(readFile(file("a.dat")), pattern(9));
    EXPECT_TRUE(strays().isEmpty()) << strays().join(' ').toStdString();
    // A new file is not created by a failed download either.
    const TransferOutcome r2 = downloadDataFile(*link, file("new.dat"), DownloadKind::Standard);
    // This second download starts from the failed link state the first one left behind.
    EXPECT_FALSE(r2.ok);
    EXPECT_FALSE(QFile::exists(file("new.dat")));
    EXPECT_EQ(readFile(file("b.dat")), pattern(8));
}

TEST_F(DataFiles, UploadWrites412BlocksAndNeverTheTopPage) {
    writeFile(file("a.dat"), pattern(5));
    // The marker stops at 0xFFF7 because the clock bytes from 0xFFF8 on may change by themselves.
    for (int a = 0xFF00; a <= 0xFFF7; ++a)
        sim.poke(1, static_cast<uint16_t>(a), 0xEE);
    const TransferOutcome r = uploadDataFile(*link, file("a.dat"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // 412 blocks of 64 bytes are 0x6700 bytes, which run from 0x9800 up to 0xFEFF. The last 256
    // bytes of the file stay unsent.
    EXPECT_EQ(r.blocksDone, 412);
    const auto sent = takeSent();
    int writes = 0;
    for (size_t i = 0; i + 3 < sent.size(); ++i) {
        if (sent[i] == '!' && sent[i + 1] == 'M') {
            ++writes;
            // The byte after the two command letters is the high half of the address; the last
            // block, at 0xFEC0, gives 0xFE.
            EXPECT_LT(sent[i + 2], 0xFF) << "a write reached the top page";
        }
    }
    EXPECT_EQ(writes, 412);
    EXPECT_EQ(bank(1, 0x9800, 0x6700), pattern(5).left(0x6700));
    for (int a = 0xFF00; a <= 0xFFF7; ++a)
        EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(a)), 0xEE);
}

TEST_F(DataFiles, Type4UploadOpensWithFFFFAndSendsTheBankThreeCompanion) {
    link->setMatrixType(4);
    sim.poke(1, 0xBC12, 4);
    QByteArray main = pattern(6);
    main[0xBC12 - 0x9800] = 4;
    writeFile(file("q.dat"), main);
    writeFile(file("q.da3"), pattern(7));
    const TransferOutcome r = uploadDataFile(*link, file("q.dat"));
    ASSERT_TRUE(r.ok);
    // Both banks send 412 blocks. The opening write checked below, to address 0x8000, is not
    // included in this count.
    EXPECT_EQ(r.blocksDone, 824);
    const auto sent = takeSent();
    ASSERT_GE(sent.size(), 6u);
    EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 6), bytes({'!', 'M', 0x80, 0x00, 0x00, 0x01}));
    // Holes are cleared before the cut to 0x6700 bytes, and the cut leaves out the top page, which
    // an upload does not write.
    EXPECT_EQ(withoutType4Holes(bank(3, 0x9800, DataFileSize)).left(0x6700), withoutType4Holes(pattern(7)).left(0x6700));
    EXPECT_EQ(bank(1, 0x9800, 0x6700), main.left(0x6700));

    // Without the companion bank 1 is written and the caller is told.
    QFile::remove(file("q.da3"));
    bool missing = false;
    const TransferOutcome r2 = uploadDataFile(*link, file("q.dat"), {}, &missing);
    EXPECT_TRUE(missing);
    EXPECT_EQ(r2.blocksDone, 412);
}

TEST_F(DataFiles, UploadStopsAtTheFirstFailedBlock) {
    writeFile(file("a.dat"), pattern(5));
    sim.addFault({kxsim::FaultKind::Silent, kxsim::FaultEvent::CommandFrame, 11});
    const TransferOutcome r = uploadDataFile(*link, file("a.dat"));
    EXPECT_FALSE(r.ok);
    // A standard upload sends one frame per block, so silence at the 11th frame leaves ten blocks
    // done and the failure at 0x9800 + 640 = 0x9A80.
    EXPECT_EQ(r.blocksDone, 10);
    EXPECT_EQ(r.failedAddress, 0x9800 + 10 * 64);
    EXPECT_TRUE(link->LinkCheckDue);
}

TEST_F(DataFiles, UploadRefusesAFileOfTheWrongSize) {
    writeFile(file("big.dat"), pattern(1, DataFileSize + 1));
    qint64 size = 0;
    EXPECT_EQ(checkDataFile(file("big.dat"), &size), DataFileCheck::WrongSize);
    EXPECT_EQ(size, 26625);
    EXPECT_EQ(checkDataFile(file("none.dat")), DataFileCheck::Missing);
    const TransferOutcome r = uploadDataFile(*link, file("big.dat"));
    EXPECT_FALSE(r.ok);
    // An address of -1 marks a refusal because of the file, as opposed to a block that failed on
    // the link.
    EXPECT_EQ(r.failedAddress, -1);
    EXPECT_TRUE(takeSent().empty());
}

// Puts the link into offline mode with images loaded. Set files live in their own subfolder, so a
// test can count or delete them as a group.
class OfflineSets : public DataFiles {
protected:
    void SetUp() override {
        DataFiles::SetUp();
        link->OfflineMode = true;
        link->OfflineImageLoaded = true;
        QDir(dir.path()).mkdir("sets");
    }
    QString set(const char* name) const { return dir.path() + "/sets/" + name; }
    QByteArray image(int b) { return readFile(link->offlineImages().path(b)); }
};

TEST_F(OfflineSets, OldStyleCompanionIsRenamedAndMakesTheSetType5) {
    // This pattern gives 0x15 at the type address, neither 4 nor 5. What makes the set type 5 is
    // the bank-2 file lying beside it.
    writeFile(set("A.dat"), pattern(1));
    writeFile(set("A2.dat"), pattern(2));
    QString renamedTo;
    QStringList missing;
    const OfflineLoad r = loadOfflineImages(
        *link, set("A.dat"), [&](const QString& m) { missing << m; },
        [&](const QString&, const QString& to) { renamedTo = to; });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.markedType5);
    EXPECT_EQ(renamedTo, set("A.da2"));
    EXPECT_TRUE(QFile::exists(set("A.da2")));
    EXPECT_FALSE(QFile::exists(set("A2.dat")));
    EXPECT_TRUE(link->Type5Flag && link->SecondGeneration);
    EXPECT_EQ(static_cast<uint8_t>(image(1)[0xBC12 - 0x9800]), 5);
    // The load wrote type 5 into the bank-1 image while reading a main file that says otherwise,
    // so the image counts as changed. Loads that copy the files unaltered clear the mark.
    EXPECT_TRUE(link->offlineImages().ImageChanged);
    EXPECT_EQ(image(2), pattern(2));
    // The missing companions were created with zero bytes and reported.
    EXPECT_EQ(missing, (QStringList{set("A.da3"), set("A.da4")}));
    EXPECT_EQ(readFile(set("A.da3")), QByteArray(DataFileSize, '\0'));
    EXPECT_EQ(image(4), QByteArray(DataFileSize, '\0'));
}

TEST_F(OfflineSets, PlainSetLoadsBankOneOnly) {
    writeFile(link->offlineImages().path(2), pattern(3));
    writeFile(set("B.dat"), pattern(4));
    // Set beforehand so that the check below shows the load clearing the mark. The bank-2 image
    // likewise gets known contents to show that a plain load leaves it alone.
    link->offlineImages().ImageChanged = true;
    const OfflineLoad r = loadOfflineImages(*link, set("B.dat"));
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.secondGeneration);
    EXPECT_FALSE(link->offlineImages().ImageChanged);
    EXPECT_EQ(image(1), pattern(4));
    EXPECT_EQ(image(2), pattern(3));
}

TEST_F(OfflineSets, DamagedCompanionIsReportedAndLeftAlone) {
    QByteArray main = pattern(1);
    main[0xBC12 - 0x9800] = 5;
    writeFile(set("C.dat"), main);
    // An absent companion is created with zeros, but one that exists with the wrong size, here 100
    // bytes, stops the load.
    writeFile(set("C.da2"), pattern(2, 100));
    const OfflineLoad r = loadOfflineImages(*link, set("C.dat"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("C.da2"));
    EXPECT_EQ(readFile(set("C.da2")), pattern(2, 100));
}

// A set that cannot be taken whole changes nothing: not the images, not the generation flags,
// not the image-changed mark, and not the set's own files (no rename, no created companion).
TEST_F(OfflineSets, FailedLoadLeavesImagesFlagsAndFilesAsTheyWere) {
    // The two cases reach bank 2 by different routes: under its current name, or through the
    // old-style name that a successful load would rename.
    struct Case {
        const char* what;
        uint8_t mainType;
        const char* bank2;  // file holding bank 2 beside the main file, or nullptr
    };
    const Case cases[] = {
        {"type-5 set with a damaged .da3", 5, "F.da2"},
        {"old-style bank-2 file and a damaged .da3", 0, "F2.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(set("")).removeRecursively();
        QDir(dir.path()).mkdir("sets");
        // Seeds 21 to 24 differ from the set's seeds 1 to 3, so even one image replaced too early
        // would show up.
        for (int b = 1; b <= 4; ++b)
            writeFile(link->offlineImages().path(b), pattern(20 + b));
        // Starting from type 4 makes a premature switch visible, since both cases would turn the
        // link into type 5 if they succeeded.
        link->setMatrixType(4);
        link->offlineImages().ImageChanged = true;
        QByteArray main = pattern(1);
        main[0xBC12 - 0x9800] = static_cast<char>(c.mainType);
        writeFile(set("F.dat"), main);
        writeFile(set(c.bank2), pattern(2));
        writeFile(set("F.da3"), pattern(3, 0x67FF));  // one byte short

        bool renameAnnounced = false;
        const OfflineLoad r = loadOfflineImages(*link, set("F.dat"), {},
                                                [&](const QString&, const QString&) { renameAnnounced = true; });
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains("F.da3")) << r.error.toStdString();
        for (int b = 1; b <= 4; ++b)
            EXPECT_EQ(image(b), pattern(20 + b)) << "bank " << b << ": " << differences(image(b), pattern(20 + b));
        EXPECT_TRUE(link->Type4Flag);
        EXPECT_FALSE(link->Type5Flag);
        EXPECT_TRUE(link->SecondGeneration);
        EXPECT_TRUE(link->offlineImages().ImageChanged);
        EXPECT_FALSE(renameAnnounced);
        EXPECT_EQ(readFile(set(c.bank2)), pattern(2));
        EXPECT_EQ(readFile(set("F.da3")), pattern(3, 0x67FF));
        EXPECT_FALSE(QFile::exists(set("F.da4"))) << "no companion is created for a set that was not taken";
        // The three files are the main file, the bank-2 file and the short .da3; a fourth would be
        // a leftover or a created companion.
        EXPECT_EQ(QDir(set("")).entryList(QDir::Files).size(), 3);
        EXPECT_TRUE(strays().isEmpty()) << strays().join(' ').toStdString();
    }
}

TEST_F(OfflineSets, SecondGenerationLoadReplacesAllFourImages) {
    for (int b = 1; b <= 4; ++b)
        writeFile(link->offlineImages().path(b), pattern(20 + b));
    QByteArray main = pattern(1);
    main[0xBC12 - 0x9800] = 4;
    writeFile(set("G.dat"), main);
    // An offline type-4 set takes companions for all of banks 2 to 4, whereas the online type-4
    // transfers above use only the one for bank 3.
    for (int b = 2; b <= 4; ++b)
        writeFile(companionPath(set("G.dat"), b), pattern(b));
    const OfflineLoad r = loadOfflineImages(*link, set("G.dat"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(image(1), main);
    for (int b = 2; b <= 4; ++b)
        EXPECT_EQ(image(b), pattern(b)) << "bank " << b;
    EXPECT_TRUE(link->Type4Flag && link->SecondGeneration);
    EXPECT_FALSE(link->Type5Flag);
    EXPECT_FALSE(link->offlineImages().ImageChanged);
    EXPECT_TRUE(strays().isEmpty()) << strays().join(' ').toStdString();
}

// When one target cannot be replaced, the ones already replaced get their old contents back.
TEST(FileSetReplacement, AFailedCommitPutsBackWhatTheTargetsHeld) {
    QTemporaryDir d;
    const QString a = d.path() + "/a", b = d.path() + "/b", c = d.path() + "/c";
    writeFile(a, "old a");
    FileSetReplacement files;
    ASSERT_TRUE(files.stage(a, "new a"));
    ASSERT_TRUE(files.stage(b, "new b"));
    ASSERT_TRUE(files.stage(c, "new c"));
    // The directory is made after staging, so all three stage calls succeed and the failure comes
    // in commit, when other targets may already have been replaced.
    ASSERT_TRUE(QDir(d.path()).mkdir("c"));  // c can no longer be replaced
    EXPECT_FALSE(files.commit());
    EXPECT_TRUE(files.error().contains(c)) << files.error().toStdString();
    EXPECT_EQ(readFile(a), "old a");
    EXPECT_FALSE(QFile::exists(b)) << "a target that did not exist is removed again";
    EXPECT_EQ(QDir(d.path()).entryList(QDir::Files), QStringList{"a"}) << "no new files left behind";

    FileSetReplacement again;
    ASSERT_TRUE(again.stage(a, "new a"));
    ASSERT_TRUE(again.stage(b, "new b"));
    ASSERT_TRUE(again.commit()) << again.error().toStdString();
    EXPECT_EQ(readFile(a), "new a");
    EXPECT_EQ(readFile(b), "new b");
}

TEST_F(OfflineSets, SaveWritesCompanionsOfASecondGenerationSet) {
    for (int b = 1; b <= 4; ++b)
        writeFile(link->offlineImages().path(b), pattern(10 + b));
    // The link's type decides whether companions are written: the bank-1 image holds a plain
    // pattern byte at the type address, not 5.
    link->setMatrixType(5);
    QString error;
    ASSERT_TRUE(saveOfflineImages(*link, set("S.dat"), &error)) << error.toStdString();
    EXPECT_EQ(readFile(set("S.dat")), pattern(11));
    EXPECT_EQ(readFile(set("S.da2")), pattern(12));
    EXPECT_EQ(readFile(set("S.da4")), pattern(14));

    // A damaged image stops the save before anything is replaced.
    writeFile(set("T.dat"), pattern(1));
    // Image 2 is still whole, yet T.da2 must not appear: all images have to pass before the first
    // target is written.
    writeFile(link->offlineImages().path(3), pattern(1, 10));
    EXPECT_FALSE(saveOfflineImages(*link, set("T.dat"), &error));
    EXPECT_EQ(readFile(set("T.dat")), pattern(1));
    EXPECT_FALSE(QFile::exists(set("T.da2")));
}

}  // namespace
