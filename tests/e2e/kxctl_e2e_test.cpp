// kxctl against kx_matrix_sim over a real pseudo-terminal.
#include "common/settings_file.h"
#include "tests/support/processes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kxtest::CliRun;
using kxtest::SimProcess;
using kxtest::kxctl;

class Kxctl : public ::testing::Test {
protected:
    QString dirPath() const { return dir.path() + "/"; }
    QString com3() const { return dirPath() + "COM3"; }
    void startSim(QStringList extra = {}) {
        QString why;
        ASSERT_TRUE(sim.start(QStringList{"--link", com3()} + extra, &why)) << why.toStdString();
    }
    QStringList port() const { return {"--dir", dir.path(), "--port", com3()}; }

    QTemporaryDir dir;
    SimProcess sim;
};

TEST_F(Kxctl, ProbeBaseWriteRead) {
    startSim({"--cameras", "48", "--monitors", "12", "--station", "7", "--type", "0"});
    CliRun r = kxctl(port() + QStringList{"probe"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();

    r = kxctl(port() + QStringList{"base"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "cameras=48 monitors=12 station=7 type=0\n");

    QString hex, spaced;
    for (int i = 0; i < 20; ++i) {
        const QString b = QStringLiteral("%1").arg(0xC0 + i, 2, 16, QLatin1Char('0')).toUpper();
        hex += b;
        spaced += (i ? " " : "") + b;
    }
    r = kxctl(port() + QStringList{"write", "B000", hex});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = kxctl(port() + QStringList{"read", "B000", "0013"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, spaced + "\n");
}

TEST_F(Kxctl, ComNumberFromTheSettingsFileReachesTheLinkInTheInstallDir) {
    startSim();
    kx::SettingsFile ini(dirPath() + "kxw.ini");
    ASSERT_TRUE(ini.createIfMissing(kx::SettingsCreator::MainProgram));
    ASSERT_EQ(ini.write(kx::rec::Connection, "3"), kx::SettingsFile::WriteResult::Written);
    CliRun r = kxctl({"--dir", dir.path(), "read", "52FE", "0001"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "8A 9B\n");
    // The settings file is read, never rewritten.
    EXPECT_EQ(QFileInfo(dirPath() + "kxw.ini").size(), 24 * 31);
}

TEST_F(Kxctl, SecondGenerationBanksOverTheLine) {
    startSim({"--type", "4"});
    CliRun r = kxctl(port() + QStringList{"write", "EB8D", "A1B2C3", "--bank", "3"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = kxctl(port() + QStringList{"read", "EB8D", "0002", "--bank", "3"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "A1 B2 C3\n");
    // Bank 1 at the same address is other memory.
    r = kxctl(port() + QStringList{"read", "EB8D", "0002"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out, "A1 B2 C3\n");
}

TEST_F(Kxctl, BankTwoNeedsASecondGenerationMatrix) {
    startSim({"--type", "3"});
    CliRun r = kxctl(port() + QStringList{"read", "B000", "0000", "--bank", "2"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("second-generation")) << r.err.toStdString();
}

TEST_F(Kxctl, MatrixThatFallsSilentIsALinkFailure) {
    // The probe is answered, the read that follows is not.
    startSim({"--fault", "silent@cmd:2"});
    CliRun r = kxctl(port() + QStringList{"read", "B000", "000F"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("read failed")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

TEST_F(Kxctl, NoMatrixOnThePort) {
    CliRun r = kxctl(port() + QStringList{"probe"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("cannot open")) << r.err.toStdString();
}

TEST_F(Kxctl, UsageErrors) {
    const QStringList cases[] = {
        {},
        {"frobnicate"},
        {"read", "B000"},
        {"read", "B000", "03E8"},
        {"read", "FFF0", "0010"},
        {"read", "XYZ", "0000"},
        {"write", "B000", "ABC"},
        {"write", "B000", "0G"},
        {"--bank", "5", "read", "B000", "0000"},
        {"--baud", "19200", "probe"},
        {"--format", ",x,8,2", "probe"},
        {"--offline", "--com", "2", "probe"},
    };
    for (const QStringList& c : cases) {
        CliRun r = kxctl(QStringList{"--dir", dir.path(), "--port", com3()} + c);
        EXPECT_EQ(r.exitCode, 2) << c.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}

TEST_F(Kxctl, OfflineImages) {
    QByteArray image(0x6800, '\0');
    image[0xB85E - 0x9800] = 0x5A;
    image[0xB7F0 - 0x9800] = 16;
    image[0xB7F1 - 0x9800] = 4;
    image[0xB8AD - 0x9800] = 0x21;
    QFile f(dirPath() + "tmp_file.dat");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(image);
    f.close();
    CliRun r = kxctl({"--dir", dir.path(), "--offline", "base"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "cameras=16 monitors=4 station=21 type=0\n");
    r = kxctl({"--dir", dir.path(), "--offline", "write", "B85F", "0102"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = kxctl({"--dir", dir.path(), "--offline", "read", "B85E", "0002"});
    EXPECT_EQ(r.out, "5A 01 02\n");
    EXPECT_EQ(QFileInfo(f.fileName()).size(), 0x6800);
    // Below the image and without an image: file errors.
    r = kxctl({"--dir", dir.path(), "--offline", "read", "52FE", "0001"});
    EXPECT_EQ(r.exitCode, 2);
    QFile::remove(f.fileName());
    r = kxctl({"--dir", dir.path(), "--offline", "read", "B85E", "0002"});
    EXPECT_EQ(r.exitCode, 2);
}

}  // namespace

namespace {

TEST(KxctlSettings, SetRecordWritesOneRecordAndCreatesTheFileWhenMissing) {
    QTemporaryDir dir;
    CliRun r = kxctl({"--dir", dir.path(), "set-record", "1", "3"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    kx::SettingsFile ini(dir.path() + "/kxw.ini");
    EXPECT_EQ(ini.recordCount(), 24);
    EXPECT_EQ(ini.readText(1), "3");
    EXPECT_EQ(ini.readText(0), "deutsch");
    QFile f(ini.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    r = kxctl({"--dir", dir.path(), "set-record", "7", "ANLAGE.dat"});
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    EXPECT_EQ(after.left(7 * 31), before.left(7 * 31));
    EXPECT_EQ(after.mid(8 * 31), before.mid(8 * 31));
    EXPECT_EQ(ini.readText(7), "ANLAGE.dat");
    r = kxctl({"--dir", dir.path(), "set-record", "7", QString(31, 'x')});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(ini.readText(7), "ANLAGE.dat");
}

}  // namespace

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(Kxctl, DownloadEqualsTheLoadedSetAndUploadWritesBelowFF00) {
    // The simulator starts from a known parameter set.
    QByteArray set(0x6800, '\0');
    for (int i = 0; i < set.size(); ++i)
        set[i] = static_cast<char>((i * 5 + 3) & 0xFF);
    set[0xBC12 - 0x9800] = 0;
    QFile f(dirPath() + "start.dat");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(set);
    f.close();
    startSim({"--load", dirPath() + "start.dat"});

    CliRun r = kxctl(port() + QStringList{"download", dirPath() + "got.dat"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "download 104 blocks " + dirPath() + "got.dat\n");
    const QByteArray got = fileBytes(dirPath() + "got.dat");
    ASSERT_EQ(got.size(), 0x6800);
    EXPECT_EQ(got.left(0x67F8), set.left(0x67F8));  // the clock at 0xFFF8.. runs

    // Upload a different set, then read it back.
    QByteArray other = set;
    for (int i = 0; i < other.size(); ++i)
        other[i] = static_cast<char>(other[i] ^ 0x5A);
    other[0xBC12 - 0x9800] = 0;
    QFile o(dirPath() + "other.dat");
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write(other);
    o.close();
    r = kxctl(port() + QStringList{"upload", dirPath() + "other.dat"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "upload 412 blocks " + dirPath() + "other.dat\n");
    r = kxctl(port() + QStringList{"download", dirPath() + "back.dat"});
    ASSERT_EQ(r.exitCode, 0);
    const QByteArray back = fileBytes(dirPath() + "back.dat");
    EXPECT_EQ(back.left(0x6700), other.left(0x6700));
    EXPECT_EQ(back.mid(0x6700, 0xF8), set.mid(0x6700, 0xF8)) << "0xFF00..0xFFF7 must not be written";
}

TEST_F(Kxctl, DownloadBrokenBySilenceLeavesTheEarlierFileByteIdentical) {
    startSim({"--fault", "silent@cmd:40"});
    QByteArray earlier(0x6800, 'E');
    QFile f(dirPath() + "keep.dat");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(earlier);
    f.close();
    CliRun r = kxctl(port() + QStringList{"download", dirPath() + "keep.dat"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("block ")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("left as it was")) << r.err.toStdString();
    EXPECT_EQ(fileBytes(dirPath() + "keep.dat"), earlier);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoSymLinks | QDir::Hidden).size(), 1) << "no temporary file left behind";
}

TEST_F(Kxctl, UploadOfAFileOfTheWrongSizeIsAUsageError) {
    QFile f(dirPath() + "bad.dat");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(26625, 'x'));
    f.close();
    CliRun r = kxctl(port() + QStringList{"upload", dirPath() + "bad.dat"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("26625")) << r.err.toStdString();
}

}  // namespace
