/*
 * Leads to the two kinds of camera sequence definition. Two notebook pages hold the monitor
 * buttons, which open a TZyk_dlg_f, and the third holds the buttons of the 32 sequence tables,
 * which open a TUML_DEF_DLG. Those dialogs load and store their own data; this one keeps only the
 * lock bit, read in load(), flipped by the check box and written by store().
 */
#include "editors/cameras/zyk_sel.h"

#include "common/language_lines.h"
#include "editors/cameras/uml_def.h"
#include "editors/cameras/zyk_dlg.h"

#include <QGridLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kx {

TZyk_sel_f::TZyk_sel_f(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("Zyk_sel_f"), QStringLiteral("allgemeines.html"), parent) {
    setWindowTitle(text(lang::SequenceSelTitle, "Definition der Umlaufkameras "));
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("TabbedNotebook1"));
    static const char* pageDefaults[3] = {"Mon. 1..64", "Mon. 65..127", "Sequenz 1..32"};
    for (int page = 0; page < 3; ++page) {
        auto* w = new QWidget(tabs);
        auto* grid = new QGridLayout(w);
        grid->setSpacing(3);
        if (page < 2) {
            const int first = page == 0 ? 1 : 65, last = page == 0 ? 64 : 127;
            for (int m = first; m <= last; ++m) {
                auto* b = makeButton(QStringLiteral("Button%1").arg(m), QString::number(m), w);
                b->setFixedSize(40, 26);
                // Kept by monitor number so that load() can show or hide single buttons; the table
                // buttons stay visible and need no such list.
                monitorButtons_[static_cast<size_t>(m - 1)] = b;
                grid->addWidget(b, (m - first) / 8, (m - first) % 8);
                connect(b, &QPushButton::clicked, this, [this, m] { Button1Click(m); });
            }
        } else {
            for (int t = 1; t <= 32; ++t) {
                // Table 1 becomes Button129. The number 128 is left out, as the monitors end at
                // 127.
                auto* b = makeButton(QStringLiteral("Button%1").arg(128 + t), QString::number(t), w);
                b->setFixedSize(40, 26);
                grid->addWidget(b, (t - 1) / 8, (t - 1) % 8);
                connect(b, &QPushButton::clicked, this, [this, t] { Button129Click(t); });
            }
        }
        grid->setRowStretch(grid->rowCount(), 1);
        tabs->addTab(w, text(lang::SequenceSelPage1 + page, pageDefaults[page]));
    }
    CheckBox1 = makeCheckBox(QStringLiteral("CheckBox1"),
                             text(lang::SequenceSelLock, "Kameras auch für manuelle Anwahl sperren"), this);
    connect(CheckBox1, &QCheckBox::clicked, this, &TZyk_sel_f::CheckBox1Click);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(CheckBox1);
    layout->addLayout(buttonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TZyk_sel_f::load() {
    const int monitors = mem_.readByte(mem::MonitorCountAddr);
    // A count of 70 shows monitors 1..64 on the first page and 65..70 on the second; a count above
    // 127 shows all 127.
    for (int m = 1; m <= 127; ++m)
        monitorButtons_[static_cast<size_t>(m - 1)]->setVisible(m <= monitors);
    // With only bit 0 kept, lock_ is 0 or 1 and starts in step with the box, as the XOR in
    // CheckBox1Click() needs.
    lock_ = mem_.readByte(SequenceLockAddr) & 0x01;
    CheckBox1->setChecked(lock_ != 0);
}

void TZyk_sel_f::CheckBox1Click() {
    if (filling())
        return;
    lock_ ^= 0x01;
}

void TZyk_sel_f::Button1Click(int monitor) {
    TZyk_dlg_f dlg(state_, link_, prompts_, monitor, this);
    runDialog(dlg);
}

void TZyk_sel_f::Button129Click(int table) {
    TUML_DEF_DLG dlg(state_, link_, prompts_, table, this);
    runDialog(dlg);
}

void TZyk_sel_f::store() { mem_.writeByte(SequenceLockAddr, lock_); }

}  // namespace kx
