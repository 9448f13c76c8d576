// TReset_Dlg: reset behaviour of the alarm areas 1..8, stacked alarms with the alarm picture
// cycle output and its dwell time, and the four-digit arming access code. The access code is a
// secret of the matrix: it is shown in its own field only, never in a message or a log.
#pragma once

#include "editors/editor_support.h"

#include <QLabel>
#include <array>

namespace kx {

inline constexpr uint16_t ResetCycleAddr = mem::SystemBlock + 0x27;  // 0xB885, 7 bytes read
inline constexpr uint16_t ResetMask2Addr = mem::SystemBlock + 0x2C;  // 0xB88A
inline constexpr uint16_t ResetBlockAddr = mem::SystemBlock + 0x38;  // 0xB896..0xB8A1
inline constexpr uint16_t AccessCodeAddr = mem::SystemBlock + 0x4D;  // 0xB8AB (digits 3, 4), 0xB8AC (1, 2)
inline constexpr int ResetBlockSize = 12;
inline constexpr int BlockMask1 = 1;   // 0xB897
inline constexpr int BlockDwell = 11;  // 0xB8A1

struct AlarmReset {
    uint8_t cycleOutput = 0;
    uint8_t mask2 = 0;
    std::array<uint8_t, ResetBlockSize> block{};  // carried through but for mask 1 and the dwell time
    uint8_t code34 = 0;                            // 0xB8AB
    uint8_t code12 = 0;                            // 0xB8AC

    uint8_t mask1() const { return block[BlockMask1]; }
    // 1 first, 2 second, 3 third state of area (1..8).
    int state(int area) const;
    // One press of the area's button: first -> third -> second -> first; only one area can hold
    // the first state, so while another holds it the area steps between second and third.
    void stepArea(int area);
    // Digit steppers (digit 1..4); false when the digit was at its limit.
    bool digitDown(int digit);
    bool digitUp(int digit);
    bool hasCode() const { return code12 != 0 || code34 != 0; }
};

AlarmReset loadAlarmReset(MatrixAccess& mem);
// Writes in the order of OK; the link's alarm picture cycle output follows a complete write.
void storeAlarmReset(MatrixAccess& mem, const AlarmReset& r);

class TReset_Dlg : public EditorDialog {
    Q_OBJECT
public:
    TReset_Dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    void aktual();
    void areaButtonClick(int area);  // Button1Click..Button8Click

    const AlarmReset& working() const { return r_; }
    QPushButton* areaButton(int area) const { return buttons_[static_cast<size_t>(area - 1)]; }
    QLabel* areaLabel(int area) const { return labels_[static_cast<size_t>(area - 1)]; }

    QLabel *Label1, *Label6, *Label7, *Label8, *Label9, *Label10;
    SpinButton *SpinButton1, *SpinButton2, *SpinButton3, *SpinButton4, *SpinButton5, *SpinButton6;

protected:
    void load() override;
    void store() override;

private:
    AlarmReset r_;
    std::array<QPushButton*, 8> buttons_{};
    std::array<QLabel*, 8> labels_{};
};

}  // namespace kx
