/*
 * Shows and edits the matrix's real-time clock and eight permanent on-screen clocks, held as a
 * byte record per clock. Free functions convert between those bytes and usable values; the dialog
 * keeps one working copy, which load() fills from the matrix, the spin buttons, check boxes and
 * season buttons change, and store() writes back. Taking the PC time and stopping the clock bypass
 * that copy's write-back and go to the matrix at once. The time line is display only: it comes
 * from a direct read in client mode, from the PC clock offline, and otherwise from a refresh
 * requested through the shared program state.
 */
#include "editors/system/uhr.h"

#include "common/language_lines.h"
#include "link/block_read.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>

namespace kx {

// --- byte logic -----------------------------------------------------------------------------

int decodeCorrection(uint8_t control) {
    // Bits 0 to 4 hold the size and bit 5 the direction, set meaning faster: 0x25 gives 5, 0x05
    // gives -5. Size 0 gives 0 with either direction bit.
    const int magnitude = control & 0x1F;
    return (control & 0x20) ? magnitude : -magnitude;
}

// Inverse of decodeCorrection for values within the limit; larger ones are cut to MaxCorrection
// first. 5 becomes 0x25, -5 becomes 0x05, and 0 is stored without the direction bit. Bits 6 and 7
// come out clear, so a caller that needs ClockSetBit has to add it.
uint8_t encodeCorrection(int value) {
    const int magnitude = std::min(std::abs(value), MaxCorrection);
    return static_cast<uint8_t>((magnitude + (value > 0 ? 0x20 : 0)) & 0x3F);
}

// One step is worth 5.4 seconds a month, rounded to whole seconds: 3 steps show 16, 10 show 54.
// The sign is dropped here because showCorrection() puts the direction into words.
int correctionDisplayValue(int value) { return static_cast<int>(std::lround(std::abs(value) * 5.4)); }

// Stops at plus and minus MaxCorrection instead of wrapping; a step past either end returns the
// value unchanged.
int stepCorrection(int value, bool up) {
    if (up)
        return value <= MaxCorrection - 1 ? value + 1 : value;
    return value >= -(MaxCorrection - 1) ? value - 1 : value;
}

// Fields are numbered as in the clock record: 1 is the H offset, 2 the V offset, and the remaining
// one the output, limited by the number of monitors. A stored value already above its limit is not
// pulled down by an up click, but can still be stepped down one at a time.
int stepClockField(int field, int value, bool up, int monitorCount) {
    if (!up)
        return value > 0 ? value - 1 : value;
    const int limit = field == 1 ? MaxHOffset : field == 2 ? MaxVOffset : monitorCount;
    return value < limit ? value + 1 : value;
}

// Builds the control byte and the seven time bytes as one block, so the time and the correction
// reach the matrix in the same write. The control byte must carry the correction again, since the
// write replaces it.
QByteArray pcTimeBytes(const QDateTime& t, int correction) {
    const QDate d = t.date();
    const QTime tm = t.time();
    QByteArray b(8, '\0');
    b[0] = static_cast<char>(encodeCorrection(correction) | ClockSetBit);
    b[1] = static_cast<char>(DecimalToBcd(tm.second()));
    b[2] = static_cast<char>(DecimalToBcd(tm.minute()));
    b[3] = static_cast<char>(DecimalToBcd(tm.hour()));
    b[4] = static_cast<char>(DecimalToBcd(d.dayOfWeek()));  // Monday 1 .. Sunday 7
    b[5] = static_cast<char>(DecimalToBcd(d.day()));
    b[6] = static_cast<char>(DecimalToBcd(d.month()));
    // Only two year digits fit; clockTimeLine() has to work out the century when reading them
    // back.
    b[7] = static_cast<char>(DecimalToBcd(d.year() % 100));
    return b;
}

// Expects the seven time bytes without the control byte, so the indexes are one lower than in
// pcTimeBytes(): seconds at 0, weekday at 3, year at 6. Fewer bytes give an empty line.
QString clockTimeLine(const QByteArray& bcd, const QStringList& weekdayNames, const QString& separator) {
    if (bcd.size() < 7)
        return QString();
    // The hex digits of a BCD byte are its decimal digits, so 0x24 prints as 24 without
    // conversion.
    auto digits = [&bcd](int i) { return QString::fromLatin1(ByteToHex(static_cast<uint8_t>(bcd[i]))); };
    const int weekday = static_cast<uint8_t>(bcd[3]);
    // The clock counts Monday as 1 and Sunday as 7, while the name list starts with Sunday. An
    // index beyond the list leaves the name empty rather than reading past its end.
    const int index = weekday == 7 ? 0 : weekday;
    const QString name = index < weekdayNames.size() ? weekdayNames[index] : QString();
    // Year bytes up to 0x80 count as 20xx and those from 0x81 as 19xx: 0x24 gives 2024, 0x99 gives
    // 1999. Comparing the raw bytes works because BCD keeps the decimal order.
    const bool century20 = static_cast<uint8_t>(bcd[6]) < 0x81;
    return name + separator + QLatin1Char(' ') + digits(4) + QLatin1Char('.') + digits(5) +
           (century20 ? QStringLiteral(" 20") : QStringLiteral(" 19")) + digits(6) + QStringLiteral("    ") + digits(2) +
           QLatin1Char(':') + digits(1) + QLatin1Char(':') + digits(0);
}

ClockSettings loadClockSettings(MatrixAccess& mem) {
    ClockSettings s;
    // Only the value 1 means winter time; anything else loads as summer time and is written back
    // as 0.
    s.winterTime = mem.readByte(mem::ClockSetting) == 1;
    s.correction = decodeCorrection(mem.readByte(mem::Clock));
    const QByteArray records = mem.read(PermanentClockAddr, PermanentClocks * PermanentClockSize);
    std::copy(records.begin(), records.end(), s.clocks.begin());
    return s;
}

void storeClockSettings(MatrixAccess& mem, const ClockSettings& s) {
    mem.write(PermanentClockAddr, QByteArray(reinterpret_cast<const char*>(s.clocks.data()), int(s.clocks.size())));
    mem.writeByte(mem::ClockSetting, s.winterTime ? 1 : 0);
    // Written without ClockSetBit and without time bytes, unlike the block from pcTimeBytes().
    mem.writeByte(mem::Clock, encodeCorrection(s.correction));
    // The second copy keeps size and direction in separate bytes: 5 is stored as 5, 1 and -5 as 5,
    // 0. Taking the size from the encoded byte applies the same MaxCorrection limit to both
    // copies.
    const auto magnitude = static_cast<uint8_t>(encodeCorrection(s.correction) & 0x1F);
    mem.write(CorrectionCopyAddr, byteArray({magnitude, static_cast<uint8_t>(s.correction > 0 ? 1 : 0)}));
}

// The order matters: the start command goes out first, then the wait, then the time. The clock
// source is passed as a function and called after the delay; a time fetched by the caller
// beforehand would be late by PcTimeWaitMs when written.
void takePcTime(MatrixAccess& mem, int correction, const std::function<QDateTime()>& now) {
    mem.writeByte(ClockCommandAddr, ClockStartCommand);
    mem.link().Delay(PcTimeWaitMs);
    mem.write(mem::Clock, pcTimeBytes(now(), correction));
}

// --- dialog ---------------------------------------------------------------------------------

namespace {

QLabel* namedLabel(const QString& name, const QString& caption, QWidget* parent) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

// Title label numbers of clocks 1..8, and the first of each clock's three value labels.
constexpr int kTitleLabel[PermanentClocks] = {4, 12, 16, 20, 24, 28, 32, 36};
// A clock's value labels are numbered consecutively from here, 5 to 7 for clock 1. The jump to 13
// for clock 2 leaves 8 to 11 for the labels of the real-time clock and the heading of the
// permanent clocks.
constexpr int kValueLabel[PermanentClocks] = {5, 13, 17, 21, 25, 29, 33, 37};

}  // namespace

TUhr_Dlg::TUhr_Dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("Uhr_Dlg"), QStringLiteral("systemechtzeituhr_daueruhr.html"),
                   parent) {
    setWindowTitle(text(lang::ClockTitle, "Systemuhr + 4 Daueruhren"));

    // The real-time clock.
    Label10 = namedLabel(QStringLiteral("Label10"), text(lang::ClockRtcHeading, "Echtzeituhr in der Video-Matrix:"), this);
    QFont bold = Label10->font();
    bold.setBold(true);
    Label10->setFont(bold);
    Label8 = namedLabel(QStringLiteral("Label8"), text(lang::ClockSystemTime, "Systemzeit :  "), this);
    Label8->setFrameShape(QFrame::Panel);
    Label8->setFrameShadow(QFrame::Sunken);
    Label8->setMinimumWidth(360);
    Label8->setMinimumHeight(26);
    Label8->setAlignment(Qt::AlignCenter);
    QFont mono = Label8->font();
    mono.setBold(true);
    Label8->setFont(mono);
    Label9 = namedLabel(QStringLiteral("Label9"), QStringLiteral("Gangkorrektur :"), this);
    SpinButton1 = new SpinButton(QStringLiteral("SpinButton1"), this);
    // spins_ is indexed by the number in the button's name. Number 1 is the correction, so the
    // permanent clocks start at 2.
    spins_[1] = SpinButton1;
    Button1 = new QPushButton(text(lang::ClockTakePcTime, "PC - Zeit übernehmen"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Keeps the Enter key from triggering a button that writes to the matrix immediately.
    Button1->setAutoDefault(false);
    Button1->setMinimumWidth(Button1->sizeHint().width() + 16);
    Button2 = new QPushButton(text(lang::ClockStop, "Stop !"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setToolTip(text(lang::ClockStopHint, "Für längere Betriebspause Systemuhr stoppen !"));
    Button2->setAutoDefault(false);
    RadioButton1 = new QRadioButton(text(lang::ClockSummer, "Sommerzeit"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(text(lang::ClockWinter, "Winterzeit"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    auto* season = new QButtonGroup(this);
    season->addButton(RadioButton1);
    season->addButton(RadioButton2);

    auto* rtc = new QFrame(this);
    rtc->setFrameShape(QFrame::StyledPanel);
    auto* rtcLayout = new QGridLayout(rtc);
    rtcLayout->addWidget(Label10, 0, 0, 1, 4);
    rtcLayout->addWidget(Label8, 1, 0, 1, 4);
    auto* correction = new QHBoxLayout;
    correction->addWidget(Label9);
    correction->addWidget(SpinButton1);
    correction->addStretch();
    rtcLayout->addLayout(correction, 2, 0, 1, 4);
    auto* commands = new QHBoxLayout;
    commands->addWidget(Button1);
    commands->addSpacing(8);
    commands->addWidget(RadioButton1);
    commands->addWidget(RadioButton2);
    commands->addStretch();
    commands->addWidget(Button2);
    rtcLayout->addLayout(commands, 3, 0, 1, 4);

    // The permanent clocks.
    Label11 = namedLabel(QStringLiteral("Label11"), text(lang::ClockPermanentHeading, "Maximal 8 Daueruhren:"), this);
    Label11->setFont(bold);
    auto* clocks = new QFrame(this);
    clocks->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(clocks);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);
    grid->addWidget(Label11, 0, 0, 1, 2);
    grid->addWidget(namedLabel(QStringLiteral("Label1"), text(lang::ClockHeadingH, "H-Offset:"), clocks), 0, 2, 1, 2);
    grid->addWidget(namedLabel(QStringLiteral("Label2"), text(lang::ClockHeadingV, "V-Offset:"), clocks), 0, 4, 1, 2);
    grid->addWidget(namedLabel(QStringLiteral("Label3"), text(lang::ClockHeadingOutput, "Ausgang :"), clocks), 0, 6, 1, 2);
    const QString dateCaption = QStringLiteral("+ ") + text(lang::ClockDate, "Datum");
    for (int c = 1; c <= PermanentClocks; ++c) {
        // The captions lie in two separate runs of language lines, clocks 1 to 4 and 5 to 8; clock
        // 6 takes ClockTitle5 + 1.
        const int titleLine = c <= 4 ? lang::ClockTitle1 + c - 1 : lang::ClockTitle5 + c - 5;
        const QByteArray design = "Daueruhr " + QByteArray::number(c) + ":";
        QLabel* title = namedLabel(QStringLiteral("Label%1").arg(kTitleLabel[c - 1]), text(titleLine, design.constData()),
                                   clocks);
        auto* box = new QCheckBox(dateCaption, clocks);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(c));
        dateBoxes_[static_cast<size_t>(c - 1)] = box;
        // clicked is emitted for user actions and not for setChecked(), so filling the boxes in
        // load() does not come back as an edit.
        connect(box, &QCheckBox::clicked, this, [this, c] { CheckBoxClick(c); });
        grid->addWidget(title, c, 0);
        grid->addWidget(box, c, 1);
        for (int field = 1; field <= 3; ++field) {
            QLabel* value = namedLabel(QStringLiteral("Label%1").arg(kValueLabel[c - 1] + field - 1), QStringLiteral("0"),
                                       clocks);
            value->setFrameShape(QFrame::Panel);
            value->setFrameShadow(QFrame::Sunken);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value->setFixedWidth(36);
            values_[static_cast<size_t>(c - 1)][static_cast<size_t>(field - 1)] = value;
            // Clock 1 gets buttons 2 to 4, clock 8 gets 23 to 25. ClockSpinClick() reverses this
            // formula, so the two must change together.
            const int number = 3 * c - 2 + field;  // 3c-1, 3c, 3c+1
            auto* spin = new SpinButton(QStringLiteral("SpinButton%1").arg(number), clocks);
            spins_[static_cast<size_t>(number)] = spin;
            connect(spin, &SpinButton::upClick, this, [this, number] { ClockSpinClick(number, true); });
            connect(spin, &SpinButton::downClick, this, [this, number] { ClockSpinClick(number, false); });
            grid->addWidget(value, c, 2 * field);
            grid->addWidget(spin, c, 2 * field + 1, Qt::AlignLeft);
        }
    }
    grid->setColumnStretch(8, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rtc);
    layout->addWidget(clocks);
    layout->addLayout(buttonRow());
    // Ties the window to the layout's size hint: the user cannot resize it, and it follows when a
    // label text grows.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(SpinButton1, &SpinButton::upClick, this, &TUhr_Dlg::SpinButton1UpClick);
    connect(SpinButton1, &SpinButton::downClick, this, &TUhr_Dlg::SpinButton1DownClick);
    connect(RadioButton1, &QRadioButton::clicked, this, &TUhr_Dlg::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TUhr_Dlg::RadioButton2Click);
    connect(Button1, &QPushButton::clicked, this, &TUhr_Dlg::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TUhr_Dlg::Button2Click);
}

QLabel* TUhr_Dlg::valueLabel(int clock, int field) const {
    return values_[static_cast<size_t>(clock - 1)][static_cast<size_t>(field - 1)];
}

void TUhr_Dlg::load() {
    Button1->setEnabled(!state_.PinLockEngaged);
    Button2->setEnabled(!state_.PinLockEngaged);
    s_ = loadClockSettings(mem_);
    RadioButton1->setChecked(!s_.winterTime);
    RadioButton2->setChecked(s_.winterTime);
    for (int c = 1; c <= PermanentClocks; ++c) {
        // Byte 0 of a record is the date flag, bytes 1 to 3 are the values the spin buttons
        // change.
        dateBox(c)->setChecked(s_.clocks[static_cast<size_t>(PermanentClockSize * (c - 1))] == 1);
        showClockValues(c);
    }
    Label10->setEnabled(!link_.OfflineMode);
    // Must come after the PIN lock line above, which would otherwise enable the button again while
    // there is no matrix to set.
    if (link_.OfflineMode)
        Button1->setEnabled(false);
    showCorrection();
    if (link_.ClientMode) {
        // No status timer refresh in client mode: read the time once, outside the working copy.
        bool ok = false;
        // Starts one past the control byte, giving the seven bytes clockTimeLine() expects. If the
        // read fails, the label keeps its previous text.
        const QByteArray clock = readMatrixBytes(link_, mem::Clock + 1, 7, 1, &ok);
        if (ok)
            showTimeLine(clock);
    } else if (link_.OfflineMode) {
        // An empty array makes showTimeLine() use the PC clock.
        showTimeLine({});
    } else {
        state_.ClockRefreshDue = true;  // the next status tick fills the time line
    }
}

void TUhr_Dlg::showTimeLine(const QByteArray& bcd) {
    if (bcd.isEmpty()) {
        Label8->setText(text(lang::ClockOfflinePrefix, "PC-Zeit:") + QLatin1Char(' ') +
                        pcClock().toString(QStringLiteral("dd.MM.yyyy    hh:mm:ss")));
        return;
    }
    // Sunday comes first, matching the index clockTimeLine() derives from the weekday byte.
    static const char* const kDays[] = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
    QStringList names;
    for (int i = 0; i < 7; ++i)
        names << text(lang::ClockWeekday0 + i, kDays[i]);
    Label8->setText(clockTimeLine(bcd, names, text(lang::ClockTimeSeparator, ",")));
}

// With a correction of -10 the label reads "Gangkorrektur: 54 s/Monat (Uhr wird langsamer)",
// unless the language lines supply other wording.
void TUhr_Dlg::showCorrection() {
    const int v = s_.correction;
    const QString sign = v < 0   ? text(lang::ClockCorrectionNegative, "(Uhr wird langsamer)")
                         : v > 0 ? text(lang::ClockCorrectionPositive, "(Uhr wird schneller)")
                                 : text(lang::ClockCorrectionZero, "(keine Korrektur)");
    Label9->setText(text(lang::ClockCorrectionBefore, "Gangkorrektur:") + QLatin1Char(' ') +
                    QString::number(correctionDisplayValue(v)) + QLatin1Char(' ') +
                    text(lang::ClockCorrectionAfter, "s/Monat") + QLatin1Char(' ') + sign);
}

void TUhr_Dlg::showClockValues(int clock) {
    for (int field = 1; field <= 3; ++field)
        valueLabel(clock, field)->setText(
            QString::number(s_.clocks[static_cast<size_t>(PermanentClockSize * (clock - 1) + field)]));
}

// Changes the working copy and the label only; the matrix gets the new value from store() or
// together with the PC time.
void TUhr_Dlg::SpinButton1UpClick() {
    s_.correction = stepCorrection(s_.correction, true);
    showCorrection();
}

void TUhr_Dlg::SpinButton1DownClick() {
    s_.correction = stepCorrection(s_.correction, false);
    showCorrection();
}

void TUhr_Dlg::ClockSpinClick(int number, bool up) {
    if (number < 2 || number > 3 * PermanentClocks + 1)
        return;
    // Button 7 gives clock 8 / 3 = 2 and field 7 - 4 = 3, the output of clock 2. The range check
    // above keeps the record index within the eight clocks.
    const int clock = (number + 1) / 3;
    const int field = number - (3 * clock - 2);
    auto& byte = s_.clocks[static_cast<size_t>(PermanentClockSize * (clock - 1) + field)];
    byte = static_cast<uint8_t>(stepClockField(field, byte, up, link_.MonitorCount));
    showClockValues(clock);
}

void TUhr_Dlg::CheckBoxClick(int clock) {
    if (filling())
        return;
    // Other values of the flag byte survive until the box is clicked; from then on it is 0 or 1.
    s_.clocks[static_cast<size_t>(PermanentClockSize * (clock - 1))] = dateBox(clock)->isChecked() ? 1 : 0;
}

// The season is just a stored setting here: neither button shifts the time bytes, and nothing is
// sent until store().
void TUhr_Dlg::RadioButton1Click() {
    if (!filling())
        s_.winterTime = false;
}

void TUhr_Dlg::RadioButton2Click() {
    if (!filling())
        s_.winterTime = true;
}

void TUhr_Dlg::Button1Click() {
    // The button was enabled according to the lock as it stood in load(), so the lock is checked
    // again at the click.
    if (state_.PinLockEngaged)
        return;
    // Takes effect without OK and sends the correction currently shown, so cancelling the dialog
    // afterwards does not take either back.
    runTransfer([this] { takePcTime(mem_, s_.correction, pcClock); });
    state_.ClockRefreshDue = true;
}

void TUhr_Dlg::Button2Click() {
    if (state_.PinLockEngaged)
        return;
    // Also immediate. In this dialog the clock is started again by taking the PC time, which sends
    // ClockStartCommand to the same address.
    runTransfer([this] { mem_.writeByte(ClockCommandAddr, ClockStopCommand); });
}

void TUhr_Dlg::store() { storeClockSettings(mem_, s_); }

void TUhr_Dlg::done(int r) {
    // QDialog's accept and reject both end in done(), so the flag is cleared whichever way the
    // dialog closes.
    state_.ClockDialogOpen = false;
    EditorDialog::done(r);
}

}  // namespace kx
