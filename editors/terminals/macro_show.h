// TMacroShow: the 48 steps of macro SelectedMacro (bank 3), labelled like terminal keys; a step
// opens the key options dialog in macro mode, which writes the step at once.
#pragma once

#include "editors/editor_support.h"
#include "editors/terminals/key_codes.h"

#include <QToolButton>
#include <array>

namespace kx {

class TMacroShow : public EditorDialog {
    Q_OBJECT
public:
    TMacroShow(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    void BitBtn1Click(int step);
    void reject() override;  // BitBtn49: steps already written stay written

    QToolButton* stepButton(int step) const { return buttons_[static_cast<size_t>(step)]; }
    const QByteArray& working() const { return working_; }

protected:
    void load() override;
    void store() override {}

private:
    void relabel(int step);

    std::array<QToolButton*, 49> buttons_{};
    QByteArray working_;
    KeyTexts texts_;
    int address_ = 0;
};

}  // namespace kx
