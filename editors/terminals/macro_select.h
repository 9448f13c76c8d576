// Tmacro_select: the 32 macros of a second-generation matrix (bank 3) with their contact numbers
// and the start-macro switch; a macro button opens its steps (TMacroShow).
#pragma once

#include "editors/editor_support.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <array>

namespace kx {

inline constexpr int MacroCount = 32;
inline constexpr int MacroSteps = 48;
inline constexpr int MacroSize = 96;

constexpr int macroAddress(int macro) { return mem::Macros + (macro - 1) * MacroSize; }

struct MacroSelection {
    std::array<int, MacroCount + 1> contact{};  // index 1..32
    bool startMacro = false;
    bool reachable = true;  // the connection reaches bank 3: otherwise nothing is read or written
};
MacroSelection loadMacroSelection(MatrixAccess& mem);
// The 32 contact numbers, then the start flag as exactly 0x01 or 0x00.
void storeMacroSelection(MatrixAccess& mem, const MacroSelection& s);

class Tmacro_select : public EditorDialog {
    Q_OBJECT
public:
    Tmacro_select(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    void BitBtn1Click(int macro);
    void reject() override;  // BitBtn42: no macro selected any more, nothing written

    QSpinBox* spinEdit(int macro) const { return spins_[static_cast<size_t>(macro)]; }
    QCheckBox* CheckBox1;

protected:
    void load() override;
    void store() override;

private:
    std::array<QSpinBox*, MacroCount + 1> spins_{};
    MacroSelection s_;
};

// Opens the macro selection modally (the terminal selection's "Macros" button).
void openMacroSelection(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent);

}  // namespace kx
