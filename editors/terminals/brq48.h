// Tbrq48_show: the BRQ 48/32 keyboard of terminals 1..13: ten free function keys F1..F10 (keys
// 18..27), the rest of the first 48 table bytes a fixed layout that OK restores.
#pragma once

#include "editors/editor_support.h"
#include "editors/terminals/termshow.h"

#include <QLabel>
#include <QToolButton>
#include <array>

namespace kx {

inline constexpr int BrqFirstKey = 18;  // F1
inline constexpr int BrqFKeys = 10;
inline constexpr uint8_t BrqClear = 0x63;

// The fixed BRQ layout of table bytes 0..47 (bytes 17..26, the F-keys, hold BrqClear).
QByteArray brqLayout();
// True when bytes 0..15 and 32..47 hold the layout (16 and 27..31 are not compared).
bool brqLayoutRight(const QByteArray& table);
// Bytes 0..16 and 27..47 set to the layout, the F-keys kept.
QByteArray brqRepaired(const QByteArray& table);
// "Standard !": digits, functions and F-keys (cleared) and the fixed and lens bytes set to the
// layout; bytes 16, 27..32, 37, 39 and 42 keep the table's values. Bytes 0..47.
QByteArray brqStandard(const QByteArray& table);

class Tbrq48_show : public EditorDialog {
    Q_OBJECT
public:
    Tbrq48_show(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    void BitBtn3Click(int key);  // F-keys, key 18..27
    void Button1Click();
    void SpinEdit1Change();
    void BitBtn41Click();
    // Cancel: after a model change in the terminal selection, says so once.
    void reject() override;

    QToolButton* fKey(int f) const { return buttons_[static_cast<size_t>(f - 1)]; }
    const QByteArray& working() const { return t_.working; }

    QLabel* Image1;
    QSpinBox* SpinEdit1;
    QLabel* SourceLabel;  // caption of the copy source
    QPushButton* Button1;
    QPushButton* BitBtn41;

protected:
    void load() override;
    void store() override;

private:
    void relabel(int key);
    void relabelAll();

    std::array<QToolButton*, BrqFKeys> buttons_{};
    KeyTableCopy t_;
    KeyTexts texts_;
    int terminal_ = 1;
};

}  // namespace kx
