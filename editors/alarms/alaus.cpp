/*
 * Lets the user edit how one output of a page reacts to alarms. fill() copies the output's alarm
 * bytes from the page into the working copy w_, and the handlers change bits there and redraw
 * through Aktual(). The area boxes are the exception: they keep their own state until OK.
 * okClicked() then hands w_ and the box states to applyAlarmSwitching(), which puts them into the
 * page's records. The matrix is only read here, for the time windows in the area captions.
 */
#include "editors/alarms/alaus.h"

#include "common/language_lines.h"
#include "editors/alarms/alarm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace kx {

using namespace alarmout;

namespace {
// The area boxes of areas 1..8 and 9..16 by their form names.
constexpr int AreaBoxNames[16] = {4, 5, 6, 7, 2, 3, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18};

// Greys a label by colour alone and leaves its enabled state as it is, so Aktual() has to set the
// colour separately from the state of the control beside it.
void colour(QLabel* l, bool black) { l->setStyleSheet(black ? QStringLiteral("color: black") : QStringLiteral("color: gray")); }
}  // namespace

// Builds and wires the widgets; the values and the translated texts come later from fill().
// position counts from 1, and fill() and okClicked() subtract 1 to index the page's arrays.
TAl_Aus_Dlg::TAl_Aus_Dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, OutputPageState& page,
                         int position, QWidget* parent)
    : SubDialog(state, QStringLiteral("Al_Aus_Dlg"), parent), state_(state), link_(link), prompts_(prompts),
      page_(page), position_(position) {
    setHelp(QStringLiteral("parametrierung_alarmaufschaltverhaltens.html"), prompts);

    auto* upper = new QGroupBox(this);
    upper->setObjectName(QStringLiteral("Panel1"));
    CheckBox1 = makeCheckBox(QStringLiteral("CheckBox1"), QStringLiteral("Alarmaufschaltung frei"), upper);
    auto* areas1 = new QGridLayout;
    auto* areas9 = new QGridLayout;
    for (int a = 1; a <= 16; ++a) {
        // Only the object name follows the irregular form numbering: area 5 is CheckBox2. The rest
        // of the code finds a box by its area number.
        auto* b = makeCheckBox(QStringLiteral("CheckBox%1").arg(AreaBoxNames[a - 1]), QString(), upper);
        areaBoxes_[static_cast<size_t>(a - 1)] = b;
        (a <= 8 ? areas1 : areas9)->addWidget(b, (a - 1) % 8, 0);
    }
    RadioButton1 = makeRadioButton(QStringLiteral("RadioButton1"), QStringLiteral("Alarme weiterschieben"), upper);
    RadioButton2 = makeRadioButton(QStringLiteral("RadioButton2"), QStringLiteral("Alarmaufschaltung als Reihe"), upper);
    CheckBox10 = makeCheckBox(QStringLiteral("CheckBox10"), QStringLiteral("Bei Stackalarm immer aktueller Alarm"), upper);
    SpinButton1 = new SpinButton(QStringLiteral("SpinButton1"), upper);
    Label2 = makeLabel(QStringLiteral("Label2"), QStringLiteral("Alarmkette : "), upper);
    SpinButton2 = new SpinButton(QStringLiteral("SpinButton2"), upper);
    Label3 = makeLabel(QStringLiteral("Label3"), QStringLiteral("max. 4 Kameras pro Alarm   "), upper);
    auto* ug = new QGridLayout(upper);
    ug->addWidget(CheckBox1, 0, 0, 1, 3);
    auto* areas = new QHBoxLayout;
    areas->addLayout(areas1);
    areas->addSpacing(12);
    areas->addLayout(areas9);
    ug->addLayout(areas, 1, 0, 1, 3);
    ug->addWidget(RadioButton1, 3, 0, 1, 3);
    ug->addWidget(RadioButton2, 4, 0, 1, 3);
    ug->addWidget(CheckBox10, 5, 0, 1, 3);
    ug->addWidget(SpinButton1, 6, 0);
    ug->addWidget(Label2, 6, 1, 1, 2);
    ug->addWidget(SpinButton2, 7, 0);
    ug->addWidget(Label3, 7, 1, 1, 2);
    ug->setColumnStretch(2, 1);

    auto* lower = new QGroupBox(this);
    lower->setObjectName(QStringLiteral("Panel2"));
    SpinButton3 = new SpinButton(QStringLiteral("SpinButton3"), lower);
    Label8 = makeLabel(QStringLiteral("Label8"), QStringLiteral("Steuerausgang für bei Alarm"), lower);
    SpinButton4 = new SpinButton(QStringLiteral("SpinButton4"), lower);
    Label9 = makeLabel(QStringLiteral("Label9"), QStringLiteral("Bediengerät mit "), lower);
    Button1 = makeButton(QStringLiteral("Button1"), QString(), lower);
    Label10 = makeLabel(QStringLiteral("Label10"), QStringLiteral("Dauerimpuls"), lower);
    SpinButton5 = new SpinButton(QStringLiteral("SpinButton5"), lower);
    Label11 = makeLabel(QStringLiteral("Label11"), QStringLiteral("Alarmreset auch auf Monitor 2.. 10 "), lower);
    Button2 = makeButton(QStringLiteral("Button2"), QString(), lower);
    Label12 = makeLabel(QStringLiteral("Label12"), QStringLiteral("Nach dem Alarm wird das Voralarmbild aufgeschaltet "), lower);
    Button3 = makeButton(QStringLiteral("Button3"), QString(), lower);
    Label13 = makeLabel(QStringLiteral("Label13"), QStringLiteral("Alarmbilder überschreibbar"), lower);
    // These three carry no text of their own; the label in the same row shows the current state.
    for (QPushButton* b : {Button1, Button2, Button3})
        b->setFixedSize(17, 17);
    auto* lg = new QGridLayout(lower);
    int row = 0;
    for (auto [ctl, lab] : std::initializer_list<std::pair<QWidget*, QLabel*>>{
             {SpinButton3, Label8}, {SpinButton4, Label9}, {Button1, Label10}, {SpinButton5, Label11},
             {Button2, Label12}, {Button3, Label13}}) {
        lg->addWidget(ctl, row, 0, Qt::AlignCenter);
        lg->addWidget(lab, row, 1);
        ++row;
    }
    lg->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(upper);
    layout->addWidget(lower);
    layout->addLayout(buttons);
    // The window cannot be made smaller than its contents need, also after fill() has put in
    // longer captions.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    resize(556, 516);

    // Qt emits clicked for user clicks but not for setChecked(), so setting the boxes from code
    // does not run these handlers.
    connect(CheckBox1, &QCheckBox::clicked, this, &TAl_Aus_Dlg::CheckBox1Click);
    connect(RadioButton1, &QRadioButton::clicked, this, &TAl_Aus_Dlg::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TAl_Aus_Dlg::RadioButton2Click);
    connect(CheckBox10, &QCheckBox::clicked, this, &TAl_Aus_Dlg::CheckBox10Click);
    connect(Button1, &QPushButton::clicked, this, &TAl_Aus_Dlg::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TAl_Aus_Dlg::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TAl_Aus_Dlg::Button3Click);
    connect(SpinButton1, &SpinButton::downClick, this, [this] { stepped([this] { w_.chainDown(); }); });
    // maxChain_ is read at the moment of the click, so a double click on the form raises the limit
    // for the next step without new wiring.
    connect(SpinButton1, &SpinButton::upClick, this, [this] { stepped([this] { w_.chainUp(maxChain_); }); });
    connect(SpinButton2, &SpinButton::downClick, this, [this] { stepped([this] { w_.camerasDown(); }); });
    connect(SpinButton2, &SpinButton::upClick, this,
            [this] { stepped([this] { w_.camerasUp(link_.Type4Flag ? 8 : 4); }); });
    connect(SpinButton3, &SpinButton::downClick, this, [this] { stepped([this] { w_.recorderDown(); }); });
    connect(SpinButton3, &SpinButton::upClick, this, [this] { stepped([this] { w_.recorderUp(); }); });
    connect(SpinButton4, &SpinButton::downClick, this, [this] { stepped([this] { w_.terminalDown(); }); });
    connect(SpinButton4, &SpinButton::upClick, this, [this] { stepped([this] { w_.terminalUp(); }); });
    connect(SpinButton5, &SpinButton::downClick, this, [this] { stepped([this] { w_.resetReachDown(); }); });
    connect(SpinButton5, &SpinButton::upClick, this, [this] { stepped([this] { w_.resetReachUp(); }); });
}

// Loads everything the dialog shows. w_ has to be set before the boxes are checked and before
// Aktual(), since both take their state from it.
void TAl_Aus_Dlg::fill() {
    // Each filling returns to the normal limit, which drops a 15 set by an earlier double click.
    maxChain_ = 12;
    setWindowTitle(text(lang::AlAusTitle, "Alarmaufschaltverhalten Ausgang") + QLatin1Char(' ') + QString::number(output()));
    CheckBox1->setText(text(lang::AlAusCheckBox1, "Alarmaufschaltung frei"));
    RadioButton1->setText(text(lang::AlAusRadioButton1, "Alarme weiterschieben"));
    RadioButton2->setText(text(lang::AlAusRadioButton2, "Alarmaufschaltung als Reihe"));
    CheckBox10->setText(text(lang::AlAusCheckBox10, "Bei Stackalarm immer aktueller Alarm"));
    const QString upperHint = text(lang::AlAusHintUpper, "");
    for (QWidget* w : std::initializer_list<QWidget*>{findChild<QWidget*>(QStringLiteral("Panel1")), RadioButton1, RadioButton2})
        w->setToolTip(upperHint);
    const QString lowerHint = text(lang::AlAusHintLower, "");
    findChild<QWidget*>(QStringLiteral("Panel2"))->setToolTip(lowerHint);
    Button3->setToolTip(lowerHint);
    SpinButton2->setToolTip(text(lang::AlAusHintCameras, ""));
    OKBtn->setEnabled(!state_.PinLockEngaged);

    const int p = position_ - 1;
    // Edits go to this copy, so leaving the dialog without OK leaves the page's records as they
    // were.
    w_ = AlarmSwitching::from(page_.Records[p], page_.Bank3[p]);

    // The areas' time windows in the captions of their boxes.
    const bool second = link_.SecondGeneration;
    MatrixAccess mem(link_);
    const std::array<AlarmAreaRecord, 16> areas = loadAreaTable(mem, second);
    for (int a = 1; a <= 16; ++a) {
        QCheckBox* b = areaBox(a);
        const AlarmAreaRecord& r = areas[static_cast<size_t>(a - 1)];
        QString caption = text(lang::AlAusAreaPrefix, "Alarmbereich") + QLatin1Char(' ') + QString::number(a) +
                          QStringLiteral(": ");
        // With time release on and the stored bytes 08 00 17 30, the German caption of area 3
        // reads "Alarmbereich 3: Zeitfenster 08:00 <-> 17:30."
        caption += r.released() ? text(lang::AlAusAreaWindow, "Zeitfenster") + QLatin1Char(' ') + areaTimeWindow(r)
                                : text(lang::AlAusAreaOff, "ohne Zeitfenster");
        b->setText(caption);
        // Without the second generation, boxes 9..16 are disabled and unchecked, so okClicked()
        // collects 0 for them.
        const bool exists = a <= 8 || second;
        b->setEnabled(exists);
        // Each byte holds eight areas from bit 0 up: area 11 is bit 2 of bank3Areas.
        b->setChecked(exists && (((a <= 8 ? w_.b1 : w_.bank3Areas) >> ((a - 1) % 8)) & 1));
    }
    CheckBox10->setChecked((w_.b11 & StackCurrentBit) != 0);
    (w_.series() ? RadioButton2 : RadioButton1)->setChecked(true);
    CheckBox1->setChecked(w_.enabled());
    Aktual();
}

// Redraws texts, colours and enabled states from w_ alone. It starts with one state for nearly all
// controls and then overrides single ones, so the exceptions must stay below the two loops.
void TAl_Aus_Dlg::Aktual() {
    const int out = output();
    const bool on = w_.enabled();
    const QList<QLabel*> labels{Label2, Label3, Label8, Label9, Label10, Label11, Label12, Label13};
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButton1, RadioButton2, SpinButton1, SpinButton2, SpinButton3,
                                                      SpinButton4, SpinButton5, Button1, Button2})
        w->setEnabled(on);
    for (QLabel* l : labels)
        colour(l, on);
    // The chain length includes the output itself: 4 on output 5 shows "5 ... 8", while 0 and 1
    // both mean this monitor only.
    const int chain = w_.chain();
    QString chainText;
    if (chain <= 1)
        chainText = text(lang::AlAusChainOne, "Alarmkette : nur Monitor ") + QString::number(out);
    else
        chainText = text(lang::AlAusChainMany, "Alarmkette : Monitor ") + QString::number(out) + QStringLiteral(" ... ") +
                    QString::number(out + chain - 1);
    if (on) {
        // Passing alarms on is offered only when the chain has a second monitor to take them.
        RadioButton1->setEnabled(chain > 1);
    } else {
        // With alarm switching off, series mode, chain length and cameras per alarm can still be
        // set; RadioButton1 stays disabled whatever the chain length.
        for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, RadioButton2, SpinButton1, SpinButton2})
            w->setEnabled(true);
        colour(Label2, true);
        colour(Label3, true);
    }
    Label2->setText(chainText);
    // The camera count is the upper half of the byte, so below 32 means 0 or 1 camera whatever the
    // chain length: 0x1F still reads as one camera, 0x20 as two.
    if (w_.b12 < 32)
        Label3->setText(text(lang::AlAusCamerasOne, "1 Kamera pro Alarm"));
    else
        Label3->setText(text(lang::AlAusCamerasPrefix, "max. ") + QString::number(w_.cameras()) +
                        text(lang::AlAusCamerasSuffix, " Kameras pro Alarm"));
    // The choice of the current alarm in a stack can be changed only in series mode with switching
    // on. Its tick is kept while the box is disabled.
    CheckBox10->setEnabled(on && w_.series());
    const int recorder = w_.b0 & 0x0F;
    Label8->setText(recorder == 0 ? text(lang::AlAusControlNone, "Kein Steuerausgang bei Alarm")
                                  : text(lang::AlAusControlPrefix, "Steuerausgang ") + QString::number(recorder) +
                                        text(lang::AlAusControlSuffix, " bei Alarm"));
    // Overrides the loops above: the control output can be set with alarm switching off too.
    SpinButton3->setEnabled(true);
    colour(Label8, true);
    // The pulse bit shares this byte and is masked out of the address: 0x85 shows address 5, and
    // Label10 reports the continuous pulse.
    Label9->setText(w_.b13 == 0 ? text(lang::AlAusTerminalNone, "Kein Bediengerät")
                                : text(lang::AlAusTerminal, "Bediengerät mit Adresse ") + QString::number(w_.b13 & 0x7F) +
                                      QLatin1Char('.'));
    Label10->setText((w_.b13 & PulseBit) ? text(lang::AlAusPulseOn, "Dauerimpuls") : text(lang::AlAusPulseOff, "Kein Dauerimpuls"));
    // Replaces the colour from the loop, so this label follows the terminal byte and not the alarm
    // switching.
    colour(Label10, w_.b13 != 0);
    // The reach counts this output as the first monitor: 3 on output 5 shows 5 to 7, and 0 reads
    // the same as 1.
    if (w_.b5 <= 1)
        Label11->setText(text(lang::AlAusResetOne, "Alarmreset nur auf Monitor ") + QString::number(out));
    else
        Label11->setText(text(lang::AlAusResetPrefix, "Alarmreset auf Monitor ") + QString::number(out) +
                         text(lang::AlAusResetMiddle, " bis") + QLatin1Char(' ') + QString::number(out + w_.b5 - 1));
    Label12->setText((w_.b11 & PreAlarmBit) ? text(lang::AlAusPreAlarmOn, "Nach dem Alarm wird das Voralarmbild aufgeschaltet")
                                            : text(lang::AlAusPreAlarmOff, "Nach dem Alarm bleibt das Alarmbild"));
    Label13->setText((w_.b0 & OverwritableBit) ? text(lang::AlAusOverwritable, "Alarmbilder überschreibbar")
                                               : text(lang::AlAusNotOverwritable, "Alarmbilder nicht überschreibbar"));
}

// Common path of the steppers and most click handlers. The change has to run first, because
// Aktual() draws what w_ holds at that moment.
void TAl_Aus_Dlg::stepped(const std::function<void()>& change) {
    change();
    Aktual();
}

void TAl_Aus_Dlg::CheckBox1Click() {
    if (filling())
        return;
    // Flips the bit without asking the box. The two agree because fill() sets the box from the
    // same bit; a call during filling would break that, hence the guard.
    stepped([this] { w_.b0 ^= EnabledBit; });
}
void TAl_Aus_Dlg::RadioButton1Click() {
    if (filling())
        return;
    // Clears the bit instead of flipping it, because clicking a radio button that is already
    // selected emits clicked again. The redraw then disables CheckBox10.
    stepped([this] { w_.b11 &= static_cast<uint8_t>(~SeriesBit); });
}
void TAl_Aus_Dlg::RadioButton2Click() {
    if (filling())
        return;
    // Sets the bit outright for the same reason; a repeated click changes nothing.
    stepped([this] { w_.b11 |= SeriesBit; });
}
void TAl_Aus_Dlg::CheckBox10Click() {
    if (filling())
        return;
    // Needs no redraw, since no text, colour or enabled state in Aktual() depends on this bit.
    w_.b11 ^= StackCurrentBit;
}
void TAl_Aus_Dlg::Button1Click() { stepped([this] { w_.b13 ^= PulseBit; }); }
void TAl_Aus_Dlg::Button2Click() { stepped([this] { w_.b11 ^= PreAlarmBit; }); }
void TAl_Aus_Dlg::Button3Click() { stepped([this] { w_.b0 ^= OverwritableBit; }); }
// Lasts until the next fill(). The shown values stay as they are; only later steps up of the chain
// length use the new limit.
void TAl_Aus_Dlg::FormDblClick() { maxChain_ = 15; }

void TAl_Aus_Dlg::mouseDoubleClickEvent(QMouseEvent* e) {
    FormDblClick();
    // Accepting the event keeps Qt from passing it on to a parent widget.
    e->accept();
}

void TAl_Aus_Dlg::okClicked() {
    // Repeats the lock that disables the button in fill(), so a call by another route changes
    // nothing either.
    if (state_.PinLockEngaged)
        return;
    // The area boxes have no click handler and w_ still holds the areas as loaded, so their
    // present state is gathered here and passed on separately.
    uint8_t areas1 = 0, areas9 = 0;
    for (int a = 1; a <= 8; ++a) {
        if (areaBox(a)->isChecked())
            areas1 |= static_cast<uint8_t>(1 << (a - 1));
        // Areas a and a + 8 use the same bit of their two bytes: with a = 3, boxes 3 and 11 both
        // give bit 2.
        if (areaBox(a + 8)->isChecked())
            areas9 |= static_cast<uint8_t>(1 << (a - 1));
    }
    const int p = position_ - 1;
    applyAlarmSwitching(w_, areas1, areas9, link_.SecondGeneration, page_.Records[p], page_.Bank3[p]);
    // Set at each OK, even when no value differs, and before accept() ends the dialog.
    page_.Changed = true;
    accept();
}

}  // namespace kx
