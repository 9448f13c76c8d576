/*
 * Edits the contact numbers of the 32 macros and the start flag, and leads on to the steps of a
 * single macro. The two free functions carry a MacroSelection between bank 3 and memory. The
 * dialog works on its copy s_: load() fills it, the widgets update it on each user change, and
 * store() writes it back whole. The reachable flag found while loading decides whether values are
 * read, offered and later written. The chosen macro travels to the step dialog in
 * state_.SelectedMacro.
 */
#include "editors/terminals/macro_select.h"

#include "common/language_lines.h"
#include "editors/terminals/macro_show.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kx {

MacroSelection loadMacroSelection(MatrixAccess& mem) {
    MacroSelection s;
    s.reachable = mem.reachable(mem::MacroSelection, 3);
    // Returns the defaults, all contacts 0 and no start macro, with reachable false;
    // storeMacroSelection then skips them instead of writing zeros over the matrix.
    if (!s.reachable)
        return s;
    const QByteArray contacts = mem.read(mem::MacroSelection, MacroCount, 3);
    // Index 0 of contact is unused, so macro m is byte m - 1. The unsigned cast keeps 200 from
    // becoming -56.
    for (int m = 1; m <= MacroCount; ++m)
        s.contact[static_cast<size_t>(m)] = static_cast<uint8_t>(contacts[m - 1]);
    s.startMacro = mem.readByte(mem::MacroSelectionFlag, 3) != 0;
    return s;
}

void storeMacroSelection(MatrixAccess& mem, const MacroSelection& s) {
    if (!s.reachable)
        return;
    QByteArray contacts;
    // The cast to one byte loses nothing, because the spin boxes limit contacts to 0..255.
    for (int m = 1; m <= MacroCount; ++m)
        contacts.append(static_cast<char>(s.contact[static_cast<size_t>(m)]));
    mem.write(mem::MacroSelection, contacts, 3);
    mem.writeByte(mem::MacroSelectionFlag, s.startMacro ? 0x01 : 0x00, 3);
}

Tmacro_select::Tmacro_select(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("macro_select"), QStringLiteral("programmierung_bediengeraete.html"),
                   parent) {
    setWindowTitle(text(lang::MacroSelectTitle, "Macro Select"));
    CancelBtn->setObjectName(QStringLiteral("BitBtn42"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    for (int half = 0; half < 2; ++half) {
        const int col = half * 3;
        grid->addWidget(new QLabel(half == 0 ? text(lang::MacroSelectFirstHalf, "Macro 1..16") : text(lang::MacroSelectSecondHalf, "Macro 17..32"), this), 0, col);
        grid->addWidget(new QLabel(text(lang::MacroSelectContact, "Kontakt:"), this), 0, col + 1);
        for (int i = 0; i < 16; ++i) {
            // Half 1 with i = 4 is macro 21, shown in row 5 below the headings, with its button in
            // column 3 and its contact in column 4.
            const int m = half * 16 + i + 1;
            auto* b = makeButton(QStringLiteral("BitBtn%1").arg(m), QString::number(m), this);
            b->setFixedWidth(48);
            connect(b, &QPushButton::clicked, this, [this, m] { BitBtn1Click(m); });
            auto* spin = makeSpinEdit(QStringLiteral("SpinEdit%1").arg(m), 0, 255, this);
            spin->setFixedWidth(70);
            spins_[static_cast<size_t>(m)] = spin;
            // Only user edits reach s_; values shown while load() fills the widgets are not copied
            // back.
            connect(spin, &QSpinBox::valueChanged, this, [this, m](int v) {
                if (!filling())
                    s_.contact[static_cast<size_t>(m)] = v;
            });
            grid->addWidget(b, i + 1, col);
            grid->addWidget(spin, i + 1, col + 1);
        }
        grid->setColumnMinimumWidth(2, 24);
    }
    CheckBox1 = makeCheckBox(QStringLiteral("CheckBox1"), text(lang::MacroSelectStart, "Startmacro !"), this);
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling())
            s_.startMacro = on;
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(CheckBox1);
    layout->addLayout(buttonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void Tmacro_select::load() {
    s_ = loadMacroSelection(mem_);
    for (int m = 1; m <= MacroCount; ++m)
        showStored(spins_[static_cast<size_t>(m)], s_.contact[static_cast<size_t>(m)]);
    CheckBox1->setChecked(s_.startMacro);
    // The macros live in bank 3: on a connection that cannot reach it nothing is offered.
    showReachable(s_.reachable, {CheckBox1});
    // The buttons are not kept as members, so they are found by the object names given in the
    // constructor; both places must use the same pattern.
    for (int m = 1; m <= MacroCount; ++m)
        showReachable(s_.reachable, {spins_[static_cast<size_t>(m)], findChild<QPushButton*>(QStringLiteral("BitBtn%1").arg(m))});
}

void Tmacro_select::store() { storeMacroSelection(mem_, s_); }

void Tmacro_select::BitBtn1Click(int macro) {
    if (macro < 1 || macro > MacroCount)
        return;
    // Must be set before the dialog is built: TMacroShow gets no macro number as an argument, only
    // the state.
    state_.SelectedMacro = macro;
    TMacroShow dlg(state_, link_, prompts_, this);
    runDialog(dlg);
}

void Tmacro_select::reject() {
    // While the link is busy the request is ignored: the dialog stays open and the selected macro
    // is kept.
    if (link_.operationInProgress())
        return;
    state_.SelectedMacro = 0;
    EditorDialog::reject();
}

void openMacroSelection(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent) {
    // The dialog lives on the stack, so runDialog must not return before it is closed.
    Tmacro_select dlg(state, link, prompts, parent);
    prompts.runDialog(dlg);
}

}  // namespace kx
