/*
 * Offers the cameras as buttons on five tab pages and opens the SCU settings of the one clicked.
 * The constructor creates the buttons for the full grid, and FormShow() then hides those the
 * connected matrix does not have. FormShow() also reads the protocol bytes that
 * RadioButton1Click() hands to the settings dialog, so it has to run before a click.
 */
#include "editors/cameras/scu_e_s.h"

#include "common/language_lines.h"
#include "editors/cameras/scu_in.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kx {

namespace {
// Together the pages must cover 1 to ScuGridCameras without a gap: FormShow() uses every entry of
// buttons_, and the constructor sets only those listed here.
constexpr int kPageFirst[5] = {1, 101, 201, 301, 401};
constexpr int kPageLast[5] = {100, 200, 300, 400, 512};
}  // namespace

TSCU_IN_Sel::TSCU_IN_Sel(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : FormDialog(state, QStringLiteral("SCU_IN_Sel"), parent), state_(state), link_(link), prompts_(prompts) {
    setWindowTitle(text(lang::ScuSelTitle, "Zuordnung Kamera SCU-Adresse"));
    OKBtn->setObjectName(QStringLiteral("OK"));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    TabbedNotebook1 = new QTabWidget(this);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    for (int page = 0; page < 5; ++page) {
        auto* w = new QWidget(TabbedNotebook1);
        auto* grid = new QGridLayout(w);
        grid->setSpacing(2);
        for (int c = kPageFirst[page]; c <= kPageLast[page]; ++c) {
            auto* b = makeButton(QStringLiteral("Button%1").arg(100 + c), QString::number(c), w);
            b->setFixedSize(40, 24);
            buttons_[static_cast<size_t>(c - 1)] = b;
            // Position within the page, ten to a row: camera 215 on the page from 201 has k = 14
            // and stands in row 1, column 4.
            const int k = c - kPageFirst[page];
            grid->addWidget(b, k / 10, k % 10);
            connect(b, &QPushButton::clicked, this, [this, c] { RadioButton1Click(c); });
        }
        // The empty row behind the last one takes up spare height, so that shorter pages keep
        // their buttons at the top.
        grid->setRowStretch(grid->rowCount(), 1);
        TabbedNotebook1->addTab(w, QStringLiteral("%1..%2").arg(kPageFirst[page]).arg(kPageLast[page]));
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TabbedNotebook1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(OKBtn);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TSCU_IN_Sel::FormShow() {
    // Comes first because the camera count and matrix type decide below which buttons and tab
    // texts are shown.
    link_.ReadBaseParameters();
    const bool type5 = link_.MatrixType == 5;
    for (int c = 1; c <= ScuGridCameras; ++c)
        buttons_[static_cast<size_t>(c - 1)]->setVisible(c <= link_.CameraCount && (type5 || c <= 255));
    // Tab texts are set in both branches, so a show on type 5 restores what an earlier one on
    // another type had blanked.
    if (!type5) {
        TabbedNotebook1->setTabText(2, QStringLiteral("201..255"));
        TabbedNotebook1->setTabText(3, QString());
        TabbedNotebook1->setTabText(4, QString());
    } else {
        for (int p = 2; p < 5; ++p)
            TabbedNotebook1->setTabText(p, QStringLiteral("%1..%2").arg(kPageFirst[p]).arg(kPageLast[p]));
    }
    // On other types protocols_ keeps its contents, zeros at first.
    if (link_.MatrixType == 4) {
        MatrixAccess mem(link_);
        const QByteArray b = mem.read(TelemetryProtocolsAddr, 4, 3);
        for (int i = 0; i < 4; ++i)
            protocols_[static_cast<size_t>(i)] = static_cast<uint8_t>(b[i]);
    }
}

void TSCU_IN_Sel::RadioButton1Click(int camera) {
    // The per-camera SCU tables hold cameras 1..255; what follows them belongs to other tables.
    if (camera > 255) {
        prompts_.message(this, state_.text(lang::MsgScuNoPlace,
                                           QString::fromUtf8("Für Kamera %1 gibt es keinen Platz in den SCU-Tabellen der "
                                                             "Videomatrix (Kamera 1..255). Es wurde nichts geändert."))
                                   .arg(camera));
        return;
    }
    // Reached for cameras 1 to 255 only. FormShow() leaves higher buttons visible on type 5, which
    // is where the check above takes effect.
    TSCU_IN_F dlg(state_, link_, prompts_, camera, protocols_, this);
    prompts_.runDialog(dlg);
}

}  // namespace kx
