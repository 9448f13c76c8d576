// TTerm0_show: the four programmable function keys F 1 .. F 4 of terminal 0 (keys 5..8 of its
// key table at 0xBC5E).
#pragma once

#include "editors/editor_support.h"
#include "editors/terminals/termshow.h"

#include <QLabel>
#include <QToolButton>
#include <array>

namespace kx {

class TTerm0_show : public EditorDialog {
    Q_OBJECT
public:
    TTerm0_show(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    // Shared by the four key buttons; key 5..8.
    void BitBtn1Click(int key);

    const QByteArray& working() const { return t_.working; }
    QToolButton* keyButton(int key) const { return buttons_[static_cast<size_t>(key - 5)]; }

    QLabel* Image1;
    QSpinBox* SpinEdit1;

protected:
    void load() override;
    void store() override {}

private:
    void relabel(int key);

    std::array<QToolButton*, 4> buttons_{};
    KeyTableCopy t_;
    KeyTexts texts_;
};

}  // namespace kx
