// Camera texts as CSV (RFC 4180, UTF-8, one header row), for kxctl texts export and import.
// Columns: camera,h,v,alarm_display,alarm_line,scu_h,scu_v,line1,...,line12. A line is written
// as the text dialog shows it: leading blanks kept, trailing blanks cut, a blank line empty.
#pragma once

#include "editors/cameras/camera_text_memory.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <vector>

namespace kx {

QByteArray cameraTextsCsvHeader();
QByteArray cameraTextCsvRow(int camera, const LoadedCameraText& t);

// Splits RFC 4180 text into records of fields (CRLF or LF line ends, quoted fields with
// doubled quotes and line breaks). False with a reason on a malformed quote.
bool parseCsv(const QByteArray& data, std::vector<QStringList>* records, QString* error);

struct CameraTextRow {
    int camera = 0;
    int h = 0;
    int v = 0;
    bool alarmDisplay = false;
    int alarmLine = 0;
    int scuH = 0;
    int scuV = 0;
    std::array<QString, TextLines> lines;
};
// Checks one record's fields and their ranges; false with a reason.
bool parseCameraTextRow(const QStringList& fields, int maxCamera, CameraTextRow* row, QString* error);

// How an export or import ended. Refused: a row that does not fit or bad input (the rows before
// it stay written); LinkFailed: a read or write did not go through.
enum class TextsRun { Ok, Refused, LinkFailed };
struct TextsRunResult {
    TextsRun status = TextsRun::Ok;
    QString message;
    int rowsWritten = 0;
};

// The last camera with a text on this matrix: the camera count, at most 255 (510 on type 5).
int lastTextCamera(const LinkState& link);

// Reads cameras first..last and appends the CSV (header and rows) to *out.
// notice (when given) hears of text pointers that had to be rebuilt.
using TextsNotice = std::function<void(const QString&)>;
TextsRunResult exportCameraTexts(MatrixLink& link, int first, int last, const OemCodePage& oem, QByteArray* out,
                                 const TextsNotice& notice = {});
// Writes every row of the CSV in order through the same encoding and writing as the text
// dialog's OK; stops at the first row that is refused or fails.
TextsRunResult importCameraTexts(MatrixLink& link, const QByteArray& csv, const OemCodePage& oem,
                                 const TextsNotice& notice = {});

}  // namespace kx
