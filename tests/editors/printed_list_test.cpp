// The printed lists: their rows and pages on a recording sheet against the simulated matrix, and
// printed into PDF files through the dialog that BitBtn17 opens, read back with pdftotext.
#include "app/editor_registry.h"
#include "common/language_lines.h"
#include "common/language_text.h"
#include "editors/print/print_dlg.h"
#include "editors/print/print_lists.h"
#include "tests/app/app_fixture.h"
#include "tests/editors/editor_test_support.h"
#include "tests/link/link_fixture.h"
#include "tests/support/pdf_pages.h"

#include <QFileInfo>
#include <QTemporaryDir>

using namespace kx;
using namespace kxtest;

namespace {

// What a list drew, page by page.
struct Drawn {
    // Both are kept exactly as handed to Drucke. The tests look texts up by equality, so a column
    // or row moved by a single unit makes its lookup come back empty.
    int x, y;
    QString text;
};
// Stands in for the printer and keeps whatever a list draws, so the tests can ask for a text by
// page and position. A list must get true from startPage before it draws: frame, texts and rules
// go to the last page, and back() on an empty vector is undefined.
class RecordingSheet : public ListSheet {
public:
    bool startPage() override {
        // The refusal comes before anything is added, so a refused page leaves pages and lines as
        // they were.
        if (refusePage)
            return false;
        // Both vectors grow in the same call, which keeps lines[i] the rules of pages[i]. A page
        // without rules still has its empty entry.
        pages.emplace_back();
        lines.emplace_back();
        return true;
    }
    // The frame is entered as a text at a fixed place, so at(page, 500, 120) tells whether a page
    // got one.
    void Rahmen() override { page().push_back({500, 120, "RAHMEN"}); }
    void Drucke(int x, int y, const QString& text) override { page().push_back({x, y, text}); }
    void Querlinie(int y) override { lines.back().push_back(y); }
    // Underlining leaves no trace in the record, so no expectation here covers it.
    void setUnderline(bool) override {}
    QString error() const override { return QStringLiteral("printer refused"); }

    // The text drawn at (x, y) on a page (from 0), empty when none.
    QString at(size_t pageIndex, int x, int y) const {
        // The page lookup throws for a page that was never started. When two texts share a
        // position, the one drawn first is returned.
        for (const Drawn& d : pages.at(pageIndex))
            if (d.x == x && d.y == y)
                return d.text;
        return {};
    }
    // The heights come in drawing order, unsorted, so comparing them also checks the order of the
    // rows. Starting at 450 in column 90 leaves out the heading at 350 and yields one height per
    // detector row.
    std::vector<int> heightsAt(size_t pageIndex, int x, int fromY) const {
        std::vector<int> r;
        for (const Drawn& d : pages.at(pageIndex))
            if (d.x == x && d.y >= fromY)
                r.push_back(d.y);
        return r;
    }

    std::vector<std::vector<Drawn>> pages;
    std::vector<std::vector<int>> lines;
    // Set before the list runs, it makes startPage fail from the first page on.
    bool refusePage = false;

private:
    std::vector<Drawn>& page() { return pages.back(); }
};

// Replaces the language file: the result shows the number that was asked for, as "<917>", so an
// expectation checks which language line a list picks, whatever its wording.
QString lineText(int n) { return QStringLiteral("<%1>").arg(n); }

// Lists read from the simulated matrix. The members are built before SetUp runs, so link must
// already exist once the base class is constructed.
class PrintedListRows : public LinkFixture {
protected:
    void SetUp() override {
        // With all eleven outputs at 0 the base parameter list prints its line for no terminal, so
        // a terminal row appears just where a test has set an output.
        for (int k = 0; k < 11; ++k)
            sim.poke(1, mem::TerminalOutputs + k, 0);
    }
    // The count goes into a single byte, so this reaches 255 at the most; larger counts need the
    // high byte that the type 5 test sets in bank 3.
    void detectors(int n, int baseTime) {
        sim.poke(1, ListDetectorCountAddr, static_cast<uint8_t>(n));
        sim.poke(1, ListResetBaseTimeAddr, static_cast<uint8_t>(baseTime));
    }
    // Detectors count from 1, so detector 1 writes at the very start of DetectorGroups. A list
    // shorter than the record leaves the remaining bytes as they were.
    void detector(int j, std::initializer_list<int> bytes) {
        int k = 0;
        for (int b : bytes)
            sim.poke(1, mem::DetectorGroups + DetectorRecordSize * (j - 1) + k++, static_cast<uint8_t>(b));
    }
    // Sheet and access have to stay declared before lists, because members are constructed in this
    // order and lists is built from both.
    RecordingSheet sheet;
    MatrixAccess access{*link};
    ParameterLists lists{sheet, access, lineText};
};

TEST_F(PrintedListRows, DetectorRowsShowStateAreasCamerasAndResetTime) {
    detectors(3, 4);
    // 0x53 splits into the low bits 3 for active with a break contact and the high nibble 5, the
    // factor of the reset time. 0x85 has bits 0, 2 and 7 set, hence areas 1, 3 and 8. Bytes 1 to 4
    // and byte 6 hold the five cameras.
    detector(1, {0x53, 12, 0, 7, 255, 0x85, 3, 0});  // break contact, areas 1, 3 and 8, reset after 5 x 4
    detector(2, {0x01, 0, 0, 0, 0, 0x00, 0, 0});     // make contact, nothing else
    detector(3, {0x0E, 1, 2, 3, 4, 0xFF, 0, 0});     // state 2: not active
    ASSERT_TRUE(lists.printDetectors());
    ASSERT_EQ(sheet.pages.size(), 1u);
    // The first row stands at 450 and each further one 50 below it.
    EXPECT_EQ(sheet.heightsAt(0, 90, 450), (std::vector<int>{450, 500, 550}));
    EXPECT_EQ(sheet.at(0, 550, 240), lineText(lang::PrintDetectorTitle));
    EXPECT_EQ(sheet.lines[0], (std::vector<int>{300, 400}));

    EXPECT_EQ(sheet.at(0, 90, 450), "  1" + lineText(lang::PrintLineBreak));
    // Each area has its own place, the digit when its bit is set and a dash otherwise, and the
    // trailing blank belongs to the text.
    EXPECT_EQ(sheet.at(0, 660, 450), "1 - 3 - - - - 8 ");
    // Camera columns 125 apart: three digits of the list font fit before the next one.
    EXPECT_EQ(sheet.at(0, 1160, 450), "12");
    // A camera byte of 0 means no camera and prints dashes instead of a number.
    EXPECT_EQ(sheet.at(0, 1285, 450), "---");
    EXPECT_EQ(sheet.at(0, 1410, 450), "7");
    EXPECT_EQ(sheet.at(0, 1535, 450), "255");
    EXPECT_EQ(sheet.at(0, 1660, 450), "3");
    // The factor 5 times the base time 4 gives the 20 between the two language lines.
    EXPECT_EQ(sheet.at(0, 2160, 450), lineText(lang::PrintResetAfter) + "20" + lineText(lang::PrintResetSuffix));

    EXPECT_EQ(sheet.at(0, 90, 500), "  2" + lineText(lang::PrintLineMake));
    EXPECT_EQ(sheet.at(0, 660, 500), "- - - - - - - - ");
    // The fifth camera and the reset time print four dashes when empty, whereas an empty camera in
    // the first four columns prints three.
    EXPECT_EQ(sheet.at(0, 1660, 500), "----");
    EXPECT_EQ(sheet.at(0, 2160, 500), "----");
    EXPECT_EQ(sheet.at(0, 90, 550), "  3" + lineText(lang::PrintLineOff));
    // The areas follow their byte even for a line that is not active: 0xFF prints all eight.
    EXPECT_EQ(sheet.at(0, 660, 550), "1 2 3 4 5 6 7 8 ");
}

TEST_F(PrintedListRows, ResetTimeWithoutItsLanguageLineKeepsTheDesignWord) {
    detectors(1, 4);
    detector(1, {0x53, 0, 0, 0, 0, 0, 0, 0});
    // The lookup comes back empty for this one line number and answers normally for the others, so
    // the suffix must still come from the language text while the word before 20 falls back to
    // "nach ".
    ParameterLists withoutLine{sheet, access, [](int n) { return n == lang::PrintResetAfter ? QString() : lineText(n); }};
    ASSERT_TRUE(withoutLine.printDetectors());
    ASSERT_EQ(sheet.pages.size(), 1u);
    EXPECT_EQ(sheet.at(0, 2160, 450), "nach 20" + lineText(lang::PrintResetSuffix));
}

TEST_F(PrintedListRows, SeventyRowsFillAPageAndTheNextStartsAnother) {
    struct Case {
        int entries;
        size_t pages;
        size_t rowsOnLast;
    };
    // The counts sit at the page edges: 70 just fills one page, 71 puts one row on a second, and
    // 141 = 2 x 70 + 1 puts one on a third.
    for (const Case c : {Case{70, 1, 70}, Case{71, 2, 1}, Case{141, 3, 1}}) {
        SCOPED_TRACE(c.entries);
        detectors(c.entries, 1);
        // Each case needs a fresh sheet, since the pages of a recording sheet add up over several
        // lists.
        RecordingSheet s;
        MatrixAccess a(*link);
        ParameterLists l(s, a, lineText);
        ASSERT_TRUE(l.printDetectors());
        ASSERT_EQ(s.pages.size(), c.pages);
        EXPECT_EQ(s.heightsAt(0, 90, 450).size(), 70u);
        // Row 70 stands at 450 + 69 x 50 = 3900.
        EXPECT_EQ(s.heightsAt(0, 90, 450).back(), 3900);
        EXPECT_EQ(s.heightsAt(c.pages - 1, 90, 450).size(), c.rowsOnLast);
        // Every page carries its frame and headings; the new page goes on with the next number.
        EXPECT_EQ(s.at(c.pages - 1, 500, 120), "RAHMEN");
        EXPECT_EQ(s.at(c.pages - 1, 550, 240), lineText(lang::PrintDetectorTitle));
        EXPECT_EQ(s.at(c.pages - 1, 90, 350), lineText(lang::PrintDetectorColumn1));
        // Index 1 is the second page, which begins with detector 71 in both longer cases. Numbers
        // are padded to three places, hence the leading blank.
        if (c.pages > 1) {
            EXPECT_TRUE(s.at(1, 90, 450).startsWith(" 71"));
        }
    }
}

// Type 5 (offline images: the banks 2..4): the count's high byte in bank 3, lines from 256 on in
// bank 2, the cameras' high bytes in the extension records of banks 3 and 4 (camera 700 = BC in
// the record, 02 in its extension).
TEST(AlarmPrintedDetectorList, Type5PrintsFullCountsAndCameraNumbers) {
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    ImageFiles files(root);
    files.create();
    VirtualClock clock;
    SilentLinkUi ui;
    // The factory yields no serial device, so whatever the list prints has to come from the image
    // files under root.
    MatrixLink link(clock, [] { return std::unique_ptr<SerialDevice>(); }, ui, root);
    link.OfflineMode = true;
    link.OfflineImageLoaded = true;
    files.poke(1, mem::MatrixTypeAddr, 5);
    link.setMatrixType(5);
    // The low byte is 44, and the 1 in bank 3 adds 256 to make 300. Reading the low byte alone
    // would give a list of 44 lines.
    files.poke(1, ListDetectorCountAddr, 300 - 256);
    files.poke(3, ListDetectorCountAddr, 1);
    files.poke(1, mem::DetectorGroups + 1, 0xBC);
    files.poke(3, mem::DetectorGroups + 1, 0x02);
    files.poke(1, mem::DetectorGroups + 2, 5);
    const int line300 = mem::DetectorGroups + 8 * (300 - 256);
    files.poke(2, line300, 0x03);      // active, break contact
    files.poke(2, line300 + 4, 0xE7);  // camera 4
    files.poke(4, line300 + 4, 0x03);  //   + 3 x 256 = 999
    RecordingSheet sheet;
    MatrixAccess access(link);
    ParameterLists lists(sheet, access, lineText);
    ASSERT_TRUE(lists.printDetectors());
    ASSERT_EQ(sheet.pages.size(), 5u) << "300 lines, 70 a page";
    EXPECT_EQ(sheet.at(0, 1160, 450), "700");
    EXPECT_EQ(sheet.at(0, 1285, 450), "5");
    const size_t last = sheet.pages.size() - 1;
    const int row = 450 + 50 * (300 - 4 * 70 - 1);
    EXPECT_EQ(sheet.at(last, 90, row), "300" + lineText(lang::PrintLineBreak));
    EXPECT_EQ(sheet.at(last, 1535, row), "999");
    EXPECT_EQ(sheet.at(last, 1160, row), "---");
}

TEST_F(PrintedListRows, NoDetectorLinesPrintNoPage) {
    detectors(0, 4);
    // An empty list counts as success: the result is true although startPage was never called.
    ASSERT_TRUE(lists.printDetectors());
    EXPECT_TRUE(sheet.pages.empty());
}

TEST_F(PrintedListRows, ScuListOfACountOfZeroCoversTenCameras) {
    sim.poke(1, mem::CameraCountAddr, 0);
    // The camera table has two bytes per camera, so camera n starts at 2 x (n - 1): offset 4 for
    // camera 3 and 12 for camera 7. The SCU addresses take one byte per camera, which puts camera
    // 7 at offset 6.
    sim.poke(1, mem::CameraTable + 2 * 2, 0x02 | 0x08);  // camera 3: SCU, position, address 0
    sim.poke(1, mem::CameraTable + 2 * 6, 0x02 | 0x04);  // camera 7: SCU at address 40, electronic only
    sim.poke(1, mem::ScuAddresses + 6, 40);
    // This camera would print an SCU row if the list ran past ten, and the row count below would
    // then be 11.
    sim.poke(1, mem::CameraTable + 2 * 10, 0x02);        // camera 11 lies beyond the list
    ASSERT_TRUE(lists.printScuAddresses());
    ASSERT_EQ(sheet.pages.size(), 1u);
    const std::vector<int> rows = sheet.heightsAt(0, 90, 450);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(sheet.at(0, 90, 450 + 9 * 50), "10");
    // Without the 0x02 bit a camera still keeps its row, with dashes in place of an address.
    EXPECT_EQ(sheet.at(0, 660, 450), "---");
    EXPECT_EQ(sheet.at(0, 660, 550), "3") << "address 0 prints the camera number";
    // Each flag column follows its own bit: 0x08 selects PrintScuFlag3 or dashes, 0x04 selects
    // between the On and Off texts of PrintScuFlag2.
    EXPECT_EQ(sheet.at(0, 1160, 550), lineText(lang::PrintScuFlag3));
    EXPECT_EQ(sheet.at(0, 1660, 550), lineText(lang::PrintScuFlag2Off));
    EXPECT_EQ(sheet.at(0, 660, 750), "40");
    EXPECT_EQ(sheet.at(0, 1160, 750), "---");
    EXPECT_EQ(sheet.at(0, 1660, 750), lineText(lang::PrintScuFlag2On));
}

TEST_F(PrintedListRows, BaseParameterListWithTerminalTable) {
    sim.poke(1, mem::CameraCountAddr, 64);
    sim.poke(1, mem::MonitorCountAddr, 8);
    sim.poke(1, ListSignalTestAddr, 1);
    sim.poke(1, ListTopTerminalAddr, 6);
    // The offset into the table is the terminal number itself, counted from 0: offset 2 prints as
    // terminal 2, offset 9 as terminal 9.
    sim.poke(1, mem::TerminalOutputs + 2, 5);
    sim.poke(1, mem::TerminalOutputs + 9, 12);
    sim.poke(1, ListDisplayModeAddr, 6);
    ASSERT_TRUE(lists.printBaseParameters());
    ASSERT_EQ(sheet.pages.size(), 1u);
    EXPECT_EQ(sheet.at(0, 90, 250), lineText(lang::PrintBaseTitle));
    EXPECT_EQ(sheet.at(0, 90, 350), lineText(lang::PrintCameras) + " 64");
    EXPECT_EQ(sheet.at(0, 90, 400), lineText(lang::PrintMonitors) + " 8");
    EXPECT_EQ(sheet.at(0, 90, 450), lineText(lang::PrintSignalTestOn));
    EXPECT_EQ(sheet.at(0, 90, 650), lineText(917) + " 6" + lineText(918));
    EXPECT_EQ(sheet.at(0, 90, 750), lineText(lang::PrintTerminalHeading));
    // Terminals without an output take no row, so 2 and 9 stand directly below each other. Numbers
    // are padded to two places, as in " 5" against "12". Terminal 9 prints although the top
    // address is 6, so that address does not cut the table off.
    EXPECT_EQ(sheet.at(0, 90, 850), lineText(920) + " 2" + lineText(921) + " 5" + lineText(922));
    EXPECT_EQ(sheet.at(0, 90, 900), lineText(920) + " 9" + lineText(921) + "12" + lineText(922));
    // What follows the table moves with its length: the last terminal row is at 900, this text at
    // 1000 and the closing rule at 1100.
    EXPECT_EQ(sheet.at(0, 90, 1000), lineText(lang::PrintDisplayMode4));
    EXPECT_EQ(sheet.lines[0], (std::vector<int>{550, 1100}));
}

TEST_F(PrintedListRows, TopTerminalAddressTexts) {
    struct Case {
        int top;
        QString text;
    };
    // The values 0 and 1 have texts of their own, 20 still gets the text around a number, and 21
    // prints as the bare number.
    for (const Case& c : {Case{0, lineText(915)}, Case{1, lineText(916)}, Case{20, lineText(917) + " 20" + lineText(918)},
                          Case{21, "21"}}) {
        SCOPED_TRACE(c.top);
        sim.poke(1, ListTopTerminalAddr, static_cast<uint8_t>(c.top));
        RecordingSheet s;
        MatrixAccess a(*link);
        ParameterLists l(s, a, lineText);
        ASSERT_TRUE(l.printBaseParameters());
        EXPECT_EQ(s.at(0, 90, 650), c.text);
        // A top address of 0 drops the terminal table altogether, and the closing rule moves up to
        // 750. From 1 on the table is there, and with no output set it holds one line saying so.
        if (c.top == 0) {
            EXPECT_EQ(s.lines[0], (std::vector<int>{550, 750})) << "no terminal table";
        } else {
            EXPECT_EQ(s.at(0, 90, 850), lineText(lang::PrintNoTerminal));
        }
    }
}

// --- camera texts -----------------------------------------------------------------------------

QString latin1(const QByteArray& b) { return QString::fromLatin1(b); }

TEST(PrintedListText, RecordsSplitIntoLinesOfAtMost24Characters) {
    struct Case {
        const char* name;
        QByteArray record;
        QStringList lines;
    };
    const QByteArray head("\x03\x04\x00\x32", 4);
    // Thirty letters split into 24 and 6. A text of exactly 24 followed by 0xFF must not gain an
    // empty second line, while two zero bytes in a row do make one. Of thirteen lines the last is
    // dropped. In a literal such as "1\0002" the escape takes three octal digits, so the 2 after
    // it is a character.
    const Case cases[] = {
        {"two lines", head + QByteArray("Tor 1\0Einfahrt\xFF", 15), {"Tor 1", "Einfahrt"}},
        {"a full line runs on", head + QByteArray(30, 'A') + QByteArray("\xFF", 1), {QString(24, 'A'), "AAAAAA"}},
        {"a full last line ends at the 0xFF", head + QByteArray(24, 'B') + QByteArray("\xFF", 1), {QString(24, 'B')}},
        {"a blank line", head + QByteArray("A\0\0B\xFF", 5), {"A", "", "B"}},
        {"no 0xFF within the record", head + QByteArray("XY", 2), {"XY"}},
        {"at most twelve lines", head + QByteArray("1\0002\0003\0004\0005\0006\0007\0008\0009\000a\000b\000c\000d\xFF", 27),
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CameraTextEntry e = cameraTextEntry(c.record, latin1);
        EXPECT_TRUE(e.present);
        EXPECT_EQ(e.lines, c.lines);
        EXPECT_EQ(e.hOffset, 3);
        EXPECT_EQ(e.vOffset, 4);
        EXPECT_TRUE(e.alarmDisplayOff);
        EXPECT_EQ(e.alarmLine, 3);
    }
    // Four header bytes and the closing 0xFF leave no room for a text character, so such a record
    // counts as no text.
    EXPECT_FALSE(cameraTextEntry(QByteArray("\x01\x02\x00\x00\xFF", 5), latin1).present) << "5 bytes or fewer";
}

TEST_F(PrintedListRows, TextRecordsAreFoundThroughThePointerTable) {
    // Pointers are stored high byte first, two bytes per camera. A record has no length of its
    // own: it ends where the next camera's pointer begins, so each camera tested also needs the
    // pointer after it.
    auto pointer = [this](int camera, int address) {
        sim.poke(1, mem::CameraTextPointers + 2 * (camera - 1), static_cast<uint8_t>(address >> 8));
        sim.poke(1, mem::CameraTextPointers + 2 * (camera - 1) + 1, static_cast<uint8_t>(address));
    };
    const QByteArray record("\x01\x02\x00\x10Gate\0Yard\xFF", 14);
    for (int k = 0; k < record.size(); ++k)
        sim.poke(1, 0xDF8D + k, static_cast<uint8_t>(record[k]));
    pointer(1, 0xDF8D);
    // Camera 1 thus has 14 bytes: four of header, "Gate", a zero byte, "Yard" and the 0xFF. Camera
    // 2 has a single byte.
    pointer(2, 0xDF8D + 14);
    pointer(3, 0xDF8D + 14 + 1);  // camera 2: the empty text 0xFF
    pointer(4, 0x0000);           // damaged: camera 3's pointers run backwards
    pointer(5, 0xFFF0);           // damaged: camera 4's record would be 65520 bytes
    CameraTextEntry e = readCameraTextEntry(access, 1, latin1);
    EXPECT_TRUE(e.present);
    EXPECT_EQ(e.lines, (QStringList{"Gate", "Yard"}));
    EXPECT_EQ(e.alarmLine, 1);
    EXPECT_FALSE(readCameraTextEntry(access, 2, latin1).present);
    EXPECT_FALSE(readCameraTextEntry(access, 3, latin1).present);
    // Which lines the damaged record yields is left open. What counts is that the read does not
    // fail and that the number of lines stays within the limit.
    e = readCameraTextEntry(access, 4, latin1);
    EXPECT_FALSE(access.failed()) << "a damaged pointer reads no more than one record";
    EXPECT_LE(e.lines.size(), MaxTextLines);
}

// A source of camera texts without a matrix: camera n has n lines unless listed.
class PrintedListTexts : public ::testing::Test {
protected:
    // The link gets no device, so the texts can come from nowhere but the entries map.
    PrintedListTexts() : link(clock, [] { return std::unique_ptr<SerialDevice>(); }, ui) {}
    // Notes each request in asked before answering, so a test can check which cameras were read
    // and in what order. A camera missing from the map gets a default entry. The function captures
    // this and must not outlive the fixture.
    CameraTextSource source() {
        return [this](int camera) {
            asked.push_back(camera);
            auto it = entries.find(camera);
            return it != entries.end() ? it->second : CameraTextEntry{};
        };
    }
    static CameraTextEntry text(int lines, int alarmLine = 0) {
        CameraTextEntry e;
        e.present = true;
        e.hOffset = 2;
        e.vOffset = 9;
        e.alarmLine = alarmLine;
        for (int i = 1; i <= lines; ++i)
            e.lines << QStringLiteral("line %1").arg(i);
        return e;
    }
    // Clock and ui must stay above link, and link above access, since each is handed to the
    // constructor of a later member.
    VirtualClock clock;
    SilentLinkUi ui;
    MatrixLink link;
    MatrixAccess access{link};
    RecordingSheet sheet;
    ParameterLists lists{sheet, access, lineText};
    std::map<int, CameraTextEntry> entries;
    std::vector<int> asked;
};

TEST_F(PrintedListTexts, RowsOfATextAndTheSeparatorSpacing) {
    entries[4] = text(2, 2);
    // Camera 5 has no text: only the separator spacing.
    entries[6] = text(1);
    ASSERT_TRUE(lists.printCameraTexts(4, 6, source()));
    EXPECT_EQ(asked, (std::vector<int>{4, 5, 6})) << "the first page begins with the range's first camera";
    ASSERT_EQ(sheet.pages.size(), 1u);
    EXPECT_EQ(sheet.at(0, 90, 250), lineText(lang::PrintColumnCamera));
    EXPECT_EQ(sheet.at(0, 90, 350), "4:");
    EXPECT_EQ(sheet.at(0, 1500, 350), "2/9");
    EXPECT_EQ(sheet.at(0, 2100, 350), lineText(lang::PrintAlarmOn));
    EXPECT_EQ(sheet.at(0, 600, 350), "line 1");
    EXPECT_EQ(sheet.at(0, 600, 400), "line 2");
    // The alarm line is 2, so its mark stands at the height of the second line, 400, in the camera
    // column.
    EXPECT_EQ(sheet.at(0, 90, 400), lineText(lang::PrintAlarmLineMark));
    // Camera 4 ends at 450: a separator at 500, next row 550; camera 5 (no text): 600 and 650;
    // camera 6 at 650, its separator at 750.
    EXPECT_EQ(sheet.lines[0], (std::vector<int>{300, 500, 600, 750}));
    EXPECT_EQ(sheet.at(0, 90, 650), "6:");
}

TEST_F(PrintedListTexts, BisBelowVonPrintsNothing) {
    entries[3] = text(1);
    // The result is still true: an empty range is no failure, and neither a page nor a text is
    // asked for.
    ASSERT_TRUE(lists.printCameraTexts(5, 3, source()));
    EXPECT_TRUE(sheet.pages.empty());
    EXPECT_TRUE(asked.empty());
}

TEST_F(PrintedListTexts, ATextSplitAcrossPagesCarriesTheContinuationMark) {
    // Cameras 1..22 with one line take 3 rows each (66 rows); camera 23's twelve lines then
    // break inside its text.
    for (int j = 1; j <= 22; ++j)
        entries[j] = text(1);
    entries[23] = text(12, 11);
    ASSERT_TRUE(lists.printCameraTexts(1, 23, source()));
    ASSERT_EQ(sheet.pages.size(), 2u);
    // Camera 23 starts at row 66: height 3650; its lines go to 3650..3850 (5 lines), then
    // 3900 passes 3858 and the sixth line opens page 2.
    EXPECT_EQ(sheet.at(0, 90, 3650), "23:");
    EXPECT_EQ(sheet.at(0, 600, 3850), "line 5");
    EXPECT_EQ(sheet.at(1, 500, 120), "RAHMEN");
    EXPECT_EQ(sheet.at(1, 90, 250), lineText(lang::PrintColumnCamera)) << "headings on the new page";
    EXPECT_EQ(sheet.at(1, 90, 350), "23(a):");
    EXPECT_EQ(sheet.at(1, 600, 350), "line 6");
    EXPECT_EQ(sheet.at(1, 600, 650), "line 12");
    EXPECT_EQ(sheet.at(1, 90, 600), lineText(lang::PrintAlarmLineMark));
}

TEST_F(PrintedListTexts, AFailingPrinterStopsTheList) {
    entries[1] = text(1);
    sheet.refusePage = true;
    EXPECT_FALSE(lists.printCameraTexts(1, 2, source()));
    // The page is started before the first text is fetched, so a refusal there costs no read.
    EXPECT_TRUE(asked.empty());
}

// --- printed through the dialog into PDF files --------------------------------------------------

QString pdfText(const QString& path) {
    QByteArray out;
    // With -layout, texts side by side on the sheet stay on one output line, which the searches
    // across columns rely on. A failed run gives an empty text, so a check that something is
    // absent needs one beside it that something is present.
    if (!runPoppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}, &out))
        return {};
    // Ligatures of the PDF font come back as single characters.
    return QString::fromUtf8(out).replace(QChar(0xFB00), QStringLiteral("ff"));
}

// Runs the real dialog against a printer that writes to a file. A test first calls online() or
// create(), then ready(), sets action and presses BitBtn17; action then operates the dialog.
class PrintedListDialog : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        pdf = root + "list.pdf";
    }
    // Needs the window and the state, so it comes after online() or create(). The handler looks at
    // action when the dialog appears, which lets a test set it later or replace it between two
    // presses.
    void ready() {
        registerEditors(*window);
        tick();
        state.Printer->printToFile(pdf);
        prompts.onDialog = [this](QDialog& d) {
            if (d.objectName() == "Print_dlg" && action)
                action(d);
        };
    }
    template <class T>
    static T* get(QDialog& d, const QString& name) {
        // A wrong name is reported with the name itself, ahead of the null pointer reaching the
        // caller.
        T* w = d.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << qPrintable(name);
        return w;
    }
    static void check(QDialog& d, std::initializer_list<const char*> boxes) {
        // Clearing all four first makes the result independent of what the dialog ticks by itself;
        // an empty list leaves nothing ticked.
        for (const char* name : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"})
            get<QCheckBox>(d, name)->setChecked(false);
        for (const char* name : boxes)
            get<QCheckBox>(d, name)->setChecked(true);
    }
    QString pdf;
    std::function<void(QDialog&)> action;
};

TEST_F(PrintedListDialog, OnlineListsGoIntoOnePdfPageByPage) {
    // A count of 0 makes the SCU list cover ten cameras, which still fit on one page.
    sim.poke(1, mem::CameraCountAddr, 0);
    sim.poke(1, ListDetectorCountAddr, 71);
    sim.poke(1, ListResetBaseTimeAddr, 4);
    sim.poke(1, mem::DetectorGroups, 0x53);
    sim.poke(1, mem::DetectorGroups + 5, 0x85);
    online();
    ready();
    action = [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Systemanalyse:");
        check(d, {"CheckBox1", "CheckBox4", "CheckBox2"});
        get<QPushButton>(d, "BitBtn1")->click();
        get<QPushButton>(d, "OKBtn")->click();
    };
    // A value that would not stay by chance if the counter were set anew.
    window->SecondCounter = 5;
    window->EditorButtonClick("BitBtn17");
    ASSERT_EQ(prompts.dialogs, std::vector<QString>{"Print_dlg"});
    EXPECT_TRUE(prompts.messages.empty()) << qPrintable(prompts.messages.empty() ? QString() : prompts.messages[0]);
    EXPECT_EQ(window->SecondCounter, 5) << "the printed lists do not ask for a clock read";
    // Base parameters (1 page), 71 detectors (2 pages), SCU addresses of 10 cameras (1 page).
    EXPECT_EQ(pdfInfo(pdf).pages, 4);
    const QString text = pdfText(pdf);
    EXPECT_EQ(text.count(state.Texts.line(lang::PrintHeader)), 4) << "a header on every page";
    EXPECT_TRUE(text.contains(state.Texts.line(lang::PrintBaseTitle)));
    EXPECT_TRUE(text.contains(state.Texts.line(lang::PrintLineBreak).trimmed()));
    EXPECT_TRUE(text.contains("nach 20" + state.Texts.line(lang::PrintResetSuffix))) << qPrintable(text.left(2000));
    // pdftotext closes up the blanks of the areas: "1 - 3 - - - - 8 " reads "1-3----8".
    EXPECT_TRUE(QString(text).remove(' ').contains("aktiv,Öffner1-3----8")) << qPrintable(text.left(1500));
    // The 71 detectors need two pages, each with the title.
    EXPECT_EQ(text.count(state.Texts.line(lang::PrintDetectorTitle)), 2);
    EXPECT_TRUE(text.contains(state.Texts.line(lang::PrintScuTitle)));
}

TEST_F(PrintedListDialog, FrenchFileCaptionsThePrintButtonAndTheResetTime) {
    // The file has to lie in root before the program starts, as the check of LanguageFilePath
    // below shows.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DATA_DIR "/dm_fr.txt"), root + "dm_fr.txt"));
    settings({{rec::Language, "franzoes"}});
    sim.poke(1, ListDetectorCountAddr, 1);
    sim.poke(1, ListResetBaseTimeAddr, 4);
    sim.poke(1, mem::DetectorGroups, 0x53);
    online();
    ready();
    ASSERT_EQ(state.LanguageFilePath, root + "dm_fr.txt");
    // Loaded separately to prove that the two captions differ; otherwise a button still in German
    // could pass for French.
    LanguageText german;
    ASSERT_TRUE(german.load(root + "dm_dt.txt"));
    const QString french = state.Texts.line(lang::PrintButton);
    ASSERT_FALSE(french.isEmpty());
    ASSERT_NE(french, german.line(lang::PrintButton));
    // Capturing the local texts by reference works because the dialog runs within the
    // EditorButtonClick call below.
    action = [&](QDialog& d) {
        EXPECT_EQ(get<QPushButton>(d, "BitBtn1")->text(), french);
        check(d, {"CheckBox4"});
        get<QPushButton>(d, "BitBtn1")->click();
        get<QPushButton>(d, "OKBtn")->click();
    };
    window->EditorButtonClick("BitBtn17");
    ASSERT_EQ(prompts.dialogs, std::vector<QString>{"Print_dlg"});
    EXPECT_TRUE(prompts.messages.empty()) << qPrintable(prompts.messages.empty() ? QString() : prompts.messages[0]);
    const QString text = pdfText(pdf);
    const QString after = state.Texts.line(lang::PrintResetAfter);
    // If this line were empty, the list would fall back to the German "nach " and the check for
    // the French word would prove nothing.
    ASSERT_FALSE(after.isEmpty());
    EXPECT_TRUE(text.contains(after + "20" + state.Texts.line(lang::PrintResetSuffix))) << qPrintable(text.left(2000));
    EXPECT_FALSE(text.contains("nach 20")) << qPrintable(text.left(2000));
}

TEST_F(PrintedListDialog, ARangeWithBisBelowVonStartsNoJob) {
    ImageFiles(root).create();
    ASSERT_TRUE(create());
    link->OfflineImageLoaded = true;
    ready();
    action = [](QDialog& d) {
        check(d, {"CheckBox3"});
        get<QSpinBox>(d, "SpinEdit1")->setValue(9);
        get<QSpinBox>(d, "SpinEdit2")->setValue(4);
        get<QPushButton>(d, "BitBtn1")->click();
        get<QPushButton>(d, "OKBtn")->click();
    };
    window->EditorButtonClick("BitBtn17");
    ASSERT_EQ(prompts.dialogs, std::vector<QString>{"Print_dlg"});
    EXPECT_EQ(prompts.messages, std::vector<QString>{state.Texts.line(lang::PrintNothingChecked)}) << "says so";
    // No file at all means that the print job was never begun, not merely that it had no pages.
    EXPECT_FALSE(QFileInfo::exists(pdf));
    // Nothing ticked at all: the same.
    prompts.messages.clear();
    action = [](QDialog& d) {
        check(d, {});
        get<QPushButton>(d, "BitBtn1")->click();
        get<QPushButton>(d, "OKBtn")->click();
    };
    window->EditorButtonClick("BitBtn17");
    EXPECT_EQ(prompts.messages, std::vector<QString>{state.Texts.line(lang::PrintNothingChecked)});
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(PrintedListDialog, CameraTextsOfflineWithAContinuationInThePdf) {
    ImageFiles img(root);
    img.create();
    ASSERT_TRUE(create());
    link->OfflineImageLoaded = true;
    ready();
    action = [](QDialog& d) {
        // The cast reaches the cameraTexts member, through which the test supplies its own texts
        // in place of those in the images.
        auto& dlg = static_cast<TPrint_dlg&>(d);
        // Cameras 2..23: a line each, camera 24 twelve lines that break across the page.
        dlg.cameraTexts = [](int camera) {
            CameraTextEntry e;
            e.present = true;
            // The 22 cameras before it take three rows each, 66 in all, so camera 24 starts at
            // 3650 and has room for five of its twelve lines.
            const int lines = camera == 24 ? 12 : 1;
            for (int i = 1; i <= lines; ++i)
                e.lines << QStringLiteral("Kamera %1 Zeile %2").arg(camera).arg(i);
            return e;
        };
        check(d, {"CheckBox3"});
        get<QSpinBox>(d, "SpinEdit1")->setValue(2);
        get<QSpinBox>(d, "SpinEdit2")->setValue(24);
        get<QPushButton>(d, "BitBtn1")->click();
        get<QPushButton>(d, "OKBtn")->click();
    };
    window->EditorButtonClick("BitBtn17");
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(pdfInfo(pdf).pages, 2);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("24(a):")) << qPrintable(text);
    EXPECT_TRUE(text.contains("Kamera 24 Zeile 12"));
    // The blank after the 1 keeps cameras 10 to 19 from matching.
    EXPECT_FALSE(text.contains("Kamera 1 Zeile")) << "the range begins at 2";
}

// The printed list reads the text bytes in the matrix's code page (850 here), as the camera
// text dialog does: 0x81 is ü, 0x84 ä, 0xE1 ß; Latin-1 would print control codes and "á".
TEST_F(PrintedListDialog, CameraTextsPrintInTheMatrixCodePage) {
    // The literal is cut after \x81 and \xE1 because a hex escape swallows every hex digit that
    // follows, and the c and e of the text are such digits. The length 32 is given since the
    // record contains zero bytes.
    const QByteArray record("\x01\x02\x00\x00" "Br\x81" "cke Stra\xE1" "e\0Einfahrt S\x84" "ge\xFF", 32);
    auto pointer = [this](int camera, int address) {
        sim.poke(1, mem::CameraTextPointers + 2 * (camera - 1), static_cast<uint8_t>(address >> 8));
        sim.poke(1, mem::CameraTextPointers + 2 * (camera - 1) + 1, static_cast<uint8_t>(address));
    };
    for (int k = 0; k < record.size(); ++k)
        sim.poke(1, 0xDF8D + k, static_cast<uint8_t>(record[k]));
    pointer(1, 0xDF8D);
    pointer(2, 0xDF8D + record.size());
    online();
    ready();
    // Marks where the print begins on the wire, so reads made while going online or opening the
    // dialog are not counted.
    size_t from = 0;
    action = [&](QDialog& d) {
        check(d, {"CheckBox3"});
        get<QSpinBox>(d, "SpinEdit1")->setValue(1);
        get<QSpinBox>(d, "SpinEdit2")->setValue(2);
        from = dev->wire.size();
        get<QPushButton>(d, "BitBtn1")->click();
        get<QPushButton>(d, "OKBtn")->click();
    };
    window->EditorButtonClick("BitBtn17");
    EXPECT_TRUE(prompts.messages.empty());
    // The pointer table in one read (0x9A00, 512 bytes) for the whole list, then each record.
    int tableReads = 0;
    // Counts the reads that start within the 512 bytes of the table. Fetching the pointers anew
    // for each of the two cameras would give more than one.
    for (int a : addressesOf(transfersOn(dev->wire, from), 'R'))
        tableReads += a >= 0x9A00 && a < 0x9C00;
    EXPECT_EQ(tableReads, 1);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Brücke Straße"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Einfahrt Säge"))) << qPrintable(text);
}

TEST_F(PrintedListDialog, AFailedReadStopsThePrintWithAMessage) {
    online();
    ready();
    action = [this](QDialog& d) {
        check(d, {"CheckBox1"});
        // The matrix falls silent just for the click that prints, since the list is read inside
        // that click. It answers again before the dialog is closed.
        sim.setSilent(true);
        get<QPushButton>(d, "BitBtn1")->click();
        sim.setSilent(false);
        get<QPushButton>(d, "OKBtn")->click();
    };
    window->EditorButtonClick("BitBtn17");
    // Exactly one message: the print stops at the failure instead of reporting each further read.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].contains("Verbindung")) << qPrintable(prompts.messages[0]);
    EXPECT_FALSE(QFileInfo::exists(pdf)) << "nothing was read, nothing printed";
}

}  // namespace
