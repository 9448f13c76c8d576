/*
 * Converts the alarm base parameters between the matrix's bytes and an AlarmBase, and runs the
 * dialog that edits them. load() fills p_ through loadAlarmBase(), the handlers of the widgets
 * change p_, and store() writes it back through storeAlarmBase(). The window-off byte takes a
 * shorter path: aktual() sends it while loading and after each change made through step(). Areas 9
 * to 16 and the high byte of the line count lie in other banks and are touched only on a
 * second-generation matrix whose bank is reachable. While filling() holds, text and weekday
 * changes are not taken for user input.
 */
#include "editors/alarms/alarm.h"

#include "common/language_lines.h"
#include "link/hex_codec.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

namespace kx {

// --- byte logic -----------------------------------------------------------------------------

int AlarmAreaRecord::time(int i) const { return BcdToDecimal(bcd[static_cast<size_t>(i)]); }

// Turns one bank's table into eight records. The result starts out with default records, so those
// a short table does not cover keep their defaults.
std::array<AlarmAreaRecord, 8> decodeAreaRecords(const QByteArray& table) {
    std::array<AlarmAreaRecord, 8> r{};
    for (int n = 0; n < 8; ++n) {
        const int base = AlarmAreaRecordSize * n;
        // The last byte used is base + 4, so a record counts once its flags and four time bytes
        // are present. The filler bytes behind them may be absent.
        if (base + 4 >= table.size())
            break;
        r[n].flags = static_cast<uint8_t>(table[base]);
        for (int i = 0; i < 4; ++i)
            r[n].bcd[i] = static_cast<uint8_t>(table[base + 1 + i]);
    }
    return r;
}

// Encodes the eight areas from index first on, so first is 0 for areas 1 to 8 or 8 for areas 9 to
// 16; anything above 8 would run past the array. Each area gives its flags, four time bytes and
// three zero bytes, 64 bytes in all, the size the load functions read per bank.
QByteArray encodeAreaRecords(const std::array<AlarmAreaRecord, 16>& areas, int first) {
    QByteArray b;
    for (int n = first; n < first + 8; ++n) {
        b.append(static_cast<char>(areas[n].flags));
        for (uint8_t t : areas[n].bcd)
            b.append(static_cast<char>(t));
        // The decoder ignores these three bytes, so whatever the matrix held there is replaced by
        // zeros when the table is written back.
        b.append(QByteArray(3, '\0'));
    }
    return b;
}

// A BCD byte shows its decimal digits when printed as hex, so no conversion is needed: 0x18, 0x30,
// 0x22, 0x45 gives "18:30 <-> 22:45.".
QString areaTimeWindow(const AlarmAreaRecord& r) {
    auto hex = [&r](int i) { return QString::fromLatin1(ByteToHex(r.bcd[static_cast<size_t>(i)])); };
    return hex(0) + QLatin1Char(':') + hex(1) + QStringLiteral(" <-> ") + hex(2) + QLatin1Char(':') + hex(3) +
           QLatin1Char('.');
}

// Areas 1 to 8 come from bank 1 and fill indexes 0 to 7. The second half keeps default records
// when bank 2 is not read, so a caller cannot tell from the result alone whether those areas were
// read.
std::array<AlarmAreaRecord, 16> loadAreaTable(MatrixAccess& mem, bool secondGeneration) {
    std::array<AlarmAreaRecord, 16> r{};
    const auto low = decodeAreaRecords(mem.read(AlarmAreaTableAddr, 64, 1));
    std::copy(low.begin(), low.end(), r.begin());
    // Areas 9..16 (bank 2) only where the connection reaches them.
    if (secondGeneration && mem.reachable(AlarmAreaTableAddr, 2)) {
        const auto high = decodeAreaRecords(mem.read(AlarmAreaTableAddr, 64, 2));
        std::copy(high.begin(), high.end(), r.begin() + 8);
    }
    return r;
}

// Reads an integer with optional leading blanks, one sign and a hex prefix, "$" or "0x": " +7"
// gives 7, "$1F" gives 31 and "-$10" gives -16. The caller does the range check. An empty result
// means no number, which timeFieldChange() treats differently from a number out of range.
std::optional<int> parseTimeField(const QString& text) {
    QString t = text;
    while (t.startsWith(QLatin1Char(' ')))
        t.remove(0, 1);
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        t.remove(0, 1);
        base = 16;
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        t.remove(0, 2);
        base = 16;
    }
    if (t.isEmpty())
        return std::nullopt;
    // toLongLong() is more lenient than this function: it takes a sign and surrounding blanks
    // itself. Testing each character first refuses "--5" and "5 ", because prefix and sign are
    // already gone by now.
    for (QChar c : t)
        if (!(base == 16 ? isxdigit(c.toLatin1()) : c.isDigit()))
            return std::nullopt;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, base);
    // Parsing into 64 bits lets a value above the int range be noticed before the cast. It then
    // counts as no number.
    if (!ok || v > 0x7FFFFFFF)
        return std::nullopt;
    return static_cast<int>(negative ? -v : v);
}

AlarmBase loadAlarmBase(MatrixAccess& mem) {
    MatrixLink& link = mem.link();
    AlarmBase p;
    // SecondGeneration is looked up after this call, and the rest of the load depends on it, so
    // keep the order. The call goes through the link and not through mem, hence the note to mem
    // that follows.
    link.ReadBaseParameters();
    mem.noteDirectRead();
    const bool second = link.SecondGeneration;
    const auto low = decodeAreaRecords(mem.read(AlarmAreaTableAddr, 64, 1));
    std::copy(low.begin(), low.end(), p.areas.begin());
    const QByteArray sys = mem.read(AlarmSysAddr, AlarmSysRead, 1);
    for (int i = 0; i < AlarmSysKept; ++i)
        p.sys[static_cast<size_t>(i)] = static_cast<uint8_t>(sys[i]);
    // Starts with the low byte alone. This stays the whole count on a first-generation matrix or
    // where bank 3 is out of reach, so it is then at most 255.
    p.detectorLines = p.sys[SysDetectorLinesLow];
    // What the connection cannot reach is neither read nor written: the areas keep their
    // defaults, the count its low byte.
    if (second && mem.reachable(AlarmAreaTableAddr, 2)) {
        const auto high = decodeAreaRecords(mem.read(AlarmAreaTableAddr, 64, 2));
        std::copy(high.begin(), high.end(), p.areas.begin() + 8);
    }
    if (second && mem.reachable(AlarmSysAddr, 3)) {
        // The high byte counts 256 lines each: low 0x90 and high 1 give 144 + 256 = 400. A count
        // above 510, such as 512 from high 2 and low 0, is replaced by 32 and not cut to the
        // maximum.
        p.detectorLines += mem.readByte(AlarmSysAddr, 3) * 256;
        if (p.detectorLines > 510)
            p.detectorLines = 32;
    }
    // Needs both halves of the areas in place. Areas that were not read enter the second byte with
    // their default flags.
    updateWindowOff(p);
    return p;
}

// Builds one byte per eight areas in which a set bit means that the area is not released. Bit 0
// stands for area 1 or area 9. With only areas 1 and 3 released, windowOff1 is 0xFA. Both bytes
// are rebuilt from zero, so it can be called again after any change of the flags.
void updateWindowOff(AlarmBase& p) {
    p.windowOff1 = p.windowOff9 = 0;
    for (int k = 0; k < 8; ++k) {
        if (!p.areas[k].released())
            p.windowOff1 |= static_cast<uint8_t>(1 << k);
        if (!p.areas[k + 8].released())
            p.windowOff9 |= static_cast<uint8_t>(1 << k);
    }
}

// Sends the bytes as they stand in p, so updateWindowOff() has to run first. Areas 1 to 8 go to
// bank 1 and areas 9 to 16 to bank 3, although the area table keeps the latter in bank 2. With
// Type4Flag or UdpMode set, nothing is sent.
void sendWindowOff(MatrixAccess& mem, const AlarmBase& p) {
    const MatrixLink& link = mem.link();
    if (link.Type4Flag || link.UdpMode)
        return;
    mem.writeByte(AreaWindowOffAddr, p.windowOff1, 1);
    if (link.SecondGeneration && mem.reachable(AreaWindowOffAddr, 3))
        mem.writeByte(AreaWindowOffAddr, p.windowOff9, 3);
}

// Takes the parameters by value, because the line count is merged into sys before writing and the
// caller's copy must not change. The window-off bytes are not written here.
void storeAlarmBase(MatrixAccess& mem, AlarmBase p) {
    const MatrixLink& link = mem.link();
    const bool second = link.SecondGeneration;
    mem.write(AlarmAreaTableAddr, encodeAreaRecords(p.areas, 0), 1);
    if (second && mem.reachable(AlarmAreaTableAddr, 2))
        mem.write(AlarmAreaTableAddr, encodeAreaRecords(p.areas, 8), 2);
    const auto low = static_cast<uint8_t>(p.detectorLines & 0xFF);
    if (!second) {
        // detectorLines is what the dialog edits, while this sys byte still holds the count as
        // loaded. Without this line the block would write the old count back.
        p.sys[SysDetectorLinesLow] = low;
        mem.write(AlarmSysAddr, QByteArray(reinterpret_cast<const char*>(p.sys.data()), AlarmSysKept), 1);
        // The group count follows from the line count in steps of 16: 21 lines give 21 / 16 + 1 =
        // 2.
        if (link.MatrixType == 3 && !link.OfflineMode)
            mem.writeByte(DetectorGroupCountAddr, static_cast<uint8_t>(p.detectorLines / 16 + 1), 1);
    } else {
        // Here the count is split over two banks: 300 lines are 0x012C, so 0x2C goes to bank 1 and
        // 0x01 to bank 3. The rest of the block follows from its second byte on, which leaves the
        // low byte just written untouched. If bank 3 is out of reach, its byte stays as it is.
        mem.writeByte(AlarmSysAddr, low, 1);
        if (mem.reachable(AlarmSysAddr, 3))
            mem.writeByte(AlarmSysAddr, static_cast<uint8_t>((p.detectorLines >> 8) & 0xFF), 3);
        mem.write(AlarmSysAddr + 1, QByteArray(reinterpret_cast<const char*>(p.sys.data()) + 1, AlarmSysKept - 1), 1);
    }
    // Has to stay the last write, after the areas and the system block, so that the matrix takes
    // over the complete set.
    if (link.Type4Flag && !link.OfflineMode)
        // The matrix takes the parameters over when FF FF arrives: sent once; a lost ACK is
        // reported as unknown, not answered by sending it again.
        mem.writeCommand(AlarmCommitAddr, byteArray({0xFF, 0xFF}), 1, {});
}

int detectorLineMaximum(const LinkState& link) { return link.SecondGeneration ? 510 : 255; }

// Without bank 3 the high byte of the count cannot be stored, so the limit falls to what one byte
// holds. This reachable() takes the bank first and the address second, the reverse of the one in
// MatrixAccess.
int detectorLineMaximum(const MatrixLink& link) {
    return link.SecondGeneration && link.reachable(3, AlarmSysAddr) ? 510 : 255;
}

// Rounds down to one of the three values the QIV family steps through: 40 becomes 32, and 100
// becomes 64.
int qivFirstAlarm(int v) { return v < 32 ? 0 : v < 64 ? 32 : 64; }

// With qiv set, the value runs in a ring, 64 to 32 to 0 and back to 64. Otherwise it goes down by
// one and stops at 0.
int firstAlarmDown(int v, bool qiv) {
    if (qiv)
        return v > 32 ? 32 : v >= 1 ? 0 : 64;
    return v > 0 ? v - 1 : 0;
}

// The counterpart of firstAlarmDown(): 0, 32, 64 and back to 0 with qiv set, otherwise up by one
// as far as 80. A stored value above 80 is left as it is.
int firstAlarmUp(int v, bool qiv) {
    if (qiv)
        return v < 32 ? 32 : v < 64 ? 64 : 0;
    return v < 80 ? v + 1 : v;
}

// Steps the two low bits through 0, 1, 2 and back to 0 and keeps the upper six: 0x05 becomes 0x06,
// then 0x04. The value 3 also goes to 0. Adding 1 cannot carry into the upper bits, since the low
// two are 0 or 1 at that point.
uint8_t nextRelayByte(uint8_t b) {
    if ((b & 0x03) >= 2)
        return static_cast<uint8_t>(b & 0xFC);
    return static_cast<uint8_t>(b + 1);
}

// --- dialog ---------------------------------------------------------------------------------

namespace {
// Numbers for the object names of the toggle buttons and status labels, indexed by area - 1. They
// do not run in order: area 5 has Button9 and Label15. The code itself reaches these widgets
// through its arrays.
constexpr int ToggleNames[16] = {2, 3, 4, 5, 9, 6, 7, 8, 13, 10, 11, 12, 17, 14, 15, 16};
constexpr int StatusNames[16] = {26, 27, 28, 29, 15, 16, 17, 18, 70, 71, 72, 73, 97, 98, 99, 100};
constexpr const char* DayHints[7] = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
}  // namespace

TALARM_DLG::TALARM_DLG(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("ALARM_DLG"), QStringLiteral("alarmbasisparameter.html"),
                   parent) {
    QFont f = font();
    f.setBold(true);
    setFont(f);
    setWindowTitle(text(lang::AlarmTitle, "Alarm Basisparameter"));
    TabbedNotebook1 = new QTabWidget(this);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));

    // Page 0.
    auto* page0 = new QWidget;
    Label1 = makeLabel(QStringLiteral("Label1"), text(lang::AlarmLabel1, "Konfiguration Alarmmeldellinien :"), page0);
    SpinButton1 = new SpinButton(QStringLiteral("SpinButton1"), page0);
    Label2 = makeLabel(QStringLiteral("Label2"), QStringLiteral("1. Alarm S-I/O 14 ( UART- MX )"), page0);
    Button1 = makeButton(QStringLiteral("Button1"), QString(), page0);
    Button1->setFixedSize(17, 17);
    Label3 = makeLabel(QStringLiteral("Label3"), QStringLiteral("Sammelrelais im Alarmfall setzen"), page0);
    SpinButton2 = new SpinButton(QStringLiteral("SpinButton2"), page0);
    Label4 = makeLabel(QStringLiteral("Label4"), QStringLiteral("21 Alarmmeldelinien"), page0);
    SpinButton3 = new SpinButton(QStringLiteral("SpinButton3"), page0);
    Label33 = makeLabel(QStringLiteral("Label33"), QStringLiteral("Externer Alarm ab :"), page0);
    SpinEdit17 = makeSpinEdit(QStringLiteral("SpinEdit17"), 1, 15, page0);
    Label32 = makeLabel(QStringLiteral("Label32"), text(lang::AlarmLabel32, "Basiszeit für automatischen Timerreset"), page0);
    Label22 = makeLabel(QStringLiteral("Label22"), text(lang::AlarmLabel22, "Bildspeichersteuerung : "), page0);
    SpinButton19 = new SpinButton(QStringLiteral("SpinButton19"), page0);
    Label23 = makeLabel(QStringLiteral("Label23"), QStringLiteral("1. Bildspeicher am Ausgang "), page0);
    SpinButton20 = new SpinButton(QStringLiteral("SpinButton20"), page0);
    Label24 = makeLabel(QStringLiteral("Label24"), QStringLiteral("Menge der Bildspeicher"), page0);
    SpinButton21 = new SpinButton(QStringLiteral("SpinButton21"), page0);
    Label25 = makeLabel(QStringLiteral("Label25"), QStringLiteral("Länge des Bildspeicher Impulses ca.  21 ms."), page0);
    // Hidden but still created, because aktual() sets the texts of Label23, Label24 and Label25 on
    // each refresh.
    for (QWidget* w : std::initializer_list<QWidget*>{Label22, SpinButton19, Label23, SpinButton20, Label24, SpinButton21, Label25})
        w->setVisible(false);  // the picture-memory group stays hidden
    const QString externalHint = text(lang::AlarmExternalHint, "Korvant immer 1 !");
    SpinButton3->setToolTip(externalHint);
    Label33->setToolTip(externalHint);
    auto* g0 = new QGridLayout(page0);
    g0->addWidget(Label1, 0, 0, 1, 2);
    g0->addWidget(SpinButton2, 1, 0);
    g0->addWidget(Label4, 1, 1);
    g0->addWidget(SpinButton1, 2, 0);
    g0->addWidget(Label2, 2, 1);
    g0->addWidget(Button1, 3, 0, Qt::AlignCenter);
    g0->addWidget(Label3, 3, 1);
    g0->addWidget(SpinButton3, 4, 0);
    g0->addWidget(Label33, 4, 1);
    g0->addWidget(SpinEdit17, 5, 0);
    g0->addWidget(Label32, 5, 1);
    g0->addWidget(Label22, 6, 0, 1, 2);
    g0->addWidget(SpinButton19, 7, 0);
    g0->addWidget(Label23, 7, 1);
    g0->addWidget(SpinButton20, 8, 0);
    g0->addWidget(Label24, 8, 1);
    g0->addWidget(SpinButton21, 9, 0);
    g0->addWidget(Label25, 9, 1);
    g0->setColumnStretch(1, 1);
    g0->setRowStretch(10, 1);
    TabbedNotebook1->addTab(page0, text(lang::AlarmTitle, "Alarm Basisparameter"));

    // Pages 1..4: four areas each.
    const QString prefix = text(lang::AlarmPagePrefix, "Alarmbereich");
    const char* ranges[4] = {" 1..4", " 5..8", " 9..12", " 13..16"};
    // The notebook's tab 0 is the general page, so area page 0 becomes tab 1. Areas 9 to 12 are
    // therefore tab 3 and areas 13 to 16 tab 4, the indexes load() uses.
    for (int page = 0; page < 4; ++page) {
        auto* w = new QWidget;
        auto* g = new QGridLayout(w);
        g->setHorizontalSpacing(4);
        g->setVerticalSpacing(2);
        auto* heading = makeLabel(QStringLiteral("WindowHeading%1").arg(page + 1),
                                  text(lang::AlarmWindowHeading, "Zeitfreigabe der Alarmbereiche : "), w);
        windowHeadings_[page] = heading;
        auto* start = makeLabel(QStringLiteral("StartHeading%1").arg(page + 1), text(lang::AlarmStart, "Startzeit:"), w);
        auto* stop = makeLabel(QStringLiteral("StopHeading%1").arg(page + 1), text(lang::AlarmStop, "Stopzeit:"), w);
        startStop_[2 * page] = start;
        startStop_[2 * page + 1] = stop;
        g->addWidget(heading, 0, 0, 1, 3);
        g->addWidget(start, 0, 3, 1, 3);
        g->addWidget(stop, 0, 7, 1, 3);
        for (int i = 0; i < 4; ++i) {
            // Areas count from 1 and the arrays from 0: page 2 with i = 1 is area 10, stored at
            // index 9. Each area takes two grid rows, the times and below them the weekdays, so
            // four areas fill rows 1 to 8.
            const int area = 4 * page + i + 1;
            const int row = 1 + 2 * i;
            QString caption;
            if (area <= 4)
                caption = text(lang::AlarmArea1 + area - 1, "Alarmbereich");
            else if (area <= 8)
                caption = text(lang::AlarmArea5 + area - 5, "Alarmbereich");
            else
                caption = prefix + QStringLiteral(":%1").arg(area);
            // The bare word, whether from the language file or from the fallback, would look the
            // same for each area, so the number is added: area 3 reads "Alarmbereich 3 : ".
            if (area <= 8 && caption == QLatin1String("Alarmbereich"))
                caption = QStringLiteral("Alarmbereich %1 : ").arg(area);
            auto* cap = makeLabel(QStringLiteral("AreaCaption%1").arg(area), caption, w);
            areaCaptions_[area - 1] = cap;
            auto* toggle = makeButton(QStringLiteral("Button%1").arg(ToggleNames[area - 1]), QString(), w);
            toggle->setFixedSize(17, 17);
            toggles_[area - 1] = toggle;
            auto* st = makeLabel(QStringLiteral("Label%1").arg(StatusNames[area - 1]), QString(), w);
            // As wide as the longer of its two texts in this language, known before the page shows.
            const QFontMetrics fm(font());  // the dialog's bold font: the page gets it once in the notebook
            st->setMinimumWidth(std::max({90, fm.horizontalAdvance(text(lang::AlarmReleaseOn, "Zeitfreigabe ein")),
                                          fm.horizontalAdvance(text(lang::AlarmReleaseOff, "Zeitfreigabe aus"))}) + 4);
            status_[area - 1] = st;
            g->addWidget(cap, row, 0);
            g->addWidget(toggle, row, 1);
            g->addWidget(st, row, 2);
            // The gaps at columns 4, 6 and 8 hold the separators, so a row reads as start hour,
            // start minute, stop hour, stop minute. The field index k is also the index into the
            // record's bcd array.
            const int columns[4] = {3, 5, 7, 9};
            for (int k = 0; k < 4; ++k) {
                auto* e = new QLineEdit(w);
                e->setObjectName(QStringLiteral("Edit%1").arg(4 * (area - 1) + k + 1));
                e->setFixedWidth(34);
                e->setAlignment(Qt::AlignRight);
                edits_[static_cast<size_t>(4 * (area - 1) + k)] = e;
                g->addWidget(e, row, columns[k]);
                // textChanged also fires when the program sets the text, which is why
                // timeFieldChange() checks filling() first.
                connect(e, &QLineEdit::textChanged, this, [this, area, k] { timeFieldChange(area, k); });
            }
            g->addWidget(new QLabel(QStringLiteral(":"), w), row, 4);
            g->addWidget(new QLabel(QStringLiteral("...."), w), row, 6);
            g->addWidget(new QLabel(QStringLiteral(":"), w), row, 8);
            auto* days = new QHBoxLayout;
            auto* wl = makeLabel(QStringLiteral("Weekdays%1").arg(area), text(lang::AlarmWeekdays, "Wochentage:"), w);
            weekdayLabels_[area - 1] = wl;
            days->addWidget(wl);
            for (int d = 1; d <= 7; ++d) {
                auto* box = makeCheckBox(QStringLiteral("CheckBox%1").arg(7 * (area - 1) + d), QString::number(d), w);
                const int hintLine = d == 7 ? lang::WeekdayHintSunday : lang::WeekdayHintMonday + d - 1;
                box->setToolTip(text(hintLine, DayHints[d - 1]));
                boxes_[static_cast<size_t>(7 * (area - 1) + d - 1)] = box;
                days->addWidget(box);
                // clicked fires on user action and not on setChecked(), so load() can set the
                // boxes without flipping the flag bits.
                connect(box, &QCheckBox::clicked, this, [this, area, d] { weekdayClick(area, d); });
            }
            days->addStretch();
            g->addLayout(days, row + 1, 0, 1, 10);
            connect(toggle, &QPushButton::clicked, this, [this, area] { areaToggleClick(area); });
        }
        g->setColumnStretch(10, 1);
        g->setRowStretch(9, 1);
        TabbedNotebook1->addTab(w, prefix + QLatin1String(ranges[page]));
    }

    // Every tab caption shows in full: the dialog is as wide as its tabs.
    TabbedNotebook1->setUsesScrollButtons(false);
    TabbedNotebook1->tabBar()->setElideMode(Qt::ElideNone);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TabbedNotebook1);
    layout->addLayout(buttonRow());
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    resize(551, 334);

    connect(Button1, &QPushButton::clicked, this, &TALARM_DLG::Button1Click);
    connect(SpinButton1, &SpinButton::downClick, this, &TALARM_DLG::SpinButton1DownClick);
    connect(SpinButton1, &SpinButton::upClick, this, &TALARM_DLG::SpinButton1UpClick);
    connect(SpinButton2, &SpinButton::downClick, this, &TALARM_DLG::SpinButton2DownClick);
    connect(SpinButton2, &SpinButton::upClick, this, &TALARM_DLG::SpinButton2UpClick);
    connect(SpinButton3, &SpinButton::downClick, this, &TALARM_DLG::SpinButton3DownClick);
    connect(SpinButton3, &SpinButton::upClick, this, &TALARM_DLG::SpinButton3UpClick);
    connect(SpinButton19, &SpinButton::downClick, this, &TALARM_DLG::SpinButton19DownClick);
    connect(SpinButton19, &SpinButton::upClick, this, &TALARM_DLG::SpinButton19UpClick);
    connect(SpinButton20, &SpinButton::downClick, this, &TALARM_DLG::SpinButton20DownClick);
    connect(SpinButton20, &SpinButton::upClick, this, &TALARM_DLG::SpinButton20UpClick);
    connect(SpinButton21, &SpinButton::downClick, this, &TALARM_DLG::SpinButton21DownClick);
    connect(SpinButton21, &SpinButton::upClick, this, &TALARM_DLG::SpinButton21UpClick);
    connect(SpinEdit17, &QSpinBox::valueChanged, this, &TALARM_DLG::SpinEdit17Change);
}

// Replaces p_ with a fresh read, so edits not yet stored are dropped. The generation flag is taken
// after loadAlarmBase(), which reads the base parameters first.
void TALARM_DLG::load() {
    p_ = loadAlarmBase(mem_);
    const bool second = link_.SecondGeneration;
    SpinButton1->setToolTip(link_.SysFamily ? text(lang::AlarmFirstHint, "") : QString());
    const QString prefix = text(lang::AlarmPagePrefix, "Alarmbereich");
    TabbedNotebook1->setTabText(3, second ? prefix + QStringLiteral(" 9..12") : QString());
    TabbedNotebook1->setTabText(4, second ? prefix + QStringLiteral(" 13..16") : QString());
    // Areas 9..16 exist on the second generation only: elsewhere their pages are not offered.
    TabbedNotebook1->setTabVisible(3, second);
    TabbedNotebook1->setTabVisible(4, second);
    for (int area = 9; area <= 16; ++area) {
        areaCaptions_[area - 1]->setText(second ? prefix + QStringLiteral(":%1").arg(area) : QString());
        weekdayLabels_[area - 1]->setText(second ? text(lang::AlarmWeekdays, "Wochentage:") : QString());
    }
    // The spin edit shows the base time limited to 1..15, and the limited value is what OK writes.
    SpinEdit17->setValue(p_.sys[SysTimerBase]);
    // setValue() signals only when the shown value changes. If the box already stands at 15 and
    // the matrix holds 20, SpinEdit17Change() is not called, and without this line p_ would keep
    // 20.
    p_.sys[SysTimerBase] = static_cast<uint8_t>(SpinEdit17->value());
    fillAreaFields();
    // aktual() does more than refresh the display: it also sends the window-off byte, so opening
    // the dialog can already write to the matrix.
    aktual();
    // Areas 9..16 live in bank 2: where the connection cannot reach it, their pages are shown
    // disabled and OK writes the rest.
    const bool highAreas = !second || mem_.reachable(AlarmAreaTableAddr, 2);
    // The page widgets are passed, not their fields. aktual() enables the fields of released areas
    // again further down, but Qt keeps a child disabled as long as its parent is.
    showReachable(highAreas, {TabbedNotebook1->widget(3), TabbedNotebook1->widget(4)});
    for (int page : {3, 4})
        TabbedNotebook1->setTabToolTip(page, highAreas ? QString() : QString::fromLatin1(UnreachableHint));
    for (int area = 1; area <= (second ? 16 : 8); ++area)
        for (int d = 1; d <= 7; ++d)
            weekdayBox(area, d)->setChecked(p_.areas[area - 1].weekday(d));
    // fillAreaFields() and aktual() stop at area 8 on the first generation, so the remaining
    // widgets are put into their idle state here.
    if (!second) {
        for (int area = 9; area <= 16; ++area) {
            for (int i = 0; i < 4; ++i)
                timeField(area, i)->setEnabled(false);
            for (int d = 1; d <= 7; ++d)
                weekdayBox(area, d)->setEnabled(false);
            toggleButton(area)->setEnabled(false);
            statusLabel(area)->clear();
        }
        windowHeadings_[2]->clear();
        windowHeadings_[3]->clear();
    }
    const bool firstAlarmShown = link_.MatrixType != 1 && link_.MatrixType != 2;
    Label2->setVisible(firstAlarmShown);
    SpinButton1->setVisible(firstAlarmShown);
    aktual();
}

// Shows the times as plain numbers without a leading zero, so 0x07 appears as "7". It must run
// while filling() holds; otherwise each setText() would come back through timeFieldChange().
void TALARM_DLG::fillAreaFields() {
    const int areas = link_.SecondGeneration ? 16 : 8;
    for (int area = 1; area <= areas; ++area)
        for (int i = 0; i < 4; ++i)
            timeField(area, i)->setText(QString::number(p_.areas[area - 1].time(i)));
}

// Brings the widgets in line with p_ and recomputes the window-off bytes. It also corrects p_
// itself in two places, the first alarm of the QIV family and the pulse length, and OK then stores
// the corrected values.
void TALARM_DLG::aktual() {
    const bool second = link_.SecondGeneration;
    const int areas = second ? 16 : 8;
    for (int area = 1; area <= areas; ++area) {
        const bool on = p_.areas[area - 1].released();
        statusLabel(area)->setText(on ? text(lang::AlarmReleaseOn, "Zeitfreigabe ein") : text(lang::AlarmReleaseOff, "Zeitfreigabe aus"));
        for (int i = 0; i < 4; ++i) {
            QLineEdit* e = timeField(area, i);
            e->setEnabled(on);
            e->setStyleSheet(on ? QStringLiteral("color: black") : QStringLiteral("color: gray"));
        }
        for (int d = 1; d <= 7; ++d)
            weekdayBox(area, d)->setEnabled(on);
    }
    updateWindowOff(p_);
    // The window-off byte goes to the matrix at once, not on OK; never while the PIN lock holds
    // every write back.
    if (!state_.PinLockEngaged)
        sendWindowOff(mem_, p_);

    const bool qiv = link_.QivFamily;
    // Without detector lines there is no first alarm to choose, so its controls disappear until
    // the count is raised again.
    if (p_.detectorLines == 0) {
        SpinButton1->setVisible(false);
        Label2->setVisible(false);
        Label4->setText(text(lang::AlarmNoLines, "Keine Alarmmeldelinien"));
    } else {
        const bool shown = link_.MatrixType != 1;
        SpinButton1->setVisible(shown);
        Label2->setVisible(shown);
        Label4->setText(QString::number(p_.detectorLines) + text(lang::AlarmLinesSuffix, " Alarmmeldelinien"));
    }
    if (qiv) {
        // The three allowed values select consecutive language lines: a stored 45 becomes 32, and
        // 32 / 32 = 1 picks the second text. Without the rounding, a larger value would index past
        // the three texts.
        const int v = qivFirstAlarm(p_.sys[SysFirstAlarm]);
        p_.sys[SysFirstAlarm] = static_cast<uint8_t>(v);
        Label2->setText(text(lang::AlarmFirstQiv0 + v / 32, "1. Alarm"));
    } else {
        Label2->setText(text(lang::AlarmFirstPrefix, "1. Alarm S-I/O 14 ( UART- MX )") + QLatin1Char(' ') +
                        QString::number(p_.sys[SysFirstAlarm]));
    }
    // Only 0, 1 and 2 have a text. With 3 the label keeps what it showed before, until Button1
    // steps the value back to 0.
    const int relay = p_.sys[SysRelay] & 0x03;
    if (relay <= 2)
        Label3->setText(text(lang::AlarmRelay0 + relay, "Sammelrelais im Alarmfall setzen"));
    const int firstMemory = p_.sys[SysFirstMemory];
    Label23->setText(firstMemory == 0 ? text(lang::AlarmMemoryNone, "Kein Bildspeicher")
                                      : text(lang::AlarmMemoryPrefix, "1. Bildspeicher am Ausgang") + QLatin1Char(' ') +
                                            QString::number(firstMemory));
    Label24->setText(QString::number(p_.sys[SysMemoryCount]) + text(lang::AlarmMemoriesSuffix, " Bildspeicher"));
    // The pulse is kept in units of 20 ms, so the limit of 20 means 400 ms and a value of 4 shows
    // 80 ms.
    if (p_.sys[SysPulse] > 20)
        p_.sys[SysPulse] = 20;
    Label25->setText(text(lang::AlarmPulsePrefix, "Länge des Bildspeicher Impulses ca.") + QLatin1Char(' ') +
                     QString::number(p_.sys[SysPulse] * 20) + QStringLiteral(" ms."));
    const int external = p_.sys[SysExternalAlarm];
    Label33->setText(external == 0 ? text(lang::AlarmExternalNone, "Kein externer Alarm")
                                   : text(lang::AlarmExternalPrefix, "Externer Alarm ab :") + QString::number(external));
}

// The common path for handlers whose change shows elsewhere in the dialog. The change is made in
// p_ first, since aktual() works out both the display and the window-off byte from it. While
// filling, the refresh runs directly and not as a round of its own.
void TALARM_DLG::step(const std::function<void()>& change) {
    change();
    if (filling()) {
        aktual();
        return;
    }
    // The refresh sends the window-off byte: a round of its own with the usual failure message.
    runTransfer([this] { aktual(); });
}

void TALARM_DLG::Button1Click() {
    step([this] { p_.sys[SysRelay] = nextRelayByte(p_.sys[SysRelay]); });
}
void TALARM_DLG::SpinButton1DownClick() {
    step([this] { p_.sys[SysFirstAlarm] = static_cast<uint8_t>(firstAlarmDown(p_.sys[SysFirstAlarm], link_.QivFamily)); });
}
void TALARM_DLG::SpinButton1UpClick() {
    step([this] { p_.sys[SysFirstAlarm] = static_cast<uint8_t>(firstAlarmUp(p_.sys[SysFirstAlarm], link_.QivFamily)); });
}
void TALARM_DLG::SpinButton2DownClick() {
    step([this] {
        if (p_.detectorLines > 0)
            --p_.detectorLines;
    });
}
void TALARM_DLG::SpinButton2UpClick() {
    // Only as many lines as the matrix can store: one byte except on the second generation.
    step([this] {
        if (p_.detectorLines < detectorLineMaximum(link_))
            ++p_.detectorLines;
    });
}

// Moves one system byte by delta, which is 1 or -1 in the calls below. Going down stops at 0 and
// ignores maximum; going up stops at maximum. A stored value above maximum can therefore still be
// lowered, but not raised.
void TALARM_DLG::stepSys(int offset, int delta, int maximum) {
    step([this, offset, delta, maximum] {
        uint8_t& v = p_.sys[static_cast<size_t>(offset)];
        if (delta < 0 ? v > 0 : v < maximum)
            v = static_cast<uint8_t>(v + delta);
    });
}

void TALARM_DLG::SpinButton3DownClick() { stepSys(SysExternalAlarm, -1, 255); }
void TALARM_DLG::SpinButton3UpClick() { stepSys(SysExternalAlarm, 1, 255); }
void TALARM_DLG::SpinButton19DownClick() { stepSys(SysFirstMemory, -1, link_.MonitorCount); }
void TALARM_DLG::SpinButton19UpClick() { stepSys(SysFirstMemory, 1, link_.MonitorCount); }
void TALARM_DLG::SpinButton20DownClick() { stepSys(SysMemoryCount, -1, 8); }
void TALARM_DLG::SpinButton20UpClick() { stepSys(SysMemoryCount, 1, 8); }
void TALARM_DLG::SpinButton21DownClick() { stepSys(SysPulse, -1, 20); }
void TALARM_DLG::SpinButton21UpClick() { stepSys(SysPulse, 1, 20); }

// The spin box is limited to 1..15, so the value fits the byte. No other widget depends on it,
// hence no step().
void TALARM_DLG::SpinEdit17Change(int value) { p_.sys[SysTimerBase] = static_cast<uint8_t>(value); }

// Bit 0 of the flags is the time release. Going through step() updates the area's fields and sends
// the new window-off byte at once, while the flags themselves wait for OK.
void TALARM_DLG::areaToggleClick(int area) {
    step([this, area] { p_.areas[area - 1].flags ^= 0x01; });
}

// Day 1, Monday, is bit 1 and day 7, Sunday, is bit 7; bit 0 belongs to the release. The bit is
// flipped and not copied from the box, so box and bit must agree beforehand, which load() sees to.
// Nothing is sent until OK.
void TALARM_DLG::weekdayClick(int area, int day) {
    if (filling())
        return;
    p_.areas[area - 1].flags ^= static_cast<uint8_t>(1 << day);
}

// Runs on each keystroke and keeps the stored byte valid at all times. The area counts from 1, the
// field from 0. A lone sign or "$" is no number yet, so it is wiped as soon as it is typed.
void TALARM_DLG::timeFieldChange(int area, int field) {
    if (filling())
        return;
    QLineEdit* e = timeField(area, field);
    uint8_t& stored = p_.areas[area - 1].bcd[static_cast<size_t>(field)];
    const std::optional<int> v = parseTimeField(e->text());
    if (!v) {
        // No number: 0, and the field is emptied.
        stored = 0;
        // clear() emits textChanged and would enter this function again; the guard makes that
        // inner call return at once.
        Filling f(*this);
        e->clear();
        return;
    }
    if (*v < 0 || *v > 99) {
        // A time byte holds two decimal digits: a value without that form is refused, the field
        // goes back to the value it holds.
        Filling f(*this);
        // The refused character moved the cursor one place on, so it is set back by one: with 12
        // stored, typing a 3 behind it gives "123", and the field returns to "12" with the cursor
        // at 2. The restored text can be shorter than what was typed, since leading zeros are
        // gone, so the position is limited to its length.
        const int pos = std::max(0, e->cursorPosition() - 1);
        e->setText(QString::number(BcdToDecimal(stored)));
        e->setCursorPosition(std::min(pos, static_cast<int>(e->text().size())));
        return;
    }
    // Reached with 0..99 only, which fits two BCD digits: 45 is stored as 0x45.
    stored = DecimalToBcd(*v);
}

// Writes the areas and system bytes as edited. The window-off bytes need no write here, since
// aktual() deals with them at each refresh.
void TALARM_DLG::store() { storeAlarmBase(mem_, p_); }

}  // namespace kx
