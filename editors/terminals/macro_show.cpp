/*
 * Shows the 48 steps of one macro as a grid of buttons and lets the user edit, clear, duplicate or
 * remove steps. load() reads the macro into working_, and relabelAll() draws the buttons from that
 * copy. A click goes to BitBtn1Click, which opens the key options dialog on the step or, with a
 * tool selected, hands over to applyTool. The tool functions are pure: they build a changed copy
 * from the old one, so the change can be counted and put to the user before anything is written.
 * After a write the macro is read back, so the labels follow the matrix and not the intention.
 */
#include "editors/terminals/macro_show.h"

#include "common/language_lines.h"
#include "editors/terminals/key_buttons.h"
#include "editors/terminals/macro_select.h"
#include "editors/terminals/termopt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kx {

namespace {
// Steps count from 1, bytes from 0. The cast to uint8_t keeps values above 127 positive where char
// is signed: byte 0xC8 gives 200, not -56.
int stepCode(const QByteArray& w, int s) { return static_cast<uint8_t>(w.at(s - 1)); }
// The options follow the 48 codes: step 1 has its option at byte 48, step 48 at byte 95.
int stepOption(const QByteArray& w, int s) { return static_cast<uint8_t>(w.at(47 + s)); }
void setStep(QByteArray& w, int s, int code, int option) {
    w[s - 1] = static_cast<char>(code);
    w[47 + s] = static_cast<char>(option);
}
}  // namespace

// Searches from the back, so empty steps in the middle count: with only steps 1 and 5 filled the
// length is 5. A last step with code 0 and option 0 cannot be told from an unused one.
int macroLength(const QByteArray& working) {
    for (int s = MacroSteps; s >= 1; --s)
        if (stepCode(working, s) != 0 || stepOption(working, s) != 0)
            return s;
    return 0;
}

QByteArray macroClearFrom(const QByteArray& working, int step) {
    QByteArray r = working;
    for (int s = step; s <= MacroSteps; ++s)
        setStep(r, s, 0, 0);
    return r;
}

QByteArray macroInsertCopy(const QByteArray& working, int step) {
    QByteArray r = working;
    // Reads come from working and writes go to r, so no step is overwritten before it is copied.
    // Steps A B C D with step 2 chosen become A B B C D. For step 48 the loop does not run and the
    // copy is unchanged.
    for (int s = MacroSteps; s > step; --s)
        setStep(r, s, stepCode(working, s - 1), stepOption(working, s - 1));
    return r;
}

QByteArray macroDeleteStep(const QByteArray& working, int step) {
    QByteArray r = working;
    for (int s = step; s < MacroSteps; ++s)
        setStep(r, s, stepCode(working, s + 1), stepOption(working, s + 1));
    // Step 48 has no successor to move up, so it is emptied by hand; otherwise it would stay there
    // twice.
    setStep(r, MacroSteps, 0, 0);
    return r;
}

// Compares position by position, so moved steps count as well: removing step 2 of A B C changes
// steps 2 and 3, result 2. Equal neighbours lower the count, since moving one onto the other
// changes nothing.
int macroStepsChanged(const QByteArray& a, const QByteArray& b) {
    int n = 0;
    for (int s = 1; s <= MacroSteps; ++s)
        if (stepCode(a, s) != stepCode(b, s) || stepOption(a, s) != stepOption(b, s))
            ++n;
    return n;
}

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
        buttons_[static_cast<size_t>(s)] = b;
        connect(b, &QToolButton::clicked, this, [this, s] { BitBtn1Click(s); });
        // Eight steps to a row, each taking two grid rows, number above button: step 9 gives row
        // 1, column 0, so its number is in grid row 2 and its button in grid row 3.
        const int row = (s - 1) / 8, col = (s - 1) % 8;
        grid->addWidget(number, 2 * row, col);
        grid->addWidget(b, 2 * row + 1, col);
    }
    // The step tools: a click on a step edits it, or clears the macro from there, inserts a copy
    // of it or deletes it (these write the whole macro once, after a question).
    auto* toolRow = new QHBoxLayout;
    toolRow->addWidget(makeLabel(QStringLiteral("ToolLabel"), text(lang::MacroToolHint, "Klick auf einen Schritt:"), this));
    // The order must stay that of the MacroTool values, because setTool uses the enum value as
    // index into tools_.
    const struct {
        const char* name;
        int line;
        const char* caption;
        MacroTool tool;
    } tools[] = {{"ToolEdit", lang::MacroToolEdit, "Bearbeiten", MacroTool::Edit},
                 {"ToolClear", lang::MacroClearStep, "Ab hier leeren", MacroTool::ClearFrom},
                 {"ToolInsert", lang::MacroInsertStep, "Kopie einfügen", MacroTool::InsertCopy},
                 {"ToolDelete", lang::MacroDeleteStep, "Entfernen", MacroTool::Delete}};
    for (size_t i = 0; i < 4; ++i) {
        auto* rb = makeRadioButton(QString::fromLatin1(tools[i].name), text(tools[i].line, tools[i].caption), this);
        tools_[i] = rb;
        const MacroTool tool = tools[i].tool;
        connect(rb, &QRadioButton::clicked, this, [this, tool] { setTool(tool); });
        toolRow->addWidget(rb);
    }
    tools_[0]->setChecked(true);
    toolRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(toolRow);
    layout->addLayout(buttonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TMacroShow::load() {
    texts_ = Beschriften(state_.Texts);
    setWindowTitle(text(lang::MacroCaptionPrefix, "Makro") + " " + QString::number(state_.SelectedMacro));
    // SelectedMacro 0 stands for no selection, as reject() leaves it; max keeps the address at
    // macro 1 or above.
    address_ = macroAddress(std::max(1, state_.SelectedMacro));
    working_ = mem_.read(address_, MacroSize, 3);
    setTool(MacroTool::Edit);
    for (QRadioButton* rb : tools_)
        rb->setEnabled(!state_.PinLockEngaged);
    relabelAll();
}

void TMacroShow::relabelAll() {
    for (int s = 1; s <= MacroSteps; ++s)
        relabel(s);
}

void TMacroShow::relabel(int step) {
    QToolButton* b = buttons_[static_cast<size_t>(step)];
    // The face of a button depends on the length of the whole macro, not only on its own step. A
    // change to one step can therefore move the end mark, which is why changes are followed by
    // relabelAll().
    const int length = macroLength(working_);
    if (step > length) {
        // Behind the macro's last step: no function (not the digit 0); the first carries the end mark.
        const QString unused = text(lang::MacroUnusedStep, "Nicht benutzt");
        showKeyFace(b, KeyFace{step == length + 1 ? text(lang::MacroEndMark, "Ende") : QString(), 0, unused},
                    state_.InstallDir, 0);
        QFont f = b->font();
        f.setItalic(true);
        b->setFont(f);
        return;
    }
    // Takes back the italic font the button may have from a time when its step was unused.
    b->setFont(font());
    const int code = stepCode(working_, step);
    const int option = stepOption(working_, step);
    showKeyFace(b, keyFace(code, option, texts_, LabelStyle::MacroStep), state_.InstallDir, code);
}

void TMacroShow::setTool(MacroTool tool) {
    tool_ = tool;
    tools_[static_cast<size_t>(tool)]->setChecked(true);
}

// Works out the result of a tool, asks, writes the whole macro and reads it back. The Edit tool
// must not come in here: whatever is neither ClearFrom nor InsertCopy is treated as Delete.
void TMacroShow::applyTool(MacroTool tool, int step) {
    if (state_.PinLockEngaged)
        return;
    const QByteArray changed = tool == MacroTool::ClearFrom    ? macroClearFrom(working_, step)
                               : tool == MacroTool::InsertCopy ? macroInsertCopy(working_, step)
                                                               : macroDeleteStep(working_, step);
    // A tool is good for one click. Going back to Edit here, before the early returns, covers a
    // refused question and an unchanged macro too; the code below must therefore use the
    // parameter, not tool_.
    setTool(MacroTool::Edit);
    const int steps = macroStepsChanged(working_, changed);
    // Nothing would change, for example when clearing behind the last used step, so there is no
    // question and no write.
    if (steps == 0)
        return;
    const QString what = tools_[tool == MacroTool::ClearFrom ? 1 : tool == MacroTool::InsertCopy ? 2 : 3]->text();
    if (!prompts_.yesNo(this, text(lang::MacroStepQuestion, "%1 bei Schritt %2: %3 Schritte werden neu geschrieben. Fortfahren?")
                                  .arg(what)
                                  .arg(step)
                                  .arg(steps)))
        return;
    runTransfer([this, changed] { mem_.write(address_, changed, 3); });
    // Show what the macro holds now, whatever the write managed.
    mem_.reset();
    const QByteArray now = mem_.read(address_, MacroSize, 3);
    // If reading back fails, the previous working copy stays and the buttons keep showing it.
    if (!mem_.failed())
        working_ = now;
    relabelAll();
}

void TMacroShow::BitBtn1Click(int step) {
    if (step < 1 || step > MacroSteps)
        return;
    if (tool_ != MacroTool::Edit) {
        applyTool(tool_, step);
        return;
    }
    KeyEdit edit;
    edit.key = step;
    edit.code = static_cast<uint8_t>(working_.at(step - 1));
    edit.option = static_cast<uint8_t>(working_.at(47 + step));
    // The step dialog exists only for the macros of a second-generation matrix: always macro
    // mode, so that a step is never written into a terminal's key table.
    edit.macroMode = true;
    edit.macroAddress = address_;
    // The dialog's store puts each written byte straight into working_, so no read back is needed
    // after it. edit and working_ must both outlive dlg.
    edit.working = &working_;
    TTermopt dlg(state_, link_, prompts_, edit, this);
    runDialog(dlg);
    // Already set when just one of the two bytes, code or option, was written.
    if (edit.written) {
        texts_ = Beschriften(state_.Texts);
        relabelAll();  // the macro's end may have moved
    }
}

void TMacroShow::reject() {
    if (link_.operationInProgress())
        return;
    // Clears the selection only once closing is certain; while a transfer runs, the return above
    // keeps both dialog and selection.
    state_.SelectedMacro = 0;
    EditorDialog::reject();
}

}  // namespace kx
