#include "editors/system/zentrale.h"

#include "common/language_lines.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace kx {

TZentrale_Dlg::TZentrale_Dlg(const ProgramState& state, SubStationRecord& record, QWidget* parent)
    : QDialog(parent), record_(record) {
    setObjectName(QStringLiteral("Zentrale_Dlg"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(state.text(lang::CentralTitle, QStringLiteral("Zentrale:")));
    Label1 = new QLabel(state.text(lang::CentralLabel1, QStringLiteral("Anzahl der Sub-Videomatrizen:")), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    SpinEdit1 = makeSpinEdit(QStringLiteral("SpinEdit1"), 0, SubStationCount, this);
    OKBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TZentrale_Dlg::SpinEdit1Change);

    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(SpinEdit1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TZentrale_Dlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TZentrale_Dlg::FormShow() {
    filling_ = true;
    SpinEdit1->setValue(record_.count());
    filling_ = false;
}

void TZentrale_Dlg::SpinEdit1Change(int value) {
    if (!filling_)
        record_.setCount(value);
}

}  // namespace kx
