/*
 * Edits the lowest and highest channel of one sub-station directly in the caller's record. fill
 * shows both values, and each handler passes a change to the record, which may move the other end
 * of the range; the dialog then shows that end again. Nothing here talks to the matrix.
 */
#include "editors/system/kanal.h"

#include "common/language_lines.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace kx {

TKanal_dlg::TKanal_dlg(const ProgramState& state, SubStationRecord& record, int subStation, QWidget* parent)
    : SubDialog(state, QStringLiteral("Kanal_dlg"), parent), record_(record), subStation_(subStation) {
    setWindowTitle(text(lang::ChannelTitle, "Sub-Videomatrix: "));
    // The record belongs to the caller and must outlive the dialog. It is registered before the
    // first edit can change it.
    restoreOnCancel(record_);
    Label1 = makeLabel(QStringLiteral("Label1"), text(lang::ChannelLabel1, "Unterster Eingangskanal an der Zentrale"), this);
    Label2 = makeLabel(QStringLiteral("Label2"), text(lang::ChannelLabel2, "Oberster Eingangskanal an der Zentrale"), this);
    // Channels are bytes.
    SpinEdit1 = makeSpinEdit(QStringLiteral("SpinEdit1"), 0, 255, this);
    SpinEdit2 = makeSpinEdit(QStringLiteral("SpinEdit2"), 0, 255, this);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TKanal_dlg::SpinEdit1Change);
    connect(SpinEdit2, &QSpinBox::valueChanged, this, &TKanal_dlg::SpinEdit2Change);

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(SpinEdit1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(SpinEdit2, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TKanal_dlg::fill() {
    // trimmed() leaves exactly one blank before the number, whether or not the language line ends
    // in one.
    setWindowTitle(text(lang::ChannelTitle, "Sub-Videomatrix:").trimmed() + QLatin1Char(' ') + QString::number(subStation_));
    SpinEdit1->setValue(record_.lowest(subStation_));
    SpinEdit2->setValue(record_.highest(subStation_));
}

void TKanal_dlg::SpinEdit1Change(int value) {
    if (filling())
        return;
    if (record_.setLowest(subStation_, value)) {
        // The guard stops SpinEdit2's own handler from passing the refreshed value back into the
        // record.
        Filling f(*this);
        SpinEdit2->setValue(record_.highest(subStation_));
    }
}

void TKanal_dlg::SpinEdit2Change(int value) {
    if (filling())
        return;
    if (record_.setHighest(subStation_, value)) {
        Filling f(*this);
        SpinEdit1->setValue(record_.lowest(subStation_));
    }
}

}  // namespace kx
