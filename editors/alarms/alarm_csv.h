// The detector lines and the alarm-system mapping as CSV files (RFC 4180, UTF-8, CRLF line ends,
// one header row), for a technician's records. Reading only: nothing is written to the matrix.
//
// Detector lines, one row per line 1..count (the count of the alarm base parameters):
//   line,active,contact,timer_factor,areas,camera1,...,camera8,position1,...,position8
// active 1/0; contact "break" or "make"; timer_factor 0..15; areas the armed areas separated by
// blanks ("1 3 8"; 9..16 on the second generation); cameras 0 = none, numbers above 255 on type 5;
// cameras 5..8 and positions 2..8 exist on type 4 only (empty fields elsewhere).
// Mapping, one row per entry that is not empty:
//   entry,number,core_line,slot,detector_line,group
// number is "0KKKEB00ML" as the entry's digits give it.
#pragma once

#include "editors/editor_support.h"

#include <QByteArray>
#include <functional>

namespace kx {

// The number of detector lines the matrix evaluates: the low byte at 0xB886, on the second
// generation with the high byte at 0xB886 in bank 3 (a stored count above 510 counts 32).
int storedDetectorLineCount(MatrixAccess& mem);

// Empty when a read failed (mem.failed() then says where).
QByteArray detectorLinesCsv(MatrixAccess& mem);
QByteArray alarmMapCsv(MatrixAccess& mem);

// Writes bytes to path as a whole (a temporary file renamed into place); false when it cannot.
bool writeWholeFile(const QString& path, const QByteArray& bytes);

// The export button of a dialog: asks for the file (suggested name), reads with a round of its
// own and the wait cursor, writes the file; a failed read or file says so.
void exportCsvFile(QWidget* parent, MatrixLink& link, UserPrompts& prompts, const ProgramState& state,
                   const QString& suggested, const std::function<QByteArray(MatrixAccess&)>& make);

}  // namespace kx
