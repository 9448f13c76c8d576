// The printed parameter lists: base parameters, alarm detectors with their camera groups, SCU
// addresses and camera texts. Each list reads its bytes from the matrix while it prints and draws
// on a sheet: the lists' virtual page of the printer, or a recorder in tests.
#pragma once

#include "editors/cameras/camera_text_codec.h"
#include "editors/editor_support.h"
#include "ui/printing.h"

#include <QDateTime>
#include <QStringList>
#include <functional>

namespace kx {

inline constexpr uint16_t ListSignalTestAddr = mem::SystemBlock + 53;     // 0xB893
inline constexpr uint16_t ListTopTerminalAddr = mem::BaseParamBlock + 13;  // 0xBC6B
inline constexpr uint16_t ListDisplayModeAddr = mem::SystemBlock + 63;    // 0xB89D
inline constexpr uint16_t ListDetectorCountAddr = mem::SystemBlock + 0x28;  // 0xB886, low byte
inline constexpr uint16_t ListResetBaseTimeAddr = mem::SystemBlock + 0x36;  // 0xB894
inline constexpr int DetectorRecordSize = 8;
// The detector list's camera columns: x of camera 1 and the step to the next (wide enough for
// three digits of the list font before the next column).
inline constexpr int DetectorCameraColumn = 1160;
inline constexpr int DetectorCameraStep = 125;
inline constexpr int MaxTextLines = 12;
inline constexpr int TextLineWidth = 24;

// Where a list draws, in virtual units of the 2883 x 4208 page.
class ListSheet {
public:
    virtual ~ListSheet() = default;
    // Ends the page in progress, if any, and starts the next one. False when the printer cannot;
    // error() then says why.
    virtual bool startPage() = 0;
    // The frame and header every page begins with; leaves the font 10 point underlined.
    virtual void Rahmen() = 0;
    virtual void Drucke(int x, int y, const QString& text) = 0;
    virtual void Querlinie(int y) = 0;
    // Underlined or normal ("font style normal") from now on.
    virtual void setUnderline(bool on) = 0;
    virtual QString error() const { return {}; }
};

// The sheet on a printer's virtual page: the header is the page-header text, a blank and the
// time of printing.
class PrinterSheet : public ListSheet {
public:
    PrinterSheet(VirtualPage& page, QString header, QDateTime now = QDateTime::currentDateTime());
    bool startPage() override;
    void Rahmen() override;
    void Drucke(int x, int y, const QString& text) override;
    void Querlinie(int y) override;
    void setUnderline(bool on) override;
    QString error() const override { return error_; }

private:
    VirtualPage& page_;
    QString header_;
    QDateTime now_;
    QString error_;
};

// One camera's entry in the text list.
struct CameraTextEntry {
    bool present = false;   // the record is longer than 5 bytes
    int hOffset = 0;        // record byte 0
    int vOffset = 0;        // record byte 1
    bool alarmDisplayOff = false;  // byte 3 bit 1
    int alarmLine = 0;      // byte 3 bits 7..4: the line (from 1) where the alarm extra text begins
    QStringList lines;      // at most 12 printable lines
};
// Gives camera n's entry; the list asks for every camera of its range in order.
using CameraTextSource = std::function<CameraTextEntry(int camera)>;
// Converts the character bytes of one stored line to text.
using TextLineDecoder = std::function<QString(const QByteArray& bytes)>;

// The entry of a text record: from byte 4 on, a line takes the bytes up to the next 0x00 or 0xFF,
// at most 24 of them; the text ends at the 0xFF, at the end of the record or after 12 lines.
CameraTextEntry cameraTextEntry(const QByteArray& record, const TextLineDecoder& decode);
// Reads camera n's two text pointers (0x9A00, big-endian) and, when they are more than 5 bytes
// apart, its record (at most 105 bytes, never past 0xFFFF).
CameraTextEntry readCameraTextEntry(MatrixAccess& mem, int camera, const TextLineDecoder& decode);
// The same with the pointer table already read (from 0x9A00, up to camera n + 1's pointer): the
// list reads the table once and then each record.
CameraTextEntry readCameraTextEntry(MatrixAccess& mem, const QByteArray& pointers, int camera, const TextLineDecoder& decode);
// The bytes of the pointer table the text list uses: cameras 1..255 and the word behind them.
inline constexpr int PrintedPointerBytes = 2 * 256;

// The lists. Each returns false when it stopped: the sheet could not start a page, or a read
// failed (then mem.failed()); what it had drawn stays drawn.
class ParameterLists {
public:
    using Text = std::function<QString(int line)>;
    ParameterLists(ListSheet& sheet, MatrixAccess& mem, Text text);

    bool printBaseParameters();
    bool printDetectors();
    bool printScuAddresses();
    // Cameras from..to; nothing (no page) when to is below from.
    bool printCameraTexts(int from, int to, const CameraTextSource& source);

private:
    bool newPage();
    // Rows 1..count at 450, 500, ... of pages that begin with the headings, 70 rows a page.
    bool rowsOnPages(int count, const std::function<void()>& headings, const std::function<void(int entry, int height)>& row);
    bool readFailed() const { return mem_.failed(); }

    ListSheet& sheet_;
    MatrixAccess& mem_;
    Text text_;
};

}  // namespace kx
