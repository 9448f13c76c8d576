/*
 * Converts camera texts to CSV rows and back, and runs both directions against a matrix. An export
 * walks the cameras upwards, loads a text memory image when the bank changes, decodes each record
 * from it and appends a row. An import parses the entire CSV before it touches the matrix, then
 * takes each row through range check, load, encoding and storing before it looks at the next. Both
 * report through a TextsRunResult, and kColumns ties the header, the field count and the error
 * messages together.
 */
#include "editors/cameras/camera_texts_csv.h"

#include "editors/cameras/text_memory_image.h"

#include <optional>

namespace kx {

namespace {

// The order is shared with the value list in cameraTextCsvRow and the ranges table in
// parseCameraTextRow, which uses the same index for field, range and column name. A new column has
// to go to the same position in all three.
const char* const kColumns[] = {"camera", "h", "v", "alarm_display", "alarm_line", "scu_h", "scu_v"};

// Quotes a field only if it holds a comma, a quote or a line break, and doubles the quotes inside:
// a"b becomes "a""b". parseCsv undoes exactly this.
QByteArray csvField(const QString& s) {
    QByteArray b = s.toUtf8();
    if (b.contains(',') || b.contains('"') || b.contains('\n') || b.contains('\r'))
        b = '"' + b.replace("\"", "\"\"") + '"';
    return b;
}

// Cuts plain blanks only; a tab or another space character at the end stays. The parameter is a
// copy, so the caller's line is not changed.
QString cutTrailing(QString s) {
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

}  // namespace

QByteArray cameraTextsCsvHeader() {
    QByteArray h;
    for (const char* c : kColumns)
        h += QByteArray(c) + ',';
    // Each fixed column has already brought its own comma, so only the text lines need the check
    // that leaves the last one without.
    for (int k = 1; k <= TextLines; ++k)
        h += "line" + QByteArray::number(k) + (k < TextLines ? "," : "");
    return h + "\r\n";
}

QByteArray cameraTextCsvRow(int camera, const LoadedCameraText& t) {
    QByteArray r = QByteArray::number(camera);
    // The alarm display flag goes out as 1 or 0, the only two values parseCameraTextRow accepts
    // for it.
    for (int v : {t.text.h, t.text.v, t.text.alarmDisplay ? 1 : 0, t.text.alarmLine, t.scuH, t.scuV})
        r += ',' + QByteArray::number(v);
    // A blank line still yields an empty field, because parseCameraTextRow refuses a record with
    // fewer fields than the header has.
    for (const QString& line : t.text.lines)
        r += ',' + csvField(IsBlankLine(line) ? QString() : cutTrailing(line));
    return r + "\r\n";
}

// Walks the bytes once with one state flag, quoted. Splitting before decoding is sound because the
// separators are ASCII and never occur inside a multi-byte UTF-8 character. On failure *records
// holds the records completed before the error.
bool parseCsv(const QByteArray& data, std::vector<QStringList>* records, QString* error) {
    records->clear();
    QStringList record;
    QByteArray field;
    bool quoted = false;
    // Tells a field that was opened with a quote but is empty from one that has not begun; without
    // it a final "" without a line end would be lost.
    bool fieldStarted = false;
    int line = 1;
    auto endField = [&] {
        record << QString::fromUtf8(field);
        field.clear();
        fieldStarted = false;
    };
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (quoted) {
            if (c == '"') {
                // A doubled quote stands for one quote and uses up both bytes; a single one closes
                // the field.
                if (i + 1 < data.size() && data[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                    // After the closing quote only a comma, a line end or the end of the data may
                    // follow, so "a"b is refused.
                    if (i + 1 < data.size() && data[i + 1] != ',' && data[i + 1] != '\r' && data[i + 1] != '\n') {
                        *error = QStringLiteral("line %1: text after a closing quote").arg(line);
                        return false;
                    }
                }
            } else {
                // Line breaks inside a quoted field count too, so that the line number in an error
                // matches the line in the file.
                if (c == '\n')
                    ++line;
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only as the field's first byte; further on, as in a"b, it
        // is an error.
        if (c == '"' && !fieldStarted && field.isEmpty()) {
            quoted = true;
            fieldStarted = true;
        } else if (c == ',') {
            endField();
        } else if (c == '\r' || c == '\n') {
            // CR LF is taken as one line end; otherwise the LF would add an empty record after
            // each row.
            if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
                ++i;
            // An empty line therefore becomes a record with one empty field, which
            // importCameraTexts skips.
            endField();
            records->push_back(record);
            record.clear();
            ++line;
        } else {
            if (c == '"') {
                *error = QStringLiteral("line %1: a quote inside an unquoted field").arg(line);
                return false;
            }
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted) {
        *error = QStringLiteral("line %1: a quoted field is not closed").arg(line);
        return false;
    }
    // The last record may lack its line end. Data ending in "a," still gives two fields, the
    // second empty, while data ending in a line end adds nothing.
    if (fieldStarted || !field.isEmpty() || !record.isEmpty()) {
        endField();
        records->push_back(record);
    }
    return true;
}

// Fills *row field by field as the checks pass, so after a failure it is partly set and must not
// be used.
bool parseCameraTextRow(const QStringList& fields, int maxCamera, CameraTextRow* row, QString* error) {
    const int expected = static_cast<int>(std::size(kColumns)) + TextLines;
    if (fields.size() != expected) {
        *error = QStringLiteral("%1 fields where %2 belong").arg(fields.size()).arg(expected);
        return false;
    }
    struct Range {
        int* target;
        int low;
        int high;
    };
    // The table stores through int pointers, so the bool alarmDisplay needs this detour and is set
    // after the loop.
    int alarm = 0;
    const Range ranges[] = {{&row->camera, 1, maxCamera}, {&row->h, 0, 31},    {&row->v, 0, 31},
                            {&alarm, 0, 1},               {&row->alarmLine, 0, 12}, {&row->scuH, 0, 23},
                            {&row->scuV, 0, 10}};
    for (size_t i = 0; i < std::size(ranges); ++i) {
        bool ok = false;
        // Blanks around a number are accepted; an empty field fails the conversion and is refused
        // like any other text.
        const int v = fields[static_cast<qsizetype>(i)].trimmed().toInt(&ok);
        if (!ok || v < ranges[i].low || v > ranges[i].high) {
            *error = QStringLiteral("%1 \"%2\" is not a number %3..%4")
                         .arg(QLatin1String(kColumns[i]), fields[static_cast<qsizetype>(i)])
                         .arg(ranges[i].low)
                         .arg(ranges[i].high);
            return false;
        }
        *ranges[i].target = v;
    }
    // The SCU position is one byte V·24 + H: every byte has a column pair, and a pair that names
    // no byte is refused. The pair is stored as given, so an export imports back unchanged.
    if (row->scuV * 24 + row->scuH > 255) {
        *error = QStringLiteral("scu_v %1 with scu_h %2 is position %3, above the highest position 255")
                     .arg(row->scuV)
                     .arg(row->scuH)
                     .arg(row->scuV * 24 + row->scuH);
        // With scu_v 10 the highest scu_h is 15 (10·24 + 15 = 255); 16 gives 256 and is refused
        // although both values are within their own ranges.
        return false;
    }
    row->alarmDisplay = alarm == 1;
    // The text lines follow the fixed columns and are taken as they are; whether they can be
    // encoded is decided later by encodeCameraText.
    for (int k = 0; k < TextLines; ++k)
        row->lines[static_cast<size_t>(k)] = fields[static_cast<qsizetype>(std::size(kColumns)) + k];
    return true;
}

int lastTextCamera(const LinkState& link) {
    // A matrix with 300 cameras thus ends at 300 on type 5, but at TextCamerasPerBank on the
    // others.
    return std::min(link.CameraCount, link.MatrixType == 5 ? 2 * TextCamerasPerBank : TextCamerasPerBank);
}

namespace {

// Must be called before the first read through mem, so that a rebuild during loading is reported.
// The callback keeps its own copies of the camera number and of notice.
void hearRepairs(CameraTextMemory& mem, int camera, const TextsNotice& notice) {
    if (notice)
        mem.onPointersRebuilt = [camera, notice](int rebuilt) {
            notice(QStringLiteral("camera %1: %2 text pointers rebuilt").arg(camera).arg(rebuilt));
        };
}

}  // namespace

TextsRunResult exportCameraTexts(MatrixLink& link, int first, int last, const OemCodePage& oem, QByteArray* out,
                                 const TextsNotice& notice) {
    TextsRunResult r;
    // The header is appended before the first read and *out is never cleared, so a run that stops
    // early leaves the header and the finished rows in it.
    out->append(cameraTextsCsvHeader());
    // Each bank's text memory is read once, in large blocks; a repair of its pointers is worked
    // out on those bytes and never written: an export leaves the matrix as it was.
    TextMemoryImage image;
    // 0 stands for no image yet; it must differ from every bank textCamera returns, or the first
    // camera would be decoded from an unread image.
    int imageBank = 0;
    for (int camera = first; camera <= last; ++camera) {
        const TextCamera tc = textCamera(camera);
        if (tc.bank != imageBank) {
            QString why;
            if (!readTextMemoryImage(link, tc.bank, true, &image, &why)) {
                r.status = TextsRun::LinkFailed;
                r.message = QStringLiteral("camera %1: %2").arg(camera).arg(why);
                return r;
            }
            imageBank = tc.bank;
            // Asked once per loaded bank, before any of its records is decoded.
            if (image.neverWritten()) {
                r.status = TextsRun::Refused;
                r.message = QStringLiteral("camera %1: the text memory of bank %2 has never been written (no text ends "
                                           "in it); kxctl texts init prepares it")
                                .arg(camera)
                                .arg(tc.bank);
                return r;
            }
        }
        const CameraTextMemory::Slot before = image.slot(tc.local);
        const CameraTextMemory::Record rec = image.record(tc.local);
        // Invalid pointers alone only cause a notice; the export goes on as long as a record can
        // be found.
        if (before.invalid && notice)
            notice(QStringLiteral("camera %1: the text pointers are not valid; read as a rebuild would set them "
                                  "(nothing written)")
                       .arg(camera));
        // Stops here because an empty row in its place would look like a blank text, and an import
        // would store it as one.
        if (rec.length == 0) {
            r.status = TextsRun::Refused;
            r.message = QStringLiteral("camera %1: its text pointers are not valid and cannot be rebuilt").arg(camera);
            return r;
        }
        LoadedCameraText t;
        t.oldLength = rec.length;
        t.text = decodeCameraText(rec.bytes, rec.length, oem);
        const uint8_t scu = image.scuPosition(tc.local);
        // Takes V·24 + H apart again: position 50 gives V 2 and H 2, and the highest, 255, gives V
        // 10 and H 15.
        t.scuV = scu / 24;
        t.scuH = scu % 24;
        out->append(cameraTextCsvRow(camera, t));
    }
    return r;
}

TextsRunResult importCameraTexts(MatrixLink& link, const QByteArray& csv, const OemCodePage& oem,
                                 const TextsNotice& notice) {
    TextsRunResult r;
    // Returns r as it stands, so rowsWritten still tells how many rows were stored before the
    // refusal.
    auto refuse = [&r](const QString& why) {
        r.status = TextsRun::Refused;
        r.message = why;
        return r;
    };
    std::vector<QStringList> records;
    QString error;
    // A malformed quote anywhere in the file ends the import before anything is written; a value
    // out of range is only found when its row's turn comes.
    if (!parseCsv(csv, &records, &error))
        return refuse(error);
    // The fields are joined again and compared with the generated header, so names, order and case
    // must match, while quotes around a name do not matter.
    if (records.empty() || records.front().join(QLatin1Char(',')).toUtf8() + "\r\n" != cameraTextsCsvHeader())
        return refuse(QStringLiteral("the first row is not the header %1").arg(QString::fromUtf8(cameraTextsCsvHeader()).trimmed()));
    // Read with the first data row and reused for the rest; a file with only a header never asks
    // the matrix for it.
    std::optional<bool> managed;
    const int maxCamera = lastTextCamera(link);
    for (size_t i = 1; i < records.size(); ++i) {
        if (records[i].size() == 1 && records[i].front().isEmpty())
            continue;  // an empty line
        CameraTextRow row;
        if (!parseCameraTextRow(records[i], maxCamera, &row, &error)) {
            // Uses the raw first field, since row.camera may not have been set when the check
            // failed. The row number counts records with the header as 1, not lines of the file.
            const QString camera = records[i].isEmpty() ? QString() : records[i].front();
            return refuse(QStringLiteral("row %1 (camera %2): %3").arg(i + 1).arg(camera, error));
        }
        const TextCamera tc = textCamera(row.camera);
        CameraTextMemory mem(link, tc.bank);
        hearRepairs(mem, row.camera, notice);
        if (!managed)
            managed = mem.readManagedTextUpdate();
        // Loaded even though the CSV replaces the values below: storeCameraText needs the old
        // length and the free space.
        LoadedCameraText t = loadCameraText(mem, tc.local, oem);
        auto linkFailed = [&] {
            r.status = TextsRun::LinkFailed;
            r.message = QStringLiteral("camera %1: %2").arg(row.camera).arg(mem.failure());
            return r;
        };
        if (mem.failed())
            return linkFailed();
        CameraText& text = t.text;
        text.h = row.h;
        text.v = row.v;
        text.alarmDisplay = row.alarmDisplay;
        text.alarmLine = row.alarmLine;
        text.lines = row.lines;
        const EncodedText e = encodeCameraText(text, oem, false);
        if (!e.ok())
            return refuse(QStringLiteral("camera %1: %2").arg(row.camera).arg(e.error));
        // The cast loses nothing, as parseCameraTextRow has refused positions above 255.
        const TextWriteOutcome o = storeCameraText(mem, tc.local, text, e.record, t.oldLength, t.freeSpace, *managed,
                                                   static_cast<uint8_t>(row.scuV * 24 + row.scuH));
        switch (o.result) {
        case TextWrite::Written:
            ++r.rowsWritten;
            break;
        case TextWrite::TooLong:
            // Two limits lead here: the largest size of one record, or the free space left in the
            // text memory. recordLimit selects the message that names the right one.
            return refuse(o.recordLimit
                              ? QStringLiteral("camera %1: the text is %2 bytes too long: a camera text has at most %3 bytes")
                                    .arg(row.camera)
                                    .arg(o.excess)
                                    .arg(MaxTextRecord)
                              : QStringLiteral("camera %1: the text is %2 bytes too long for the text memory (%3 bytes free)")
                                    .arg(row.camera)
                                    .arg(o.excess)
                                    .arg(t.freeSpace));
        case TextWrite::LongerInPlace:
            return refuse(QStringLiteral("camera %1: the text is longer than its place (%2 bytes, %3 available without the "
                                         "matrix's managed text update)")
                              .arg(row.camera)
                              .arg(o.newLength)
                              .arg(t.oldLength));
        case TextWrite::Failed:
            return linkFailed();
        }
    }
    return r;
}

}  // namespace kx
