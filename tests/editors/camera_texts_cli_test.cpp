// kxctl texts export and import against kx_matrix_sim over a pseudo-terminal (with and without
// the managed text update), over UDP, and on the offline images.
#include "editors/cameras/camera_text_codec.h"
#include "tests/editors/camera_text_fixture.h"
#include "tests/editors/editor_test_support.h"
#include "tests/udp/udp_support.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kx;
using namespace kxtest;

namespace {

// Six cameras: a plain text, a Hangul line, an indented text with an alarm line, umlauts with
// the alarm display off, a text that needs CSV quoting, an empty text.
QByteArray textSet() {
    // The CSV tests compare against this layout. Six cameras and four monitors are declared, so
    // the export ends at camera 6 although records up to camera 255 exist. Camera 6 has no entry
    // and therefore holds the bare 0xFF.
    QByteArray img = imageWithTexts({{1, textRecord(8, 14, 0, 4, "CAM 1")},
                                     {2, rec({8, 14, 0, 4, 'A', 0, 0x04, 0x2D, 'K', 0, 'Z', 0xFF})},
                                     {3, textRecord(8, 14, 0x21, 0x24, QByteArray("AB\0C", 4))},
                                     {4, rec({3, 5, 0, 6, 0x8E, ' ', 0xE1, 0xFF})},
                                     {5, textRecord(8, 14, 0, 4, "CAM, \"5\"")}},
                                    6, 4);
    // Camera 1's SCU text position, stored as V * 24 + H: 245 = 10 * 24 + 5, which the export
    // shows as scu_h 5 and scu_v 10. The other cameras keep 0.
    img[ScuTextPositions - mem::ImageBase] = static_cast<char>(245);
    return img;
}

// Lines end in CR LF, and the tests split on that pair, so row n of a full export is camera n and
// row 0 is this header.
const QString kHeader =
    "camera,h,v,alarm_display,alarm_line,scu_h,scu_v,line1,line2,line3,line4,line5,line6,line7,line8,line9,"
    "line10,line11,line12\r\n";
const QString kExport = kHeader +
                        "1,8,14,1,0,5,10,CAM 1,,,,,,,,,,,\r\n"
                        "2,8,14,1,0,0,0,A,Hangul,Z,,,,,,,,,\r\n"
                        "3,8,14,1,2,0,0,,  AB,  C,,,,,,,,,\r\n"
                        "4,3,5,0,0,0,0,Ä ß,,,,,,,,,,,\r\n"
                        "5,8,14,1,0,0,0,\"CAM, \"\"5\"\"\",,,,,,,,,,,\r\n"
                        "6,8,14,0,0,0,0,,,,,,,,,,,,\r\n";
// Camera 1 grows, camera 4 shrinks and moves its SCU text.
const QString kGrowAndShrink = kHeader +
                               "1,8,14,1,0,5,10,CAMERA ONE,,,,,,,,,,,\r\n"
                               "4,3,5,0,0,2,1,Öl,,,,,,,,,,,\r\n";
// Has no growing text, so it is also accepted where texts are written in place.
const QString kShrink = kHeader + "4,3,5,0,0,2,1,Öl,,,,,,,,,,,\r\n";

// Runs the command line program against files in a temporary directory and, in the serial and UDP
// tests, against a simulator process loaded with them.
class CameraTextsCli : public ::testing::Test {
protected:
    // Returns the path of a file in the temporary directory. The file is closed on return, so its
    // content is on disk before the path reaches another process. EXPECT is used because ASSERT
    // needs a function returning void.
    QString file(const QString& name, const QString& text) {
        QFile f(dir.path() + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return f.fileName();
    }
    QString setFile() {
        QFile f(dir.path() + "/set.dat");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(textSet());
        return f.fileName();
    }
    // Fetches the matrix memory through the program itself, so two calls around a command show
    // whether it changed anything.
    QByteArray download(const QStringList& link) {
        const QString path = dir.path() + "/got.dat";
        // An image left by an earlier call must not stand in for a download that failed.
        QFile::remove(path);
        const CliRun r = kxctl(link + QStringList{"download", path});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // Keeps 0x9800 up to 0xFEFF, that is 0x6700 bytes. With the bytes from 0xFF00 on included,
        // two downloads of unchanged texts could differ.
        return f.readAll().left(0xFF00 - mem::ImageBase);  // the clock runs
    }
    // Declared before sim and so destroyed after it: the directory holds the simulator's link and
    // load file.
    QTemporaryDir dir;
    SimProcess sim;
};

TEST_F(CameraTextsCli, OfflineExportImportAndARoundTripThatChangesNoByte) {
    ImageFiles images(dir.path() + "/");
    images.create();
    {
        // The inner block closes the file before the program reads it.
        QFile f(images.path(1));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(textSet());
    }
    const QStringList offline = {"--dir", dir.path(), "--offline", "texts"};
    CliRun r = kxctl(offline + QStringList{"export"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, kExport);
    // Two numbers give a first and a last camera. Element 0 of the split export is the header, so
    // elements 2 and 3 are cameras 2 and 3.
    r = kxctl(offline + QStringList{"export", "2", "3"});
    EXPECT_EQ(r.out, kHeader + kExport.split("\r\n")[2] + "\r\n" + kExport.split("\r\n")[3] + "\r\n");

    // Everything written back as exported: not one byte changes, the Hangul line included.
    r = kxctl(offline + QStringList{"import", file("all.csv", kExport)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "imported 6 rows\n");
    EXPECT_EQ(images.all(1), textSet());

    r = kxctl(offline + QStringList{"import", file("edit.csv", kGrowAndShrink)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray img = images.all(1);
    const QByteArray was = textSet();
    EXPECT_EQ(recordIn(img, 1), textRecord(8, 14, 0, 4, "CAMERA ONE"));
    // The record is stored at its new length: 0x99 is the Ö, and 4 + 2 + 1 = 7 bytes replace the
    // former 8. The flags stay 6 because the row has alarm_display 0.
    EXPECT_EQ(recordIn(img, 4), rec({3, 5, 0, 6, 0x99, 'l', 0xFF}));
    // The neighbours move but keep their content; camera 255 covers the far end of the shifted
    // area.
    for (int camera : {2, 3, 5, 6, 255})
        EXPECT_EQ(recordIn(img, camera), recordIn(was, camera)) << camera;
    // Camera 5 moves by the sum of both edits: "CAMERA ONE" is 5 bytes longer than "CAM 1", and
    // camera 4's record is 1 byte shorter, so its pointer rises by 4.
    EXPECT_EQ(pointerIn(img, 5), pointerIn(was, 5) + 5 - 1);
    EXPECT_EQ(static_cast<uint8_t>(img[0x9D07 - mem::ImageBase]), 24 + 2) << "camera 4's SCU text position: 0x9D01 + 2 * 3";

    // A row that does not fit stops the import; the rows before it stay written.
    const QByteArray before = images.all(1);
    // Camera 2's line has 25 letters, one more than a full line of 24. Camera 6 stands before it
    // in the file and camera 3 after it, which separates rows already written from rows never
    // reached.
    r = kxctl(offline + QStringList{"import", file("wide.csv", kHeader + "6,8,14,1,0,0,0,SECHS,,,,,,,,,,,\r\n"
                                                                "2,8,14,1,0,0,0,ABCDEFGHIJKLMNOPQRSTUVWXY,,,,,,,,,,,\r\n"
                                                                "3,8,14,1,0,0,0,NIE,,,,,,,,,,,\r\n")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("camera 2")) << r.err.toStdString();
    // No success line is printed for a stopped import, even though camera 6 was written.
    EXPECT_TRUE(r.out.isEmpty());
    const QByteArray after = images.all(1);
    EXPECT_EQ(recordIn(after, 6), textRecord(8, 14, 0, 4, "SECHS"));
    EXPECT_EQ(recordIn(after, 2), recordIn(before, 2));
    EXPECT_EQ(recordIn(after, 3), recordIn(before, 3));

    // Input errors name their row and change nothing.
    const QByteArray now = images.all(1);
    // In turn: a header with missing columns, camera 7 where six exist, an H of 32 that is out of
    // range, and a quote that is never closed.
    for (const QString& bad : {QString("camera,h\r\n1,2\r\n"), kHeader + "7,8,14,1,0,0,0,,,,,,,,,,,,\r\n",
                               kHeader + "1,32,14,1,0,0,0,,,,,,,,,,,,\r\n", kHeader + "1,8,14,1,0,0,0,\"open\r\n"}) {
        SCOPED_TRACE(bad.toStdString());
        r = kxctl(offline + QStringList{"import", file("bad.csv", bad)});
        EXPECT_EQ(r.exitCode, 2);
        // One newline means the whole complaint is a single line.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_EQ(images.all(1), now);
    }
}

TEST_F(CameraTextsCli, SerialWithAndWithoutTheManagedTextUpdate) {
    for (bool managed : {false, true}) {
        SCOPED_TRACE(managed);
        // A fresh simulator for each round, loaded with the untouched set, so the first round's
        // edits do not reach the second. It hides nothing of the fixture's sim, which stays
        // unstarted here.
        SimProcess matrix;
        const QString com = dir.path() + "/COM3";
        QString why;
        QStringList args{"--link", com, "--load", setFile()};
        if (managed)
            args << "--managed-texts";
        ASSERT_TRUE(matrix.start(args, &why)) << why.toStdString();
        const QStringList link = {"--dir", dir.path(), "--port", com};

        CliRun r = kxctl(link + QStringList{"texts", "export"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, kExport);
        // The round trip leaves the matrix memory as it was.
        const QByteArray before = download(link);
        r = kxctl(link + QStringList{"texts", "import", file("all.csv", kExport)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(download(link), before);

        r = kxctl(link + QStringList{"texts", "import", file("edit.csv", kGrowAndShrink)});
        if (managed) {
            // With the managed update the growing text of camera 1 and the shrinking one of camera
            // 4 go through in one import.
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        } else {
            // In place a text cannot grow: refused, nothing written.
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_TRUE(r.err.contains("camera 1") && r.err.contains("longer than its place")) << r.err.toStdString();
            EXPECT_EQ(download(link), before);
            // The refusal above left camera 4 unwritten too, so its row is imported here by
            // itself. Both rounds then expect the same camera 4 row below.
            r = kxctl(link + QStringList{"texts", "import", file("shrink.csv", kShrink)});
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        }
        r = kxctl(link + QStringList{"texts", "export", "1", "4"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QStringList rows = r.out.split("\r\n");
        EXPECT_EQ(rows[1], managed ? "1,8,14,1,0,5,10,CAMERA ONE,,,,,,,,,,," : "1,8,14,1,0,5,10,CAM 1,,,,,,,,,,,");
        EXPECT_EQ(rows[2], "2,8,14,1,0,0,0,A,Hangul,Z,,,,,,,,,");
        // Row 4 is the last of the range 1 to 4. Blanks that may fill up a shortened text in place
        // must not show in the export.
        EXPECT_EQ(rows[4], "4,3,5,0,0,2,1,Öl,,,,,,,,,,,");
    }
}

TEST_F(CameraTextsCli, LinkFailureDuringTheImportIsExitOne) {
    const QString com = dir.path() + "/COM3";
    QString why;
    // The matrix falls silent at the first data frame the import writes.
    ASSERT_TRUE(sim.start({"--link", com, "--load", setFile(), "--fault", "silent@data:1"}, &why)) << why.toStdString();
    // The shrinking row is used because a growing one would be refused before any data frame is
    // sent, and the fault would never be triggered.
    const CliRun r = kxctl({"--dir", dir.path(), "--port", com, "texts", "import", file("shrink.csv", kShrink)});
    // Exit code 1 stands for a failed link, while refused input gives 2 in the other tests.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("camera 4")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

TEST_F(CameraTextsCli, OverUdp) {
    const LoopbackPair addrs = loopbackPair();
    QString why;
    // Ports taken by another process say nothing about the program, so the test is skipped. The
    // simulator can still lose the port between this check and its own bind, hence the second skip
    // below.
    if (!portsFree(addrs.program, &why) || !portsFree(addrs.matrix, &why))
        GTEST_SKIP() << qPrintable(why);
    if (!sim.start({"--udp", addrs.matrix, "--load", setFile()}, &why)) {
        if (why.contains("cannot bind"))
            GTEST_SKIP() << qPrintable(why);
        FAIL() << qPrintable(why);
    }
    const QStringList udp = {"--dir", dir.path(), "--udp", addrs.matrix, "--bind", addrs.program, "texts"};
    CliRun r = kxctl(udp + QStringList{"export"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, kExport);
    r = kxctl(udp + QStringList{"import", file("shrink.csv", kShrink)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = kxctl(udp + QStringList{"export", "4", "4"});
    EXPECT_EQ(r.out, kHeader + "4,3,5,0,0,2,1,Öl,,,,,,,,,,,\r\n");
}

}  // namespace

TEST_F(CameraTextsCli, ExportOverSerialWritesNothingWhenThePointersAreInvalid) {
    QByteArray set = textSet();
    // Camera 2's pointer lost: the export reads the record where a rebuild would find it.
    set[TextPointerTable + 2 - mem::ImageBase] = 0;
    set[TextPointerTable + 3 - mem::ImageBase] = 0;
    {
        QFile f(dir.path() + "/set.dat");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(set);
    }
    const QString com = dir.path() + "/COM3";
    QString why;
    ASSERT_TRUE(sim.start({"--link", com, "--load", dir.path() + "/set.dat"}, &why)) << why.toStdString();
    const QStringList link = {"--dir", dir.path(), "--port", com};
    const QByteArray before = download(link);
    const CliRun r = kxctl(link + QStringList{"texts", "export"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, kExport);
    // The image still has the zeroed pointer on both sides of the comparison, which shows that the
    // position found for reading was not stored.
    EXPECT_EQ(download(link), before) << "an export never writes the matrix";
}

TEST_F(CameraTextsCli, InitSetsUpOnlyAMemoryThatWasNeverWritten) {
    ImageFiles images(dir.path() + "/");
    images.create();
    // Three cameras, hence the three rows expected after the set-up.
    images.poke(1, mem::CameraCountAddr, 3);
    const QStringList offline = {"--dir", dir.path(), "--offline", "texts"};
    CliRun r = kxctl(offline + QStringList{"export"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("never been written") && r.err.contains("texts init")) << r.err.toStdString();

    r = kxctl(offline + QStringList{"init"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "text memory of bank 1 set up\n");
    const QByteArray img = images.all(1);
    for (int camera : {1, 2, 200, 255}) {
        SCOPED_TRACE(camera);
        // An empty record is one byte long, so consecutive pointers differ by 1 and camera 255
        // ends up at 0xDF8D + 254 = 0xE08B.
        EXPECT_EQ(pointerIn(img, camera), 0xDF8D + camera - 1);
        EXPECT_EQ(recordIn(img, camera), rec({0xFF}));
    }
    r = kxctl(offline + QStringList{"export"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, kHeader + "1,8,14,0,0,0,0,,,,,,,,,,,,\r\n2,8,14,0,0,0,0,,,,,,,,,,,,\r\n3,8,14,0,0,0,0,,,,,,,,,,,,\r\n");

    // A memory that holds texts is left alone.
    r = kxctl(offline + QStringList{"init"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("holds texts")) << r.err.toStdString();
    EXPECT_EQ(images.all(1), img);
}

TEST_F(CameraTextsCli, StoredValuesTheDialogCannotProduceRoundTrip) {
    // SCU positions 250 (V 10, H 10) and 92 (V 3, H 20), a control byte after a Hangul line.
    QByteArray img = imageWithTexts({{1, textRecord(8, 14, 0, 4, "EINS")},
                                     {2, rec({8, 14, 0, 4, 0x04, 0x2D, 0, 'Z', 0x05, 'Y', 0xFF})}},
                                    3, 4);
    // Positions lie two bytes apart from 0x9D01: 250 = 10 * 24 + 10 and 92 = 3 * 24 + 20.
    img[0x9D01 - mem::ImageBase] = static_cast<char>(250);
    img[0x9D03 - mem::ImageBase] = static_cast<char>(92);
    ImageFiles images(dir.path() + "/");
    images.create();
    {
        QFile f(images.path(1));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(img);
    }
    const QStringList offline = {"--dir", dir.path(), "--offline", "texts"};
    CliRun r = kxctl(offline + QStringList{"export"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList rows = r.out.split("\r\n");
    EXPECT_EQ(rows[1], "1,8,14,1,0,10,10,EINS,,,,,,,,,,,");
    // The control byte 5 passes through the CSV as a character of its own, and the Hangul line is
    // exported as a keyword instead of its bytes.
    EXPECT_EQ(rows[2], QString("2,8,14,1,0,20,3,Hangul,Z") + QChar(5) + "Y,,,,,,,,,,");
    // The export is fed back unedited, so a difference in the image would come from the conversion
    // itself.
    r = kxctl(offline + QStringList{"import", file("all.csv", r.out)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(images.all(1), img) << "every stored byte comes back as it was";
}
