/*
 * Lets the user pick the camera whose text is to be edited. The constructor builds the buttons up
 * to ButtonCount on five notebook pages, and FormShow() then hides those the matrix cannot use,
 * going by freshly read base parameters. A click carries its camera number to RadioButton1Click(),
 * which runs a TText_dlg_f on the same link.
 */
#include "editors/cameras/text_sel.h"

#include "common/language_lines.h"
#include "editors/cameras/text_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kx {

namespace {

const char* const kPages[] = {"1..100", "101..200", "201..300", "301..400", "401..512"};
constexpr int Columns = 10;

}  // namespace

TText_sel_f::TText_sel_f(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : FormDialog(state, QStringLiteral("Text_sel_f"), parent), state_(state), link_(link), prompts_(prompts) {
    setWindowTitle(text(lang::TextSelTitle, "Kameratexte:"));
    TabbedNotebook1 = new QTabWidget(this);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    for (int page = 0; page < 5; ++page) {
        auto* w = new QWidget;
        auto* grid = new QGridLayout(w);
        grid->setSpacing(3);
        const int first = page * 100 + 1;
        const int last = page == 4 ? ButtonCount : first + 99;
        for (int camera = first; camera <= last; ++camera) {
            auto* b = makeButton(QStringLiteral("Button%1").arg(100 + camera), QString::number(camera), w);
            b->setFixedSize(44, 24);
            connect(b, &QPushButton::clicked, this, [this, camera] { RadioButton1Click(camera); });
            // Ten buttons to a row, counted from the page's first camera: camera 215 on the page
            // starting at 201 has offset 14, so row 1, column 4. Adding the buttons in ascending
            // order lets FormShow() find a camera at index camera - 1.
            grid->addWidget(b, (camera - first) / Columns, (camera - first) % Columns);
            buttons.push_back(b);
        }
        grid->setRowStretch(grid->rowCount(), 1);
        TabbedNotebook1->addTab(w, QLatin1String(kPages[page]));
    }
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(OKBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TabbedNotebook1);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TText_sel_f::FormShow() {
    WaitCursor busy;
    link_.ReadBaseParameters();
    const bool type5 = link_.MatrixType == 5;
    // The captions are reset first, because an earlier show with another matrix type may have
    // blanked some.
    for (int page = 0; page < 5; ++page)
        TabbedNotebook1->setTabText(page, QLatin1String(kPages[page]));
    if (!type5) {
        TabbedNotebook1->setTabText(2, QStringLiteral("201..255"));
        TabbedNotebook1->setTabText(3, QString());
        TabbedNotebook1->setTabText(4, QString());
    }
    // The smallest limit wins: type 5 with 512 cameras shows 510 buttons, another type with 300
    // shows 255.
    const int shown = std::min({link_.CameraCount, type5 ? LastTextCamera : 255, ButtonCount});
    for (int camera = 1; camera <= ButtonCount; ++camera) {
        QPushButton* b = buttons[static_cast<size_t>(camera - 1)];
        b->setVisible(camera <= shown);
        b->setText(QString::number(camera));
    }
}

void TText_sel_f::RadioButton1Click(int camera) {
    TText_dlg_f dlg(state_, link_, prompts_, camera, this);
    prompts_.runDialog(dlg);
}

}  // namespace kx
