// TSCU_Dlg: camera head control of the operator terminals: how each terminal chooses the
// camera it controls, the terminals' priorities, the priority hold time and the return to the
// rest position. Button11 opens the per-camera SCU settings (TSCU_IN_Sel).
#pragma once

#include "editors/editor_support.h"

#include <QLabel>
#include <array>

namespace kx {

inline constexpr int ScuHoldAddr = mem::SystemBlock + 70;       // 0xB8A4
inline constexpr int ScuRestAddr = mem::SystemBlock + 71;       // 0xB8A5
inline constexpr int ScuModesAddr = mem::SystemBlock + 111;     // 0xB8CD, 31 bytes
inline constexpr int ScuPrioritiesAddr = mem::SystemBlock + 151;  // 0xB8F5, 32 bytes
inline constexpr int ScuModeBytes = 31;
inline constexpr int ScuPriorityBytes = 32;
inline constexpr int ScuModeTerminals = 10;
inline constexpr int ScuPriorityTerminals = 13;

struct ScuSettings {
    std::array<uint8_t, ScuModeBytes> modes{};           // bytes 0..9: terminals 1..10
    uint8_t hold = 0;                                    // seconds, 0..99
    std::array<uint8_t, ScuPriorityBytes> priorities{};  // bytes 0..12: bits 0..3 of terminals 1..13
    uint8_t rest = 0;                                    // seconds, 0..255
};

ScuSettings loadScu(MatrixAccess& mem);
// In the order of OK: rest time, modes, hold time, priorities.
void storeScu(MatrixAccess& mem, const ScuSettings& s);

// The mode button: monitor v → preselect v (v + 127), preselect → last camera (255), last
// camera → monitor 1; 0 stays.
uint8_t nextControlMode(uint8_t mode);
// Priority bits 0..3 up to 13 / down to 0; bits 4..7 kept.
uint8_t priorityUp(uint8_t b);
uint8_t priorityDown(uint8_t b);

// The label texts, from the language lines 1159..1173.
struct ScuTexts {
    QString terminal, monitorMode, preselectBefore, preselectAfter, lastCamera;
    QString noPriority, priority, holdNone, holdBefore, holdAfter, restNever, restBefore, restSeconds, restMinutes;
};
QString controlModeText(const ScuTexts& t, int terminal, uint8_t mode);
QString priorityText(const ScuTexts& t, int terminal, uint8_t b);
QString holdText(const ScuTexts& t, uint8_t seconds);
QString restText(const ScuTexts& t, uint8_t seconds);

class TSCU_Dlg : public EditorDialog {
    Q_OBJECT
public:
    TSCU_Dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    void aktual();
    void ModeButtonClick(int terminal);              // Button1..Button10
    void ModeSpinClick(int terminal, bool up);       // SpinButton1..SpinButton10
    void PrioritySpinClick(int terminal, bool up);   // SpinButton13..SpinButton25
    void SpinButton11Click(bool up);                 // hold time
    void SpinButton12Click(bool up);                 // rest time
    void Button11Click();                            // the per-camera settings

    const ScuSettings& settings() const { return s_; }
    QLabel* modeLabel(int terminal) const { return modeLabels_[static_cast<size_t>(terminal - 1)]; }
    QLabel* priorityLabel(int terminal) const { return priorityLabels_[static_cast<size_t>(terminal - 1)]; }
    QLabel *Label21, *Label22;

protected:
    void load() override;
    void store() override;

private:
    ScuSettings s_;
    ScuTexts t_;
    std::array<QLabel*, ScuModeTerminals> modeLabels_{};
    std::array<QLabel*, ScuPriorityTerminals> priorityLabels_{};
};

}  // namespace kx
