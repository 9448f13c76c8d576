// kxctl keys export T: a terminal's key table as CSV, read from the offline images.
#include "common/language_text.h"
#include "common/settings_file.h"
#include "editors/terminals/key_codes.h"
#include "link/memory_map.h"
#include "tests/support/processes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx;
using kxtest::CliRun;

namespace {

// Runs the kxctl command line offline on a temporary directory and checks the CSV that it prints
// for a terminal's keys. SetUp copies two language files there and fills an image in memory with
// zeros; putTable lays key tables into that image and writeImage saves it. The saving must come
// before exportKeys, because the command runs on the files in that directory and not on the image
// held here. rows turns the output into one header plus one string per key, so r[k] is key k. line
// fetches expected hint texts from the same language files, so the tests don't repeat their
// wording.
class TerminalKeysExport : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.path() + "/";
        for (const char* f : {"dm_dt.txt", "dm_eng.txt"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DATA_DIR "/") + f, root + f));
        image = QByteArray(mem::ImageSize, '\0');
    }
    void putTable(int address, const QByteArray& table) {
        // Callers pass addresses of the matrix memory; subtracting ImageBase gives the offset in
        // the image and so in the file.
        for (int i = 0; i < table.size(); ++i)
            image[address - mem::ImageBase + i] = table[i];
    }
    void writeImage() {
        QFile f(root + "tmp_file.dat");
        // A failed ASSERT leaves just this helper, and the calling test goes on. On return the
        // QFile destructor closes the file, so a command started afterwards finds the whole image.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(image);
    }
    CliRun exportKeys(const QStringList& args) {
        // The arguments come last, so an empty list yields "keys export" without a terminal, which
        // the usage test relies on.
        return kxtest::kxctl(QStringList{"--dir", dir.path(), "--offline", "keys", "export"} + args);
    }
    // The rows of a successful export, without their CRLF line ends.
    QStringList rows(const CliRun& r) {
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.endsWith("\r\n"));
        // The text ends in CRLF, so the split leaves an empty last element; dropping it makes the
        // row count equal the number of lines.
        QStringList l = r.out.split("\r\n");
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
    QString line(const char* file, int n) {
        LanguageText t;
        EXPECT_TRUE(t.load(root + file));
        return t.line(n);
    }

    QTemporaryDir dir;
    QString root;
    QByteArray image;
};

TEST_F(TerminalKeysExport, StandardTableOfATerminal) {
    putTable(keyTableAddress(3), standardKeyTable());
    writeImage();
    const QStringList r = rows(exportKeys({"3"}));
    // One header row and 40 keys.
    ASSERT_EQ(r.size(), 41);
    EXPECT_EQ(r[0], "key,code,option,label,picture,hint");
    const QString digit = line("dm_dt.txt", 450);
    EXPECT_EQ(r[1], "1,0,0,0,0," + digit + " 0.");
    EXPECT_EQ(r[10], "10,9,0,9,0," + digit + " 9.");
    // Cycle start 1..4 on keys 18..21.
    EXPECT_EQ(r[18], "18,58,1,Start 1,0," + line("dm_dt.txt", 484) + " 1" + line("dm_dt.txt", 487));
    EXPECT_TRUE(r[21].startsWith("21,58,4,Start 4,0,"));
    // Monitors 1..4 on keys 23..26.
    EXPECT_EQ(r[23], "23,11,0,MON1,0," + line("dm_dt.txt", 454) + "1" + line("dm_dt.txt", 455));
    EXPECT_TRUE(r[26].startsWith("26,14,0,MON4,0,"));
    // Pan/tilt and lens keys show pictures and no label.
    EXPECT_EQ(r[12], "12,63,0,,10," + line("dm_dt.txt", 492));
    EXPECT_EQ(r[16], "16,60,0,,11," + line("dm_dt.txt", 489));
    EXPECT_EQ(r[28], "28,68,0,,18," + line("dm_dt.txt", 497));
    // Keys 33..40 come from bytes 32, 37, 39, 42, 43, 45, 46, 47 and have option 0.
    EXPECT_EQ(r[33], "33,73,0,Rel.1,0," + line("dm_dt.txt", 502));
    EXPECT_EQ(r[34], "34,75,0,Rel.2,0," + line("dm_dt.txt", 504));
    EXPECT_EQ(r[36], "36,77,0,Iris -,0," + line("dm_dt.txt", 507));
    EXPECT_EQ(r[40], "40,70,0,,21," + line("dm_dt.txt", 499));
}

TEST_F(TerminalKeysExport, OneKeyOfEveryFamilyQuotedAsCsv) {
    // Key k gets code and option; the hint of a transmission key holds quotes, a relay hint in
    // English none; the language follows the settings file.
    kx::SettingsFile ini(root + "kxw.ini");
    ASSERT_TRUE(ini.createIfMissing(kx::SettingsCreator::MainProgram));
    // The command gets no language option; it has to take English from this file, so the write
    // must come before the export.
    ASSERT_EQ(ini.write(kx::rec::Language, "englisch"), kx::SettingsFile::WriteResult::Written);
    const struct {
        int key, code, option;
        const char* expectLabel;
        int picture;
    } keys[] = {{1, 5, 0, "5", 0},         {2, 10, 255, "M-Rep.", 0},  {3, 30, 7, "7->20", 0},
                {4, 51, 130, "Tim.3 +", 0}, {5, 52, 2, "A-Z.2.+/-", 0}, {6, 53, 9, "Zyk.K- 9", 0},
                {7, 55, 4, "UZ-4", 0},      {8, 56, 12, "In->12", 0},   {9, 57, 2, "Stop 2", 0},
                {10, 59, 0, "L-Test", 0},   {11, 66, 0, "", 16},        {12, 69, 0, "", 19},
                {13, 80, 4, "+4.5dB", 0},   {14, 81, 3, "MEM.3", 0},    {15, 84, 0, "INIT", 0},
                {16, 86, 8, "PEL.:Play", 0}, {17, 87, 0, "PIN", 0},     {18, 88, 1, "P.S.1.", 0},
                {19, 92, 0x2C, "QU.2-CR", 0}, {20, 93, 70, "Rel.07+", 0}, {21, 93, 165, "D.5+/-", 0},
                {22, 94, 5, "Mac.:5", 0},   {23, 95, 0, "Reservg.", 0}, {24, 98, 42, "RES.42", 0},
                {25, 99, 0, "", 0},         {26, 120, 3, "3->61", 0},   {27, 200, 0, "200", 0}};
    QByteArray table = standardKeyTable();
    // For these keys the code of key k sits at byte k - 1 and its option at byte 47 + k: key 1
    // uses bytes 0 and 48, key 27 bytes 26 and 74. The codes of keys from 34 on don't follow this
    // rule, so they can't be added to the list.
    for (const auto& k : keys) {
        // Codes and options go up to 255, beyond a signed char, and must come out of the export as
        // positive numbers: 200 stays 200.
        table[k.key - 1] = static_cast<char>(k.code);
        table[47 + k.key] = static_cast<char>(k.option);
    }
    // Key 38's code sits at byte 45.
    table[45] = static_cast<char>(96);
    putTable(keyTableAddress(13), table);
    writeImage();
    const QStringList r = rows(exportKeys({"13"}));
    ASSERT_EQ(r.size(), 41);
    KeyTexts texts;
    {
        LanguageText en;
        ASSERT_TRUE(en.load(root + "dm_eng.txt"));
        texts = Beschriften(en);
    }
    // A field with a comma or a quote is wrapped in quotes and its inner quotes are doubled: Key
    // "Enter" becomes "Key ""Enter""".
    auto csv = [](const QString& s) {
        if (!s.contains(',') && !s.contains('"'))
            return s;
        return "\"" + QString(s).replace("\"", "\"\"") + "\"";
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        // The hint is computed by hint_gen, so this loop compares the command with that function;
        // the literal rows after it pin the wording itself.
        const QString hint = hint_gen(k.code, k.option, texts);
        EXPECT_EQ(r[k.key], QStringLiteral("%1,%2,%3,%4,%5,").arg(k.key).arg(k.code).arg(k.option)
                                .arg(QString::fromUtf8(k.expectLabel)).arg(k.picture) + csv(hint));
    }
    EXPECT_EQ(r[19], "19,92,44,QU.2-CR,0,\"QUORBIT-Nr. 2  Key \"\"Enter\"\"\"");
    EXPECT_TRUE(r[20].endsWith(",Relay 7 on")) << r[20].toStdString();
    EXPECT_EQ(r[38], "38,96,0,Alarm +,0,Set the alarm group active");
}

TEST_F(TerminalKeysExport, TerminalZeroReadsItsTableInTheBaseBlock) {
    QByteArray table(KeyTableSize, '\0');
    // Key 5 has its code at byte 4 and its option at byte 47 + 5 = 52, as in the other terminals'
    // tables.
    table[4] = 11;     // key 5: monitor 1
    table[52] = 33;    // its camera
    table[13] = 16;    // the top terminal address, read as key 14's code
    putTable(0xBC5E, table);
    // Terminal 1's table right behind must not be read as terminal 0's.
    putTable(keyTableAddress(1), QByteArray(KeyTableSize, char(99)));
    writeImage();
    const QStringList r = rows(exportKeys({"0"}));
    ASSERT_EQ(r.size(), 41);
    EXPECT_TRUE(r[5].startsWith("5,11,33,33->1,0,")) << r[5].toStdString();
    EXPECT_TRUE(r[14].startsWith("14,16,0,MON6,0,")) << r[14].toStdString();
    EXPECT_TRUE(r[1].startsWith("1,0,0,0,0,"));
}

TEST_F(TerminalKeysExport, UsageErrorsAndLinkFailure) {
    // With a valid image in place, a refusal can't come from missing data.
    writeImage();
    for (const QStringList& args : {QStringList{}, QStringList{"20"}, QStringList{"-1"}, QStringList{"x"},
                                    QStringList{"1", "2"}}) {
        const CliRun r = exportKeys(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.startsWith("kxctl: "));
    }
    // An unknown verb counts as a usage error (2), while a link that can't be opened gives 1.
    const CliRun wrongVerb = kxtest::kxctl({"--dir", dir.path(), "--offline", "keys", "import", "1"});
    EXPECT_EQ(wrongVerb.exitCode, 2);
    // A port that cannot be opened: the link failed.
    const CliRun link = kxtest::kxctl({"--dir", dir.path(), "--port", root + "no-such-port", "keys", "export", "1"});
    EXPECT_EQ(link.exitCode, 1) << link.err.toStdString();
    EXPECT_TRUE(link.out.isEmpty());
}

TEST_F(TerminalKeysExport, WritesNothing) {
    putTable(keyTableAddress(2), standardKeyTable());
    writeImage();
    QFile f(root + "tmp_file.dat");
    const CliRun r = exportKeys({"2"});
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole image is compared, so a changed byte outside the key table would show as well.
    EXPECT_EQ(f.readAll(), image);
}

}  // namespace
