// kxctl against kx_matrix_sim over a real pseudo-terminal.
#include "common/settings_file.h"
#include "tests/support/processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

using kxtest::CliRun;
using kxtest::SimProcess;
using kxtest::kxctl;

// Each test gets its own temporary directory, which serves as kxctl's --dir and holds the COM3
// link between simulator and tool. A test calls startSim() first when it needs a matrix, then runs
// kxctl as often as it likes and checks exit code, stdout and stderr. The exit codes expected
// throughout are 0 for success, 1 for a link that fails, 2 for bad arguments, files or
// configuration, and 3 for a diff that finds differences.
class Kxctl : public ::testing::Test {
protected:
    QString dirPath() const { return dir.path() + "/"; }
    // The name matters: the settings-file test gives only COM number 3 and no --port, and kxctl
    // has to arrive at this same path.
    QString com3() const { return dirPath() + "COM3"; }
    // The extra options go behind --link, so each test chooses type, fault or loaded set at start.
    // ASSERT_TRUE leaves only this function, so after a failed start the test body carries on and
    // its kxctl calls fail as well; the first message is the one to read.
    void startSim(QStringList extra = {}) {
        QString why;
        ASSERT_TRUE(sim.start(QStringList{"--link", com3()} + extra, &why)) << why.toStdString();
    }
    QStringList port() const { return {"--dir", dir.path(), "--port", com3()}; }

    // Members are destroyed in reverse order, so sim goes before dir, while the directory with its
    // link still exists. Keep this order.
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
        // Two digits, zero-filled, base 16: i = 0 gives C0 and i = 19 gives D3. arg() produces
        // lower-case digits, while kxctl's output is compared in upper case.
        const QString b = QStringLiteral("%1").arg(0xC0 + i, 2, 16, QLatin1Char('0')).toUpper();
        hex += b;
        spaced += (i ? " " : "") + b;
    }
    r = kxctl(port() + QStringList{"write", "B000", hex});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The second argument of read is the offset of the last byte, not a length: 0x0013 is 19, so
    // 20 bytes come back, as many as were written.
    r = kxctl(port() + QStringList{"read", "B000", "0013"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, spaced + "\n");
}

TEST_F(Kxctl, ComNumberFromTheSettingsFileReachesTheLinkInTheInstallDir) {
    startSim();
    kx::SettingsFile ini(dirPath() + "kxw.ini");
    ASSERT_TRUE(ini.createIfMissing(kx::SettingsCreator::MainProgram));
    // Record value "3" stands for COM3. The kxctl call below passes no --port, so this record is
    // its only way to the simulator.
    ASSERT_EQ(ini.write(kx::rec::Connection, "3"), kx::SettingsFile::WriteResult::Written);
    CliRun r = kxctl({"--dir", dir.path(), "read", "52FE", "0001"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "89 99\n");
    // The settings file is read, never rewritten.
    EXPECT_EQ(QFileInfo(dirPath() + "kxw.ini").size(), 24 * 31);
}

TEST_F(Kxctl, SecondGenerationBanksOverTheLine) {
    startSim({"--type", "4"});
    // Three bytes go to EB8D..EB8F in bank 3. The read uses offset 0002 to get the same three
    // back.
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
    // Type 3 is not second-generation, so the bank is refused with exit 2, a usage error, although
    // a matrix is there to answer.
    startSim({"--type", "3"});
    CliRun r = kxctl(port() + QStringList{"read", "B000", "0000", "--bank", "2"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("second-generation")) << r.err.toStdString();
}

// A frame on the line names no bank: of banks 2..4 only bank 3 of a type 4 from 8000 on can be
// reached. Anything else ends with one line and exit 2.
TEST(LinkBanksCli, UnreachableOverTheLineExitsTwoWithOneLine) {
    // The first three cases each break one condition: bank 2 instead of 3, address 7000 below
    // 8000, type 5 instead of 4. The last breaks both bank and type.
    for (const auto& [type, args] : {std::pair{"4", QStringList{"write", "B819", "01", "--bank", "2"}},
                                     std::pair{"4", QStringList{"read", "7000", "0000", "--bank", "3"}},
                                     std::pair{"5", QStringList{"read", "B7F0", "0000", "--bank", "3"}},
                                     std::pair{"5", QStringList{"write", "9A00", "0102", "--bank", "2"}}}) {
        SCOPED_TRACE((QString::fromLatin1(type) + " " + args.join(' ')).toStdString());
        // The type is fixed when the simulator starts, so each case needs its own simulator, and
        // with it its own directory and link.
        QTemporaryDir dir;
        SimProcess sim;
        QString why;
        ASSERT_TRUE(sim.start(QStringList{"--link", dir.path() + "/COM3", "--type", type}, &why)) << why.toStdString();
        const CliRun r = kxctl(QStringList{"--dir", dir.path(), "--port", dir.path() + "/COM3"} + args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("not reachable over this connection")) << r.err.toStdString();
    }
}

TEST_F(Kxctl, MatrixThatFallsSilentIsALinkFailure) {
    // The probe is answered, the read that follows is not.
    startSim({"--fault", "silent@cmd:2"});
    CliRun r = kxctl(port() + QStringList{"read", "B000", "000F"});
    // Exit 1 separates a matrix that stops answering from a wrong command line, which gives 2.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("read failed")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

TEST_F(Kxctl, NoMatrixOnThePort) {
    // No simulator was started, so the COM3 link does not exist. The arguments themselves are
    // fine, which makes this exit 1 and not 2.
    CliRun r = kxctl(port() + QStringList{"probe"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("cannot open")) << r.err.toStdString();
}

// kxctl's failures print one line on stderr and nothing on stdout.
void expectOneLineFailure(const CliRun& r, int exitCode) {
    // The text of stderr is attached to the checks on the code, the line count and the prefix,
    // since a wrong exit code alone would not tell which failure happened.
    EXPECT_EQ(r.exitCode, exitCode) << r.err.toStdString();
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith("kxctl: ")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
}

// The file is closed, and its buffer flushed, when f goes out of scope, so a kxctl started after
// the call sees all the bytes. A failed open ends only this helper; the calling test is marked as
// failed but continues.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// No simulator runs here and COM3 does not exist. A case that got as far as opening that port
// would end with exit 1, as in NoMatrixOnThePort, so exit 2 also shows that arguments and files
// are checked before the port is opened.
TEST_F(Kxctl, UsageAndFileErrorsPrintOneLine) {
    // Installation directories with a problem of their own.
    const QString d = dir.path();
    for (const char* sub : {"udpini", "badsite", "noport"})
        ASSERT_TRUE(QDir(d).mkpath(QLatin1String(sub)));
    kx::SettingsFile udpIni(d + "/udpini/kxw.ini");  // UDP chosen, no matrix address
    ASSERT_TRUE(udpIni.createIfMissing(kx::SettingsCreator::MainProgram));
    ASSERT_EQ(udpIni.write(kx::rec::Connection, "9000"), kx::SettingsFile::WriteResult::Written);
    // The address record is emptied explicitly, so the case does not depend on what
    // createIfMissing() puts there.
    ASSERT_EQ(udpIni.write(kx::rec::MatrixAddress, ""), kx::SettingsFile::WriteResult::Written);
    writeFile(d + "/badsite/kx_site.ini", "[udp]\nbind_address=nonsense\n");
    // A parameter set has 0x6800 = 26624 bytes; 100 bytes cannot be one.
    writeFile(d + "/wrong.dat", QByteArray(100, 'x'));

    const QStringList p = {"--dir", d, "--port", com3()};
    // Some cases sit on a limit. Offset 03E8 is 1000. FFF0 with offset 0010 would end at 0x10000,
    // one past the last 16-bit address. ABC has an odd number of digits and 0G is not hex. The
    // file has 24 records, so there is no record 1000, and a text of 31 characters does not fit a
    // record that takes 31 bytes in the file.
    const QStringList cases[] = {
        p,  // no command
        p + QStringList{"frobnicate"},
        p + QStringList{"read", "B000"},
        p + QStringList{"read", "B000", "03E8"},
        p + QStringList{"read", "FFF0", "0010"},
        p + QStringList{"read", "XYZ", "0000"},
        p + QStringList{"write", "B000", "ABC"},
        p + QStringList{"write", "B000", "0G"},
        p + QStringList{"probe", "extra"},
        p + QStringList{"download"},
        p + QStringList{"upload", d + "/missing.dat"},
        p + QStringList{"upload", d + "/wrong.dat"},
        p + QStringList{"set-record", "1"},
        p + QStringList{"set-record", "1000", "x"},
        p + QStringList{"set-record", "7", QString(31, 'x')},
        p + QStringList{"--bank", "5", "read", "B000", "0000"},
        p + QStringList{"--baud", "19200", "probe"},
        p + QStringList{"--format", ",x,8,2", "probe"},
        p + QStringList{"--frobnicate", "probe"},
        p + QStringList{"--bank"},
        {"--dir"},
        {"--dir", d, "--com", "21", "probe"},
        {"--dir", d, "--bind", "x.y", "--udp", "127.0.0.1", "probe"},
        {"--dir", d, "--offline", "--com", "2", "probe"},
        {"--dir", d + "/not-there", "probe"},
        {"--dir", d, "--offline", "read", "52FE", "0001"},  // below the images
        {"--dir", d, "--offline", "probe"},                 // no image
        {"--dir", d + "/udpini", "probe"},
        {"--dir", d + "/badsite", "--udp", "127.0.0.1", "probe"},
        {"--dir", d + "/noport", "probe"},
    };
    for (const QStringList& c : cases) {
        // All cases fail inside the same helper, so the trace is what names the command line at
        // fault.
        SCOPED_TRACE(c.join(' ').toStdString());
        expectOneLineFailure(kxctl(c), 2);
    }
}

TEST_F(Kxctl, ShortOfflineImageIsAFileError) {
    // The image ends at 0xA7FF: the base parameters at 0xB7F0.. are not in it.
    QByteArray image(0x1000, '\0');
    // The values run from 1 to 251 and are never 0, so zeros put in place of missing data could
    // not pass for the image's own bytes.
    for (int i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i % 251 + 1);
    // tmp_file.dat is the image that --offline works on, looked up in --dir.
    writeFile(dirPath() + "tmp_file.dat", image);
    const QStringList offline = {"--dir", dir.path(), "--offline"};
    // The read at A7F0 with offset 0010 starts inside the short image and ends at 0xA7F0 + 0x10 =
    // 0xA800, one byte beyond its end. The other cases need addresses that lie wholly outside it.
    for (const QStringList& c : {QStringList{"base"}, QStringList{"read", "B85E", "0002"},
                                 QStringList{"read", "A7F0", "0010"}, QStringList{"write", "B85E", "01"},
                                 QStringList{"download", dirPath() + "out.dat"}}) {
        SCOPED_TRACE(c.join(' ').toStdString());
        const CliRun r = kxctl(offline + c);
        expectOneLineFailure(r, 2);
        EXPECT_TRUE(r.err.contains("tmp_file.dat")) << r.err.toStdString();
    }
    // A refused download must not leave an output file, not even an empty one.
    EXPECT_FALSE(QFile::exists(dirPath() + "out.dat"));
    // Only an image of the exact size is read, even where the short one holds the bytes;
    // it is left as it was.
    const CliRun r = kxctl(offline + QStringList{"read", "9800", "0002"});
    expectOneLineFailure(r, 2);
    // 0x1000 is 4096 and 0x6800 is 26624. The message has to name both the size found and the size
    // required.
    EXPECT_TRUE(r.err.contains("is 4096 bytes, not 26624")) << r.err.toStdString();
    QFile f(dirPath() + "tmp_file.dat");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), image);
}

TEST_F(Kxctl, OfflineImages) {
    QByteArray image(0x6800, '\0');
    // An image begins at address 0x9800, so a byte's index is its address minus 0x9800: 0xB85E is
    // at 0x205E.
    image[0xB85E - 0x9800] = 0x5A;
    image[0xB7F0 - 0x9800] = 16;
    image[0xB7F1 - 0x9800] = 4;
    // Station is printed by its hex digits: 0x21 appears as 21, not as 33. Cameras and monitors
    // are printed in decimal, so byte 16 appears as 16.
    image[0xB8AD - 0x9800] = 0x21;
    QFile f(dirPath() + "tmp_file.dat");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(image);
    // Closing flushes the buffer; kxctl is another process and would otherwise not be sure to find
    // the whole image.
    f.close();
    CliRun r = kxctl({"--dir", dir.path(), "--offline", "base"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "cameras=16 monitors=4 station=21 type=0\n");
    // The write starts one address after the 5A at B85E. The read from B85E must show 5A still in
    // place, followed by 01 02.
    r = kxctl({"--dir", dir.path(), "--offline", "write", "B85F", "0102"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = kxctl({"--dir", dir.path(), "--offline", "read", "B85E", "0002"});
    EXPECT_EQ(r.out, "5A 01 02\n");
    EXPECT_EQ(QFileInfo(f.fileName()).size(), 0x6800);
    // Below the image and without an image: file errors.
    r = kxctl({"--dir", dir.path(), "--offline", "read", "52FE", "0001"});
    EXPECT_EQ(r.exitCode, 2);
    // With the image gone, the same read that succeeded above has to fail, so the missing file is
    // the reason and not the address.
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
    // The file did not exist before, so the full set of 24 records must have been created around
    // the one that was set. Record 0 shows that the others got their defaults.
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
    // Record n occupies bytes n * 31 to n * 31 + 30, so record 7 is bytes 217 to 247. Everything
    // before 217 and from 248 on must be unchanged.
    EXPECT_EQ(after.left(7 * 31), before.left(7 * 31));
    EXPECT_EQ(after.mid(8 * 31), before.mid(8 * 31));
    // The ini object was created before this record was written by another process, so readText()
    // has to show what is in the file now.
    EXPECT_EQ(ini.readText(7), "ANLAGE.dat");
    // The text that is too long is refused as a whole, not cut: record 7 keeps its earlier value.
    r = kxctl({"--dir", dir.path(), "set-record", "7", QString(31, 'x')});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(ini.readText(7), "ANLAGE.dat");
}

}  // namespace

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. Callers compare
// the size or the content, so neither passes for a parameter set.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(Kxctl, DownloadEqualsTheLoadedSetAndUploadWritesBelowFF00) {
    // The simulator starts from a known parameter set.
    QByteArray set(0x6800, '\0');
    for (int i = 0; i < set.size(); ++i)
        set[i] = static_cast<char>((i * 5 + 3) & 0xFF);
    // The byte at 0xBC12 holds the matrix type, and the simulator takes it from the loaded set.
    // The pattern would put 0x5D there (offset 9234 * 5 + 3, low byte), so it is set back to type
    // 0.
    set[0xBC12 - 0x9800] = 0;
    QFile f(dirPath() + "start.dat");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(set);
    f.close();
    startSim({"--load", dirPath() + "start.dat"});

    CliRun r = kxctl(port() + QStringList{"download", dirPath() + "got.dat"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // 104 blocks of 256 bytes make up the 26624 bytes of the set.
    EXPECT_EQ(r.out, "download 104 blocks " + dirPath() + "got.dat\n");
    const QByteArray got = fileBytes(dirPath() + "got.dat");
    ASSERT_EQ(got.size(), 0x6800);
    EXPECT_EQ(got.left(0x67F8), set.left(0x67F8));  // the clock at 0xFFF8.. runs

    // Upload a different set, then read it back.
    QByteArray other = set;
    // XOR with 0x5A changes a byte whatever its value, so any address the upload left out would
    // still show the old byte when read back. The type byte is the exception and is put back to 0
    // below.
    for (int i = 0; i < other.size(); ++i)
        other[i] = static_cast<char>(other[i] ^ 0x5A);
    other[0xBC12 - 0x9800] = 0;
    QFile o(dirPath() + "other.dat");
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write(other);
    o.close();
    r = kxctl(port() + QStringList{"upload", dirPath() + "other.dat"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // An upload covers 0x9800..0xFEFF, which is 0x6700 = 26368 bytes or 412 blocks of 64. Download
    // and upload therefore count in blocks of different size.
    EXPECT_EQ(r.out, "upload 412 blocks " + dirPath() + "other.dat\n");
    r = kxctl(port() + QStringList{"download", dirPath() + "back.dat"});
    ASSERT_EQ(r.exitCode, 0);
    const QByteArray back = fileBytes(dirPath() + "back.dat");
    EXPECT_EQ(back.left(0x6700), other.left(0x6700));
    EXPECT_EQ(back.mid(0x6700, 0xF8), set.mid(0x6700, 0xF8)) << "0xFF00..0xFFF7 must not be written";
}

TEST_F(Kxctl, DownloadBrokenBySilenceLeavesTheEarlierFileByteIdentical) {
    // The silence comes at the 40th command, well before the 104 blocks of a download are
    // complete.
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
    // Only keep.dat may remain. Hidden brings in temporary files whose names start with a dot, and
    // NoSymLinks keeps symbolic links such as COM3 out of the count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoSymLinks | QDir::Hidden).size(), 1) << "no temporary file left behind";
}

TEST_F(Kxctl, UploadOfAFileOfTheWrongSizeIsAUsageError) {
    QFile f(dirPath() + "bad.dat");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte more than the 26624 of a set: a file that is too long must be refused, not cut to
    // size.
    f.write(QByteArray(26625, 'x'));
    f.close();
    CliRun r = kxctl(port() + QStringList{"upload", dirPath() + "bad.dat"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("26625")) << r.err.toStdString();
}

}  // namespace

namespace {

// A loopback address of this test process's own (127.a.b.x, a and b from the process id), so
// that tests running at the same time never share UDP ports 9000 and 9001.
QString ownLoopback(int x) {
    const int pid = static_cast<int>(QCoreApplication::applicationPid());
    // The second number stays within 64..191 and the third within 1..250. Process id 1000 gives 64
    // + 104 = 168 and 1 + 7 = 8, so ownLoopback(201) is 127.168.8.201. Callers use different x for
    // the two ends of a connection and for different tests.
    return QStringLiteral("127.%1.%2.%3").arg(64 + pid % 128).arg(1 + (pid / 128) % 250).arg(x);
}

bool udpPortsFree(const QString& address) {
    for (quint16 port : {quint16(9000), quint16(9001)}) {
        QUdpSocket s;
        // DontShareAddress makes the bind fail if another socket holds the port. The socket is
        // closed at the end of each pass, so the ports are free again for the simulator and kxctl.
        if (!s.bind(QHostAddress(address), port, QAbstractSocket::DontShareAddress))
            return false;
    }
    return true;
}

// 33 bytes that are never 0, as kxctl writes and prints them.
QString patternHex() {
    // The bytes run from A0 to C0, each different, so a missing, repeated or shifted byte shows in
    // the comparison.
    QString hex;
    for (int i = 0; i < 33; ++i)
        hex += QStringLiteral("%1").arg(0xA0 + i, 2, 16, QLatin1Char('0')).toUpper();
    return hex;
}

// The first n bytes of the pattern as kxctl prints them.
QString patternPrinted(int n) {
    // Takes two hex digits per byte: n = 2 gives "A0 A1" and a line end. n must not exceed 33, the
    // length of the pattern.
    QStringList pairs;
    for (int i = 0; i < n; ++i)
        pairs << patternHex().mid(2 * i, 2);
    return pairs.join(' ') + "\n";
}

// A read whose last offset is a multiple of 16 (0010, 0020): over a serial port one block
// request would leave the last byte unread.
TEST_F(Kxctl, ReadGivesCountPlusOneBytesOnEveryTransport) {
    // The offsets give 17, 33, 16 and 18 bytes. 0020 reads the whole pattern, and 000F and 0011
    // lie on either side of the multiple 0010.
    const QStringList counts = {"0010", "0020", "000F", "0011"};
    auto checkReads = [&](const QStringList& connection) {
        for (const QString& count : counts) {
            SCOPED_TRACE(count.toStdString());
            const CliRun r = kxctl(connection + QStringList{"read", "B000", count});
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_EQ(r.out, patternPrinted(count.toInt(nullptr, 16) + 1));
        }
    };
    {
        SCOPED_TRACE("serial");
        startSim();
        const CliRun w = kxctl(port() + QStringList{"write", "B000", patternHex()});
        ASSERT_EQ(w.exitCode, 0) << w.err.toStdString();
        checkReads(port());
    }
    {
        SCOPED_TRACE("offline");
        QByteArray image(0x6800, '\0');
        const QByteArray pattern = QByteArray::fromHex(patternHex().toLatin1());
        // Replaces 33 bytes at index 0x1800 by 33 others, so the image keeps the exact size that
        // --offline requires.
        image.replace(0xB000 - 0x9800, pattern.size(), pattern);
        writeFile(dirPath() + "tmp_file.dat", image);
        checkReads({"--dir", dir.path(), "--offline"});
    }
    {
        SCOPED_TRACE("UDP");
        const QString program = ownLoopback(201), matrix = ownLoopback(202);
        // Both ends need the ports on their own address. The skip leaves the whole test body, but
        // the serial and offline checks have run by then and their failures still count.
        if (!udpPortsFree(program) || !udpPortsFree(matrix))
            GTEST_SKIP() << "UDP ports 9000/9001 on " << matrix.toStdString() << " are taken";
        // The fixture's sim is still serving the serial link, so UDP gets a simulator of its own.
        SimProcess udpSim;
        QString why;
        ASSERT_TRUE(udpSim.start({"--udp", matrix}, &why)) << why.toStdString();
        const QStringList udp = {"--dir", dir.path(), "--udp", matrix, "--bind", program};
        const CliRun w = kxctl(udp + QStringList{"write", "B000", patternHex()});
        ASSERT_EQ(w.exitCode, 0) << w.err.toStdString();
        checkReads(udp);
    }
}

// A UDP link that cannot be set up on this machine is a configuration error, not a silent
// matrix.
TEST(KxctlUdp, LocalConfigurationErrorsAreUsageErrors) {
    QTemporaryDir dir;
    const QString bind = ownLoopback(203);
    const struct {
        QStringList args;
        const char* why;
    } cases[] = {
        // 192.0.2.1 (documentation range) is no address of this machine.
        {{"--udp", ownLoopback(204), "--bind", "192.0.2.1", "probe"}, "192.0.2.1"},
        // The .invalid domain never resolves.
        {{"--udp", "matrix.invalid", "--bind", bind, "probe"}, "matrix.invalid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = kxctl(QStringList{"--dir", dir.path()} + c.args);
        expectOneLineFailure(r, 2);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.why))) << r.err.toStdString();
        // "no answer" would blame the matrix, although nothing could have been sent to it.
        EXPECT_FALSE(r.err.contains("no answer")) << r.err.toStdString();
    }
}

}  // namespace

namespace {

// kxctl diff and upload --changed against kx_matrix_sim.
class ParameterDiffCli : public Kxctl {
protected:
    QString file(const char* name) const { return dirPath() + name; }
    // The matrix's set as kxctl downloads it.
    QByteArray download(const char* name) {
        // A function that returns a value cannot use ASSERT_*, so a failed download is recorded
        // and the test goes on. Callers therefore check the size before they index into the
        // result.
        const CliRun r = kxctl(port() + QStringList{"download", file(name)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return fileBytes(file(name));
    }
    // The address must lie in 0x9800..0xFFFF; 0xB005 becomes index 0x1805. XOR with a value other
    // than 0 is certain to change the byte, and a second flip of the same address restores it.
    static void flip(QByteArray& set, int address) {
        set[address - 0x9800] = static_cast<char>(set[address - 0x9800] ^ 0x5A);
    }
};

// The simulator falls silent at the first data frame of a write: any write would fail.
TEST_F(ParameterDiffCli, EqualSetExitsZeroAndChangedWritesNothing) {
    startSim({"--fault", "silent@data:1"});
    QByteArray set = download("got.dat");
    ASSERT_EQ(set.size(), 0x6800);
    CliRun r = kxctl(port() + QStringList{"diff", file("got.dat")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "0 bytes differ in 0 ranges\n");

    // The clock bytes from 0xFFF8 are left out.
    for (int a = 0xFFF8; a <= 0xFFFF; ++a)
        flip(set, a);
    writeFile(file("got.dat"), set);
    r = kxctl(port() + QStringList{"diff", file("got.dat")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "0 bytes differ in 0 ranges\n");

    r = kxctl(port() + QStringList{"upload", "--changed", file("got.dat")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "0 bytes differ in 0 ranges\nwrote 0 of 412 blocks\n");
    // The simulator would have stopped answering at the first data frame, so a read that still
    // succeeds proves that the upload sent none.
    r = kxctl(port() + QStringList{"read", "B000", "0000"});
    EXPECT_EQ(r.exitCode, 0) << "the matrix saw a write: " << r.err.toStdString();
}

TEST_F(ParameterDiffCli, PrintsOneLinePerRunWithItsRegion) {
    startSim();
    const QByteArray set = download("got.dat");
    ASSERT_EQ(set.size(), 0x6800);
    // Differences close together are joined: C7AD and C7B2 have four equal bytes between them and
    // form one range, yet the summary counts 2 bytes, not 6. C7AD and C7B5 have seven equal bytes
    // between them and stay apart.
    const struct {
        const char* what;
        std::vector<int> changes;
        const char* out;
    } cases[] = {
        {"three changes in three regions", {0xA800, 0xB000, 0xD78D},
         "1:A800-A800 DetectorGroups\n1:B000-B000 VideoOutputs\n1:D78D-D78D Sequences\n3 bytes differ in 3 ranges\n"},
        {"two changes 5 bytes apart", {0xC7AD, 0xC7B2}, "1:C7AD-C7B2 SequenceParams\n2 bytes differ in 1 ranges\n"},
        {"8 bytes apart are two runs", {0xC7AD, 0xC7B5},
         "1:C7AD-C7AD SequenceParams\n1:C7B5-C7B5 SequenceParams\n2 bytes differ in 2 ranges\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the downloaded set again, so changes do not add up from case to
        // case.
        QByteArray changed = set;
        for (int a : c.changes)
            flip(changed, a);
        writeFile(file("changed.dat"), changed);
        const CliRun r = kxctl(port() + QStringList{"diff", file("changed.dat")});
        EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
        EXPECT_EQ(r.out, QString::fromLatin1(c.out));
    }
}

// 3 blocks of 64 bytes are 12 data frames: the simulator falls silent at a 13th.
TEST_F(ParameterDiffCli, ChangedWritesExactlyTheBlocksThatDiffer) {
    startSim({"--fault", "silent@data:13"});
    QByteArray set = download("got.dat");
    ASSERT_EQ(set.size(), 0x6800);
    // B005 and B03F are two ranges but share the block B000..B03F. With 9A00 and FEFF, which is
    // the last byte an upload writes, that makes 3 blocks. FF20 is reported as a difference but
    // lies above the uploaded area.
    for (int a : {0x9A00, 0xB005, 0xB03F, 0xFEFF, 0xFF20})
        flip(set, a);
    writeFile(file("new.dat"), set);
    CliRun r = kxctl(port() + QStringList{"upload", "--changed", file("new.dat")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out,
              "1:9A00-9A00 CameraTextPointers\n1:B005-B005 VideoOutputs\n1:B03F-B03F VideoOutputs\n"
              "1:FEFF-FEFF CameraTextArea\n1:FF20-FF20 -\n5 bytes differ in 5 ranges\nwrote 3 of 412 blocks\n");
    // The fault counts data frames of writes, so this download is answered as long as the upload
    // stayed within its 12 frames.
    const QByteArray back = download("back.dat");
    EXPECT_EQ(back.left(0x6700), set.left(0x6700));
    // What is left is the top page, which an upload never writes.
    r = kxctl(port() + QStringList{"diff", file("new.dat")});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out, "1:FF20-FF20 -\n1 bytes differ in 1 ranges\n");
}

TEST_F(ParameterDiffCli, ALinkFailureWhileReadingWritesNothing) {
    // The probe and the base parameters are answered, the set's read stops after 20 blocks.
    startSim({"--fault", "silent@cmd:30"});
    QByteArray set(0x6800, '\x11');
    // The type byte is set to 0 to match the simulator's set; the fill value 0x11 would otherwise
    // stand there as the type.
    set[0xBC12 - 0x9800] = 0;
    writeFile(file("new.dat"), set);
    const CliRun r = kxctl(port() + QStringList{"upload", "--changed", file("new.dat")});
    expectOneLineFailure(r, 1);
    EXPECT_TRUE(r.err.contains("nothing was written")) << r.err.toStdString();
}

// A type-4 read takes 20 ms a block (832 blocks), so the set is loaded, not downloaded.
TEST_F(ParameterDiffCli, Type4SetWithABankThreeDifference) {
    // The two banks repeat after 241 and 239 bytes and so drift apart from offset 239 on, where
    // main holds 239 and bank3 starts again at 0. Data taken from the wrong bank would show up as
    // many differences.
    QByteArray main(0x6800, '\0'), bank3(0x6800, '\0');
    for (int i = 0; i < 0x6800; ++i) {
        main[i] = static_cast<char>(i % 241);
        bank3[i] = static_cast<char>(i % 239);
    }
    main[0xBC12 - 0x9800] = 4;
    main[0xB7F0 - 0x9800] = 16;
    writeFile(file("q.dat"), main);
    // The bank-3 half of a type-4 set is a file of the same name with the extension da3. Both
    // files must exist before the simulator starts, since --load names only q.dat.
    writeFile(file("q.da3"), bank3);
    startSim({"--load", file("q.dat")});
    // Bank-3 reads at D2FE and FCA0 answer with the controller's identification and firmware
    // bytes: the file holds what a download of this matrix would hold there.
    for (const auto& [address, count] : {std::pair{0xD2FE, "0001"}, std::pair{0xFCA0, "005F"}}) {
        const CliRun r = kxctl(port() + QStringList{"read", QString::number(address, 16), count, "--bank", "3"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // fromHex() skips the spaces and the line end, so the printed output can be converted
        // directly. Offset 0001 yields 2 bytes and 005F yields 96.
        const QByteArray bytes = QByteArray::fromHex(r.out.toLatin1());
        bank3.replace(address - 0x9800, bytes.size(), bytes);
    }
    // The flip comes after the simulator has loaded its set, so the file now differs from the
    // matrix in this one byte.
    flip(bank3, 0xEB8D);
    writeFile(file("q.da3"), bank3);

    CliRun r = kxctl(port() + QStringList{"diff", file("q.dat")});
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
    EXPECT_EQ(r.out, "3:EB8D-EB8D MacroSelection\n1 bytes differ in 1 ranges\n");
    r = kxctl(port() + QStringList{"upload", "--changed", file("q.dat")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Two banks of 412 blocks each make 824, of which one holds the changed byte.
    EXPECT_EQ(r.out, "3:EB8D-EB8D MacroSelection\n1 bytes differ in 1 ranges\nwrote 1 of 824 blocks\n");
    // Reads EB8C..EB8E, so the neighbours on both sides of the changed byte are checked too.
    r = kxctl(port() + QStringList{"read", "EB8C", "0002", "--bank", "3"});
    EXPECT_EQ(r.out, QString::fromLatin1(bank3.mid(0xEB8C - 0x9800, 3).toHex(' ').toUpper() + "\n"));

    // Without its bank-3 companion a type-4 set cannot be compared.
    QFile::remove(file("q.da3"));
    r = kxctl(port() + QStringList{"diff", file("q.dat")});
    expectOneLineFailure(r, 2);
    EXPECT_TRUE(r.err.contains("q.da3")) << r.err.toStdString();
}

TEST_F(ParameterDiffCli, OfflineComparesWithTheImages) {
    QByteArray image(0x6800, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i % 253);
    image[0xBC12 - 0x9800] = 0;
    writeFile(file("tmp_file.dat"), image);
    QByteArray set = image;
    flip(set, 0xBCAE);
    flip(set, 0xFFF9);  // the clock
    writeFile(file("set.dat"), set);
    const QStringList offline = {"--dir", dir.path(), "--offline"};
    CliRun r = kxctl(offline + QStringList{"diff", file("set.dat")});
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
    EXPECT_EQ(r.out, "1:BCAE-BCAE KeyTables\n1 bytes differ in 1 ranges\n");
    r = kxctl(offline + QStringList{"upload", "--changed", file("set.dat")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The list of ranges comes before this line; only the summary of the write matters here.
    EXPECT_TRUE(r.out.endsWith("wrote 1 of 412 blocks\n")) << r.out.toStdString();
    // The expected image takes over the byte at BCAE and nothing else. The clock byte at FFF9
    // still differs from the file, and the last diff must nevertheless report equality.
    image[0xBCAE - 0x9800] = set[0xBCAE - 0x9800];
    EXPECT_EQ(fileBytes(file("tmp_file.dat")), image);
    r = kxctl(offline + QStringList{"diff", file("set.dat")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST_F(ParameterDiffCli, FileAndUsageErrors) {
    writeFile(file("short.dat"), QByteArray(100, 'x'));
    writeFile(file("good.dat"), QByteArray(0x6800, '\0'));
    const QStringList p = port();
    // As in the other usage test no simulator runs, so exit 2 means the refusal came before the
    // port was opened. good.dat has the right size, which leaves --changed, accepted by upload
    // only, as the reason in the two cases that combine it with diff and download.
    const QStringList cases[] = {
        p + QStringList{"diff", file("missing.dat")},
        p + QStringList{"diff", file("short.dat")},
        p + QStringList{"diff"},
        p + QStringList{"diff", "--changed", file("good.dat")},
        p + QStringList{"download", "--changed", file("good.dat")},
        p + QStringList{"upload", "--changed", file("missing.dat")},
        {"--dir", dir.path(), "--offline", "diff", file("good.dat")},  // no offline image
    };
    for (const QStringList& c : cases) {
        SCOPED_TRACE(c.join(' ').toStdString());
        expectOneLineFailure(kxctl(c), 2);
    }
}

}  // namespace
