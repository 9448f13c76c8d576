// TMeld_sel_f: one numbered button per detector line (1..510 on type 5, 1..255 otherwise), on
// pages of a hundred; a button opens TMeld_Dlg for its line. "LP-44 " opens the alarm-system
// mapping (TAL_SEL_DLG) when an LP-44 panel is installed.
#pragma once

#include "editors/editor_support.h"

#include <QTabWidget>
#include <array>

namespace kx {

class TAL_SEL_DLG;

class TMeld_sel_f : public FormDialog {
    Q_OBJECT
public:
    // mapping: the dialog that lives for the whole run (may be null: then "LP-44 " makes its own).
    TMeld_sel_f(ProgramState& state, MatrixLink& link, UserPrompts& prompts, TAL_SEL_DLG* mapping,
                QWidget* parent = nullptr);

    void FormShow() override;
    void RadioButton1Click(int line);  // all line buttons
    void BitBtn1Click();
    // The detector lines as a CSV file (reads only).
    void ExportCsvClick();

    QPushButton* lineButton(int line) const { return buttons_[static_cast<size_t>(line - 1)]; }
    int selectedLine() const { return selected_; }

    QTabWidget* TabbedNotebook1;
    QPushButton* BitBtn1;
    QPushButton* ExportCsv;

private:
    ProgramState& state_;
    MatrixLink& link_;
    UserPrompts& prompts_;
    TAL_SEL_DLG* mapping_;
    std::array<QPushButton*, 510> buttons_{};
    int selected_ = 0;
};

}  // namespace kx
