/*
 * Edits the switching settings of one video output in a private copy of its record. load takes
 * that copy from the program-wide page and fills the controls, the click and change handlers alter
 * single bytes in it, and store puts the edited bytes back. The bytes rather than the widgets hold
 * the truth: handlers whose change affects labels, ticks or greying call aktual, which derives
 * these from the copy again. The free functions at the top do the byte arithmetic and build the
 * label texts without touching a widget or the page.
 */
#include "editors/outputs/moni_dlg.h"

#include "common/language_lines.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kx {

namespace outputs {

// Bits 2..7 pass through the mask because the same byte also carries the camera text switch in bit
// 0x04: 0x04 becomes 0x05, not 0x01.
uint8_t toggleReleased(uint8_t b) {
    static constexpr uint8_t next[4] = {1, 0, 0, 1};
    return static_cast<uint8_t>((b & 0xFC) | next[b & 0x03]);
}

// Gives 0x05 → 0x06 and 0x06 → 0x04; the camera text bit survives both ways.
uint8_t toggleAutoStart(uint8_t b) {
    return static_cast<uint8_t>((b & 0xFC) | ((b & 0x03) == 2 ? 0 : 2));
}

// The cameras count is passed on unchanged, so 0x23 (2 cameras, 3 monitors) becomes 0x24. At 8
// monitors the byte comes back as it was.
uint8_t monitorsUp(uint8_t c) {
    const int m = monitorsTogether(c);
    return m < 8 ? countByte(camerasPerSwitching(c), m + 1) : c;
}

uint8_t monitorsDown(uint8_t c) {
    const int m = monitorsTogether(c);
    if (m <= 1)
        return c;
    // Fewer monitors must not leave more cameras per step than monitors, the same rule camerasUp
    // keeps. With 3 cameras on 3 monitors (0x33), now is 2 and the result is 0x22; 0x14 just
    // becomes 0x13.
    const int now = m - 1;
    return camerasPerSwitching(c) > now ? countByte(now, now) : countByte(camerasPerSwitching(c), now);
}

// Both limits have to hold: 0x24 rises to 0x34, 0x22 stays because the monitors count caps it, and
// 0x48 stays because 4 is the ceiling.
uint8_t camerasUp(uint8_t c) {
    const int k = camerasPerSwitching(c);
    return k < monitorsTogether(c) && k < 4 ? countByte(k + 1, monitorsTogether(c)) : c;
}

// 0x34 falls to 0x24, while 0x14 stays, so stepping never takes the count below one camera.
uint8_t camerasDown(uint8_t c) {
    const int k = camerasPerSwitching(c);
    return k >= 2 ? countByte(k - 1, monitorsTogether(c)) : c;
}

QString manualMonitorsText(const OutputLabelTexts& t, int output, uint8_t c) {
    const int n = monitorsTogether(c);
    if (n == 1)
        return t.single + QString::number(output);
    // The last monitor is included, hence the − 1: output 5 with 3 monitors reads "5 ... 7". The
    // number is not limited to existing outputs.
    return t.range + QString::number(output) + QStringLiteral(" ... ") + QString::number(output + n - 1);
}

QString autoMonitorsText(const OutputLabelTexts& t, int output, uint8_t c) {
    const int n = monitorsTogether(c);
    if (n == 1)
        return t.single + QString::number(output);
    return t.range + QString::number(output) + QStringLiteral("...") + QString::number(output + n - 1);
}

QString camerasText(const OutputLabelTexts& t, uint8_t c) {
    // Comparing the whole byte tests the high nibble alone: 0x18 is below 0x20 whatever the
    // monitors count, so a cameras count of 0 or 1 gives the singular text. 0x28 gives the plural
    // text with a 2.
    if (c < 0x20)
        return t.oneCamera;
    return t.camerasPre + QString::number(camerasPerSwitching(c)) + t.camerasPost;
}

}  // namespace outputs

using namespace outputs;

namespace {
void setGrey(QLabel* l, bool grey) {
    l->setEnabled(!grey);
}
}  // namespace

// output is the number shown in the title and labels, index the position of the record in the
// page. They are kept apart, and only index is used for access.
TMoni_dlg1::TMoni_dlg1(ProgramState& state, MatrixLink& link, UserPrompts& prompts, int output, int index,
                       QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("Moni_dlg1"),
                   QStringLiteral("parametrierung_bildaufschaltverhalten.html"), parent),
      output_(output), index_(index) {
    setWindowTitle(text(lang::OutputDlgTitle, "Bildaufschaltverhalten Monitor") + QLatin1Char(' ') +
                   QString::number(output));
    // Label prefixes are fetched once here and reused by each aktual call.
    texts_.single = text(lang::OutputSingleMonitor, "auf Monitor ");
    texts_.range = text(lang::OutputMonitorRange, "auf Monitore ");
    texts_.camerasPre = text(lang::OutputCamerasBefore, "Je Schaltschritt ");
    texts_.camerasPost = text(lang::OutputCamerasAfter, " Kameras");
    texts_.oneCamera = text(lang::OutputOneCamera, "Je Schaltschritt 1 Kamera");
    const bool wide = link.MatrixType == 5;

    // Manual switching
    auto* Panel1 = new QGroupBox(text(lang::OutputLabel8, "Manuelle Aufschaltung:"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    SpinEdit1 = makeSpinEdit(QStringLiteral("SpinEdit1"), 1, 255, Panel1);
    // The limit fits one byte except on matrix type 5, where its high byte in the bank-3 record
    // allows values up to 999.
    SpinEdit2 = makeSpinEdit(QStringLiteral("SpinEdit2"), 1, wide ? 999 : 255, Panel1);
    RadioButton1 = makeRadioButton(QStringLiteral("RadioButton1"), text(lang::OutputModeNumber, "Kameranummer"), Panel1);
    // Numbering trap: in this panel RadioButton3 is shifting and RadioButton2 is group, whereas in
    // the automatic panel 5 is shifting and 6 is group.
    RadioButton3 = makeRadioButton(QStringLiteral("RadioButton3"), text(lang::OutputModeShift, "Kameras schieben"), Panel1);
    RadioButton2 = makeRadioButton(QStringLiteral("RadioButton2"), text(lang::OutputModeGroup, "Gruppe"), Panel1);
    RadioButton2->setToolTip(text(lang::OutputGroupHint, "Kameragruppen werden in Kameragruppe/Meldergruppe definiert !"));
    SpinButton1 = new SpinButton(QStringLiteral("SpinButton1"), Panel1);
    SpinButton2 = new SpinButton(QStringLiteral("SpinButton2"), Panel1);
    Label2 = makeLabel(QStringLiteral("Label2"), QString(), Panel1);
    Label3 = makeLabel(QStringLiteral("Label3"), QString(), Panel1);
    // Reserves room for the text, which changes length as the monitors count is stepped.
    Label2->setMinimumWidth(220);
    {
        auto* g = new QGridLayout(Panel1);
        g->addWidget(makeLabel(QStringLiteral("Label4"), text(lang::OutputLabel4, "1.Kamera an diesem Monitor"), Panel1), 0, 0);
        g->addWidget(SpinEdit1, 0, 1);
        g->addWidget(makeLabel(QStringLiteral("Label5"), text(lang::OutputLabel5, "Oberste Kamera "), Panel1), 1, 0);
        g->addWidget(SpinEdit2, 1, 1);
        g->addWidget(makeLabel(QStringLiteral("Label1"), text(lang::OutputLabel1, "Betriebsart:"), Panel1), 2, 0);
        auto* modes = new QHBoxLayout;
        modes->addWidget(RadioButton1);
        modes->addWidget(RadioButton3);
        modes->addWidget(RadioButton2);
        g->addLayout(modes, 3, 0, 1, 3);
        g->addWidget(SpinButton1, 4, 0, Qt::AlignRight);
        g->addWidget(Label2, 4, 1, 1, 2);
        g->addWidget(SpinButton2, 5, 0, Qt::AlignRight);
        g->addWidget(Label3, 5, 1, 1, 2);
    }

    // Automatic sequence
    auto* Panel2 = new QGroupBox(text(lang::OutputLabel6, "Automatischer Bildumlauf:"), this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    CheckBox1 = makeCheckBox(QStringLiteral("CheckBox1"), text(lang::OutputReleased, "freigegeben"), Panel2);
    CheckBox2 = makeCheckBox(QStringLiteral("CheckBox2"), text(lang::OutputAutoStart, "Auto Start nach Power -On"), Panel2);
    SpinEdit5 = makeSpinEdit(QStringLiteral("SpinEdit5"), 1, 99, Panel2);
    Label7 = makeLabel(QStringLiteral("Label7"), text(lang::OutputDwell, "Bildstandzeit"), Panel2);
    // Radio buttons exclude each other among siblings of one parent, so the separate panels keep
    // the automatic mode independent of the manual one.
    RadioButton4 = makeRadioButton(QStringLiteral("RadioButton4"), text(lang::OutputModeNumber, "Kameranummer"), Panel2);
    RadioButton5 = makeRadioButton(QStringLiteral("RadioButton5"), text(lang::OutputModeShift, "Kameras schieben"), Panel2);
    RadioButton6 = makeRadioButton(QStringLiteral("RadioButton6"), text(lang::OutputModeGroup, "Gruppe"), Panel2);
    SpinButton3 = new SpinButton(QStringLiteral("SpinButton3"), Panel2);
    SpinButton4 = new SpinButton(QStringLiteral("SpinButton4"), Panel2);
    Label9 = makeLabel(QStringLiteral("Label9"), QString(), Panel2);
    Label10 = makeLabel(QStringLiteral("Label10"), QString(), Panel2);
    CheckBox6 = makeCheckBox(QStringLiteral("CheckBox6"), text(lang::OutputOnlySignal, "Nur Eingänge mit Signal"), Panel2);
    {
        auto* g = new QGridLayout(Panel2);
        g->addWidget(CheckBox1, 0, 0, 1, 2);
        g->addWidget(CheckBox2, 0, 2);
        g->addWidget(Label7, 1, 0);
        g->addWidget(SpinEdit5, 1, 1);
        g->addWidget(makeLabel(QStringLiteral("Label11"), text(lang::OutputLabel1, "Betriebsart:"), Panel2), 2, 0);
        auto* modes = new QHBoxLayout;
        modes->addWidget(RadioButton4);
        modes->addWidget(RadioButton5);
        modes->addWidget(RadioButton6);
        g->addLayout(modes, 3, 0, 1, 3);
        g->addWidget(SpinButton3, 4, 0, Qt::AlignRight);
        g->addWidget(Label9, 4, 1, 1, 2);
        g->addWidget(SpinButton4, 5, 0, Qt::AlignRight);
        g->addWidget(Label10, 5, 1, 1, 2);
        g->addWidget(CheckBox6, 6, 0, 1, 3);
    }
    CheckBox7 = makeCheckBox(QStringLiteral("CheckBox7"), text(lang::OutputCameraText, "Kameratext darstellen"), this);

    // valueChanged also fires when code sets a value, so these handlers depend on their filling()
    // test. clicked, used for the buttons below, is not emitted by setChecked.
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TMoni_dlg1::SpinEdit1Change);
    connect(SpinEdit2, &QSpinBox::valueChanged, this, &TMoni_dlg1::SpinEdit2Change);
    connect(SpinEdit5, &QSpinBox::valueChanged, this, &TMoni_dlg1::SpinEdit5Change);
    connect(RadioButton1, &QRadioButton::clicked, this, &TMoni_dlg1::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TMoni_dlg1::RadioButton2Click);
    connect(RadioButton3, &QRadioButton::clicked, this, &TMoni_dlg1::RadioButton3Click);
    connect(RadioButton4, &QRadioButton::clicked, this, &TMoni_dlg1::RadioButton4Click);
    connect(RadioButton5, &QRadioButton::clicked, this, &TMoni_dlg1::RadioButton5Click);
    connect(RadioButton6, &QRadioButton::clicked, this, &TMoni_dlg1::RadioButton6Click);
    connect(CheckBox1, &QCheckBox::clicked, this, &TMoni_dlg1::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TMoni_dlg1::CheckBox2Click);
    connect(CheckBox6, &QCheckBox::clicked, this, &TMoni_dlg1::CheckBox6Click);
    connect(CheckBox7, &QCheckBox::clicked, this, &TMoni_dlg1::CheckBox7Click);
    // Each arrow pair shares one handler; the lambdas supply the direction.
    connect(SpinButton1, &SpinButton::upClick, this, [this] { SpinButton1Click(true); });
    connect(SpinButton1, &SpinButton::downClick, this, [this] { SpinButton1Click(false); });
    connect(SpinButton2, &SpinButton::upClick, this, [this] { SpinButton2Click(true); });
    connect(SpinButton2, &SpinButton::downClick, this, [this] { SpinButton2Click(false); });
    connect(SpinButton3, &SpinButton::upClick, this, [this] { SpinButton3Click(true); });
    connect(SpinButton3, &SpinButton::downClick, this, [this] { SpinButton3Click(false); });
    connect(SpinButton4, &SpinButton::upClick, this, [this] { SpinButton4Click(true); });
    connect(SpinButton4, &SpinButton::downClick, this, [this] { SpinButton4Click(false); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2);
    layout->addWidget(CheckBox7);
    layout->addLayout(buttonRow());
    // Ties the dialog to its size hint: the user cannot resize it, and it follows the contents
    // when they change.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// index_ is used without a range check, so the caller must pass a valid record position.
void TMoni_dlg1::load() {
    // The page copy is the source; this dialog reads nothing from the matrix.
    rec_ = state_.OutputPage.Records[static_cast<size_t>(index_)];
    // Copied for every matrix type, though store writes it back only on type 5.
    bank3_ = state_.OutputPage.Bank3[static_cast<size_t>(index_)];
    setControls();
    aktual();
}

// Sets the values that aktual leaves alone: spin edits, mode buttons, CheckBox6 and CheckBox7.
// Code that changes their bytes other than through the handlers has to call this as well as
// aktual.
void TMoni_dlg1::setControls() {
    showStored(SpinEdit1, rec_[FirstCameraByte]);
    showStored(SpinEdit2, cameraLimit(rec_, bank3_, type5()));
    showStored(SpinEdit5, rec_[DwellByte]);
    switch (decodeSwitchMode(rec_[ManualModeByte])) {
    case SwitchMode::CameraNumber: RadioButton1->setChecked(true); break;
    case SwitchMode::ShiftCameras: RadioButton3->setChecked(true); break;
    case SwitchMode::Group: RadioButton2->setChecked(true); break;
    }
    switch (decodeSwitchMode(rec_[AutoModeByte])) {
    case SwitchMode::CameraNumber: RadioButton4->setChecked(true); break;
    case SwitchMode::ShiftCameras: RadioButton5->setChecked(true); break;
    case SwitchMode::Group: RadioButton6->setChecked(true); break;
    }
    CheckBox6->setChecked((rec_[AutoModeByte] & 0x80) != 0);
    // Inverted bit: 0x04 set means the camera text is off, so the box is ticked when the bit is
    // clear.
    CheckBox7->setChecked((rec_[SequenceByte] & 0x04) == 0);
}

// Rebuilds labels, ticks, greying and tooltips from rec_ and changes no byte of it. Call it after
// each change to a count, mode or sequence bit, since one byte can affect several controls.
void TMoni_dlg1::aktual() {
    Filling f(*this);
    const uint8_t manual = rec_[ManualCountByte];
    const uint8_t automatic = rec_[AutoCountByte];
    Label2->setText(manualMonitorsText(texts_, output_, manual));
    // Shifting and group need more than one monitor. Stepping down to one only greys these
    // buttons; the mode byte keeps its value, so the choice is still there when the count rises
    // again.
    const bool manualRow = monitorsTogether(manual) != 1;
    RadioButton2->setEnabled(manualRow);
    RadioButton3->setEnabled(manualRow);
    // A greyed mode says why (it may still show the stored choice).
    const QString oneMonitor = text(lang::OutputShiftDisabled, "Nur wenn mehrere Monitore zusammen geschaltet werden: "
                                                               "mit den Pfeilen darunter mehr als einen Monitor einstellen.");
    const QString groupHint = text(lang::OutputGroupHint, "Kameragruppen werden in Kameragruppe/Meldergruppe definiert !");
    RadioButton3->setToolTip(manualRow ? QString() : oneMonitor);
    RadioButton2->setToolTip(manualRow ? groupHint : oneMonitor + QLatin1Char('\n') + groupHint);
    Label3->setText(camerasText(texts_, manual));
    Label10->setText(camerasText(texts_, automatic));
    // Two ticks come from one value: 0 is released, 2 is released with auto start, 1 and 3 show
    // neither. A byte of 0x06 gives 2 and therefore both ticks.
    const int state = rec_[SequenceByte] & 0x03;
    CheckBox1->setChecked(state == 0 || state == 2);
    CheckBox2->setChecked(state == 2);
    Label9->setText(autoMonitorsText(texts_, output_, automatic));

    const bool released = sequenceReleased(rec_);
    // CheckBox1 is left out so that a locked sequence can be released again. This loop must run
    // before the block below, which narrows RadioButton5 and RadioButton6 further; the other way
    // round it would enable them for a single monitor.
    for (QWidget* w : std::initializer_list<QWidget*>{SpinButton3, SpinButton4, RadioButton4, RadioButton5,
                                                      RadioButton6, CheckBox2, SpinEdit5})
        w->setEnabled(released);
    for (QLabel* l : {Label7, Label9, Label10})
        setGrey(l, !released);
    // The default reason for a locked sequence; it is replaced below once the sequence is
    // released, by an empty tooltip when the modes can be chosen.
    QString autoReason = text(lang::OutputSequenceLocked, "Gesperrt, solange der Bildumlauf nicht freigegeben ist.");
    if (released) {
        const bool row = monitorsTogether(automatic) > 1;
        RadioButton5->setEnabled(row);
        RadioButton6->setEnabled(row);
        // Bit 0x02 of the automatic mode byte rules out the signal filter, which is why the
        // automatic mode handlers have to refresh too.
        CheckBox6->setEnabled((rec_[AutoModeByte] & 0x02) == 0);
        autoReason = row ? QString() : oneMonitor;
    }
    RadioButton5->setToolTip(autoReason);
    RadioButton6->setToolTip(autoReason);
}

void TMoni_dlg1::CheckBox1Click() {
    if (filling())
        return;
    // The new state comes from the byte, not from the box; aktual then sets both ticks to match,
    // overriding what the click itself did.
    rec_[SequenceByte] = toggleReleased(rec_[SequenceByte]);
    aktual();
}

void TMoni_dlg1::CheckBox2Click() {
    if (filling())
        return;
    rec_[SequenceByte] = toggleAutoStart(rec_[SequenceByte]);
    aktual();
}

void TMoni_dlg1::CheckBox6Click() {
    if (filling())
        return;
    // Flipping works only while box and bit agree. setControls lines them up on loading, and from
    // then on each click turns both; aktual does not realign this box.
    rec_[AutoModeByte] ^= 0x80;
    aktual();
}

void TMoni_dlg1::CheckBox7Click() {
    if (filling())
        return;
    // No refresh follows, because aktual masks this byte down to bits 0..1 and shows nothing of
    // bit 0x04.
    rec_[SequenceByte] ^= 0x04;
}

void TMoni_dlg1::RadioButton1Click() {
    if (filling())
        return;
    // The refresh after a manual mode change alters no mode button's tick, as aktual only enables
    // or greys them.
    applySwitchMode(rec_, ManualModeByte, SwitchMode::CameraNumber);
    aktual();
}

void TMoni_dlg1::RadioButton3Click() {
    if (filling())
        return;
    applySwitchMode(rec_, ManualModeByte, SwitchMode::ShiftCameras);
    aktual();
}

void TMoni_dlg1::RadioButton2Click() {
    if (filling())
        return;
    applySwitchMode(rec_, ManualModeByte, SwitchMode::Group);
    aktual();
}

void TMoni_dlg1::RadioButton4Click() {
    if (filling())
        return;
    applySwitchMode(rec_, AutoModeByte, SwitchMode::CameraNumber);
    aktual();
}

void TMoni_dlg1::RadioButton5Click() {
    if (filling())
        return;
    applySwitchMode(rec_, AutoModeByte, SwitchMode::ShiftCameras);
    aktual();
}

void TMoni_dlg1::RadioButton6Click() {
    if (filling())
        return;
    applySwitchMode(rec_, AutoModeByte, SwitchMode::Group);
    aktual();
}

void TMoni_dlg1::SpinButton1Click(bool up) {
    if (filling())
        return;
    // Monitors and cameras share this byte, and stepping the monitors down can lower the cameras
    // as well, so both labels need the refresh.
    rec_[ManualCountByte] = up ? monitorsUp(rec_[ManualCountByte]) : monitorsDown(rec_[ManualCountByte]);
    aktual();
}

void TMoni_dlg1::SpinButton2Click(bool up) {
    if (filling())
        return;
    // The cameras stop at the monitors count: for 3 cameras per step, at least 3 monitors must be
    // set with the other arrows first.
    rec_[ManualCountByte] = up ? camerasUp(rec_[ManualCountByte]) : camerasDown(rec_[ManualCountByte]);
    aktual();
}

void TMoni_dlg1::SpinButton3Click(bool up) {
    if (filling())
        return;
    // Works on the automatic count byte alone; the manual count is independent of it.
    rec_[AutoCountByte] = up ? monitorsUp(rec_[AutoCountByte]) : monitorsDown(rec_[AutoCountByte]);
    aktual();
}

void TMoni_dlg1::SpinButton4Click(bool up) {
    if (filling())
        return;
    rec_[AutoCountByte] = up ? camerasUp(rec_[AutoCountByte]) : camerasDown(rec_[AutoCountByte]);
    aktual();
}

void TMoni_dlg1::SpinEdit1Change(int v) {
    if (filling())
        return;
    // The spin edit's range of 1..255 keeps the cast from losing anything. No label depends on
    // this byte, so no refresh is needed.
    rec_[FirstCameraByte] = static_cast<uint8_t>(v);
}

void TMoni_dlg1::SpinEdit2Change(int v) {
    if (filling())
        return;
    // Takes both working copies because a type 5 limit spans two records: 300 is 1 × 256 + 44, so
    // its high byte is 1.
    setCameraLimit(rec_, bank3_, v, type5());
}

void TMoni_dlg1::SpinEdit5Change(int v) {
    if (filling())
        return;
    rec_[DwellByte] = static_cast<uint8_t>(v);
}

void TMoni_dlg1::store() {
    // Only the bytes this dialog edits go back; the alarm bytes of the page copy stay as they are.
    OutputBytes& page = state_.OutputPage.Records[static_cast<size_t>(index_)];
    // A byte that becomes editable here must be added to this list, or its change is lost on
    // storing.
    for (int b : {FirstCameraByte, LimitByte, SequenceByte, DwellByte, AutoModeByte, AutoCountByte, ManualModeByte,
                  ManualCountByte})
        page[static_cast<size_t>(b)] = rec_[static_cast<size_t>(b)];
    // Just the one byte goes back, leaving the rest of the bank-3 record in the page untouched.
    if (type5())
        state_.OutputPage.Bank3[static_cast<size_t>(index_)][Bank3LimitHighByte] = bank3_[Bank3LimitHighByte];
    // Set on every store, even when no value differs from what was loaded.
    state_.OutputPage.Changed = true;
}

}  // namespace kx
