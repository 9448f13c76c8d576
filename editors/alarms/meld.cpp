/*
 * Reads the records of one detector line into a DetectorLine, lets the dialog edit that working
 * copy and writes it back as a whole. load fills the copy, then the fields, and ends in aktual,
 * which derives enabling, visibility and texts from the copy. The click and value handlers change
 * only the copy and call aktual where something shown depends on the change. store passes the copy
 * to storeDetectorLine, which repeats the connection tests of loadDetectorLine, so the records go
 * back to the banks they came from.
 */
#include "editors/alarms/meld.h"

#include "common/language_lines.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kx {

// --- byte logic -----------------------------------------------------------------------------

DetectorLineAddress detectorLineAddress(int line) {
    // Lines 256..510 (type 5) lie in bank 2 from the table's start, their extension in bank 4.
    if (line >= 256)
        return {mem::DetectorGroups + 8 * (line - 256), 2, 4};
    return {mem::DetectorGroups + 8 * (line - 1), 1, 3};
}

namespace {
// Stops at the shorter side, so a short read leaves the remaining bytes as they were, which is
// zero in a new DetectorLine.
template <size_t N>
void copyInto(std::array<uint8_t, N>& to, const QByteArray& from) {
    for (size_t i = 0; i < N && static_cast<int>(i) < from.size(); ++i)
        to[i] = static_cast<uint8_t>(from[static_cast<int>(i)]);
}
QByteArray bytesOf(const std::array<uint8_t, 8>& a) { return QByteArray(reinterpret_cast<const char*>(a.data()), 8); }
}  // namespace

// Bytes 1..4 of the extension depend on the type: on type 5 they are the high bytes of cameras
// 1..4, on type 4 they are cameras 5..8 themselves. What the connection does not reach stays zero.
DetectorLine loadDetectorLine(MatrixAccess& mem, int line) {
    const MatrixLink& link = mem.link();
    DetectorLine d;
    d.line = line;
    const DetectorLineAddress at = detectorLineAddress(line);
    copyInto(d.main, mem.read(at.address, 8, at.bank));
    for (int i = 0; i < 4; ++i)
        d.cameras[i] = d.main[i + 1];
    // The extension record and the positions only where the connection reaches them.
    if (link.Type5Flag && mem.reachable(at.address, at.extensionBank)) {
        copyInto(d.ext, mem.read(at.address, 8, at.extensionBank));
        // A low byte of 0x2C with a high byte of 1 gives 44 + 256 = camera 300.
        for (int i = 0; i < 4; ++i)
            d.cameras[i] += 256 * d.ext[i + 1];
    } else if (link.Type4Flag && mem.reachable(at.address, 3)) {
        copyInto(d.ext, mem.read(at.address, 8, 3));
        copyInto(d.positions, mem.read(groupPositionAddress(line), 8, 3));
    }
    // One time base serves all lines, as its address does not depend on the line; the line itself
    // holds only the factor.
    d.timerBase = mem.readByte(TimerResetBaseAddr);
    d.areas = loadAreaTable(mem, link.SecondGeneration);
    return d;
}

void storeDetectorLine(MatrixAccess& mem, const DetectorLine& d) {
    const MatrixLink& link = mem.link();
    const DetectorLineAddress at = detectorLineAddress(d.line);
    // The dialog edits cameras, not main, so bytes 1..4 of main still hold the values read. They
    // are replaced in a local copy, which keeps the caller's line unchanged.
    std::array<uint8_t, 8> main = d.main;
    for (int i = 0; i < 4; ++i)
        main[i + 1] = static_cast<uint8_t>(d.cameras[i] & 0xFF);
    mem.write(at.address, bytesOf(main), at.bank);
    if (link.Type5Flag && mem.reachable(at.address, at.extensionBank)) {
        // Composed anew rather than carried through: bytes 0, 6 and 7 repeat the main record, byte
        // 5 holds areas 9..16 and bytes 1..4 take the high camera bytes. Camera 300 is thus split
        // into 0x2C in the main record and 1 here.
        std::array<uint8_t, 8> ext{main[0], 0, 0, 0, 0, d.ext[5], main[6], main[7]};
        for (int i = 0; i < 4; ++i)
            ext[i + 1] = static_cast<uint8_t>((d.cameras[i] >> 8) & 0xFF);
        mem.write(at.address, bytesOf(ext), at.extensionBank);
    } else if (link.Type4Flag && mem.reachable(at.address, 3)) {
        mem.write(at.address, bytesOf(d.ext), 3);
        std::array<uint8_t, 8> positions = d.positions;
        // Byte 0 is stored as zero whatever was read: the position of camera 1 is byte 6 of the
        // main record, and only bytes 1..7 belong to cameras 2..8.
        positions[0] = 0;
        mem.write(groupPositionAddress(d.line), bytesOf(positions), 3);
    }
}

// --- dialog ---------------------------------------------------------------------------------

namespace {
// The number in each box's object name, indexed by area − 1: area 1 is CheckBox13, area 5 is
// CheckBox2. Handlers get the area itself, so this order affects names only.
constexpr int AreaBoxNames[16] = {13, 14, 15, 16, 2, 3, 5, 6, 4, 7, 8, 9, 10, 11, 12, 17};
}

TMeld_Dlg::TMeld_Dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, int line, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("Meld_Dlg"), QStringLiteral("meldegruppen_und_kameragruppen.html"),
                   parent),
      line_(line) {
    QFont f = font();
    f.setBold(true);
    setFont(f);
    setWindowTitle(text(lang::MeldTitle, "Alarmeldelinie Nummer:") + QLatin1Char(' ') + QString::number(line));
    CheckBox1 = makeCheckBox(QStringLiteral("CheckBox1"), text(lang::MeldCheckBox1, "akt"), this);
    QFont big = CheckBox1->font();
    big.setPixelSize(16);
    CheckBox1->setFont(big);
    RadioButton1 = makeRadioButton(QStringLiteral("RadioButton1"), text(lang::MeldRadioButton1, "Öffner"), this);
    RadioButton2 = makeRadioButton(QStringLiteral("RadioButton2"), text(lang::MeldRadioButton2, "Schließer"), this);
    SpinButton1 = new SpinButton(QStringLiteral("SpinButton1"), this);
    Label1 = makeLabel(QStringLiteral("Label1"), QStringLiteral("Automatischer Timerreset nach x-sekunden"), this);

    TabbedNotebook1 = new QTabWidget(this);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    auto* page1 = new QWidget;
    auto* page2 = new QWidget;
    for (int a = 1; a <= 16; ++a) {
        auto* b = makeCheckBox(QStringLiteral("CheckBox%1").arg(AreaBoxNames[a - 1]), QString(), a <= 8 ? page1 : page2);
        areaBoxes_[static_cast<size_t>(a - 1)] = b;
        connect(b, &QCheckBox::clicked, this, [this, a] { CheckBox13Click(a); });
    }
    const int cameraMax = groupCameraMaximum(link);
    // Field numbers do not follow camera numbers: 1..4 are cameras 1..4, 5 is the position of
    // camera 1, 6..9 are cameras 5..8 and 10..16 are the positions of cameras 2..8. Positions keep
    // the range 0..79. The layout, load and the value handler all rely on this numbering.
    for (int n = 1; n <= 16; ++n) {
        int lo = 0, hi = 79;
        if (n <= 4)
            hi = cameraMax;
        else if (n <= 9 && n >= 6)
            hi = 255;  // cameras 5..8 have one byte each
        auto* s = makeSpinEdit(QStringLiteral("SpinEdit%1").arg(n), lo, hi, (n <= 5 || (n >= 10 && n <= 12)) ? page1 : page2);
        spins_[static_cast<size_t>(n - 1)] = s;
    }
    Label3 = makeLabel(QStringLiteral("Label3"), text(lang::MeldLabel3, "Kameras in der Gruppe:"), page1);
    Label8 = makeLabel(QStringLiteral("Label8"), text(lang::MeldLabel8, "Alarmposition für 1. Kamera"), page1);
    Label2 = makeLabel(QStringLiteral("Label2"), text(lang::MeldLabel3, "Kameras in der Gruppe:"), page2);
    Label13 = makeLabel(QStringLiteral("Label13"), text(lang::MeldLabel8, "Alarmposition für 1. Kamera"), page2);

    auto* g1 = new QGridLayout(page1);
    // Four rows in two blocks of five columns: area 6 lands in row 1, column 5.
    for (int a = 1; a <= 8; ++a)
        g1->addWidget(areaBox(a), (a - 1) % 4, (a - 1) / 4 * 5, 1, 5);
    g1->addWidget(Label3, 4, 0, 1, 10);
    for (int n = 1; n <= 4; ++n) {
        g1->addWidget(new QLabel(QStringLiteral("%1.").arg(n), page1), 5, 2 * (n - 1), Qt::AlignRight);
        g1->addWidget(spinEdit(n), 5, 2 * (n - 1) + 1);
    }
    g1->addWidget(Label8, 6, 0, 1, 10);
    g1->addWidget(spinEdit(5), 7, 1);
    for (int n = 2; n <= 4; ++n) {
        auto* l = new QLabel(QStringLiteral("%1.").arg(n), page1);
        // These number labels have no member of their own, so the list is how aktual reaches them
        // to hide them.
        qiv2Only_.push_back(l);
        g1->addWidget(l, 7, 2 * (n - 1), Qt::AlignRight);
        g1->addWidget(spinEdit(8 + n), 7, 2 * (n - 1) + 1);
    }
    g1->setRowStretch(8, 1);

    auto* g2 = new QGridLayout(page2);
    for (int a = 9; a <= 16; ++a)
        g2->addWidget(areaBox(a), (a - 9) % 4, (a - 9) / 4 * 5, 1, 5);
    auto* frame = new QFrame(page2);
    frame->setObjectName(QStringLiteral("Bevel1"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* fg = new QGridLayout(frame);
    fg->addWidget(Label2, 0, 0, 1, 8);
    for (int n = 5; n <= 8; ++n) {
        auto* l = new QLabel(QStringLiteral("%1.").arg(n), frame);
        qiv2Only_.push_back(l);
        fg->addWidget(l, 1, 2 * (n - 5), Qt::AlignRight);
        spinEdit(n + 1)->setParent(frame);
        fg->addWidget(spinEdit(n + 1), 1, 2 * (n - 5) + 1);
    }
    g2->addWidget(frame, 4, 0, 1, 10);
    // Hiding the frame also hides the fields of cameras 5..8, which were made its children above.
    qiv2Only_.push_back(frame);
    g2->addWidget(Label13, 5, 0, 1, 10);
    for (int n = 5; n <= 8; ++n) {
        auto* l = new QLabel(QStringLiteral("%1.").arg(n), page2);
        qiv2Only_.push_back(l);
        g2->addWidget(l, 6, 2 * (n - 5), Qt::AlignRight);
        g2->addWidget(spinEdit(n + 8), 6, 2 * (n - 5) + 1);
    }
    g2->setRowStretch(7, 1);
    TabbedNotebook1->addTab(page1, QStringLiteral("1..8"));
    TabbedNotebook1->addTab(page2, QStringLiteral("9..16"));

    auto* top = new QGridLayout;
    top->addWidget(CheckBox1, 0, 0);
    top->addWidget(RadioButton1, 0, 1);
    top->addWidget(RadioButton2, 0, 2);
    top->addWidget(SpinButton1, 1, 0, Qt::AlignCenter);
    top->addWidget(Label1, 1, 1, 1, 3);
    top->setColumnStretch(3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(TabbedNotebook1);
    layout->addLayout(buttonRow());
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    resize(448, 511);

    connect(CheckBox1, &QCheckBox::clicked, this, &TMeld_Dlg::CheckBox1Click);
    connect(RadioButton1, &QRadioButton::clicked, this, &TMeld_Dlg::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TMeld_Dlg::RadioButton2Click);
    connect(SpinButton1, &SpinButton::downClick, this, &TMeld_Dlg::SpinButton1DownClick);
    connect(SpinButton1, &SpinButton::upClick, this, &TMeld_Dlg::SpinButton1UpClick);
    for (int n = 1; n <= 16; ++n) {
        // Values set while the dialog is being filled are ignored here, so showing a stored value
        // cannot alter the working copy.
        connect(spinEdit(n), &QSpinBox::valueChanged, this, [this, n](int v) {
            if (filling())
                return;
            if (n <= 4) {
                d_.cameras[n - 1] = v;
            } else if (n == 5) {
                // Without SecondGeneration, Label8 tells a zero position from a set one, so only
                // then does the change need a refresh.
                d_.main[6] = static_cast<uint8_t>(v);
                if (!link_.SecondGeneration)
                    aktual();
            } else if (n <= 9) {
                d_.ext[n - 5] = static_cast<uint8_t>(v);
            } else {
                d_.positions[n - 9] = static_cast<uint8_t>(v);  // cameras 2..8: bytes 1..7
            }
        });
    }
}

// The copy must be read first, since captions, boxes and fields all come from it, and aktual runs
// last to set the states that depend on it.
void TMeld_Dlg::load() {
    d_ = loadDetectorLine(mem_, line_);
    const bool second = link_.SecondGeneration;
    for (int a = 1; a <= 16; ++a) {
        const AlarmAreaRecord& r = d_.areas[static_cast<size_t>(a - 1)];
        const int k = (a - 1) % 8;  // areas 9..16 take the on- and off-texts of areas 1..8
        // Text ids of areas 1..8 lie three apart, while the prefixes of areas 9..16 follow one
        // another. Area 11 has k = 2: prefix MeldAreaPrefix9 + 2, but the on-text MeldAreaOn1 + 6
        // that area 3 uses too.
        const int prefix = a <= 8 ? lang::MeldAreaPrefix1 + 3 * k : lang::MeldAreaPrefix9 + k;
        QString caption = text(prefix, "Bereich") + QStringLiteral("  ");
        caption += r.released() ? text(lang::MeldAreaOn1 + 3 * k, "Zeitfenster") + QLatin1Char(' ') + areaTimeWindow(r)
                                : text(lang::MeldAreaOff1 + 3 * k, "ohne Zeitfenster");
        areaBox(a)->setText(a <= 8 || second ? caption : QString());
    }
    CheckBox1->setChecked(d_.active());
    (d_.breakContact() ? RadioButton1 : RadioButton2)->setChecked(true);
    // Each box has to show its bit exactly, because CheckBox13Click flips the bit instead of
    // reading the box.
    for (int a = 1; a <= 8; ++a)
        areaBox(a)->setChecked((d_.main[5] >> (a - 1)) & 1);
    for (int n = 1; n <= 4; ++n)
        showStored(spinEdit(n), d_.cameras[n - 1]);
    showStored(spinEdit(5), d_.main[6]);
    if (second)
        for (int a = 9; a <= 16; ++a)
            areaBox(a)->setChecked((d_.ext[5] >> (a - 9)) & 1);
    if (link_.Type4Flag) {
        for (int n = 6; n <= 9; ++n)
            showStored(spinEdit(n), d_.ext[n - 5]);
        for (int n = 10; n <= 16; ++n)
            showStored(spinEdit(n), d_.positions[n - 9]);
    }
    aktual();
}

// Works from the copy alone and changes no stored value, so it can be called after any edit.
void TMeld_Dlg::aktual() {
    const bool active = d_.active();
    const bool qiv2 = link_.Type4Flag;
    const bool second = link_.SecondGeneration;
    RadioButton1->setEnabled(active);
    RadioButton2->setEnabled(active);
    // Enables all sixteen boxes at first; the branch for connections without SecondGeneration
    // further down switches 9..16 off again and so has to come later.
    for (QCheckBox* b : areaBoxes_)
        b->setEnabled(active);
    Label1->setEnabled(active);
    SpinButton1->setEnabled(active);
    // The alarm position of camera 1 belongs to an active line; the camera fields stay usable.
    spinEdit(5)->setEnabled(active);
    Label8->setStyleSheet(active ? QStringLiteral("color: black") : QStringLiteral("color: gray"));
    // This loop and the next together cover fields 6..16, which are shown on type 4 only.
    for (int n = 6; n <= 16; ++n)
        if (n != 10 && n != 11 && n != 12)
            spinEdit(n)->setVisible(qiv2);
    for (int n = 10; n <= 12; ++n)
        spinEdit(n)->setVisible(qiv2);
    for (QWidget* w : qiv2Only_)
        w->setVisible(qiv2);
    Label2->setVisible(qiv2);
    Label13->setVisible(qiv2);
    // The high four bits are the factor, so a value below 16 means factor 0 and no automatic
    // reset. With main[0] = 0x33 and a time base of 10 the label shows 3 * 10 = 30 seconds.
    if (d_.main[0] < 16)
        Label1->setText(text(lang::MeldTimerNone, "Kein automatischer Timerreset"));
    else
        Label1->setText(text(lang::MeldTimerPrefix, "Automatischer Timerreset nach") + QLatin1Char(' ') +
                        QString::number(d_.timerFactor() * d_.timerBase) + text(lang::MeldTimerSuffix, " Sekunden"));
    if (!second) {
        Label8->setText(d_.main[6] != 0 ? text(lang::MeldPositionSet, "Alarmposition für 1. Kamera")
                                        : text(lang::MeldPositionZero, "Keine Alarmposition für 1. Kamera"));
        TabbedNotebook1->setTabText(1, QString());
        for (int a = 9; a <= 16; ++a) {
            areaBox(a)->setText(QString());
            areaBox(a)->setEnabled(false);
        }
    }
    // Each refresh disables OK again while the lock is engaged; the fields can still be changed,
    // but only in the working copy.
    if (state_.PinLockEngaged)
        OKBtn->setEnabled(false);
}

void TMeld_Dlg::CheckBox1Click() {
    if (filling())
        return;
    d_.main[0] ^= 0x01;
    aktual();
}
// Sets the bit instead of flipping it, because a radio button that is already selected reports a
// click too.
void TMeld_Dlg::RadioButton1Click() {
    if (filling())
        return;
    d_.main[0] |= 0x02;
    aktual();
}
void TMeld_Dlg::RadioButton2Click() {
    if (filling())
        return;
    d_.main[0] &= static_cast<uint8_t>(~0x02);
    aktual();
}
// Areas 1..8 are bits 0..7 of main[5], areas 9..16 bits 0..7 of ext[5]: area 11 flips bit 2, the
// value 0x04.
void TMeld_Dlg::CheckBox13Click(int area) {
    if (filling())
        return;
    if (area <= 8)
        d_.main[5] ^= static_cast<uint8_t>(1 << (area - 1));
    else
        d_.ext[5] ^= static_cast<uint8_t>(1 << (area - 9));
    aktual();
}
// The factor moves by 16, one step of the high four bits, and stops at 0, so the active and
// contact bits below stay as they are.
void TMeld_Dlg::SpinButton1DownClick() {
    d_.timerDown();
    aktual();
}
// Stops at factor 15: from 240 on another 16 would overflow the byte.
void TMeld_Dlg::SpinButton1UpClick() {
    d_.timerUp();
    aktual();
}

void TMeld_Dlg::store() { storeDetectorLine(mem_, d_); }

}  // namespace kx
