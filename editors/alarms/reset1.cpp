/*
 * Edits a working copy of the alarm reset bytes: loadAlarmReset fills an AlarmReset from the
 * matrix, the dialog's buttons change it in memory, and storeAlarmReset writes it back. Two bit
 * masks together give each area one of three states, and the access code is kept as two bytes of
 * two decimal digits. Handlers change r_ and then call aktual(), which derives the area, cycle,
 * dwell and code texts from r_ alone. Nothing reaches the matrix before store(), so load() must
 * have filled r_ first, or the defaults would be written.
 */
#include "editors/alarms/reset1.h"

#include "common/language_lines.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kx {

// --- byte logic -----------------------------------------------------------------------------

int AlarmReset::state(int area) const {
    // Area 1 is bit 0 and area 8 is bit 7, so area must be 1..8. Mask 1 is tested first and wins:
    // an area with its bit set in both masks is in the first state, which stepArea relies on.
    const int bit = 1 << (area - 1);
    if (mask1() & bit)
        return 1;
    return (mask2 & bit) ? 2 : 3;
}

void AlarmReset::stepArea(int area) {
    const auto bit = static_cast<uint8_t>(1 << (area - 1));
    // A reference into block that hides the method of the same name; changing it changes the byte
    // that storeAlarmReset writes with the block.
    uint8_t& mask1 = block[BlockMask1];
    switch (state(area)) {
    case 1:
        mask1 &= static_cast<uint8_t>(~bit);
        mask2 &= static_cast<uint8_t>(~bit);
        break;
    case 3:
        mask1 &= static_cast<uint8_t>(~bit);
        mask2 |= bit;
        break;
    default:
        // The area is in the second state here, so its own mask 1 bit is clear and anything left
        // belongs to another area. With mask 1 at 0x04 (area 3 holds the first state), a press on
        // area 1 leads to the third state; with mask 1 at 0 it leads to the first.
        if ((mask1 & ~bit) == 0) {
            // The mask 2 bit may stay set, because state() looks at mask 1 first; the next press
            // clears both.
            mask1 |= bit;
        } else {
            mask1 &= static_cast<uint8_t>(~bit);
            mask2 &= static_cast<uint8_t>(~bit);
        }
        break;
    }
}

// The bytes hold plain binary values, not BCD, with the odd digit as the tens. With code12 at 47,
// digit 1 gives 37 and digit 2 gives 46. A digit at 0 stays there and borrows nothing from its
// neighbour: at 40, digit 2 returns false.
bool AlarmReset::digitDown(int digit) {
    uint8_t& b = digit <= 2 ? code12 : code34;
    if (digit % 2 == 1) {  // tens
        if (b < 10)
            return false;
        b -= 10;
    } else {
        if (b % 10 == 0)
            return false;
        --b;
    }
    return true;
}

// Counterpart of digitDown without a carry: with code12 at 39, digit 2 returns false instead of
// making 40, and digit 1 gives 49.
bool AlarmReset::digitUp(int digit) {
    uint8_t& b = digit <= 2 ? code12 : code34;
    if (digit % 2 == 1) {
        if (b >= 90)
            return false;
        b += 10;
    } else {
        if (b % 10 >= 9)
            return false;
        ++b;
    }
    return true;
}

AlarmReset loadAlarmReset(MatrixAccess& mem) {
    AlarmReset r;
    // One read spans both the cycle output and mask 2: ResetMask2Addr lies five bytes after
    // ResetCycleAddr, hence head[5].
    const QByteArray head = mem.read(ResetCycleAddr, 7);
    r.cycleOutput = static_cast<uint8_t>(head[0]);
    r.mask2 = static_cast<uint8_t>(head[5]);
    const QByteArray block = mem.read(ResetBlockAddr, ResetBlockSize);
    for (int i = 0; i < ResetBlockSize; ++i)
        r.block[static_cast<size_t>(i)] = static_cast<uint8_t>(block[i]);
    // The lower address holds digits 3 and 4, the higher one digits 1 and 2; storeAlarmReset must
    // keep the same order.
    const QByteArray code = mem.read(AccessCodeAddr, 2);
    r.code34 = static_cast<uint8_t>(code[0]);
    r.code12 = static_cast<uint8_t>(code[1]);
    return r;
}

// Cycle output and mask 2 are written as single bytes, so the other bytes that the seven-byte read
// covered stay untouched in the matrix. The block goes back whole, with its unedited bytes as they
// were loaded.
void storeAlarmReset(MatrixAccess& mem, const AlarmReset& r) {
    mem.writeByte(ResetCycleAddr, r.cycleOutput);
    mem.writeByte(ResetMask2Addr, r.mask2);
    mem.write(ResetBlockAddr, QByteArray(reinterpret_cast<const char*>(r.block.data()), ResetBlockSize));
    mem.write(AccessCodeAddr, byteArray({r.code34, r.code12}));
    if (!mem.failed())
        mem.link().AlarmCycleOutput = r.cycleOutput;
}

// --- dialog ---------------------------------------------------------------------------------

namespace {
// Number in the object name of each area's label, by area. The gap from 6 to 14 is taken by the
// labels of the lower panel.
constexpr int LabelNames[8] = {2, 3, 4, 5, 15, 16, 17, 18};

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }
}  // namespace

TReset_Dlg::TReset_Dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("Reset_Dlg"),
                   QStringLiteral("alarmresetverhalten_stackalarmverarbeitung.html"), parent) {
    setWindowTitle(text(lang::ResetTitle, "Alarm - Reset Basisparameter"));
    auto* upper = new QGroupBox(this);
    upper->setObjectName(QStringLiteral("Panel1"));
    upper->setToolTip(text(lang::ResetHint1, "") + QLatin1Char('\r') + text(lang::ResetHint1 + 1, "") + QLatin1Char('\r') +
                      text(lang::ResetHint1 + 2, ""));
    Label1 = makeLabel(QStringLiteral("Label1"), text(lang::ResetLabel1, "Resetverhalten :"), upper);
    auto* ug = new QGridLayout(upper);
    ug->addWidget(Label1, 0, 0, 1, 4);
    for (int a = 1; a <= 8; ++a) {
        auto* b = makeButton(QStringLiteral("Button%1").arg(a), QString(), upper);
        b->setFixedSize(17, 17);
        auto* l = makeLabel(QStringLiteral("Label%1").arg(LabelNames[a - 1]), QString(), upper);
        buttons_[static_cast<size_t>(a - 1)] = b;
        labels_[static_cast<size_t>(a - 1)] = l;
        // Areas 1..4 fill the left half and 5..8 the right, below the heading in row 0. Area 6
        // gives row 2 and column 2, with its label in column 3.
        const int row = 1 + (a - 1) % 4, column = (a - 1) / 4 * 2;
        ug->addWidget(b, row, column);
        ug->addWidget(l, row, column + 1);
        connect(b, &QPushButton::clicked, this, [this, a] { areaButtonClick(a); });
    }
    ug->setColumnStretch(1, 1);
    ug->setColumnStretch(3, 1);

    auto* lower = new QGroupBox(this);
    lower->setObjectName(QStringLiteral("Panel2"));
    Label6 = makeLabel(QStringLiteral("Label6"), text(lang::ResetLabel6, "Stack - Alarmverarbeitung :"), lower);
    SpinButton1 = new SpinButton(QStringLiteral("SpinButton1"), lower);
    // The texts given here to Label7, Label8 and Label9 last until the first aktual() replaces
    // them.
    Label7 = makeLabel(QStringLiteral("Label7"), QStringLiteral("Ausgang mit Alarmbildumlauf "), lower);
    SpinButton2 = new SpinButton(QStringLiteral("SpinButton2"), lower);
    Label8 = makeLabel(QStringLiteral("Label8"), QStringLiteral("Bildstandzeit Alarmbildumlauf"), lower);
    Label9 = makeLabel(QStringLiteral("Label9"), QStringLiteral("Zugangscode XXXX für scharf- / unscharfschalten der Alarmmelder"), lower);
    Label10 = makeLabel(QStringLiteral("Label10"), text(lang::ResetLabel10, "Stelle :"), lower);
    auto* lg = new QGridLayout(lower);
    lg->addWidget(Label6, 0, 0, 1, 6);
    lg->addWidget(SpinButton1, 1, 0);
    lg->addWidget(Label7, 1, 1, 1, 5);
    lg->addWidget(SpinButton2, 2, 0);
    lg->addWidget(Label8, 2, 1, 1, 5);
    lg->addWidget(Label9, 3, 0, 1, 6);
    lg->addWidget(Label10, 4, 0, 2, 1);
    SpinButton* digits[4];
    for (int d = 1; d <= 4; ++d) {
        auto* l = makeLabel(QStringLiteral("Label%1").arg(10 + d), QString::number(d), lower);
        l->setAlignment(Qt::AlignCenter);
        digits[d - 1] = new SpinButton(QStringLiteral("SpinButton%1").arg(d + 2), lower);
        lg->addWidget(l, 4, d);
        lg->addWidget(digits[d - 1], 5, d, Qt::AlignCenter);
        // d is captured by value, since the loop variable is gone when the click arrives. A digit
        // at its limit changes nothing, so no redraw is needed.
        connect(digits[d - 1], &SpinButton::downClick, this, [this, d] {
            if (r_.digitDown(d))
                aktual();
        });
        connect(digits[d - 1], &SpinButton::upClick, this, [this, d] {
            if (r_.digitUp(d))
                aktual();
        });
    }
    SpinButton3 = digits[0];
    SpinButton4 = digits[1];
    SpinButton5 = digits[2];
    SpinButton6 = digits[3];
    lg->setColumnStretch(5, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(upper);
    layout->addWidget(lower);
    layout->addLayout(buttonRow());
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    resize(636, 381);

    connect(SpinButton1, &SpinButton::downClick, this, [this] {
        if (r_.cycleOutput > 0)
            --r_.cycleOutput;
        aktual();
    });
    // The upper limit is the link's monitor count at the time of the click; 0 stands for no
    // output. A loaded value above the count is kept and can only be stepped down.
    connect(SpinButton1, &SpinButton::upClick, this, [this] {
        if (r_.cycleOutput < link_.MonitorCount)
            ++r_.cycleOutput;
        aktual();
    });
    connect(SpinButton2, &SpinButton::downClick, this, [this] {
        if (r_.block[BlockDwell] > 0)
            --r_.block[BlockDwell];
        aktual();
    });
    connect(SpinButton2, &SpinButton::upClick, this, [this] {
        if (r_.block[BlockDwell] < 99)
            ++r_.block[BlockDwell];
        aktual();
    });
}

void TReset_Dlg::load() {
    r_ = loadAlarmReset(mem_);
    aktual();
}

// Rewrites the texts that depend on r_, so every change of r_ has to be followed by this call. A
// code of 0000 is shown as no code, because hasCode() cannot tell the two apart.
void TReset_Dlg::aktual() {
    for (int a = 1; a <= 8; ++a) {
        int line = 0;
        switch (r_.state(a)) {
        case 1: line = lang::ResetFirst1; break;
        case 2: line = lang::ResetSecond1; break;
        default: line = lang::ResetThird1; break;
        }
        // Each state has eight consecutive language lines, one per area: area 3 in the second
        // state takes ResetSecond1 + 2.
        areaLabel(a)->setText(text(line + a - 1, "Bereich"));
    }
    Label7->setText(r_.cycleOutput == 0 ? text(lang::ResetCycleNone, "Kein Ausgang mit Alarmbildumlauf")
                                        : text(lang::ResetCycle, "Ausgang mit Alarmbildumlauf") + QLatin1Char(' ') +
                                              QString::number(r_.cycleOutput) + QLatin1Char('.'));
    Label8->setText(text(lang::ResetDwellPrefix, "Bildstandzeit Alarmbildumlauf") + QLatin1Char(' ') +
                    QString::number(r_.block[BlockDwell]) + text(lang::ResetDwellSuffix, " s."));
    // The code's own field: the only place it is shown.
    Label9->setText(!r_.hasCode() ? text(lang::ResetCodeNone, "Kein Zugangscode")
                                  : text(lang::ResetCodePrefix, "Zugangscode ") + twoDigits(r_.code12) +
                                        twoDigits(r_.code34) + text(lang::ResetCodeSuffix, " für scharf- / unscharfschalten"));
}

void TReset_Dlg::areaButtonClick(int area) {
    r_.stepArea(area);
    aktual();
}

void TReset_Dlg::store() { storeAlarmReset(mem_, r_); }

}  // namespace kx
