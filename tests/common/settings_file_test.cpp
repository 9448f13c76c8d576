/*
 * Drives a settings file of fixed-size records through creation, reading, writing, damage and
 * phone book scans, on a real file in a temporary directory. The tests compare what SettingsFile
 * reports with the raw bytes, which the fixture reads and writes around it, so layout and
 * interpretation are checked apart. A record is a length byte followed by its text, and records
 * are numbered from 0. Tests that need a full file call createIfMissing first, because write skips
 * a file that does not exist; others lay down the bytes themselves.
 */
#include "common/settings_file.h"
#include "common/settings_values.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx;

namespace {

// GoogleTest builds a new fixture object for each test, so each one starts in an empty directory
// of its own and the file at path() does not exist until the test creates it.
class SettingsFileTest : public ::testing::Test {
protected:
    QString path() const { return dir.path() + "/kxw.ini"; }
    // EXPECT is used because ASSERT cannot return from a function with a result; after a failed
    // open the caller gets an empty array.
    QByteArray bytes() const {
        QFile f(path());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // The QFile destructor flushes and closes on return, so a SettingsFile that reads afterwards
    // sees the new bytes. A failed ASSERT leaves only this helper, not the calling test.
    void setBytes(const QByteArray& b) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    }
    // Builds one record in memory: "deutsch" gives the byte 7, the seven letters, then fill bytes
    // up to SettingsRecordSize. The text has to fit behind the length byte, or replace would make
    // the array longer than a record.
    static QByteArray record(const QByteArray& text, char fill = '\0') {
        QByteArray r(SettingsRecordSize, fill);
        r[0] = static_cast<char>(text.size());
        r.replace(1, text.size(), text);
        return r;
    }
    QTemporaryDir dir;
};

TEST_F(SettingsFileTest, MainProgramCreatesTwentyFourDefaultRecords) {
    SettingsFile f(path());
    ASSERT_TRUE(f.createIfMissing(SettingsCreator::MainProgram));
    EXPECT_EQ(bytes().size(), 24 * SettingsRecordSize);
    EXPECT_EQ(f.readText(rec::Language), "deutsch");
    EXPECT_EQ(f.readText(rec::Connection), "0");
    EXPECT_EQ(f.readText(rec::MatrixAddress), defaultMatrixAddress());
    EXPECT_EQ(f.readText(rec::LastDataFile), "ALARM2.DAT");
    EXPECT_EQ(f.readText(rec::LineFormat), ",e,8,2");
    EXPECT_EQ(f.readText(rec::SmallMatrix), "23");
    // Creation never touches an existing file.
    ASSERT_EQ(f.write(rec::Language, "englisch"), SettingsFile::WriteResult::Written);
    ASSERT_TRUE(f.createIfMissing(SettingsCreator::MainProgram));
    EXPECT_EQ(f.readText(rec::Language), "englisch");
}

TEST_F(SettingsFileTest, ToolFileReadsAsGermanOfflineDefaultsWithoutOptions) {
    SettingsFile f(path());
    ASSERT_TRUE(f.createIfMissing(SettingsCreator::InstallationTool));
    EXPECT_EQ(f.recordCount(), 34);
    // The tool's own text here is no valid line format. readStartupSettings turns it into ",e,8,2"
    // below, without reporting an error.
    EXPECT_EQ(f.readText(rec::LineFormat), "15");
    QString error;
    const StartupSettings s = readStartupSettings(f, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(s.language, "deutsch");
    EXPECT_EQ(s.currentPort, 0);
    EXPECT_FALSE(s.udpMode);
    EXPECT_EQ(s.baudCode, 192);
    EXPECT_EQ(s.lineFormat, ",e,8,2");
    EXPECT_FALSE(s.modemInstalled || s.serverMode || s.clientMode || s.videoApi || s.palNtscOption ||
                 s.terminalPinOption || s.lp44Panel || s.belvasLink || s.galmorLink || s.telLive);
}

TEST_F(SettingsFileTest, WriteChangesOnlyItsRecordAndKeepsLeftoverBytes) {
    SettingsFile f(path());
    ASSERT_TRUE(f.createIfMissing(SettingsCreator::MainProgram));
    const QByteArray before = bytes();
    ASSERT_EQ(f.write(rec::Language, "englisch"), SettingsFile::WriteResult::Written);
    // The shorter text goes over the longer one on purpose: only the length byte and two letters
    // may change, and the old tail stays in the file.
    ASSERT_EQ(f.write(rec::Language, "fr"), SettingsFile::WriteResult::Written);
    const QByteArray after = bytes();
    ASSERT_EQ(after.size(), before.size());
    // Everything from record 1 on has to be byte for byte as before.
    EXPECT_EQ(after.mid(SettingsRecordSize), before.mid(SettingsRecordSize));
    // Length 2, then "fr", then what the longer text left behind.
    EXPECT_EQ(after.left(SettingsRecordSize), record("frglisch").replace(0, 1, QByteArray(1, 2)));
    EXPECT_EQ(f.readText(rec::Language), "fr");
}

TEST_F(SettingsFileTest, WritersSkipAMissingFile) {
    SettingsFile f(path());
    // A file that does not exist has a result of its own, distinct from Written, and the attempt
    // must not create it.
    EXPECT_EQ(f.write(rec::Connection, "3"), SettingsFile::WriteResult::SkippedMissingFile);
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(SettingsFileTest, TextsLongerThanThirtyCharactersAreCut) {
    SettingsFile f(path());
    ASSERT_TRUE(f.createIfMissing(SettingsCreator::MainProgram));
    // Ten of the 40 characters are lost and the result is still Written, so a caller learns of the
    // cut only by reading back. The unchanged file size shows that no record was added.
    ASSERT_EQ(f.write(rec::LastDataFile, QByteArray(40, 'A')), SettingsFile::WriteResult::Written);
    EXPECT_EQ(f.readText(rec::LastDataFile), QByteArray(30, 'A'));
    EXPECT_EQ(bytes().size(), 24 * SettingsRecordSize);
}

TEST_F(SettingsFileTest, DamagedFilesAreReportedNotMisread) {
    // Record 1 with a length byte of 200, record 2 cut short.
    QByteArray b = record("deutsch") + record("") + QByteArray(10, 'x');
    // 200 is stored as the byte 0xC8. Where char is signed it reads back as -56, so the length has
    // to be taken as unsigned to be recognised as too large.
    b[SettingsRecordSize] = static_cast<char>(200);
    b.replace(SettingsRecordSize + 1, 30, QByteArray(30, '7'));
    setBytes(b);
    SettingsFile f(path());
    auto r1 = f.read(1);
    ASSERT_TRUE(r1);
    EXPECT_TRUE(r1->lengthDamaged);
    // With a length above 30 the whole text area is returned, all 30 characters, and the flag
    // tells the caller that the length was not usable.
    EXPECT_EQ(r1->text, QByteArray(30, '7'));
    // Only 10 bytes of record 2 exist. A partial record counts as absent, and its bytes are not
    // handed out.
    EXPECT_FALSE(f.read(2));
    EXPECT_TRUE(f.lastError().contains("beyond the end")) << f.lastError().toStdString();
    // readText gives the fallback where read would give no result, so it suits callers that do not
    // need the reason.
    EXPECT_EQ(f.readText(5, "fallback"), "fallback");
    // The start-up values fall back to their defaults for records the file lacks.
    QString error;
    const StartupSettings s = readStartupSettings(f, &error);
    // The error is set and the settings are still filled in, so a caller can start with defaults
    // and report the problem as well.
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(s.baudCode, 192);
    EXPECT_EQ(s.currentPort, 0);
    // Reading changed nothing.
    EXPECT_EQ(bytes(), b);
}

TEST_F(SettingsFileTest, UnreadableFileIsAnErrorNotADefault) {
    // Opening a directory as a file fails for any user, whereas removed permissions would not stop
    // an administrator.
    ASSERT_TRUE(QDir(dir.path()).mkdir("kxw.ini"));  // a directory where the file should be
    SettingsFile f(path());
    EXPECT_FALSE(f.read(0));
    EXPECT_FALSE(f.lastError().isEmpty());
    EXPECT_FALSE(f.createIfMissing(SettingsCreator::MainProgram));
}

// A directory under the settings file's name is not created over, and the message says what is
// there (not "cannot create (File exists)").
TEST_F(SettingsFileTest, SomethingThatIsNotAFileIsNamedInTheMessage) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("kxw.ini"));
    SettingsFile dirFile(path());
    EXPECT_FALSE(dirFile.createIfMissing(SettingsCreator::MainProgram));
    EXPECT_TRUE(dirFile.lastError().contains("kxw.ini is a directory")) << dirFile.lastError().toStdString();
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

TEST_F(SettingsFileTest, WritingPastTheEndAppendsWithoutLosingAPartialRecord) {
    // The literal is split after \x03 because a, b and c are hex digits too and would be read as
    // part of the escape. The 4 counts the length byte and three letters.
    setBytes(record("deutsch") + QByteArray("\x03" "abc", 4));  // one record and a stray tail
    SettingsFile f(path());
    // The file ends inside record 1. Writing record 3 first has to fill record 1 to full size and
    // add an empty record 2, or the new text would start at the wrong offset.
    ASSERT_EQ(f.write(3, "PAL_NTSC"), SettingsFile::WriteResult::Written);
    const QByteArray b = bytes();
    ASSERT_EQ(b.size(), 4 * SettingsRecordSize);
    EXPECT_EQ(b.mid(SettingsRecordSize, 4), QByteArray("\x03" "abc", 4));
    EXPECT_EQ(f.readText(1), "abc");
    EXPECT_EQ(f.readText(2), "");
    EXPECT_EQ(f.readText(3), "PAL_NTSC");
}

TEST_F(SettingsFileTest, ToolAppendsMissingRecordsUpToThirtyThreeKeepingPhoneBook) {
    SettingsFile f(path());
    ASSERT_TRUE(f.createIfMissing(SettingsCreator::MainProgram));
    // Two phone book entries appended by the modem dialog.
    ASSERT_EQ(f.write(24, "HAUPTWACHE:0301234"), SettingsFile::WriteResult::Written);
    ASSERT_EQ(f.write(25, "   "), SettingsFile::WriteResult::Written);
    // The file holds 26 records at this point, so numbers 26 to 33 are added; the two read back
    // carry their own number as text. A second call finds 34 records and leaves the bytes alone.
    ASSERT_TRUE(f.appendToolRecords());
    EXPECT_EQ(f.recordCount(), 34);
    EXPECT_EQ(f.readText(24), "HAUPTWACHE:0301234");
    EXPECT_EQ(f.readText(26), "26");
    EXPECT_EQ(f.readText(33), "33");
    const QByteArray full = bytes();
    ASSERT_TRUE(f.appendToolRecords());
    EXPECT_EQ(bytes(), full);
}

TEST_F(SettingsFileTest, PhoneBookScanAndSlots) {
    SettingsFile f(path());
    ASSERT_TRUE(f.createIfMissing(SettingsCreator::MainProgram));
    EXPECT_TRUE(f.phoneBookRecords().empty());
    EXPECT_EQ(f.phoneBookFreeSlot(), 24);  // a new entry in a 24-record file becomes record 24
    ASSERT_EQ(f.write(24, "STATION1:0301"), SettingsFile::WriteResult::Written);
    ASSERT_EQ(f.write(25, "   free"), SettingsFile::WriteResult::Written);
    ASSERT_EQ(f.write(26, "TOOLONGNAME:123"), SettingsFile::WriteResult::Written);  // ':' at 12
    ASSERT_EQ(f.write(27, "ABCDEFGHIJ:5"), SettingsFile::WriteResult::Written);      // ':' at 11
    // The name before the colon may have ten characters: "ABCDEFGHIJ" puts the colon at 11 and
    // counts, "TOOLONGNAME" puts it at 12 and does not. The blank-led record 25 is no entry
    // either.
    EXPECT_EQ(f.phoneBookRecords(), (std::vector<int>{24, 27}));
    // Record 25 starts with blanks and so counts as free, even though other text follows them. It
    // is reused before the file grows.
    EXPECT_EQ(f.phoneBookFreeSlot(), 25);
}

}  // namespace
