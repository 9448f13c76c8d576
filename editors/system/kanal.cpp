#include "editors/system/kanal.h"

#include "common/language_lines.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace kx {

TKanal_dlg::TKanal_dlg(const ProgramState& state, SubStationRecord& record, int subStation, QWidget* parent)
    : QDialog(parent), record_(record), subStation_(subStation) {
    setObjectName(QStringLiteral("Kanal_dlg"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(state.text(lang::ChannelTitle, QStringLiteral("Sub-Videomatrix: ")));
    Label1 = new QLabel(state.text(lang::ChannelLabel1, QStringLiteral("Unterster Eingangskanal an der Zentrale")), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(state.text(lang::ChannelLabel2, QStringLiteral("Oberster Eingangskanal an der Zentrale")), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // Channels are bytes.
    SpinEdit1 = makeSpinEdit(QStringLiteral("SpinEdit1"), 0, 255, this);
    SpinEdit2 = makeSpinEdit(QStringLiteral("SpinEdit2"), 0, 255, this);
    OKBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TKanal_dlg::SpinEdit1Change);
    connect(SpinEdit2, &QSpinBox::valueChanged, this, &TKanal_dlg::SpinEdit2Change);

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(SpinEdit1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(SpinEdit2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TKanal_dlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TKanal_dlg::FormShow() {
    setWindowTitle(QStringLiteral("Sub-Videomatrix: ") + QString::number(subStation_));
    filling_ = true;
    SpinEdit1->setValue(record_.lowest(subStation_));
    SpinEdit2->setValue(record_.highest(subStation_));
    filling_ = false;
}

void TKanal_dlg::SpinEdit1Change(int value) {
    if (filling_)
        return;
    if (record_.setLowest(subStation_, value)) {
        filling_ = true;
        SpinEdit2->setValue(record_.highest(subStation_));
        filling_ = false;
    }
}

void TKanal_dlg::SpinEdit2Change(int value) {
    if (filling_)
        return;
    if (record_.setHighest(subStation_, value)) {
        filling_ = true;
        SpinEdit1->setValue(record_.lowest(subStation_));
        filling_ = false;
    }
}

}  // namespace kx
