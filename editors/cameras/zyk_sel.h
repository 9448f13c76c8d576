// TZyk_sel_f: the selection window of the camera sequences: a button per monitor opens its
// camera mask, a button per sequence table opens the table; the window itself keeps the flag
// that locks the masked cameras for manual selection too.
#pragma once

#include "editors/editor_support.h"

#include <array>

namespace kx {

inline constexpr int SequenceLockAddr = mem::SystemBlock + 80;  // 0xB8AE

class TZyk_sel_f : public EditorDialog {
    Q_OBJECT
public:
    TZyk_sel_f(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    void Button1Click(int monitor);  // Button1..Button127
    void Button129Click(int table);  // Button129..Button160
    void CheckBox1Click();

    int lockValue() const { return lock_; }
    QPushButton* monitorButton(int m) const { return monitorButtons_[static_cast<size_t>(m - 1)]; }

protected:
    void load() override;
    void store() override;

private:
    QCheckBox* CheckBox1;
    std::array<QPushButton*, 127> monitorButtons_{};
    uint8_t lock_ = 0;
};

}  // namespace kx
