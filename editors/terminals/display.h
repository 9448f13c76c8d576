// TDisplay_Dlg: how the operator input of the terminals shows on the monitors: mode, position,
// start message, the monitor of each terminal 0..15, the terminals with a display of their own
// and, on second-generation matrices, the failure message of terminals 0..11.
#pragma once

#include "editors/editor_support.h"

#include <QLineEdit>
#include <QTabWidget>
#include <array>

namespace kx {

inline constexpr uint16_t DisplayBlockAddr = mem::SystemBlock + 49;  // 15 bytes read, +49 .. +63
inline constexpr int DisplayBlockBytes = 15;
inline constexpr uint16_t DisplayOffsetsAddr = mem::SystemBlock + 49;    // H, V offset 0..31
inline constexpr uint16_t DisplayStartTimeAddr = mem::SystemBlock + 56;  // seconds 0..99
inline constexpr uint16_t DisplayModeAddr = mem::SystemBlock + 63;       // 0, 1, 6 (4 as 6)
// 32 bytes, terminal 0..31 has a built-in display (0x01). Bytes 12..31 share their addresses
// with the terminal PIN codes (SystemBlock + 432 + 2t) of the key dialog.
inline constexpr uint16_t BuiltInDisplayAddr = mem::SystemBlock + 420;
inline constexpr int BuiltInDisplays = 32;
inline constexpr int TerminalOutputEntries = 32;  // read; entries 0..15 written
inline constexpr int DisplayMonitorTerminals = 16;
inline constexpr int DisplayMonitorSpins = 12;    // terminals 0..11; 12..15 in edits
inline constexpr int FailureTerminals = 12;       // bank 3, MatrixType 4 and 5
inline constexpr int StartTimeMaximum = 99;

// The working copy. The flag bytes keep their stored values; a box the user clicks stores
// 0x01 or 0x00.
struct DisplaySettings {
    uint8_t hOffset = 0;
    uint8_t vOffset = 0;
    uint8_t startTime = 0;
    uint8_t mode = 0;
    std::array<uint8_t, TerminalOutputEntries> outputs{};
    std::array<uint8_t, BuiltInDisplays> builtIn{};
    std::array<uint8_t, FailureTerminals> failure{};
    bool failureFlags = false;  // MatrixType 4 or 5: the failure bytes are read and written
    bool failureReachable = true;  // the connection reaches them (bank 3)
};

bool hasFailureFlags(int matrixType);
// Reads in the order of the dialog's show.
DisplaySettings loadDisplaySettings(MatrixAccess& mem, int matrixType);
// Writes in the order of OK: mode, offsets, start time, outputs 0..15, built-in displays, and
// the failure bytes when they were read. Updates the link's copy of the terminal-to-output
// table when everything landed.
void storeDisplaySettings(MatrixAccess& mem, const DisplaySettings& s);
// The radio button (0..2) of a stored mode, or -1.
int modeButton(uint8_t mode);
// The start message: prefix + " " + n + suffix, or the text for 0.
QString startMessageText(int seconds, const QString& prefix, const QString& suffix, const QString& forZero);
// Monitor text of terminals 12..15: the low byte of its decimal value; false when the text is
// not a number.
bool monitorFromText(const QString& text, uint8_t* value);

class TDisplay_Dlg : public EditorDialog {
    Q_OBJECT
public:
    TDisplay_Dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void SpinButton1UpClick();
    void SpinButton1DownClick();
    // Checks the texts of the edits for terminals 12..15, then writes as OK does.

    const DisplaySettings& working() const { return p_; }

    QTabWidget* TabbedNotebook1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QSpinBox* SpinEdit1;
    QSpinBox* SpinEdit2;
    QLabel* Label5;
    SpinButton* SpinButton1;
    std::array<QSpinBox*, DisplayMonitorSpins> monitorSpins{};    // terminals 0..11
    std::array<QLineEdit*, 4> monitorEdits{};                     // Edit1..Edit4, terminals 12..15
    std::array<QCheckBox*, BuiltInDisplays> displayBoxes{};       // CheckBox1..CheckBox32
    std::array<QCheckBox*, FailureTerminals> failureBoxes{};      // CheckBox33..CheckBox44
    QLabel* Label24;
    QLabel* Label25;
    QLabel* SharedNote;  // the QEL 48 page: its bytes 12..31 are terminal PIN codes too

protected:
    void load() override;
    void store() override;
    void okClicked() override;

private:
    void showStartText();

    DisplaySettings p_;
};

// Opens the display settings modally (the main window's BitBtn8, the output diagram).
void openTerminalDisplay(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent);

}  // namespace kx
