/*
 * Turns bytes from the matrix into printed rows: the ParameterLists methods read, decode and draw
 * through a ListSheet, and PrinterSheet passes those calls on to the virtual page. The base,
 * detector and SCU lists finish their reads before opening a page, so a failed read leaves no page
 * of theirs; the camera text list fetches one entry at a time and can stop midway. Read failures
 * collect in the shared MatrixAccess and are checked after a group of reads. Pages open through
 * newPage, which leaves underlining on until the headings or the list switch it off.
 */
#include "editors/print/print_lists.h"

#include "common/language_lines.h"
#include "editors/alarms/alarm_csv.h"

#include <QFont>
#include <QPainter>
#include <algorithm>

namespace kx {

// --- printer sheet ------------------------------------------------------------------------------

PrinterSheet::PrinterSheet(VirtualPage& page, QString header, QDateTime now)
    : page_(page), header_(std::move(header)), now_(std::move(now)) {}

// The reason for a failed start is kept in error_, which error() hands out after the list has
// returned false.
bool PrinterSheet::startPage() { return page_.startPage(&error_); }
// Header and time are those given at construction, so the pages of a long print all carry the same
// time.
void PrinterSheet::Rahmen() { page_.Rahmen(header_, now_); }
void PrinterSheet::Drucke(int x, int y, const QString& text) { page_.Drucke(x, y, text); }
void PrinterSheet::Querlinie(int y) { page_.Querlinie(y); }

void PrinterSheet::setUnderline(bool on) {
    // Works on a copy of the painter's font and sets it back, so size and family stay as Rahmen
    // left them.
    QFont f = page_.painter().font();
    f.setUnderline(on);
    page_.painter().setFont(f);
}

// --- camera text records ----------------------------------------------------------------------

CameraTextEntry cameraTextEntry(const QByteArray& record, const TextLineDecoder& decode) {
    CameraTextEntry e;
    // Bytes 0 to 3 are settings and the text starts at byte 4; the size check also covers the
    // fixed accesses below.
    if (record.size() <= 5)
        return e;
    auto at = [&record](int i) { return static_cast<uint8_t>(record[i]); };
    e.present = true;
    e.hOffset = at(0);
    e.vOffset = at(1);
    e.alarmDisplayOff = at(3) & 0x02;
    e.alarmLine = at(3) >> 4;
    int i = 4;
    const int n = static_cast<int>(record.size());
    // Each pass either consumes a byte or meets the 0xFF, so the loop ends on any record. Empty
    // lines are kept, because alarmLine counts them too. The bytes A, B, 0x00, C, 0xFF give the
    // two lines "AB" and "C".
    while (i < n && static_cast<int>(e.lines.size()) < MaxTextLines) {
        QByteArray line;
        bool ended = false;       // the 0xFF
        bool terminated = false;  // a 0x00 ended the line
        while (i < n && line.size() < TextLineWidth) {
            const uint8_t b = at(i);
            // The 0xFF is not consumed, but a 0x00 is stepped over so that the next line starts
            // behind it.
            if (b == 0xFF) {
                ended = true;
                break;
            }
            ++i;
            if (b == 0x00) {
                terminated = true;
                break;
            }
            line.append(static_cast<char>(b));
        }
        // A full line needs no 0x00; a 0xFF right after it ends the text.
        if (!terminated && i < n && at(i) == 0xFF)
            ended = true;
        e.lines.append(decode(line));
        if (ended)
            break;
    }
    return e;
}

CameraTextEntry readCameraTextEntry(MatrixAccess& mem, int camera, const TextLineDecoder& decode) {
    // Four bytes are this camera's pointer and the next one.
    const QByteArray p = mem.read(mem::CameraTextPointers + 2 * (camera - 1), 4);
    if (mem.failed())
        return {};
    // Pads the front with zeros so that the pointers sit where the table version looks for them.
    // For camera 3, four zero bytes precede the four read ones, and the lookup at offset 4 finds
    // them; the padding itself is not read.
    return readCameraTextEntry(mem, QByteArray(2 * (camera - 1), '\0') + p, camera, decode);
}

CameraTextEntry readCameraTextEntry(MatrixAccess& mem, const QByteArray& pointers, int camera, const TextLineDecoder& decode) {
    const int at = 2 * (camera - 1);
    // Both pointers must lie within the table, so a short or empty table gives an absent entry.
    // The camera number must be at least 1, as a smaller one would make the offset negative.
    if (at + 4 > pointers.size())
        return {};
    // The casts to uint8_t matter: a plain char of 0x80 or more may be negative and would spoil
    // the sum of high and low byte.
    auto word = [&pointers](int i) { return static_cast<uint8_t>(pointers[i]) << 8 | static_cast<uint8_t>(pointers[i + 1]); };
    const int start = word(at);
    const int next = word(at + 2);
    const int d = next - start;
    // A distance of 5 or less has no text, and pointers in falling order give a negative distance,
    // so both end here. Pointers 0x9C00 and 0x9C14 are 20 apart, and 21 bytes are read.
    if (d <= 5)
        return {};
    // Damaged pointers can be far apart: a record is never longer than 105 bytes, and memory
    // ends at 0xFFFF.
    const int count = std::min({d + 1, MaxTextRecord, 0x10000 - start});
    const QByteArray record = mem.read(start, count);
    if (mem.failed())
        return {};
    CameraTextEntry e = cameraTextEntry(record, decode);
    e.present = true;
    return e;
}

// --- lists ------------------------------------------------------------------------------------

ParameterLists::ParameterLists(ListSheet& sheet, MatrixAccess& mem, Text text)
    : sheet_(sheet), mem_(mem), text_(std::move(text)) {}

bool ParameterLists::newPage() {
    if (!sheet_.startPage())
        return false;
    sheet_.Rahmen();
    return true;
}

namespace {
constexpr int PageFull = VirtualPage::PageFullHeight;
QString number(int v) { return QString::number(v); }
}  // namespace

bool ParameterLists::rowsOnPages(int count, const std::function<void()>& headings,
                                 const std::function<void(int entry, int height)>& row) {
    // A page is full once a row has passed the page-full height; the next entry starts a new
    // page with the frame and the headings.
    bool pageFull = true;
    // Counts rows on the current page only; row 0 is at height 450 and row 3 at 600.
    int rowOnPage = 0;
    for (int j = 1; j <= count; ++j) {
        // Opening the page only when an entry needs it means that a count of 0 prints no page and
        // a last row that fills a page is not followed by an empty one.
        if (pageFull) {
            if (!newPage())
                return false;
            // Runs while the font is still underlined from the frame; headings must switch that
            // off or the rows come out underlined as well.
            headings();
            rowOnPage = 0;
            pageFull = false;
        }
        const int height = rowOnPage * 50 + 450;
        row(j, height);
        ++rowOnPage;
        // Tested after drawing, so the row that passes the limit still belongs to this page.
        if (height > PageFull)
            pageFull = true;
    }
    return true;
}

bool ParameterLists::printBaseParameters() {
    const QByteArray counts = mem_.read(mem::CameraCountAddr, 2);
    const uint8_t signalTest = mem_.readByte(ListSignalTestAddr);
    const uint8_t top = mem_.readByte(ListTopTerminalAddr);
    QByteArray terminals;
    uint8_t displayMode = 0;
    // With no top terminal set, the terminal bytes and the display mode are not used below, so
    // they are not read.
    if (top != 0) {
        terminals = mem_.read(mem::TerminalOutputs, 11);
        displayMode = mem_.readByte(ListDisplayModeAddr);
    }
    // Must come before counts and terminals are indexed, since a failed read may not have
    // delivered their bytes.
    if (readFailed())
        return false;

    if (!newPage())
        return false;
    sheet_.Drucke(90, 250, text_(lang::PrintBaseTitle));
    sheet_.setUnderline(false);
    sheet_.Drucke(90, 350, text_(lang::PrintCameras) + QLatin1Char(' ') + number(static_cast<uint8_t>(counts[0])));
    sheet_.Drucke(90, 400, text_(lang::PrintMonitors) + QLatin1Char(' ') + number(static_cast<uint8_t>(counts[1])));
    sheet_.Drucke(90, 450, text_(signalTest != 0 ? lang::PrintSignalTestOn : lang::PrintSignalTestOff));
    // Underlines just the top terminal text; it is switched off again right after.
    sheet_.setUnderline(true);
    sheet_.Querlinie(550);
    QString topText;
    if (top == 0)
        topText = text_(lang::PrintTopTerminal0);
    else if (top == 1)
        topText = text_(lang::PrintTopTerminal1);
    else if (top <= 20)
        topText = text_(lang::PrintTopTerminalPrefix) + QLatin1Char(' ') + number(top) + text_(lang::PrintTopTerminalSuffix);
    else
        topText = number(top);
    sheet_.Drucke(90, 650, topText);
    sheet_.setUnderline(false);
    // Running height of the terminal block. With two terminals listed, the heading is at 750, the
    // terminals at 850 and 900, the display mode at 1000 and the closing line at 1100. Even ten
    // terminals end at 1500, so one page is enough.
    int height = 750;
    if (top != 0) {
        bool listed = false;
        for (int k = 0; k < 10; ++k) {
            const int output = static_cast<uint8_t>(terminals[k]);
            // Output 0 means no entry for this terminal. The heading is held back until the first
            // entry that has one, and k is printed as the terminal's number, gaps included.
            if (output == 0)
                continue;
            if (!listed) {
                sheet_.Drucke(90, height, text_(lang::PrintTerminalHeading));
                height += 50;
                listed = true;
            }
            height += 50;
            sheet_.Drucke(90, height,
                          text_(lang::PrintTerminalPrefix) + QLatin1Char(' ') + number(k) + text_(lang::PrintTerminalMiddle) +
                              QStringLiteral("%1").arg(output, 2) + text_(lang::PrintTerminalSuffix));
        }
        height += 100;
        if (listed) {
            // Other display modes leave -1 and print no text, but the height still advances.
            int line = -1;
            if (displayMode == 0)
                line = lang::PrintDisplayMode0;
            else if (displayMode == 1)
                line = lang::PrintDisplayMode1;
            else if (displayMode == 4 || displayMode == 6)
                line = lang::PrintDisplayMode4;
            if (line >= 0)
                sheet_.Drucke(90, height, text_(line));
        } else {
            sheet_.Drucke(90, height, text_(lang::PrintNoTerminal));
        }
        height += 100;
    }
    sheet_.Querlinie(height);
    return true;
}

bool ParameterLists::printDetectors() {
    const MatrixLink& link = mem_.link();
    // The full count: on the second generation with its high byte in bank 3.
    const int n = storedDetectorLineCount(mem_);
    const int baseTime = mem_.readByte(ListResetBaseTimeAddr);
    if (readFailed())
        return false;
    if (n == 0)
        return true;
    // Lines 1..255 in bank 1, 256..510 in bank 2; on type 5 the cameras' high bytes lie in the
    // extension records at the same addresses in banks 3 and 4.
    auto readRecords = [this](int lines, int bank) {
        QByteArray r;
        constexpr int PerRead = 100;  // 800 bytes a read: pieces the link can carry
        // 255 lines are read as 100, 100 and 55. The loop stops at the first failed read, so the
        // result can be short; the check after all reads keeps the row code from indexing it.
        for (int first = 0; first < lines && !readFailed(); first += PerRead) {
            const int count = std::min(PerRead, lines - first);
            r += mem_.read(mem::DetectorGroups + DetectorRecordSize * first, DetectorRecordSize * count, bank);
        }
        return r;
    };
    const int low = std::min(n, 255);
    QByteArray records = readRecords(low, 1);
    if (n > 255)
        records += readRecords(n - 255, 2);
    QByteArray extensions;
    if (link.Type5Flag) {
        extensions = readRecords(low, 3);
        if (n > 255)
            extensions += readRecords(n - 255, 4);
    }
    if (readFailed())
        return false;

    auto headings = [this] {
        sheet_.Drucke(550, 240, text_(lang::PrintDetectorTitle));
        sheet_.Querlinie(300);
        sheet_.setUnderline(false);
        const int xs[5] = {90, 660, 1160, 1660, 2160};
        for (int c = 0; c < 5; ++c)
            sheet_.Drucke(xs[c], 350, text_(lang::PrintDetectorColumn1 + c));
        sheet_.Querlinie(400);
    };
    // A language file without the line still prints the design text.
    QString resetAfter = text_(lang::PrintResetAfter);
    if (resetAfter.isEmpty())
        resetAfter = QStringLiteral("nach ");
    // The captured buffers and pointers stay valid because rowsOnPages calls the row function only
    // before it returns.
    return rowsOnPages(n, headings, [&](int j, int height) {
        const auto* r = reinterpret_cast<const uint8_t*>(records.constData()) + DetectorRecordSize * (j - 1);
        const auto* ext = extensions.isEmpty()
                              ? nullptr
                              : reinterpret_cast<const uint8_t*>(extensions.constData()) + DetectorRecordSize * (j - 1);
        const int contact = r[0] & 0x03;
        // Bits 0..1 equal to 1 or 3 select make or break; 0 and 2 both print as off.
        const int stateLine = contact == 1 ? lang::PrintLineMake : contact == 3 ? lang::PrintLineBreak : lang::PrintLineOff;
        sheet_.Drucke(90, height, QStringLiteral("%1").arg(j, 3) + text_(stateLine));
        QString areas;
        // Bit a stands for area a + 1, with a dash for a clear bit: 0x05 gives "1 - 3 - - - - -".
        for (int a = 0; a < 8; ++a)
            areas += (r[5] >> a) & 1 ? QStringLiteral("%1 ").arg(a + 1) : QStringLiteral("- ");
        sheet_.Drucke(660, height, areas);
        // Four columns of up to three digits between 1160 and the next title at 1660.
        for (int c = 0; c < 4; ++c) {
            // A low byte of 44 with a high byte of 1 is camera 300. Without extension records only
            // the low byte counts, and 0 prints as dashes.
            const int camera = r[1 + c] + (ext ? 256 * ext[1 + c] : 0);
            sheet_.Drucke(DetectorCameraColumn + DetectorCameraStep * c, height,
                          camera ? number(camera) : QStringLiteral("---"));
        }
        sheet_.Drucke(1660, height, r[6] ? number(r[6]) : QStringLiteral("----"));
        sheet_.Drucke(2160, height,
                      r[0] < 16 ? QStringLiteral("----")
                                : resetAfter + number((r[0] / 16) * baseTime) + text_(lang::PrintResetSuffix));
    });
}

bool ParameterLists::printScuAddresses() {
    int count = mem_.readByte(mem::CameraCountAddr);
    // A stored count of 0 is listed as ten cameras, so this list always has rows.
    if (count == 0)
        count = 10;
    const QByteArray table = mem_.read(mem::CameraTable, 2 * count);
    const QByteArray addresses = mem_.read(mem::ScuAddresses, count);
    if (readFailed())
        return false;

    auto headings = [this] {
        sheet_.Drucke(550, 240, text_(lang::PrintScuTitle));
        sheet_.Querlinie(300);
        sheet_.setUnderline(false);
        sheet_.Drucke(90, 350, text_(lang::PrintColumnCamera));
        for (int c = 0; c < 3; ++c)
            sheet_.Drucke(660 + 500 * c, 350, text_(lang::PrintScuColumn2 + c));
        sheet_.Querlinie(400);
    };
    return rowsOnPages(count, headings, [&](int j, int height) {
        // The table has two bytes per camera and only the first is used here, while the addresses
        // take one byte each.
        const auto bits = static_cast<uint8_t>(table[2 * (j - 1)]);
        sheet_.Drucke(90, height, number(j));
        if (bits & 0x02) {
            const int address = static_cast<uint8_t>(addresses[j - 1]);
            // A stored address of 0 stands for the camera's own number: camera 7 with address 0
            // prints 7.
            sheet_.Drucke(660, height, number(address ? address : j));
            sheet_.Drucke(1160, height, bits & 0x08 ? text_(lang::PrintScuFlag3) : QStringLiteral("---"));
            sheet_.Drucke(1660, height, text_(bits & 0x04 ? lang::PrintScuFlag2On : lang::PrintScuFlag2Off));
        } else {
            sheet_.Drucke(660, height, QStringLiteral("---"));
        }
    });
}

bool ParameterLists::printCameraTexts(int from, int to, const CameraTextSource& source) {
    if (to < from)
        return true;
    // This list pages by itself instead of using rowsOnPages, because an entry takes as many rows
    // as it has text lines and can run over a page end.
    auto page = [this] {
        if (!newPage())
            return false;
        sheet_.setUnderline(false);
        sheet_.Drucke(90, 250, text_(lang::PrintColumnCamera));
        sheet_.Drucke(600, 250, text_(lang::PrintTextColumn));
        sheet_.Drucke(1500, 250, text_(lang::PrintTextOffsets));
        sheet_.Drucke(2100, 250, text_(lang::PrintTextAlarm));
        sheet_.Querlinie(300);
        return true;
    };
    bool pageFull = true;
    int row = 0;
    int height = 350;
    for (int j = from; j <= to; ++j) {
        if (pageFull) {
            if (!page())
                return false;
            row = 0;
            pageFull = false;
        }
        // row and height advance together, 50 units a row. A camera with two lines from 350 has
        // its separator at 500, and the next camera starts at 550, which is row 4.
        height = row * 50 + 350;
        const CameraTextEntry e = source(j);
        // The source returns no status of its own; its failed reads show up here only if it uses
        // this object's MatrixAccess.
        if (readFailed())
            return false;
        if (e.present) {
            // What goes at x 90 on a row: the camera number, and the alarm text mark beside it
            // when the alarm text begins on that row.
            QString left = QStringLiteral("%1:").arg(j);
            sheet_.Drucke(1500, height, QStringLiteral("%1/%2").arg(e.hOffset).arg(e.vOffset));
            sheet_.Drucke(2100, height, text_(e.alarmDisplayOff ? lang::PrintAlarmOff : lang::PrintAlarmOn));
            for (int i = 0; i < e.lines.size(); ++i) {
                // The first line needs no check, since a full page was already replaced before the
                // entry began. Offsets and alarm state are not repeated on the continuation page.
                if (i > 0 && height > PageFull) {
                    // The text goes on on a new page, marked as the continuation.
                    if (!page())
                        return false;
                    row = 0;
                    height = 350;
                    left = QStringLiteral("%1(a):").arg(j);
                }
                // Lines count from 1, so an alarmLine of 0 matches none.
                if (i + 1 == e.alarmLine)
                    left += (left.isEmpty() ? QString() : QStringLiteral(" ")) + text_(lang::PrintAlarmLineMark);
                if (!left.isEmpty())
                    sheet_.Drucke(90, height, left);
                // Cleared after each row, so the camera number stands only on the entry's first
                // row and on the first row of a continuation.
                left.clear();
                sheet_.Drucke(600, height, e.lines[i]);
                height += 50;
                ++row;
            }
            // A replaced source may give an entry without lines; its camera number is printed all
            // the same.
            if (e.lines.isEmpty() && !left.isEmpty())
                sheet_.Drucke(90, height, left);
        }
        // Runs for absent cameras too: they print no text but still take two rows.
        height += 50;
        ++row;
        // The separator is left out near the page end, where no further entry would follow it.
        if (height + 50 <= PageFull)
            sheet_.Querlinie(height);
        height += 50;
        ++row;
        if (height > PageFull)
            pageFull = true;
    }
    return true;
}

}  // namespace kx
