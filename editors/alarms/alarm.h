// TALARM_DLG: the matrix-wide alarm settings: detector line count, first alarm of the serial
// alarm board, collective relay, external alarm threshold, timer reset base time, the hidden
// picture-memory group, and the time release of the alarm areas (8, or 16 on the second
// generation with areas 9..16 in bank 2). The window-off byte goes out at every refresh.
#pragma once

#include "editors/editor_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <array>
#include <optional>

namespace kx {

inline constexpr uint16_t AlarmAreaTableAddr = mem::AlarmTimeRanges;  // 0xB819, 8 records of 8 bytes
inline constexpr int AlarmAreaRecordSize = 8;
inline constexpr uint16_t AlarmSysAddr = mem::SystemBlock + 0x28;    // 0xB886: 42-byte working copy
inline constexpr int AlarmSysRead = 48;
inline constexpr int AlarmSysKept = 42;
inline constexpr uint16_t AreaWindowOffAddr = 0xFFF1;                // banks 1 and 3
inline constexpr uint16_t DetectorGroupCountAddr = 0x87FA;           // type 3, online only
inline constexpr uint16_t AlarmCommitAddr = 0x8000;                  // type 4: FF FF after OK
// Offsets inside the working copy (from 0xB886).
inline constexpr int SysDetectorLinesLow = 0;
inline constexpr int SysFirstAlarm = 1;        // 0xB887
inline constexpr int SysRelay = 3;             // 0xB889, bits 0..1
inline constexpr int SysFirstMemory = 7;       // 0xB88D
inline constexpr int SysMemoryCount = 8;       // 0xB88E
inline constexpr int SysPulse = 11;            // 0xB891, steps of 20 ms
inline constexpr int SysTimerBase = 14;        // 0xB894
inline constexpr int SysExternalAlarm = 41;    // 0xB8AF
inline constexpr uint16_t TimerResetBaseAddr = AlarmSysAddr + SysTimerBase;

// One alarm area: byte 0 (bit 0 time release on, bit d weekday d) and the four BCD time bytes as
// stored (start hour, start minute, stop hour, stop minute). A time byte is re-encoded only when
// its field is edited, so a stored byte that is no BCD number stays as it was.
struct AlarmAreaRecord {
    uint8_t flags = 0;
    std::array<uint8_t, 4> bcd{};

    bool released() const { return (flags & 0x01) != 0; }
    bool weekday(int d) const { return (flags >> d) & 1; }
    int time(int i) const;  // decimal value of time byte i (0..3)
};

std::array<AlarmAreaRecord, 8> decodeAreaRecords(const QByteArray& table);
// The 64 bytes of areas first..first+7 (0 or 8), bytes 5..7 of each record as 00.
QByteArray encodeAreaRecords(const std::array<AlarmAreaRecord, 16>& areas, int first);
// "hh:mm <-> hh:mm." from the hexadecimal digits of the BCD bytes.
QString areaTimeWindow(const AlarmAreaRecord& r);
// Both area tables: areas 1..8 from bank 1, areas 9..16 from bank 2 on the second generation.
std::array<AlarmAreaRecord, 16> loadAreaTable(MatrixAccess& mem, bool secondGeneration);

// A time field's text as a number: leading blanks and a sign accepted, hexadecimal with "$" or
// "0x". Nothing when the text is no number.
std::optional<int> parseTimeField(const QString& text);

struct AlarmBase {
    std::array<AlarmAreaRecord, 16> areas{};
    std::array<uint8_t, AlarmSysKept> sys{};
    int detectorLines = 0;
    uint8_t windowOff1 = 0;  // areas 1..8
    uint8_t windowOff9 = 0;  // areas 9..16
};

AlarmBase loadAlarmBase(MatrixAccess& mem);
// Recomputes the window-off bytes from the areas' release bits.
void updateWindowOff(AlarmBase& p);
// Sends the window-off byte(s) unless the type is 4 or the link is in UDP mode.
void sendWindowOff(MatrixAccess& mem, const AlarmBase& p);
// Writes in the order of OK. The type-4 closing write at 0x8000 lies outside the offline
// images; offline it is left out like the type-3 group count.
void storeAlarmBase(MatrixAccess& mem, AlarmBase p);
// The largest detector line count the matrix can store: 510 on the second generation (high byte
// in bank 3), 255 otherwise.
int detectorLineMaximum(const LinkState& link);
// The same over the connection in use: 255 when it cannot reach bank 3.
int detectorLineMaximum(const MatrixLink& link);
// First alarm on the QIV family: 0, 32 or 64.
int qivFirstAlarm(int v);
int firstAlarmDown(int v, bool qiv);
int firstAlarmUp(int v, bool qiv);
// Relay mode bits 0..1: 0 -> 1 -> 2 -> 0; a stored 3 also returns to 0; bits 2..7 kept.
uint8_t nextRelayByte(uint8_t b);

class TALARM_DLG : public EditorDialog {
    Q_OBJECT
public:
    TALARM_DLG(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    // Refreshes labels and enabled states and sends the window-off byte(s).
    void aktual();
    void Button1Click();
    void SpinButton1DownClick();
    void SpinButton1UpClick();
    void SpinButton2DownClick();
    void SpinButton2UpClick();
    void SpinButton3DownClick();
    void SpinButton3UpClick();
    void SpinButton19DownClick();
    void SpinButton19UpClick();
    void SpinButton20DownClick();
    void SpinButton20UpClick();
    void SpinButton21DownClick();
    void SpinButton21UpClick();
    void SpinEdit17Change(int value);
    // The toggle button of area a (1..16), weekday box d (1..7) of area a, time field i (0..3).
    void areaToggleClick(int area);
    void weekdayClick(int area, int day);
    void timeFieldChange(int area, int field);

    const AlarmBase& working() const { return p_; }
    QLineEdit* timeField(int area, int field) const { return edits_[static_cast<size_t>(4 * (area - 1) + field)]; }
    QCheckBox* weekdayBox(int area, int day) const { return boxes_[static_cast<size_t>(7 * (area - 1) + day - 1)]; }
    QPushButton* toggleButton(int area) const { return toggles_[static_cast<size_t>(area - 1)]; }
    QLabel* statusLabel(int area) const { return status_[static_cast<size_t>(area - 1)]; }

    QTabWidget* TabbedNotebook1;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label22, *Label23, *Label24, *Label25, *Label32, *Label33;
    SpinButton *SpinButton1, *SpinButton2, *SpinButton3, *SpinButton19, *SpinButton20, *SpinButton21;
    QPushButton* Button1;
    QSpinBox* SpinEdit17;

protected:
    void load() override;
    void store() override;

private:
    void step(const std::function<void()>& change);
    // One step of a working-copy byte: down while above 0, up while below maximum.
    void stepSys(int offset, int delta, int maximum);
    void fillAreaFields();

    AlarmBase p_;
    std::array<QLineEdit*, 64> edits_{};
    std::array<QCheckBox*, 112> boxes_{};
    std::array<QPushButton*, 16> toggles_{};
    std::array<QLabel*, 16> status_{};
    std::array<QLabel*, 16> areaCaptions_{};
    std::array<QLabel*, 4> windowHeadings_{};
    std::array<QLabel*, 16> weekdayLabels_{};
    std::array<QLabel*, 8> startStop_{};
};

}  // namespace kx
