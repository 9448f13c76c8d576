/*
 * Turns the matrix's detector line table and alarm mapping table into CSV text and saves it.
 * exportCsvFile drives the run: it gets a path, lets the function passed as make build the bytes
 * through one MatrixAccess, and writes the file only if no read failed. The two table builders
 * read in blocks, check mem.failed() once after the last block and only then index into the bytes.
 */
#include "editors/alarms/alarm_csv.h"

#include "common/language_lines.h"
#include "editors/alarms/al_sel.h"
#include "link/hex_codec.h"
#include "link/memory_map.h"

#include <QSaveFile>
#include <QStringList>
#include <algorithm>

namespace kx {

namespace {

constexpr int RecordSize = 8;
constexpr uint16_t DetectorCountAddr = mem::SystemBlock + 0x28;  // 0xB886

// count 8-byte records from the start of the detector table in bank, in reads of 800 bytes.
QByteArray readRecords(MatrixAccess& mem, uint16_t start, int count, int bank) {
    // The last read takes the rest, so 255 records go as 100, 100 and 55. A failure ends the loop
    // early and leaves the result short, so callers must check mem.failed() before they index into
    // it.
    QByteArray r;
    constexpr int PerRead = 100;
    for (int first = 0; first < count && !mem.failed(); first += PerRead) {
        const int n = std::min(PerRead, count - first);
        r += mem.read(start + RecordSize * first, RecordSize * n, bank);
    }
    return r;
}

uint8_t at(const QByteArray& b, int i) { return static_cast<uint8_t>(b.at(i)); }

}  // namespace

int storedDetectorLineCount(MatrixAccess& mem) {
    int n = mem.readByte(DetectorCountAddr);
    if (mem.link().SecondGeneration) {
        // Low byte 44 with high byte 1 gives 300; a high byte of 2 or more always passes 510 and
        // so gives 32.
        n += 256 * mem.readByte(DetectorCountAddr, 3);
        if (n > 510)
            n = 32;
    }
    return n;
}

QByteArray detectorLinesCsv(MatrixAccess& mem) {
    const MatrixLink& link = mem.link();
    int n = storedDetectorLineCount(mem);
    if (link.Type4Flag)
        n = std::min(n, 255);  // type 4 keeps lines 1..255 only
    const int low = std::min(n, 255);
    QByteArray main = readRecords(mem, mem::DetectorGroups, low, 1);
    if (n > 255)
        main += readRecords(mem, mem::DetectorGroups, n - 255, 2);
    QByteArray ext, positions;
    if (link.Type5Flag) {
        ext = readRecords(mem, mem::DetectorGroups, low, 3);
        if (n > 255)
            ext += readRecords(mem, mem::DetectorGroups, n - 255, 4);
    } else if (link.Type4Flag) {
        ext = readRecords(mem, mem::DetectorGroups, low, 3);
        positions = readRecords(mem, mem::GroupAlarmPositions, low, 3);
    }
    // Must come before the rows: after a failed read the arrays may be too short for at().
    if (mem.failed())
        return {};

    QStringList header{QStringLiteral("line"), QStringLiteral("active"), QStringLiteral("contact"),
                       QStringLiteral("timer_factor"), QStringLiteral("areas")};
    for (int c = 1; c <= 8; ++c)
        header << QStringLiteral("camera%1").arg(c);
    for (int c = 1; c <= 8; ++c)
        header << QStringLiteral("position%1").arg(c);
    QString out = header.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (int line = 1; line <= n; ++line) {
        const int r = RecordSize * (line - 1);
        QStringList f;
        // Byte 0 packs three fields: 0x53 gives active 1, contact break and timer factor 5.
        f << QString::number(line) << QString::number(at(main, r) & 0x01)
          << ((at(main, r) & 0x02) ? QStringLiteral("break") : QStringLiteral("make")) << QString::number(at(main, r) >> 4);
        // Bit a stands for area a + 1, so 0x85 becomes "1 3 8".
        QStringList areas;
        for (int a = 0; a < 8; ++a)
            if ((at(main, r + 5) >> a) & 1)
                areas << QString::number(a + 1);
        if (link.SecondGeneration)
            for (int a = 0; a < 8; ++a)
                if ((at(ext, r + 5) >> a) & 1)
                    areas << QString::number(a + 9);
        f << areas.join(QLatin1Char(' '));
        // On type 5 the same byte of ext is the high part: 44 with 1 above it is camera 300.
        for (int c = 0; c < 4; ++c)
            f << QString::number(at(main, r + 1 + c) + (link.Type5Flag ? 256 * at(ext, r + 1 + c) : 0));
        // The empty strings keep 21 fields in each row, matching the header.
        for (int c = 0; c < 4; ++c)
            f << (link.Type4Flag ? QString::number(at(ext, r + 1 + c)) : QString());
        f << QString::number(at(main, r + 6));
        for (int c = 1; c <= 7; ++c)
            f << (link.Type4Flag ? QString::number(at(positions, r + c)) : QString());
        out += f.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

QByteArray alarmMapCsv(MatrixAccess& mem) {
    QByteArray entries;
    constexpr int PerRead = 100;  // 600 bytes a read
    for (int first = 0; first < AlarmMapEntries && !mem.failed(); first += PerRead)
        entries += mem.read(alarmMapAddress(1 + first), 6 * std::min(PerRead, AlarmMapEntries - first));
    if (mem.failed())
        return {};
    QString out = QStringLiteral("entry,number,core_line,slot,detector_line,group\r\n");
    for (int n = 1; n <= AlarmMapEntries; ++n) {
        const int e = 6 * (n - 1);
        // Bytes 3 and 5 are not looked at, so an entry with only a group byte counts as empty.
        if (at(entries, e) == 0 && at(entries, e + 1) == 0 && at(entries, e + 2) == 0 && at(entries, e + 4) == 0)
            continue;  // an empty entry
        const int kkk = (at(entries, e) & 0x0F) * 100 + BcdToDecimal(at(entries, e + 1));
        const int eb = BcdToDecimal(at(entries, e + 2));
        const int ml = BcdToDecimal(at(entries, e + 4));
        // The number as the entry's digits read, two per byte.
        QString number;
        for (int b : {0, 1, 2, 3, 4})
            number += QStringLiteral("%1").arg(at(entries, e + b), 2, 16, QLatin1Char('0')).toUpper();
        out += QStringLiteral("%1,%2,%3,%4,%5,%6\r\n").arg(n).arg(number).arg(kkk).arg(eb).arg(ml).arg(at(entries, e + 5));
    }
    return out.toUtf8();
}

bool writeWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    // A failed open or short write stops before commit(), and QSaveFile then leaves an earlier
    // file at path as it was.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

void exportCsvFile(QWidget* parent, MatrixLink& link, UserPrompts& prompts, const ProgramState& state,
                   const QString& suggested, const std::function<QByteArray(MatrixAccess&)>& make) {
    if (link.operationInProgress())
        return;
    const QString path = prompts.csvFileName(parent, true, suggested);
    if (path.isEmpty())
        return;
    MatrixAccess mem(link);
    QByteArray csv;
    {
        // The inner block ends the wait cursor's life before a message can open.
        WaitCursor busy;
        csv = make(mem);
    }
    // The failure flag decides, not an empty csv; returning here leaves an existing file
    // untouched.
    if (mem.failed()) {
        prompts.message(parent, mem.failureReport(state.Texts));
        return;
    }
    if (!writeWholeFile(path, csv))
        prompts.message(parent, state.text(lang::CsvWriteFailed, QStringLiteral("Die Datei %1 konnte nicht geschrieben werden."))
                                    .arg(path));
}

}  // namespace kx
