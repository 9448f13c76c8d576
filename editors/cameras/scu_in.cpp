/*
 * Edits one camera's SCU settings by way of a working copy. load() reads the bytes into c_ and
 * shows them in the controls; from then on the handlers change c_ with the user's input, and
 * store() writes c_ without looking at the controls again. aktual() brings flags, labels and
 * enabled states back in line whenever a value changes that others depend on. The handlers do
 * nothing while filling() is true, so values set by the program do not flow back into c_.
 */
#include "editors/cameras/scu_in.h"

#include "common/language_lines.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kx {

// Camera numbers count from 1 and the tables from 0, so camera 1 sits at each base address. The
// port is read only on types 4 and 5 with bank 3 reachable; otherwise it keeps its default 0.
ScuCamera loadScuCamera(MatrixAccess& mem, int camera, int matrixType) {
    ScuCamera c;
    const int i = camera - 1;
    if ((matrixType == 4 || matrixType == 5) && mem.reachable(TelemetryPortBase + i, 3))
        c.port = mem.readByte(TelemetryPortBase + i, 3);
    c.quorbitInput = mem.readByte(QuorbitInputBase + i);
    c.quorbitNumber = mem.readByte(QuorbitNumberBase + i);
    c.quorbitKw = mem.readByte(QuorbitKwBase + i);
    c.address = mem.readByte(ScuAddressBase + i);
    // A stored 0 means no address has been set. The camera number stands in for it, and the next
    // store writes that number.
    if (c.address == 0)
        c.address = camera;
    // The whole byte is kept, foreign bits included. Entries are two bytes apart, so camera 3 is
    // read at 0x9800 + 4.
    c.flags = mem.readByte(cameraTableAddress(camera));
    return c;
}

void storeScuCamera(MatrixAccess& mem, int camera, const ScuCamera& c, int matrixType) {
    const int i = camera - 1;
    mem.writeByte(ScuAddressBase + i, static_cast<uint8_t>(c.address));
    // The camera table is shared with the signal test: its other bits are taken as they are now.
    const uint8_t now = mem.readByte(cameraTableAddress(camera));
    // Stop here on a failure: `now` may then not be the stored byte, and merging into it could
    // overwrite the bits that belong to others.
    if (mem.failed())
        return;
    // Example: with now = 0xC1 and c.flags = 0x0A, the mask 0x2E keeps 0xC1 of the old byte and
    // adds 0x0A, giving 0xCB.
    mem.writeByte(cameraTableAddress(camera), static_cast<uint8_t>((now & ~ScuOwnedBits) | (c.flags & ScuOwnedBits)));
    mem.writeByte(QuorbitInputBase + i, c.quorbitInput);
    mem.writeByte(QuorbitNumberBase + i, c.quorbitNumber);
    mem.writeByte(QuorbitKwBase + i, c.quorbitKw);
    // Type 5 reads and shows the port but does not write it, so this condition is narrower than
    // the one in loadScuCamera().
    if (matrixType == 4 && mem.reachable(TelemetryPortBase + i, 3))
        mem.writeByte(TelemetryPortBase + i, static_cast<uint8_t>(c.port), 3);
}

// Position and variable speed survive the loss of the SCU: 0x2C (electronic, position, variable
// speed) becomes 0x28.
uint8_t scuFlagsRefreshed(uint8_t flags) {
    return (flags & ScuHasScu) ? flags : static_cast<uint8_t>(flags & ~(ScuHasScu | ScuElectronic));
}

// Address 128 gives number 1 and 254 gives 127; up to 127 the text is empty.
QString secondCircuitText(int address, const QString& prefix) {
    return address >= 128 ? prefix + QString::number(address - 127) : QString();
}

QString telemetryProtocolName(uint8_t code) {
    // Codes start at 1, so code 1 takes names[0]; the range check below keeps code 0 and codes
    // above 8 out of the array.
    static const char* names[8] = {"HLX", "RWBA-2710", "RWBA-2720", "NARDO", "PELCO-D", "JVC", "MOLYNX", "VKN40"};
    return code >= 1 && code <= 8 ? QString::fromLatin1(names[code - 1]) : QString();
}

TSCU_IN_F::TSCU_IN_F(ProgramState& state, MatrixLink& link, UserPrompts& prompts, int camera,
                     const std::array<uint8_t, 4>& protocols, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("SCU_IN_F"), QStringLiteral("zuordnung_kamera.html"), parent),
      camera_(camera), protocols_(protocols) {
    setWindowTitle(text(lang::ScuCameraTitle, "Zuordnung von SCU zu Kamera"));
    Label1 = makeLabel(QStringLiteral("Label1"),
                       text(lang::ScuCameraBefore, "Kamera Nr. ") + QString::number(camera) +
                           text(lang::ScuCameraAfter, " entspricht SCU:"),
                       this);
    SpinEdit1 = makeSpinEdit(QStringLiteral("SpinEdit1"), 1, 254, this);
    Label2 = makeLabel(QStringLiteral("Label2"), QString(), this);
    Label2->setMinimumWidth(130);
    CheckBox2 = makeCheckBox(QStringLiteral("CheckBox2"), text(lang::ScuHasScu, "Kamera mit SCU"), this);
    CheckBox1 = makeCheckBox(QStringLiteral("CheckBox1"), text(lang::ScuElectronicOnly, "Steuert nur elektronisch."), this);
    CheckBox3 = makeCheckBox(QStringLiteral("CheckBox3"), text(lang::ScuPosition, "Position"), this);
    CheckBox4 = makeCheckBox(QStringLiteral("CheckBox4"), text(lang::ScuVariableSpeed, "Variable Speed"), this);

    Panel2 = new QGroupBox(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* pg = new QGridLayout(Panel2);
    static const char* ports[5] = {"Port1", "Port 2", "Port 3", "Port 4", "TTY out"};
    for (int i = 0; i < 5; ++i) {
        auto* rb = makeRadioButton(QStringLiteral("RadioButton%1").arg(i + 1), QString::fromLatin1(ports[i]), Panel2);
        portButtons[static_cast<size_t>(i)] = rb;
        pg->addWidget(rb, i, 0);
        // The button index is the port value itself, 0 to 4, so the order of the captions above
        // must match the stored codes.
        connect(rb, &QRadioButton::clicked, this, [this, i] {
            if (!filling())
                c_.port = i;
        });
        // Only the first four ports have a protocol to show; "TTY out" has no label, which is why
        // protocolLabels is one shorter than portButtons.
        if (i < 4) {
            auto* l = makeLabel(QStringLiteral("Label%1").arg(8 + i), QString(), Panel2);
            l->setMinimumWidth(90);
            protocolLabels[static_cast<size_t>(i)] = l;
            pg->addWidget(l, i, 1);
        }
    }

    Panel1 = new QGroupBox(QStringLiteral("QUORBIT LIVE:"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    SpinEdit2 = makeSpinEdit(QStringLiteral("SpinEdit2"), 0, 255, Panel1);
    SpinEdit3 = makeSpinEdit(QStringLiteral("SpinEdit3"), 0, 255, Panel1);
    SpinEdit4 = makeSpinEdit(QStringLiteral("SpinEdit4"), 0, 31, Panel1);
    SpinEdit5 = makeSpinEdit(QStringLiteral("SpinEdit5"), 0, 7, Panel1);
    auto* qg = new QGridLayout(Panel1);
    qg->addWidget(new QLabel(QStringLiteral("Quorbit Input"), Panel1), 0, 0);
    qg->addWidget(SpinEdit2, 0, 1);
    qg->addWidget(new QLabel(text(lang::ScuQuorbitNumber, "Nr."), Panel1), 1, 0);
    qg->addWidget(SpinEdit3, 1, 1);
    qg->addWidget(new QLabel(QStringLiteral("KW"), Panel1), 2, 0);
    qg->addWidget(SpinEdit4, 2, 1);
    qg->addWidget(new QLabel(text(lang::ScuQuorbitCamera, "Kam."), Panel1), 3, 0);
    qg->addWidget(SpinEdit5, 3, 1);

    connect(CheckBox1, &QCheckBox::clicked, this, &TSCU_IN_F::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TSCU_IN_F::CheckBox2Click);
    connect(CheckBox3, &QCheckBox::clicked, this, &TSCU_IN_F::CheckBox3Click);
    connect(CheckBox4, &QCheckBox::clicked, this, &TSCU_IN_F::CheckBox4Click);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TSCU_IN_F::SpinEdit1Change);
    connect(SpinEdit2, &QSpinBox::valueChanged, this, &TSCU_IN_F::SpinEdit2Change);
    connect(SpinEdit3, &QSpinBox::valueChanged, this, [this](int v) {
        if (!filling())
            c_.quorbitNumber = static_cast<uint8_t>(v);
    });
    // One byte holds both values: KW in the low five bits, the camera in the upper three. KW 5 and
    // camera 3 give 5 + 32·3 = 101; the largest pair, 31 and 7, gives 255. Both boxes share this
    // handler because either change needs the whole byte rebuilt.
    auto kw = [this](int) {
        if (!filling())
            c_.quorbitKw = static_cast<uint8_t>(SpinEdit4->value() + 32 * SpinEdit5->value());
    };
    connect(SpinEdit4, &QSpinBox::valueChanged, this, kw);
    connect(SpinEdit5, &QSpinBox::valueChanged, this, kw);

    auto* address = new QHBoxLayout;
    address->addWidget(Label1);
    address->addWidget(SpinEdit1);
    address->addWidget(Label2);
    auto* boxes = new QVBoxLayout;
    for (QCheckBox* b : {CheckBox2, CheckBox1, CheckBox3, CheckBox4})
        boxes->addWidget(b);
    auto* middle = new QHBoxLayout;
    middle->addLayout(boxes);
    middle->addWidget(Panel2);
    middle->addWidget(Panel1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(address);
    layout->addLayout(middle);
    layout->addLayout(buttonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TSCU_IN_F::load() {
    c_ = loadScuCamera(mem_, camera_, link_.MatrixType);
    Panel2->setVisible(secondGeneration());
    // The two panels exclude each other: second-generation types show the ports, the others show
    // QUORBIT if TelLive is set.
    Panel1->setVisible(state_.TelLive && !secondGeneration());
    if (secondGeneration()) {
        for (int i = 0; i < 4; ++i)
            protocolLabels[static_cast<size_t>(i)]->setText(telemetryProtocolName(protocols_[static_cast<size_t>(i)]));
        // A stored port outside 0..4 selects no button and stays in c_ until the user picks one.
        if (c_.port >= 0 && c_.port <= 4)
            portButtons[static_cast<size_t>(c_.port)]->setChecked(true);
    }
    showStored(SpinEdit2, c_.quorbitInput);
    showStored(SpinEdit3, c_.quorbitNumber);
    // Splits the byte that the kw handler puts together: 101 gives 5 here and 3 below. Without its
    // filling() check, that handler would rebuild the byte after the first setValue(), while
    // SpinEdit5 still holds an old value.
    SpinEdit4->setValue(c_.quorbitKw & 0x1F);
    SpinEdit5->setValue(c_.quorbitKw >> 5);
    showStored(SpinEdit1, c_.address);
    CheckBox2->setChecked(c_.flags & ScuHasScu);
    CheckBox1->setChecked(c_.flags & ScuElectronic);
    CheckBox3->setChecked(c_.flags & ScuPosition);
    CheckBox4->setChecked(c_.flags & ScuVariableSpeed);
    // Comes last because it reads SpinEdit2 and c_.flags to decide what is enabled.
    aktual();
}

void TSCU_IN_F::aktual() {
    Filling f(*this);
    Label2->setVisible(link_.MatrixType != 4);
    Label2->setText(secondCircuitText(c_.address, text(lang::ScuSecondLoop, "2.SCU-Kreis:Nr.")));
    // Clearing the SCU also clears the electronic bit, so the box is unchecked below to match.
    // Ticking the SCU again does not bring that bit back, while position and variable speed return
    // as they were.
    c_.flags = scuFlagsRefreshed(c_.flags);
    const bool scu = (c_.flags & ScuHasScu) != 0;
    if (!scu)
        CheckBox1->setChecked(false);
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, CheckBox3, CheckBox4, SpinEdit1, Label1})
        w->setEnabled(scu);
    // Input 0 means no QUORBIT input. The other values are only disabled, not cleared, and are
    // still stored.
    const bool quorbit = SpinEdit2->value() > 0;
    for (QWidget* w : {SpinEdit3, SpinEdit4, SpinEdit5})
        w->setEnabled(quorbit);
}

void TSCU_IN_F::CheckBox1Click() {
    if (filling())
        return;
    // Toggling works because load() sets box and bit alike and each click flips both. aktual() is
    // not needed, as no other control depends on this bit.
    c_.flags ^= ScuElectronic;
}

void TSCU_IN_F::CheckBox2Click() {
    if (filling())
        return;
    c_.flags ^= ScuHasScu;
    // The SCU bit decides whether the other boxes and the address can be used, so they are brought
    // up to date at once.
    aktual();
}

void TSCU_IN_F::CheckBox3Click() {
    if (filling())
        return;
    c_.flags ^= ScuPosition;
    aktual();
}

void TSCU_IN_F::CheckBox4Click() {
    if (filling())
        return;
    c_.flags ^= ScuVariableSpeed;
    aktual();
}

void TSCU_IN_F::SpinEdit1Change(int v) {
    if (filling())
        return;
    c_.address = v;
    // Only the second-circuit text depends on the address, so the full aktual() is not needed.
    Label2->setText(secondCircuitText(v, text(lang::ScuSecondLoop, "2.SCU-Kreis:Nr.")));
}

void TSCU_IN_F::SpinEdit2Change(int v) {
    if (filling())
        return;
    c_.quorbitInput = static_cast<uint8_t>(v);
    aktual();
}

// The controls are not read here: the handlers have already put the user's input into c_.
void TSCU_IN_F::store() { storeScuCamera(mem_, camera_, c_, link_.MatrixType); }

}  // namespace kx
