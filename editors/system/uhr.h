// TUhr_Dlg: the matrix's real-time clock and the eight permanent clocks shown in the pictures.
// Sets the clocks' positions and outputs, summer/winter time and the rate correction, copies
// the PC's time into the matrix and stops the clock for long pauses. While it is open the main
// window's status timer keeps its time line current.
#pragma once

#include "editors/editor_support.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QRadioButton>
#include <array>
#include <functional>

namespace kx {

inline constexpr int PermanentClocks = 8;
inline constexpr int PermanentClockSize = 4;  // [date shown][H offset][V offset][output]
inline constexpr uint16_t PermanentClockAddr = mem::SystemBlock;
inline constexpr uint16_t ClockCommandAddr = mem::ClockParams;     // 0x08 before a time is set, 0x00 stops
inline constexpr uint16_t CorrectionCopyAddr = mem::ClockParams2;  // magnitude, then 01 if positive
inline constexpr uint8_t ClockStartCommand = 0x08;
inline constexpr uint8_t ClockStopCommand = 0x00;
inline constexpr uint8_t ClockSetBit = 0x80;
inline constexpr int MaxCorrection = 31;
inline constexpr int MaxHOffset = 16;
inline constexpr int MaxVOffset = 10;
inline constexpr int PcTimeWaitMs = 3000;

struct ClockSettings {
    std::array<uint8_t, PermanentClocks * PermanentClockSize> clocks{};
    bool winterTime = false;  // 0xFFF3 == 1
    int correction = 0;       // -31..+31
};

// Control byte: bits 0..4 the magnitude, bit 5 set for a positive value.
int decodeCorrection(uint8_t control);
// The magnitude plus 0x20 when positive, masked to 6 bits.
uint8_t encodeCorrection(int value);
// What the dialog shows for a correction: the magnitude times 5.4, rounded.
int correctionDisplayValue(int value);
// SpinButton1: up while at most 30, down while at least -30.
int stepCorrection(int value, bool up);
// A permanent clock's byte 1..3 stepped by its spin button: down unless 0, up while below 16
// (H offset), 10 (V offset) or the monitor count (output).
int stepClockField(int field, int value, bool up, int monitorCount);
// The eight bytes for 0xFFF8 that set the time: the control byte with bit 7, then seconds,
// minutes, hours, weekday (Monday 1 .. Sunday 7), day, month, year, all BCD.
QByteArray pcTimeBytes(const QDateTime& t, int correction);
// The time line from the seven bytes at 0xFFF9. weekdayNames: the names of weekday values
// 0..6 (a value 7 uses the name of 0).
QString clockTimeLine(const QByteArray& bcd, const QStringList& weekdayNames, const QString& separator);

// Reads 0xFFF3, 0xFFF8 and the eight clock records, in that order.
ClockSettings loadClockSettings(MatrixAccess& mem);
// Writes the clock records, 0xFFF3, 0xFFF8 and the correction copy at 0xB89B, in that order.
void storeClockSettings(MatrixAccess& mem, const ClockSettings& s);
// "PC - Zeit übernehmen": 0x08 to 0xB89A, a 3-second wait, then the time from now() at 0xFFF8.
void takePcTime(MatrixAccess& mem, int correction, const std::function<QDateTime()>& now);

class TUhr_Dlg : public EditorDialog {
    Q_OBJECT
public:
    TUhr_Dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    // The time line: the seven clock bytes at 0xFFF9, or an empty array offline (the PC's time).
    void showTimeLine(const QByteArray& bcd);

    // Handlers
    void SpinButton1UpClick();
    void SpinButton1DownClick();
    void ClockSpinClick(int number, bool up);  // SpinButton2..SpinButton25
    void CheckBoxClick(int clock);             // CheckBox1..CheckBox8
    void RadioButton1Click();
    void RadioButton2Click();
    void Button1Click();  // "PC - Zeit übernehmen"
    void Button2Click();  // "Stop !"

    const ClockSettings& working() const { return s_; }
    QLabel* valueLabel(int clock, int field) const;  // field 1..3
    SpinButton* spinButton(int number) const { return spins_[static_cast<size_t>(number)]; }
    QCheckBox* dateBox(int clock) const { return dateBoxes_[static_cast<size_t>(clock - 1)]; }

    // The PC's clock; tests set a fixed time.
    std::function<QDateTime()> pcClock = [] { return QDateTime::currentDateTime(); };

    QLabel* Label8;   // the time line
    QLabel* Label9;   // the correction line
    QLabel* Label10;
    QLabel* Label11;
    SpinButton* SpinButton1;
    QPushButton* Button1;
    QPushButton* Button2;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;

    void done(int r) override;

protected:
    void load() override;
    void store() override;

private:
    void showCorrection();
    void showClockValues(int clock);

    ClockSettings s_;
    std::array<SpinButton*, 26> spins_{};  // index = spin button number
    std::array<QCheckBox*, PermanentClocks> dateBoxes_{};
    std::array<std::array<QLabel*, 3>, PermanentClocks> values_{};
};

}  // namespace kx
