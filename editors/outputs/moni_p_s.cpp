/*
 * Lets the user choose which sixteen monitors a diagram shows, and opens that diagram. The free
 * functions work out the first monitor of the page from the button or arrow and the monitor count;
 * the dialog writes it straight into state_.OutputPage.First, so closing has nothing to store.
 * Context in the same structure picks the diagram, the title and the help page. FormShow() must
 * run before the buttons are used, as it brings First into range and hides groups beyond the
 * monitor count.
 */
#include "editors/outputs/moni_p_s.h"

#include "common/language_lines.h"
#include "editors/outputs/kx_moni.h"
#include "editors/system/ustation.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace kx {

namespace outputs {

namespace {
// The last group starts at 112, not 113, so that it still holds sixteen monitors up to 127;
// monitor 112 is therefore in two groups.
constexpr int kLower[8] = {1, 17, 33, 49, 65, 81, 97, 112};
constexpr int kUpper[8] = {16, 32, 48, 64, 80, 96, 112, 127};
}  // namespace

int groupButtonFirst(int button, int monitorCount) {
    if (button == 1)
        return 1;
    if (button == 8)
        return std::max(1, monitorCount - 15);
    const int b = button - 1;
    // A group that the matrix does not fill moves down to the last sixteen monitors: button 3
    // gives 33 with 60 monitors but 25 with 40. max() keeps 1 when there are fewer than sixteen.
    return monitorCount <= kUpper[b] ? std::max(1, monitorCount - 15) : kLower[b];
}

bool groupButtonVisible(int button, int monitorCount) {
    // A group shows once the count passes the end of the one before: button 3 needs more than 32.
    // Button 1 must be tested first, as its index would be −1.
    return button == 1 || monitorCount > kUpper[button - 2];
}

// 40 monitors give 25, 200 give 112, and 10 give 1.
int lastPageFirst(int monitorCount) { return std::max(1, std::min(monitorCount, 127) - 15); }

int stepPageFirst(int first, bool up, int monitorCount) {
    if (up)
        return monitorCount > 16 && first < lastPageFirst(monitorCount) ? first + 1 : first;
    return first > 1 ? first - 1 : first;
}

}  // namespace outputs

using namespace outputs;

TPre_sel_mon::TPre_sel_mon(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget& owner,
                           QWidget* parent)
    : FormDialog(state, QStringLiteral("Pre_sel_mon"), parent), state_(state), link_(link), prompts_(prompts),
      owner_(owner) {
    setWindowTitle(QStringLiteral("Monitorgruppe / Sub-Stationen"));
    Label1 = makeLabel(QStringLiteral("Label1"), QStringLiteral("ab Monitor: "), this);
    auto* spin = new SpinButton(QStringLiteral("SpinButton1"), this);
    connect(spin, &SpinButton::upClick, this, [this] { SpinButton1Click(true); });
    connect(spin, &SpinButton::downClick, this, [this] { SpinButton1Click(false); });
    auto* grid = new QGridLayout;
    for (int b = 1; b <= 8; ++b) {
        // Captions only; they must match kLower and kUpper, from which the page is worked out.
        static constexpr int lower[8] = {1, 17, 33, 49, 65, 81, 97, 112};
        static constexpr int upper[8] = {16, 32, 48, 64, 80, 96, 112, 127};
        auto* btn = makeButton(QStringLiteral("Button%1").arg(b),
                               QStringLiteral("Mon. %1..%2").arg(lower[b - 1]).arg(upper[b - 1]), this);
        btn->setMinimumWidth(110);
        groupButtons[static_cast<size_t>(b - 1)] = btn;
        grid->addWidget(btn, (b - 1) / 2, (b - 1) % 2);
        // b is captured by value, since the loop variable is gone when the click comes.
        connect(btn, &QPushButton::clicked, this, [this, b] { Button1Click(b); });
    }
    Button9 = makeButton(QStringLiteral("Button9"), QStringLiteral("Darstellen"), this);
    Button10 = makeButton(QStringLiteral("Button10"), QStringLiteral("SUB-Station"), this);
    HelpBtn = makeButton(QStringLiteral("HelpBtn"), QStringLiteral("Hilfe"), this);
    connect(Button9, &QPushButton::clicked, this, &TPre_sel_mon::Button9Click);
    connect(Button10, &QPushButton::clicked, this, &TPre_sel_mon::Button10Click);
    connect(HelpBtn, &QPushButton::clicked, this, &TPre_sel_mon::HelpBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto* first = new QHBoxLayout;
    first->addWidget(Label1);
    first->addWidget(spin);
    first->addWidget(Button9);
    first->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(first);
    auto* row = new QHBoxLayout;
    row->addWidget(Button10);
    row->addStretch();
    row->addWidget(OKBtn);
    row->addWidget(HelpBtn);
    layout->addSpacing(6);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TPre_sel_mon::FormShow() {
    const bool alarms = state_.OutputPage.Context == 14;
    setWindowTitle(alarms ? text(lang::PickerAlarmTitle, "Alarmaufschaltung: Monitorgruppe")
                          : text(lang::PickerTitle, "Monitorgruppe / Sub-Stationen"));
    Button9->setText(text(lang::PickerShow, "Darstellen"));
    Button10->setText(text(lang::PickerSubStation, "SUB-Station"));
    HelpBtn->setText(text(lang::HelpCaption, "Hilfe"));
    const int count = link_.MonitorCount;
    for (int b = 1; b <= 8; ++b)
        groupButtons[static_cast<size_t>(b - 1)]->setVisible(groupButtonVisible(b, count));
    Button10->setVisible(link_.MatrixType != 1);
    // The start may stem from a larger count: 40 becomes 25 with 40 monitors. lastPageFirst() is
    // at least 1, as std::clamp requires.
    state_.OutputPage.First = std::clamp(state_.OutputPage.First, 1, lastPageFirst(count));
    showFirst();
}

void TPre_sel_mon::showFirst() {
    Label1->setText(text(lang::PickerFrom, "ab Monitor: ") + QString::number(state_.OutputPage.First));
}

void TPre_sel_mon::Button1Click(int button) {
    // Has to be stored before openDiagram(), which hands the diagram no page number.
    state_.OutputPage.First = groupButtonFirst(button, link_.MonitorCount);
    showFirst();
    openDiagram();
}

void TPre_sel_mon::SpinButton1Click(bool up) {
    state_.OutputPage.First = stepPageFirst(state_.OutputPage.First, up, link_.MonitorCount);
    showFirst();
}

void TPre_sel_mon::Button9Click() { openDiagram(); }

void TPre_sel_mon::openDiagram() {
    QDialog* diagram = nullptr;
    // Found by object name, so that name must stay as it is; the other diagram is found by its
    // type.
    if (state_.OutputPage.Context == 14)
        diagram = owner_.findChild<QDialog*>(QStringLiteral("Al_monitore"));
    else
        diagram = owner_.findChild<TMonitore*>();
    if (!diagram)
        return;
    prompts_.runDialog(*diagram);
    // Reads First again, in case it changed while the diagram was open.
    showFirst();
}

void TPre_sel_mon::Button10Click() {
    if (auto* sub = owner_.findChild<TU_STATION*>())
        prompts_.runDialog(*sub);
}

void TPre_sel_mon::HelpBtnClick() {
    const QString page = state_.OutputPage.Context == 14 ? QStringLiteral("parametrierung_alarmaufschaltverhaltens.html")
                                                         : QStringLiteral("parametrierung_sub-zentrale.html");
    QString error;
    // start() supplies the error text, shown only when it reports failure.
    if (!state_.Help.start(page, &error))
        prompts_.message(this, error);
}

}  // namespace kx
