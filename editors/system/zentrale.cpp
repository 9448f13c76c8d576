/*
 * Lets the user choose the number of sub-matrices, 0 to SubStationCount, and puts each change
 * straight into the record borrowed from the sub-station dialog, which therefore needs no copy
 * back.
 */
#include "editors/system/zentrale.h"

#include "common/language_lines.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kx {

TZentrale_Dlg::TZentrale_Dlg(const ProgramState& state, SubStationRecord& record, QWidget* parent)
    : SubDialog(state, QStringLiteral("Zentrale_Dlg"), parent), record_(record) {
    restoreOnCancel(record_);
    setWindowTitle(text(lang::CentralTitle, "Zentrale:"));
    Label1 = makeLabel(QStringLiteral("Label1"), text(lang::CentralLabel1, "Anzahl der Sub-Videomatrizen:"), this);
    SpinEdit1 = makeSpinEdit(QStringLiteral("SpinEdit1"), 0, SubStationCount, this);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TZentrale_Dlg::SpinEdit1Change);

    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(SpinEdit1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TZentrale_Dlg::fill() { SpinEdit1->setValue(record_.count()); }

// setValue() in fill() also emits valueChanged, hence the filling() check. Only the count byte
// changes, so the channel ranges above a lowered count stay in the record.
void TZentrale_Dlg::SpinEdit1Change(int value) {
    if (!filling())
        record_.setCount(value);
}

}  // namespace kx
