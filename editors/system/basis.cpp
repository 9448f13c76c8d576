/*
 * Reads a matrix's base parameters into a working copy, lets a dialog change that copy and writes
 * it back. The free functions do the byte work without touching a widget: load fills p_ through
 * loadBaseParameters, and store hands p_ to storeBaseParameters. In between, the field handlers
 * change only p_ and copyToOutputs_, so an edited field does not reach the matrix before store
 * runs. These handlers do nothing while filling() holds, because setting a widget from code can
 * fire the same signals as a user's edit.
 */
#include "editors/system/basis.h"

#include "common/language_lines.h"
#include "editors/system/kausfall.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace kx {

// --- byte logic -----------------------------------------------------------------------------

RelayByte decodeRelayByte(uint8_t b) {
    // 0x37 splits into preserved 0x33 and mode 4. The two masks cover all eight bits without
    // overlapping, so encodeRelayByte can put the byte together again with a plain OR.
    RelayByte r;
    r.preserved = b & 0xF3;
    r.mode = b & 0x0C;
    // A load followed by a store thus turns a stored 0x08 into 0x0C even when the user leaves the
    // mode alone.
    if (r.mode == 8)
        r.mode = 12;
    return r;
}

// Both parts are masked again, so a stray bit in one cannot spill into the other: preserved 0x33
// with mode 12 gives 0x3F.
uint8_t encodeRelayByte(const RelayByte& r) { return static_cast<uint8_t>((r.preserved & 0xF3) | (r.mode & 0x0C)); }

// The default branch closes the cycle from 12 and also brings any unexpected value back to 0.
int nextRelayMode(int mode) {
    switch (mode) {
    case 0: return 4;
    case 4: return 12;
    default: return 0;
    }
}

int relayModeTextLine(int mode) {
    switch (mode) {
    case 4: return lang::BasisRelayMake;
    case 12: return lang::BasisRelayBreak;
    default: return lang::BasisRelayOff;
    }
}

// The result serves as the upper limit of the camera spin box. 255 is what a single byte can hold,
// while 999 lies well inside two bytes.
int cameraCountMaximum(const LinkState& link) { return link.Type5Flag ? 999 : 255; }

// Here reachable takes the bank first and the address second; MatrixAccess::reachable, used
// further down, takes them the other way round.
int cameraCountMaximum(const MatrixLink& link) {
    return link.Type5Flag && link.reachable(3, mem::CameraCountAddr) ? 999 : 255;
}

// ReadBaseParameters goes through the link and not through mem, so noteDirectRead has to follow it
// before the first read made through mem. The two counts are then picked up from the link, where
// that call left them.
BaseParameters loadBaseParameters(MatrixAccess& mem) {
    MatrixLink& link = mem.link();
    BaseParameters p;
    link.ReadBaseParameters();
    mem.noteDirectRead();
    p.cameraCount = link.CameraCount;
    p.monitorCount = link.MonitorCount;
    // Just the value 1 counts as set here, as with storeSwitchingState. A byte of 2 shows as
    // unticked and is written back as 0, whereas the fields compared with != 0 would turn a 2 into
    // 1.
    p.ignoreSignalTest = mem.readByte(IgnoreSignalTestAddr) == 1;
    p.lockFailedCameras = mem.readByte(LockFailedCamerasAddr) != 0;
    p.topTerminal = mem.readByte(TopTerminalAddr);
    // One read covers two neighbouring bytes: offset 65 holds the fixed terminals and offset 66
    // the router flag, which is written through LanRouterAddr later. Both indexes need a result of
    // at least two bytes.
    const QByteArray terminals = mem.read(FixedTerminalsAddr, 2);
    p.fixedTerminals = static_cast<uint8_t>(terminals[0]);
    p.lanRouter = terminals[1] != 0;
    p.storeSwitchingState = mem.read(StoreSwitchingStateAddr, 2)[0] == 1;
    p.ntsc = mem.readByte(VideoStandardAddr) != 0;
    p.relay = decodeRelayByte(mem.readByte(RelayModeAddr));
    p.osdChip = mem.readByte(OsdChipAddr) != 0;
    return p;
}

void storeBaseParameters(MatrixAccess& mem, const BaseParameters& p, bool copyToOutputs) {
    MatrixLink& link = mem.link();
    // The count's high byte lives in bank 3 of a type 5: written only where the connection
    // reaches it.
    const bool type5 = link.Type5Flag && mem.reachable(mem::CameraCountAddr, 3);
    // A count of 300 is 0x012C, so low becomes 44 and high becomes 1. Without the bank 3 write the
    // high byte would be lost, which is why the dialog limits the count to 255 when that bank is
    // out of reach.
    const auto low = static_cast<uint8_t>(p.cameraCount & 0xFF);
    const auto high = static_cast<uint8_t>((p.cameraCount >> 8) & 0xFF);
    const auto monitors = static_cast<uint8_t>(p.monitorCount);
    auto flag = [](bool on) { return static_cast<uint8_t>(on ? 1 : 0); };

    // 1. Camera and monitor count; on type 5 the high byte in bank 3 first.
    if (type5)
        mem.write(mem::CameraCountAddr, byteArray({high, monitors}), 3);
    // The monitor count goes along in both banks, since each write covers the two neighbouring
    // bytes at CameraCountAddr.
    mem.write(mem::CameraCountAddr, byteArray({low, monitors}), 1);
    // 2..8.
    mem.writeByte(TopTerminalAddr, p.topTerminal);
    mem.writeByte(IgnoreSignalTestAddr, flag(p.ignoreSignalTest));
    mem.writeByte(LockFailedCamerasAddr, flag(p.lockFailedCameras));
    mem.writeByte(FixedTerminalsAddr, p.fixedTerminals);
    mem.writeByte(StoreSwitchingStateAddr, flag(p.storeSwitchingState));
    mem.writeByte(LanRouterAddr, flag(p.lanRouter));
    mem.writeByte(VideoStandardAddr, flag(p.ntsc));
    // 9. The camera limit of every output. A count beyond the output table would reach the
    // camera count and the terminal table behind it.
    if (copyToOutputs) {
        // A monitor count of 200 is cut to 127 records here, and a negative one gives no pass
        // through the loop at all.
        const int outputs = std::clamp(p.monitorCount, 0, MaxOutputRecords);
        for (int k = 0; k < outputs; ++k)
            mem.writeByte(mem::VideoOutputs + mem::OutputRecordSize * k + CameraLimitOffset, low, 1);
        // The limit is split like the count itself: for 300 cameras each output gets 44 in bank 1
        // and 1 in bank 3, at the same offset of its record.
        if (type5) {
            for (int k = 0; k < outputs; ++k)
                mem.writeByte(mem::VideoOutputs + mem::OutputRecordSize * k + CameraLimitOffset, high, 3);
        }
    }
    // 10..11.
    mem.writeByte(RelayModeAddr, encodeRelayByte(p.relay));
    mem.writeByte(OsdChipAddr, flag(p.osdChip));

    // The program's counts follow the matrix only when everything landed.
    if (!mem.failed()) {
        // After a failed write the link keeps its former counts, so other users of the link do not
        // work with numbers the matrix may not hold.
        link.CameraCount = p.cameraCount;
        link.MonitorCount = p.monitorCount;
    }
}

// --- dialog ---------------------------------------------------------------------------------

TBASIS_DLG::TBASIS_DLG(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("BASIS_DLG"), QStringLiteral("basisparameter.html"), parent) {
    // FormCreate: captions from the language text file.
    setWindowTitle(text(lang::BasisTitle, "Basisparameter"));
    auto label = [this](const char* name, int line, const char* design) {
        return makeLabel(QLatin1String(name), text(line, design), this);
    };
    auto check = [this](const char* name, const QString& caption) {
        return makeCheckBox(QLatin1String(name), caption, this);
    };
    Label1 = label("Label1", lang::BasisLabel1, "Kameras im System :");
    Label2 = label("Label2", lang::BasisLabel2, "Monitore im System :");
    Label3 = label("Label3", lang::BasisLabel3, "Oberste Terminaladresse:");
    Label4 = label("Label4", lang::BasisLabel4, "Feste Zuordnung von Terminals:");
    // The upper limit of 510 is provisional: load replaces it with the limit of the connected
    // matrix before it shows a value.
    SpinEdit1 = makeSpinEdit(QStringLiteral("SpinEdit1"), 1, 510, this);
    SpinEdit2 = makeSpinEdit(QStringLiteral("SpinEdit2"), 1, 127, this);
    SpinEdit3 = makeSpinEdit(QStringLiteral("SpinEdit3"), 0, 32, this);
    SpinEdit4 = makeSpinEdit(QStringLiteral("SpinEdit4"), 0, 32, this);
    CheckBox3 = check("CheckBox3", text(lang::BasisCheckBox3, "Übernehmen für alle Ausgänge !"));
    CheckBox6 = check("CheckBox6", text(lang::BasisCheckBox6, "Bediengerät 1 = LAN Router"));
    CheckBox1 = check("CheckBox1", text(lang::BasisCheckBox1, "Signalausfalltest ignorieren"));
    CheckBox2 = check("CheckBox2", text(lang::BasisCheckBox2, "Ausgefallene Kameras sperren"));
    CheckBox4 = check("CheckBox4", text(lang::BasisCheckBox4, "Aufschaltzustand speichern ! "));

    Button1 = makeButton(QStringLiteral("Button1"), QStringLiteral("»"), this);
    Button1->setFixedSize(22, 22);
    Label5 = makeLabel(QStringLiteral("Label5"), QStringLiteral("Kameraausfall auf Sammelrelais / Öffner"), this);
    // The three mode texts differ in length and the dialog takes its size from its contents, so a
    // minimum width keeps it steady while Button1 steps through them.
    Label5->setMinimumWidth(330);
    Button2 = makeButton(QStringLiteral("Button2"), text(lang::BasisButton2, "Einzelauswertung Sammelmeldung"), this);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    RadioButton1 = makeRadioButton(QStringLiteral("RadioButton1"), QStringLiteral("PAL"), Panel1);
    RadioButton2 = makeRadioButton(QStringLiteral("RadioButton2"), QStringLiteral("NTSC"), Panel1);
    RadioButton2->setToolTip(text(lang::BasisNtscHint, "Nur mit spezieller Hardware !"));
    CheckBox5 = makeCheckBox(QStringLiteral("CheckBox5"), text(lang::BasisCheckBox5, "MB90092"), Panel1);
    CheckBox5->setToolTip(text(lang::BasisCheckBox5Hint, "Bildschirmtext-Baustein MB90092 ist bestückt"));
    auto* panelLayout = new QHBoxLayout(Panel1);
    panelLayout->addWidget(RadioButton1);
    panelLayout->addWidget(RadioButton2);
    panelLayout->addSpacing(12);
    panelLayout->addWidget(CheckBox5);
    panelLayout->addStretch();

    auto* counts = new QGridLayout;
    counts->setColumnStretch(0, 1);
    counts->addWidget(Label1, 0, 0);
    counts->addWidget(SpinEdit1, 0, 1);
    counts->addWidget(CheckBox3, 1, 0, 1, 2);
    counts->addWidget(Label2, 2, 0);
    counts->addWidget(SpinEdit2, 2, 1);
    counts->addWidget(Label3, 3, 0);
    counts->addWidget(SpinEdit3, 3, 1);
    counts->addWidget(Label4, 4, 0);
    counts->addWidget(SpinEdit4, 4, 1);
    auto* relay = new QHBoxLayout;
    relay->addWidget(Button1);
    relay->addWidget(Label5, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(counts);
    layout->addSpacing(6);
    for (QWidget* w : {static_cast<QWidget*>(CheckBox6), static_cast<QWidget*>(CheckBox1),
                       static_cast<QWidget*>(CheckBox2), static_cast<QWidget*>(CheckBox4)})
        layout->addWidget(w);
    layout->addLayout(relay);
    layout->addWidget(Button2, 0, Qt::AlignLeft);
    layout->addWidget(Panel1);
    layout->addSpacing(6);
    layout->addLayout(buttonRow());
    // With this constraint the dialog follows its size hint, so it closes up around the controls
    // that load hides.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // valueChanged also fires when the program sets a value. The clicked signals further down come
    // from user action alone, and toggled behaves like valueChanged.
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TBASIS_DLG::SpinEdit1Change);
    connect(SpinEdit2, &QSpinBox::valueChanged, this, &TBASIS_DLG::SpinEdit2Change);
    connect(SpinEdit3, &QSpinBox::valueChanged, this, &TBASIS_DLG::SpinEdit3Change);
    connect(SpinEdit4, &QSpinBox::valueChanged, this, &TBASIS_DLG::SpinEdit4Change);
    connect(CheckBox1, &QCheckBox::clicked, this, &TBASIS_DLG::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TBASIS_DLG::CheckBox2Click);
    connect(CheckBox4, &QCheckBox::clicked, this, &TBASIS_DLG::CheckBox4Click);
    // Controls without a handler of their own reach the working copy the same way.
    connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling())
            copyToOutputs_ = on;
    });
    connect(CheckBox6, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling())
            p_.lanRouter = on;
    });
    // Connecting one of the two buttons is enough: they share Panel1 as parent and exclude each
    // other, so choosing RadioButton1 toggles this one off.
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (!filling())
            p_.ntsc = on;
    });
    connect(CheckBox5, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling())
            p_.osdChip = on;
    });
    connect(Button1, &QPushButton::clicked, this, &TBASIS_DLG::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TBASIS_DLG::Button2Click);
}

void TBASIS_DLG::load() {
    p_ = loadBaseParameters(mem_);
    // The limit has to be set before the value. With the constructor's 510 still in force, a
    // stored count of 600 would show clamped although the matrix can hold it.
    SpinEdit1->setMaximum(cameraCountMaximum(link_));
    // A value outside a field's range shows clamped and says so; the working copy keeps what
    // was read until the user changes the field.
    showStored(SpinEdit1, p_.cameraCount);
    showStored(SpinEdit2, p_.monitorCount);
    CheckBox1->setChecked(p_.ignoreSignalTest);
    CheckBox2->setChecked(p_.lockFailedCameras);
    showStored(SpinEdit3, p_.topTerminal);
    showStored(SpinEdit4, p_.fixedTerminals);
    CheckBox6->setChecked(p_.lanRouter);
    // Hiding a box does not take its setting out of the round trip: store writes the router flag,
    // the video standard and the chip flag whether their controls are visible or not.
    CheckBox6->setVisible(link_.SysFamily);
    CheckBox4->setChecked(p_.storeSwitchingState);
    RadioButton1->setVisible(state_.PalNtscOption);
    RadioButton2->setVisible(state_.PalNtscOption);
    // Both calls are needed. Qt refuses to uncheck the checked button of an exclusive pair, so
    // when ntsc is false it is checking RadioButton1 that clears this one.
    RadioButton2->setChecked(p_.ntsc);
    RadioButton1->setChecked(!p_.ntsc);
    showRelayMode();
    CheckBox5->setChecked(p_.osdChip);
    CheckBox5->setVisible(link_.MatrixType != 4);
    // Copying to the outputs is a choice for one store, so each load starts without it. The member
    // is reset by hand because the toggled handler ignores changes while filling and does not fire
    // at all if the box was already clear.
    CheckBox3->setChecked(false);
    copyToOutputs_ = false;
}

void TBASIS_DLG::showRelayMode() {
    // The three cases must stay in step with relayModeTextLine, which treats everything other than
    // 4 and 12 as off too.
    const char* design = p_.relay.mode == 12  ? "Kameraausfall auf Sammelrelais / Öffner"
                         : p_.relay.mode == 4 ? "Kameraausfall auf Sammelrelais / Schließer"
                                              : "Kameraausfall nicht auf Sammelrelais";
    Label5->setText(text(relayModeTextLine(p_.relay.mode), design));
}

void TBASIS_DLG::store() { storeBaseParameters(mem_, p_, copyToOutputs_); }

// Without the guard, showing a clamped value would overwrite the number that was read.
void TBASIS_DLG::SpinEdit1Change(int value) {
    if (!filling())
        p_.cameraCount = value;
}
void TBASIS_DLG::SpinEdit2Change(int value) {
    if (!filling())
        p_.monitorCount = value;
}
// The spin box runs from 0 to 32, so the cast to a byte loses nothing; the same holds for
// SpinEdit4.
void TBASIS_DLG::SpinEdit3Change(int value) {
    if (!filling())
        p_.topTerminal = static_cast<uint8_t>(value);
}
void TBASIS_DLG::SpinEdit4Change(int value) {
    if (!filling())
        p_.fixedTerminals = static_cast<uint8_t>(value);
}
void TBASIS_DLG::CheckBox1Click() {
    if (!filling())
        p_.ignoreSignalTest = CheckBox1->isChecked();
}
void TBASIS_DLG::CheckBox2Click() {
    if (!filling())
        p_.lockFailedCameras = CheckBox2->isChecked();
}
void TBASIS_DLG::CheckBox4Click() {
    if (!filling())
        p_.storeSwitchingState = CheckBox4->isChecked();
}

void TBASIS_DLG::Button1Click() {
    if (filling())
        return;
    // Only the mode part moves on. The preserved bits stay as read and return to the matrix with
    // the next store.
    p_.relay.mode = nextRelayMode(p_.relay.mode);
    showRelayMode();
}

void TBASIS_DLG::Button2Click() {
    // The child dialog reads the camera count from the matrix itself, so a count typed here but
    // not yet stored has no effect on the inputs it offers.
    TKausfall_f dlg(state_, link_, prompts_, this);
    runDialog(dlg);
}

}  // namespace kx
