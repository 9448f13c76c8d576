/*
 * Holds the camera head control settings of the terminals as one ScuSettings value, with the
 * dialog that edits it. load() fills s_ from the matrix, each click handler changes one byte of s_
 * and calls aktual(), which corrects the value and redraws all labels, and store() writes s_ back.
 * The stepping and text functions work on plain bytes and know nothing of the dialog.
 */
#include "editors/cameras/scu.h"

#include "common/language_lines.h"
#include "editors/cameras/scu_e_s.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kx {

// Takes the bytes as they are; values outside the dialog's ranges are corrected later by aktual().
ScuSettings loadScu(MatrixAccess& mem) {
    ScuSettings s;
    const QByteArray modes = mem.read(ScuModesAddr, ScuModeBytes);
    // Copies as many bytes as the read returned, which must not exceed the array; after a shorter
    // answer the rest stays 0.
    std::copy(modes.begin(), modes.end(), s.modes.begin());
    s.hold = mem.readByte(ScuHoldAddr);
    const QByteArray prio = mem.read(ScuPrioritiesAddr, ScuPriorityBytes);
    std::copy(prio.begin(), prio.end(), s.priorities.begin());
    s.rest = mem.readByte(ScuRestAddr);
    return s;
}

// Writes both blocks in full length, so the bytes behind the terminals shown in the dialog go back
// as they were loaded.
void storeScu(MatrixAccess& mem, const ScuSettings& s) {
    mem.writeByte(ScuRestAddr, s.rest);
    mem.write(ScuModesAddr, QByteArray(reinterpret_cast<const char*>(s.modes.data()), ScuModeBytes));
    mem.writeByte(ScuHoldAddr, s.hold);
    mem.write(ScuPrioritiesAddr, QByteArray(reinterpret_cast<const char*>(s.priorities.data()), ScuPriorityBytes));
}

uint8_t nextControlMode(uint8_t m) {
    if (m == 0)
        return 0;
    // Monitor 3 becomes 130, which is preselect 3. The highest monitor, 127, becomes 254, so the
    // sum stays below 255, the value for the last camera.
    if (m <= 127)
        return static_cast<uint8_t>(m + 127);
    if (m <= 254)
        return 255;
    return 1;
}

// 0x25 becomes 0x26, while 0x2D stays because its low half is already 13; a stored 14 or 15 is not
// raised either.
uint8_t priorityUp(uint8_t b) { return (b & 0x0F) < 13 ? static_cast<uint8_t>((b & 0xF0) | ((b & 0x0F) + 1)) : b; }
// The check for 0 keeps the step from borrowing from the upper four bits: 0x20 stays 0x20.
uint8_t priorityDown(uint8_t b) { return (b & 0x0F) > 0 ? static_cast<uint8_t>((b & 0xF0) | ((b & 0x0F) - 1)) : b; }

// Reads the byte in three ranges: up to 127 a monitor, 128 to 254 a preselected camera (130 shows
// camera 3), 255 the last camera. A 0 would show as monitor 0, but aktual() replaces it first.
QString controlModeText(const ScuTexts& t, int terminal, uint8_t mode) {
    QString s = t.terminal + QLatin1Char(' ') + QString::number(terminal);
    if (mode <= 127)
        return s + t.monitorMode + QString::number(mode) + QLatin1Char('.');
    if (mode <= 254)
        return s + t.preselectBefore + QString::number(mode - 127) + t.preselectAfter;
    return s + t.lastCamera;
}

QString priorityText(const ScuTexts& t, int terminal, uint8_t b) {
    // Every row names its terminal: the priorities of terminals 1..10 stand beside their modes,
    // those of 11..13 below them.
    const QString prefix = QStringLiteral("T.%1: ").arg(terminal);
    // Only the low half is the priority, so 0x20 shows as no priority.
    const int p = b & 0x0F;
    return prefix + (p == 0 ? t.noPriority : t.priority + QString::number(p) + QLatin1Char('.'));
}

QString holdText(const ScuTexts& t, uint8_t seconds) {
    // Treats 100 and above like 0, the same limit at which aktual() resets the value.
    if (seconds == 0 || seconds >= 100)
        return t.holdNone;
    return t.holdBefore + QLatin1Char(' ') + QString::number(seconds) + t.holdAfter;
}

QString restText(const ScuTexts& t, uint8_t seconds) {
    if (seconds == 0)
        return t.restNever;
    // 60 still shows as seconds; 61 becomes 1 minute / 1 second and 255 becomes 4 minutes / 15
    // seconds.
    if (seconds <= 60)
        return t.restBefore + QString::number(seconds) + t.restSeconds;
    return t.restBefore + QString::number(seconds / 60) + t.restMinutes + QStringLiteral(" / ") +
           QString::number(seconds % 60) + t.restSeconds;
}

TSCU_Dlg::TSCU_Dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("SCU_Dlg"), QStringLiteral("kamerakopfsteuerung_scu.html"),
                   parent) {
    setWindowTitle(text(lang::ScuTitle, "Kamerakopfsteuerung (SCU)"));
    // The phrases are fetched once here and joined later by the text functions, mostly without
    // adding blanks, so a phrase has to bring its own.
    t_.terminal = text(lang::ScuTerminal, "Terminal");
    t_.monitorMode = text(lang::ScuMonitorMode, " steuert Kameras auf Monitor ");
    t_.preselectBefore = text(lang::ScuPreselectBefore, " wählt Kamera ");
    t_.preselectAfter = text(lang::ScuPreselectAfter, " zur Steuerung vor");
    t_.lastCamera = text(lang::ScuLastCamera, " steuert letzte angewählte Kamera");
    t_.noPriority = text(lang::ScuNoPriority, "Keine Priorität");
    t_.priority = text(lang::ScuPriority, "Priorität ");
    t_.holdNone = text(lang::ScuHoldNone, "Keine Haltezeit der Priorität");
    t_.holdBefore = text(lang::ScuHoldBefore, "Haltezeit der Priorität:");
    t_.holdAfter = text(lang::ScuHoldAfter, " Sekunden");
    t_.restNever = text(lang::ScuRestNever, "Keine Rückkehr in die Ruheposition");
    t_.restBefore = text(lang::ScuRestBefore, "Ruheposition nach ");
    t_.restSeconds = text(lang::ScuRestSeconds, " Sekunden");
    t_.restMinutes = text(lang::ScuRestMinutes, " Minuten");

    auto* modes = new QGroupBox(this);
    auto* mg = new QGridLayout(modes);
    mg->setVerticalSpacing(2);
    for (int t = 1; t <= ScuModeTerminals; ++t) {
        auto* spin = new SpinButton(QStringLiteral("SpinButton%1").arg(t), modes);
        auto* label = makeLabel(QStringLiteral("Label%1").arg(t), QString(), modes);
        // The labels are empty until aktual() runs, and the window follows its contents in size;
        // the minimum width keeps it from jumping as texts change.
        label->setMinimumWidth(400);
        auto* button = makeButton(QStringLiteral("Button%1").arg(t), text(lang::ScuModeButton, "Modus"), modes);
        button->setFixedWidth(60);
        modeLabels_[static_cast<size_t>(t - 1)] = label;
        mg->addWidget(button, t - 1, 0);
        mg->addWidget(spin, t - 1, 1);
        mg->addWidget(label, t - 1, 2);
        // t is captured by value, so that each button keeps its own terminal number after the loop
        // has moved on.
        connect(button, &QPushButton::clicked, this, [this, t] { ModeButtonClick(t); });
        connect(spin, &SpinButton::upClick, this, [this, t] { ModeSpinClick(t, true); });
        connect(spin, &SpinButton::downClick, this, [this, t] { ModeSpinClick(t, false); });
    }
    // The priorities share the modes' grid, so that each stands on its terminal's row.
    mg->setColumnMinimumWidth(3, 24);
    for (int t = 1; t <= ScuPriorityTerminals; ++t) {
        // Terminal 10 gets Label20 and terminal 11 Label25, because Label21 to Label24 are used
        // for the times and the assignment below.
        const int labelNo = t <= 10 ? 10 + t : 14 + t;  // Label11..Label20, Label25..Label27
        // Numbering starts at SpinButton13, as 11 and 12 belong to the hold and rest times.
        auto* spin = new SpinButton(QStringLiteral("SpinButton%1").arg(12 + t), modes);
        auto* label = makeLabel(QStringLiteral("Label%1").arg(labelNo), QString(), modes);
        label->setMinimumWidth(170);
        priorityLabels_[static_cast<size_t>(t - 1)] = label;
        mg->addWidget(spin, t - 1, 4);
        mg->addWidget(label, t - 1, 5);
        connect(spin, &SpinButton::upClick, this, [this, t] { PrioritySpinClick(t, true); });
        connect(spin, &SpinButton::downClick, this, [this, t] { PrioritySpinClick(t, false); });
    }
    auto* spin11 = new SpinButton(QStringLiteral("SpinButton11"), this);
    auto* spin12 = new SpinButton(QStringLiteral("SpinButton12"), this);
    Label21 = makeLabel(QStringLiteral("Label21"), QString(), this);
    Label22 = makeLabel(QStringLiteral("Label22"), QString(), this);
    connect(spin11, &SpinButton::upClick, this, [this] { SpinButton11Click(true); });
    connect(spin11, &SpinButton::downClick, this, [this] { SpinButton11Click(false); });
    connect(spin12, &SpinButton::upClick, this, [this] { SpinButton12Click(true); });
    connect(spin12, &SpinButton::downClick, this, [this] { SpinButton12Click(false); });
    auto* Button11 = makeButton(QStringLiteral("Button11"), QStringLiteral("..."), this);
    Button11->setFixedWidth(60);
    connect(Button11, &QPushButton::clicked, this, &TSCU_Dlg::Button11Click);

    auto* top = new QHBoxLayout;
    top->addWidget(modes);
    auto* times = new QGridLayout;
    times->addWidget(spin11, 0, 0);
    times->addWidget(Label21, 0, 1);
    times->addWidget(spin12, 1, 0);
    times->addWidget(Label22, 1, 1);
    times->setColumnStretch(1, 1);
    auto* assign = new QGridLayout;
    assign->addWidget(makeLabel(QStringLiteral("Label23"), text(lang::ScuLabel23, "Zuordnung Kamera <-> SCU"), this), 0, 1);
    assign->addWidget(makeLabel(QStringLiteral("Label24"), text(lang::ScuLabel24, "Ansteuerung elektr. / mech."), this), 1, 1);
    assign->addWidget(Button11, 0, 0, 2, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(times, 1);
    bottom->addLayout(assign);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
    layout->addLayout(buttonRow());
    // Ties the window to the size its layout asks for; the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TSCU_Dlg::load() {
    s_ = loadScu(mem_);
    aktual();
}

// Besides redrawing, it corrects s_ itself, so store() writes the corrected values even if nothing
// was clicked. Every handler that changes s_ has to end here.
void TSCU_Dlg::aktual() {
    for (int t = 1; t <= ScuModeTerminals; ++t) {
        // Has to be a reference: mode 0 is changed to monitor 1 in s_, not only in the label.
        uint8_t& m = s_.modes[static_cast<size_t>(t - 1)];
        if (m == 0)
            m = 1;
        modeLabels_[static_cast<size_t>(t - 1)]->setText(controlModeText(t_, t, m));
    }
    for (int t = 1; t <= ScuPriorityTerminals; ++t)
        priorityLabels_[static_cast<size_t>(t - 1)]->setText(priorityText(t_, t, s_.priorities[static_cast<size_t>(t - 1)]));
    if (s_.hold >= 100)
        s_.hold = 0;
    Label21->setText(holdText(t_, s_.hold));
    Label22->setText(restText(t_, s_.rest));
}

void TSCU_Dlg::ModeButtonClick(int terminal) {
    uint8_t& m = s_.modes[static_cast<size_t>(terminal - 1)];
    // nextControlMode would leave a 0 unchanged, but aktual() has already turned it into 1 after
    // loading.
    m = nextControlMode(m);
    aktual();
}

// Steps through the raw byte, so going up from monitor 127 leads to 128, preselect 1. Down from 1
// gives 0, which aktual() turns back into 1, making 1 the lowest mode in effect.
void TSCU_Dlg::ModeSpinClick(int terminal, bool up) {
    uint8_t& m = s_.modes[static_cast<size_t>(terminal - 1)];
    if (up && m < 255)
        ++m;
    else if (!up && m > 0)
        --m;
    aktual();
}

void TSCU_Dlg::PrioritySpinClick(int terminal, bool up) {
    uint8_t& b = s_.priorities[static_cast<size_t>(terminal - 1)];
    b = up ? priorityUp(b) : priorityDown(b);
    aktual();
}

// Stops at 99, since aktual() would reset 100 to 0.
void TSCU_Dlg::SpinButton11Click(bool up) {
    if (up && s_.hold < 99)
        ++s_.hold;
    else if (!up && s_.hold > 0)
        --s_.hold;
    aktual();
}

// The limits keep the byte from wrapping: one step above 255 would give 0, which means no return
// to the rest position.
void TSCU_Dlg::SpinButton12Click(bool up) {
    if (up && s_.rest < 255)
        ++s_.rest;
    else if (!up && s_.rest > 0)
        --s_.rest;
    aktual();
}

// The opened dialog gets the same matrix link but not s_, so changes pending here are neither
// stored nor lost by it.
void TSCU_Dlg::Button11Click() {
    TSCU_IN_Sel dlg(state_, link_, prompts_, this);
    runDialog(dlg);
}

// Writes all settings, whether or not they were changed.
void TSCU_Dlg::store() { storeScu(mem_, s_); }

}  // namespace kx
