// TTerm_sel: picks the terminal whose keys are programmed, keeps the keyboard model (KXT or
// BRQ 48/32) of terminals 1..13, shows which terminals sit on the matrix's ports COM2..COM4 and
// opens the key dialog that fits the terminal and its model.
#pragma once

#include "editors/editor_support.h"
#include "editors/terminals/key_dialogs.h"

#include <QCheckBox>
#include <QPushButton>
#include <array>
#include <functional>
#include <vector>

namespace kx {

// One byte per terminal 1..13: bit 7 set = BRQ 48/32 keyboard; bits 0..6 belong to others
// (bits 0..3 are the terminal's priority).
inline constexpr uint16_t TerminalModelAddr = mem::SystemBlock + 151;  // 0xB8F5
inline constexpr int TerminalModelReadBytes = 31;                      // read on show; 13 used
inline constexpr int ModelTerminals = 13;
inline constexpr uint8_t BrqModelBit = 0x80;
// COM2, COM3, COM4: 0x80 + t names terminal t (1..13) as controlling through that port.
inline constexpr uint16_t PortTerminalAddr = mem::SystemBlock + 270;  // 0xB96C
inline constexpr int PortCount = 3;
inline constexpr int FirstMatrixPort = 2;  // the first port byte is COM2
// Terminals the selection offers.
inline constexpr int SelectableTerminals = 14;  // 0..13

using BrqFlags = std::array<bool, 14>;  // index 1..13

// What the dialog shows, as read on show.
struct TerminalSelection {
    BrqFlags brq{};                                       // bit 7 of the model bytes
    std::array<std::vector<int>, SelectableTerminals> ports;  // COM numbers naming terminal t
    bool portsRead = false;                               // not on MatrixType 4
};

// The terminal (1..13) a port byte names, or 0.
int portTerminal(uint8_t portByte);
// Reads the model bytes and, unless the matrix is of type 4, the port bytes.
TerminalSelection loadTerminalSelection(MatrixAccess& mem, int matrixType);
// The 13 model bytes with bit 7 taken from the flags and bits 0..6 as given.
QByteArray applyModelBits(const QByteArray& current, const BrqFlags& flags);
// On close: reads the model bytes again and writes the 13 with bit 7 from the flags, so that
// bits 0..6 are the matrix's at this moment. Writes nothing after a failed read.
void storeTerminalModels(MatrixAccess& mem, const BrqFlags& flags);
// The key dialog of a terminal: terminal 0 gets its four function keys unless the service
// unlock is set; terminals 1..13 the BRQ dialog when their flag says so; others the 40 keys.
KeyDialogKind keyDialogFor(int terminal, bool serviceUnlock, const BrqFlags& brqFlags);

class TTerm_sel : public EditorDialog {
    Q_OBJECT
public:
    using MacroOpener = std::function<void(QWidget* parent)>;

    TTerm_sel(ProgramState& state, MatrixLink& link, UserPrompts& prompts, KeyDialogOpener openKeys,
              MacroOpener openMacros, QWidget* parent = nullptr);

    void FormShow() override;
    // Shared by the terminal buttons.
    void BitBtn1Click(int terminal);
    // Shared by the model check boxes.
    void CheckBox1Click(int terminal);
    void Button2Click();

    // Terminal t's button (0..19) and model box (1..13).
    QPushButton* terminalButton(int t) const { return buttons_[static_cast<size_t>(t)]; }
    QCheckBox* modelBox(int t) const { return boxes_[static_cast<size_t>(t)]; }

    QPushButton* BitBtn11;  // closes the dialog
    QPushButton* Button2;   // "Macros"

    void done(int r) override;

protected:
    void load() override;
    void store() override;
    void okClicked() override;

private:
    void showModelPicture(int terminal, bool brq);
    void setPicture(int terminal, const QString& file);
    // Writes the model bits; false when the user keeps the dialog open after a failure.
    bool writeModelsOnClose();

    KeyDialogOpener openKeys_;
    MacroOpener openMacros_;
    std::array<QPushButton*, 20> buttons_{};
    std::array<QCheckBox*, 14> boxes_{};
    QStringList missingPictures_;
    bool closing_ = false;
};

}  // namespace kx
