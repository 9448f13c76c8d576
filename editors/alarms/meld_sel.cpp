/*
 * Offers one button for each detector line and opens a fresh TMeld_Dlg for the line pressed. The
 * constructor builds all 510 buttons once; FormShow then fits buttons, tab captions and the LP-44
 * button to the connection at each showing. The list itself holds no line data: editing and export
 * go to the matrix through the shared link.
 */
#include "editors/alarms/meld_sel.h"

#include "common/language_lines.h"
#include "editors/alarms/alarm_csv.h"
#include "editors/alarms/al_sel.h"
#include "editors/alarms/meld.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kx {

namespace {
constexpr const char* PageCaptions[5] = {"1..100", "101..200", "201..300", "301..400", "401..510"};
}

TMeld_sel_f::TMeld_sel_f(ProgramState& state, MatrixLink& link, UserPrompts& prompts, TAL_SEL_DLG* mapping,
                         QWidget* parent)
    : FormDialog(state, QStringLiteral("Meld_sel_f"), parent), state_(state), link_(link), prompts_(prompts),
      mapping_(mapping) {
    setWindowTitle(text(lang::MeldGridTitle, "Alarmelder / Kameragruppe:"));
    OKBtn->setObjectName(QStringLiteral("OK"));
    OKBtn->setText(QStringLiteral("OK"));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    TabbedNotebook1 = new QTabWidget(this);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    for (int page = 0; page < 5; ++page) {
        auto* w = new QWidget;
        auto* g = new QGridLayout(w);
        g->setSpacing(2);
        // The last page takes 110 lines instead of 100, hence eleven rows and the stretch in row
        // 11.
        const int first = page * 100 + 1, last = page == 4 ? 510 : first + 99;
        for (int line = first; line <= last; ++line) {
            auto* b = makeButton(QStringLiteral("Line%1").arg(line), QString::number(line), w);
            b->setFixedSize(36, 22);
            buttons_[static_cast<size_t>(line - 1)] = b;
            g->addWidget(b, (line - first) / 10, (line - first) % 10);
            connect(b, &QPushButton::clicked, this, [this, line] { RadioButton1Click(line); });
        }
        g->setRowStretch(11, 1);
        TabbedNotebook1->addTab(w, QLatin1String(PageCaptions[page]));
    }
    BitBtn1 = makeButton(QStringLiteral("BitBtn1"), QStringLiteral("LP-44 "), this);
    connect(BitBtn1, &QPushButton::clicked, this, &TMeld_sel_f::BitBtn1Click);
    ExportCsv = makeButton(QStringLiteral("ExportCsv"), text(lang::AlarmExportCsv, "CSV-Export ..."), this);
    connect(ExportCsv, &QPushButton::clicked, this, &TMeld_sel_f::ExportCsvClick);
    auto* row = new QHBoxLayout;
    row->addWidget(BitBtn1);
    row->addWidget(ExportCsv);
    row->addStretch();
    row->addWidget(OKBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TabbedNotebook1);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    resize(406, 333);
}

// Sets every state in both directions, since the connection may differ from the one at the
// previous showing.
void TMeld_sel_f::FormShow() {
    BitBtn1->setVisible(state_.Lp44Panel);
    const bool all = link_.Type5Flag;
    for (int line = 256; line <= 510; ++line)
        lineButton(line)->setVisible(all);
    // Overrides the visibility set above: the LP-44 button needs both the panel and type 5. The
    // last two pages stay in the notebook with empty captions and no visible buttons.
    if (!all) {
        BitBtn1->setVisible(false);
        TabbedNotebook1->setTabText(2, QStringLiteral("201..255"));
        TabbedNotebook1->setTabText(3, QString());
        TabbedNotebook1->setTabText(4, QString());
    } else {
        for (int page = 0; page < 5; ++page)
            TabbedNotebook1->setTabText(page, QLatin1String(PageCaptions[page]));
    }
}

// The dialog lives on the stack, so its working copy ends with this call and the next press reads
// the line again.
void TMeld_sel_f::RadioButton1Click(int line) {
    selected_ = line;
    TMeld_Dlg dlg(state_, link_, prompts_, line, this);
    prompts_.runDialog(dlg);
}

void TMeld_sel_f::ExportCsvClick() {
    exportCsvFile(this, link_, prompts_, state_, QStringLiteral("detector_lines.csv"), [](MatrixAccess& mem) { return detectorLinesCsv(mem); });
}

void TMeld_sel_f::BitBtn1Click() {
    // The shared mapping dialog is not owned here and must outlive this form; without one, a
    // temporary dialog serves for this single call.
    if (mapping_) {
        prompts_.runDialog(*mapping_);
        return;
    }
    TAL_SEL_DLG dlg(state_, link_, prompts_, this);
    prompts_.runDialog(dlg);
}

}  // namespace kx
