// TMacroShow: the 48 steps of macro SelectedMacro (bank 3), labelled like terminal keys; a step
// opens the key options dialog in macro mode, which writes the step at once.
#pragma once

#include "editors/editor_support.h"
#include "editors/terminals/key_codes.h"

#include <QRadioButton>
#include <QToolButton>
#include <array>

namespace kx {

// A macro's working copy (step s: code at s - 1, option at 47 + s). Steps behind the last one
// whose code or option is not 0 are unused (an erased macro holds zeros): the macro's length.
int macroLength(const QByteArray& working);
// The step tools, on the working copy: steps s..48 become unused; a copy of step s goes in
// after it (steps behind move one on, step 48 drops off); step s goes out (steps behind move
// one back, step 48 becomes unused).
QByteArray macroClearFrom(const QByteArray& working, int step);
QByteArray macroInsertCopy(const QByteArray& working, int step);
QByteArray macroDeleteStep(const QByteArray& working, int step);
// Steps whose code or option differ between two working copies.
int macroStepsChanged(const QByteArray& a, const QByteArray& b);

enum class MacroTool { Edit, ClearFrom, InsertCopy, Delete };

class TMacroShow : public EditorDialog {
    Q_OBJECT
public:
    TMacroShow(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    void BitBtn1Click(int step);
    // What a step click does: open the key options dialog, or one of the step tools.
    void setTool(MacroTool tool);
    void reject() override;  // BitBtn49: steps already written stay written

    QToolButton* stepButton(int step) const { return buttons_[static_cast<size_t>(step)]; }
    const QByteArray& working() const { return working_; }

protected:
    void load() override;
    void store() override {}

private:
    void relabel(int step);
    void relabelAll();
    void applyTool(MacroTool tool, int step);

    std::array<QToolButton*, 49> buttons_{};
    QByteArray working_;
    KeyTexts texts_;
    int address_ = 0;
    MacroTool tool_ = MacroTool::Edit;
    std::array<QRadioButton*, 4> tools_{};  // ToolEdit, ToolClear, ToolInsert, ToolDelete
};

}  // namespace kx
