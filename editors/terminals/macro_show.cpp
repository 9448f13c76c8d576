/*
 * Shows one macro as a grid of step buttons and lets the user edit one step at a time. Loading
 * reads the macro's block into a byte array, and the button faces are drawn from that array. A
 * click passes a pointer to the same array to the step dialog, which writes the matrix and updates
 * the array together, so closing this dialog has nothing left to store. The selected macro number
 * comes from the program state, must be set before loading and is cleared on closing.
 */
#include "editors/terminals/macro_show.h"

#include "common/language_lines.h"
#include "editors/terminals/key_buttons.h"
#include "editors/terminals/macro_select.h"
#include "editors/terminals/termopt.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kx {

TMacroShow::TMacroShow(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("MacroShow"), QStringLiteral("programmierung_bediengeraete.html"),
                   parent) {
    CancelBtn->setObjectName(QStringLiteral("BitBtn49"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    for (int s = 1; s <= MacroSteps; ++s) {
        auto* number = makeLabel(QStringLiteral("Label%1").arg(s), QString::number(s), this);
        number->setAlignment(Qt::AlignCenter);
        auto* b = makeKeyButton(QStringLiteral("BitBtn%1").arg(s), this);
        // Slot 0 stays null so that step numbers index the array directly.
        buttons_[static_cast<size_t>(s)] = b;
        connect(b, &QToolButton::clicked, this, [this, s] { BitBtn1Click(s); });
        // Eight steps to a row, numbers above buttons: step 10 gives row 1, column 1, so its
        // number sits in grid row 2 and its button in grid row 3.
        const int row = (s - 1) / 8, col = (s - 1) % 8;
        grid->addWidget(number, 2 * row, col);
        grid->addWidget(b, 2 * row + 1, col);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TMacroShow::load() {
    texts_ = Beschriften(state_.Texts);
    setWindowTitle(text(lang::MacroCaptionPrefix, "Makro") + " " + QString::number(state_.SelectedMacro));
    address_ = macroAddress(std::max(1, state_.SelectedMacro));
    working_ = mem_.read(address_, MacroSize, 3);
    for (int s = 1; s <= MacroSteps; ++s)
        relabel(s);
}

void TMacroShow::relabel(int step) {
    const int code = static_cast<uint8_t>(working_.at(step - 1));
    // The options follow the 48 codes: step 1 has its code at index 0 and its option at 48, step
    // 48 at 47 and 95.
    const int option = static_cast<uint8_t>(working_.at(47 + step));
    showKeyFace(buttons_[static_cast<size_t>(step)], keyFace(code, option, texts_, LabelStyle::MacroStep),
                state_.InstallDir, code);
}

void TMacroShow::BitBtn1Click(int step) {
    if (step < 1 || step > MacroSteps)
        return;
    KeyEdit edit;
    edit.key = step;
    edit.code = static_cast<uint8_t>(working_.at(step - 1));
    edit.option = static_cast<uint8_t>(working_.at(47 + step));
    // The step dialog exists only for the macros of a second-generation matrix: always macro
    // mode, so that a step is never written into a terminal's key table.
    edit.macroMode = true;
    edit.macroAddress = address_;
    edit.working = &working_;
    TTermopt dlg(state_, link_, prompts_, edit, this);
    runDialog(dlg);
    // One byte that got through is enough to set written, so a step whose option write failed is
    // redrawn too.
    if (edit.written) {
        texts_ = Beschriften(state_.Texts);
        relabel(step);
    }
}

void TMacroShow::reject() {
    if (link_.operationInProgress())
        return;
    state_.SelectedMacro = 0;
    EditorDialog::reject();
}

}  // namespace kx
