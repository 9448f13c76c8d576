// kxctl with data files, companions, offline images and settings files that are not what
// their names promise: each is refused with exit status 2 and its reason, and every file and
// image stays byte-identical.
#include "common/settings_file.h"
#include "tests/support/processes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

#include <sys/stat.h>

namespace {

using kxtest::CliRun;
using kxtest::SimProcess;
using kxtest::kxctl;

// Feeds kxctl names and files it has to refuse, and proves each refusal by comparing the
// directory's contents before and after. The fixture lays out offline images for banks 1 to 4; a
// test then adds FIFOs, directories or misleading names, takes a snapshot(), runs kxctl and hands
// the result to expectRefused(). The snapshot has to be taken after the last change the test makes
// itself, or that change would look like kxctl's. The last test does the same over a simulated
// serial link, where the matrix's memory must stay as it was too.
constexpr int ImageSize = 0x6800;
// An image starts at address 0x9800, so an address becomes an offset by subtracting that: 0xBC12
// gives 0x2412. The byte there holds the matrix type.
constexpr int TypeOffset = 0xBC12 - 0x9800;

// A file that cannot be opened reads as empty, so a comparison with a pattern fails instead of the
// helper.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The QFile closes on return, which flushes the data before kxctl is started.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
}

// Files with different seeds differ at each offset but the type byte: seed 1 starts with 17, seed
// 2 with 34, and both then rise by 3 a byte. A bank saved into the wrong file therefore cannot
// pass for the right one.
QByteArray pattern(int seed, int type = 0) {
    QByteArray b(ImageSize, '\0');
    for (int i = 0; i < b.size(); ++i)
        b[i] = static_cast<char>((i * 3 + seed * 17) & 0xFF);
    // Set after the loop, which would otherwise overwrite the type with filler.
    b[TypeOffset] = static_cast<char>(type);
    return b;
}

// The bytes of every regular file below dir (FIFOs and directories by name only).
std::map<QString, QByteArray> snapshot(const QString& dir) {
    std::map<QString, QByteArray> out;
    QDir d(dir);
    // QDir::System is what brings FIFOs into the listing; without it a FIFO that was replaced or
    // removed would go unnoticed.
    for (const QFileInfo& fi : d.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (fi.isDir())
            for (const auto& [name, bytes] : snapshot(fi.filePath()))
                out[fi.fileName() + "/" + name] = bytes;
        else
            out[fi.fileName()] = fi.isFile() ? readFile(fi.filePath()) : QByteArray("special");
    }
    return out;
}

// Besides the reason, this demands exactly one line on stderr and an empty stdout, so a command
// that printed part of a result before it gave up fails.
void expectRefused(const CliRun& r, const char* reason) {
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(reason)) << r.err.toStdString();
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
}

// The images lie in the directory itself and the data files under test in "sets", so the two kinds
// never share a name.
class KxctlBadFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(dir.path()).mkdir("sets"));
        // Offline images of a type-5 set.
        writeFile(path("tmp_file.dat"), pattern(1, 5));
        for (int b = 2; b <= 4; ++b)
            writeFile(path(QStringLiteral("tmp_file.da%1").arg(b)), pattern(b));
    }
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    QStringList offline() const { return {"--dir", dir.path(), "--offline"}; }
    // Fails if the name already exists, so a regular file in its place has to be removed first.
    void mkfifo(const QString& name) { ASSERT_EQ(::mkfifo(QFile::encodeName(path(name)).constData(), 0600), 0); }

    QTemporaryDir dir;
};

// A set is saved as a main file plus companions .da2 to .da4. If the main file were itself called
// NEW.da2, bank 1 and bank 2 would go to the same file and one of them would be lost.
TEST_F(KxctlBadFiles, OfflineSaveUnderItsOwnCompanionNameKeepsEveryBank) {
    const auto before = snapshot(dir.path());
    for (const char* name : {"sets/NEW.da2", "sets/NEW.da3", "sets/NEW.da4"}) {
        SCOPED_TRACE(name);
        expectRefused(kxctl(offline() + QStringList{"download", path(name)}), "own bank");
    }
    EXPECT_EQ(snapshot(dir.path()), before);
    // Under a proper name every bank lands in a file of its own.
    const CliRun r = kxctl(offline() + QStringList{"download", path("sets/NEW.dat")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readFile(path("sets/NEW.dat")), pattern(1, 5));
    for (int b = 2; b <= 4; ++b)
        EXPECT_EQ(readFile(path(QStringLiteral("sets/NEW.da%1").arg(b))), pattern(b));
}

// Opening a FIFO for reading normally blocks until a writer appears, and here none ever does.
// kxctl must therefore look at the kind of file before it opens it.
TEST_F(KxctlBadFiles, SpecialFilesAsDataFilesAndCompanions) {
    // The type byte 5 makes the companions part of the set, so the FIFO at A.da3 is reached
    // through the otherwise good name A.dat.
    writeFile(path("sets/A.dat"), pattern(11, 5));
    writeFile(path("sets/A.da2"), pattern(12));
    mkfifo("sets/A.da3");
    writeFile(path("sets/A.da4"), pattern(14));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sets/D.dat"));
    mkfifo("sets/F.dat");
    const auto before = snapshot(dir.path());
    struct Case {
        QStringList args;
        const char* reason;
    };
    const Case cases[] = {
        {{"upload", path("sets/A.dat")}, "A.da3 is not a regular file"},  // the offline load
        {{"diff", path("sets/A.dat")}, "A.da3 is not a regular file"},
        {{"upload", path("sets/D.dat")}, "D.dat is a directory"},
        {{"upload", path("sets/F.dat")}, "F.dat is not a regular file"},
        {{"diff", path("sets/F.dat")}, "F.dat is not a regular file"},
        {{"download", path("sets/D.dat")}, "D.dat is a directory"},
        {{"download", path("sets/F.dat")}, "F.dat is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        expectRefused(kxctl(offline() + c.args, 20000), c.reason);
    }
    EXPECT_EQ(snapshot(dir.path()), before);
}

// Here the obstacle is the image of bank 2, not the file named on the command line. The download
// is refused as well, since it would need that bank for its companion.
TEST_F(KxctlBadFiles, OfflineImageThatIsAFifoIsRefused) {
    QFile::remove(path("tmp_file.da2"));
    mkfifo("tmp_file.da2");
    const auto before = snapshot(dir.path());
    for (const QStringList& c : {QStringList{"read", "A000", "000F", "--bank", "2"},
                                 QStringList{"write", "A000", "01", "--bank", "2"},
                                 QStringList{"download", path("sets/X.dat")}}) {
        SCOPED_TRACE(c.join(' ').toStdString());
        expectRefused(kxctl(offline() + c, 20000), "tmp_file.da2 is not a regular file");
    }
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST_F(KxctlBadFiles, SetRecordRefusesWhatTheSettingsFileCannotHold) {
    const QString ini = path("kxw.ini");
    ASSERT_EQ(kxctl({"--dir", dir.path(), "set-record", "7", "Größe €"}).exitCode, 0);
    // The text is stored with one byte a character, the euro sign as 0x80. The literal is split
    // after \xDF because the letter e is a hex digit and would be taken into the escape.
    EXPECT_EQ(kx::SettingsFile(ini).readText(7), QByteArray("Gr\xF6\xDF" "e \x80"));
    const QByteArray before = readFile(ini);
    // Neither an omega nor a character beyond the 16-bit range has a byte in that code page. Both
    // are refused rather than replaced by a substitute, and the record keeps its earlier text.
    expectRefused(kxctl({"--dir", dir.path(), "set-record", "7", "Ωmega"}), "code page");
    expectRefused(kxctl({"--dir", dir.path(), "set-record", "7", "\U0001F600"}), "code page");
    EXPECT_EQ(readFile(ini), before);

    // A directory now stands where the settings file belongs; it must be reported, not replaced.
    QFile::remove(ini);
    ASSERT_TRUE(QDir(dir.path()).mkdir("kxw.ini"));
    expectRefused(kxctl({"--dir", dir.path(), "set-record", "7", "A.dat"}), "kxw.ini is a directory");
    EXPECT_TRUE(QFileInfo(ini).isDir());
}

// Online, type 4: the download writes the .da3 companion and the upload reads it, so a file
// named like that companion is refused before the first block.
TEST_F(KxctlBadFiles, Type4TransfersRefuseTheirOwnCompanionName) {
    SimProcess sim;
    QString why;
    ASSERT_TRUE(sim.start({"--link", path("COM3"), "--type", "4"}, &why)) << why.toStdString();
    const QStringList port = {"--dir", dir.path(), "--port", path("COM3")};
    // Leaves a known mark in bank 3, which the read at the end looks for.
    ASSERT_EQ(kxctl(port + QStringList{"write", "A000", "5A5A", "--bank", "3"}).exitCode, 0);
    // The content has the right size and type 4, so the name is the only thing left to object to.
    writeFile(path("sets/UP.da3"), pattern(21, 4));
    const auto before = snapshot(dir.path());
    expectRefused(kxctl(port + QStringList{"download", path("sets/BAD.da3")}), "own bank 3 companion");
    expectRefused(kxctl(port + QStringList{"upload", path("sets/UP.da3")}), "own bank 3 companion");
    EXPECT_EQ(snapshot(dir.path()), before);
    // The last argument is the last offset, so 0001 asks for two bytes.
    const CliRun r = kxctl(port + QStringList{"read", "A000", "0001", "--bank", "3"});
    EXPECT_EQ(r.out, "5A 5A\n") << "bank 3 was not written";
}

}  // namespace
