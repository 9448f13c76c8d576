/*
 * Edits the serial port, telemetry and lamp panel settings of a matrix in one tabbed dialog.
 * loadInterfaceSettings gathers the bytes into s_, handlers change s_ by way of the
 * InterfaceSettings methods or directly, and storeInterfaceSettings writes the result. Two
 * refreshers bring the widgets into line with s_: showButtons sets radio buttons and check boxes,
 * and Aktual rewrites the label texts and enables what the current settings permit. Arrays with
 * three port entries run from COM2 at index 0 to COM4 at index 2. Two fields skip this path and
 * write to the matrix at once.
 */
#include "editors/system/schnitt.h"

#include "common/language_lines.h"
#include "link/hex_codec.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace kx {

// --- codes --------------------------------------------------------------------------------------

std::optional<int> portBaudButton(uint8_t code, bool type4) {
    // The five buttons are a window on PortBaudCodes that starts one entry later on type 4, in
    // step with the captions load sets: 1200 to 19200 normally, 2400 to 38K4 on type 4. A code
    // outside the window gives no button.
    const int first = type4 ? 1 : 0;
    for (int b = 0; b < 5; ++b)
        if (PortBaudCodes[static_cast<size_t>(first + b)] == code)
            return b;
    return std::nullopt;
}

// This is the inverse of portBaudButton with the same shift: button 0 picks entry 0, or entry 1 on
// type 4. Clamping the button keeps the table index in range.
uint8_t portBaudCode(int button, bool type4) { return PortBaudCodes[static_cast<size_t>(std::clamp(button, 0, 4) + (type4 ? 1 : 0))]; }

std::optional<int> com1BaudButton(uint8_t code, bool type4) {
    // The four codes are consecutive, 3 to 6 or 4 to 7 on type 4. Code 5 is therefore button 2
    // normally and button 1 on type 4, and both of these carry the caption 4800.
    const int first = type4 ? 4 : 3;
    if (code >= first && code <= first + 3)
        return code - first;
    return std::nullopt;
}

// The base of 3 or 4 must match com1BaudButton, or a setting would come back on a neighbouring
// button after the next load.
uint8_t com1BaudCode(int button, bool type4) { return static_cast<uint8_t>(std::clamp(button, 0, 3) + (type4 ? 4 : 3)); }

std::optional<int> portFormatButton(uint8_t first, uint8_t second) {
    // A format counts as known only if both of its bytes match the same table row; one matching
    // byte is not enough.
    for (int b = 0; b < 4; ++b)
        if (PortFormatCodes[static_cast<size_t>(b)][0] == first && PortFormatCodes[static_cast<size_t>(b)][1] == second)
            return b;
    return std::nullopt;
}

std::optional<int> subCentralPort(uint8_t b260, uint8_t b261) {
    // Only the second and third byte of a table row are compared. The first is written along with
    // them but plays no part in recognising the port.
    for (int p = 0; p < 3; ++p)
        if (SubCentralPortCodes[static_cast<size_t>(p)][1] == b260 && SubCentralPortCodes[static_cast<size_t>(p)][2] == b261)
            return p;
    return std::nullopt;
}

uint8_t stepDirectTerminal(uint8_t value, bool up) {
    // The steps move between 0 for no terminal and 129 to 160, which Aktual shows as addresses 1
    // to 32 by taking off 128. The gap between them is skipped in both directions.
    int v = value;
    if (up) {
        if (v < 160)
            ++v;
        // From 0 the increment gives 1, which this line lifts to 129, the first address.
        if (v <= 128)
            v = 129;
        // Going up ends at 160, because the increment above applies only below that value. A
        // stored byte beyond 161, such as 200, is no address and returns to 0.
        if (v > 161)
            v = 0;
    } else {
        if (v != 0)
            --v;
        // One step down from 129 gives 128, which counts as no terminal and becomes 0.
        if (v <= 128)
            v = 0;
    }
    return static_cast<uint8_t>(v);
}

uint8_t stepTimeout(uint8_t value, bool up) {
    // A timeout is either 0 for off or 20 to 255 in units of 20 ms, that is 400 to 5100 ms.
    // Stepping up from 0 lands on 20, stepping down from 20 gives 19 and so drops to 0, and 255
    // stays where it is.
    int v = value;
    if (up) {
        if (v != 255)
            ++v;
        if (v < 20)
            v = 20;
    } else {
        if (v != 0)
            --v;
        if (v < 20)
            v = 0;
    }
    return static_cast<uint8_t>(v);
}

// --- working copy -------------------------------------------------------------------------------

void InterfaceSettings::setCom3Peripheral(uint8_t code, bool on) {
    // One byte names the peripheral on COM3, so ticking a box replaces whichever peripheral was
    // set before.
    if (on)
        peripheral[0] = code;
    else if (peripheral[0] == code)  // unticking one box never clears another peripheral
        peripheral[0] = 0;
    // The rule runs here as well as in Aktual, so the working copy is consistent as soon as this
    // method returns.
    applyCom3TimeoutRule();
}

// Bit 7 of a port's message byte marks the printer port. Choosing index 1 turns its 0x01 into 0x81
// and clears the bit in the other two, so at most one port carries it afterwards. A port that
// sends no messages is refused with false and nothing changes; PrinterClick then has to set the
// buttons back.
bool InterfaceSettings::choosePrinterPort(int port) {
    if (!sendsMessages(port))
        return false;
    for (int p = 0; p < 3; ++p) {
        auto& b = messages[static_cast<size_t>(p)];
        b = static_cast<uint8_t>(p == port ? (b | 0x80) : (b & 0x7F));
    }
    return true;
}

void InterfaceSettings::clearPrinterPort() {
    // Only the first three entries hold message flags. Entries 3 to 5 are the timeouts, where bit
    // 7 is part of the number and must not be cleared.
    for (int p = 0; p < 3; ++p)
        messages[static_cast<size_t>(p)] &= 0x7F;
}

std::optional<int> InterfaceSettings::printerPort() const {
    // Should several ports carry the bit in the stored data, the lowest one is reported.
    for (int p = 0; p < 3; ++p)
        if (messages[static_cast<size_t>(p)] & 0x80)
            return p;
    return std::nullopt;
}

void InterfaceSettings::setSendsMessages(int port, bool on) {
    // Bit 0 is changed and the other seven stay, so 0x81 becomes 0x80 when messages are switched
    // off.
    auto& b = messages[static_cast<size_t>(port)];
    b = static_cast<uint8_t>(on ? (b | 0x01) : (b & 0xFE));
}

void InterfaceSettings::applyCom3TimeoutRule() {
    // Index 4 is the timeout of COM3, as the timeouts follow the three message bytes in port
    // order.
    const uint8_t p = peripheral[0];
    if (p == Com3Belvas || p == Com3Galmor || p == Com3Wqx)
        messages[4] = 0;
}

void InterfaceSettings::setPortControl(int port, bool on) {
    // Bit 7 switches control on and the low seven bits are the address. A port switched on from 0
    // gets address 11, 12 or 13 for COM2 to COM4, so COM2 becomes 0x8B. A byte that is already set
    // keeps its address, and switching off clears the address too.
    auto& b = portControl[static_cast<size_t>(port)];
    if (!on)
        b = 0;
    else if (b == 0)
        b = static_cast<uint8_t>(0x80 + 11 + port);
}

void InterfaceSettings::choosePortBaud(int port, int button) {
    bauds[static_cast<size_t>(port)] = portBaudCode(button, matrixType == 4);
}

void InterfaceSettings::choosePortFormat(int port, int button) {
    // Each port owns two neighbouring format bytes: port 0 has 0 and 1, port 2 has 4 and 5. Both
    // are replaced together, since portFormatButton recognises them only as a pair.
    const auto& code = PortFormatCodes[static_cast<size_t>(std::clamp(button, 0, 3))];
    formats[static_cast<size_t>(2 * port)] = code[0];
    formats[static_cast<size_t>(2 * port + 1)] = code[1];
}

void InterfaceSettings::chooseSubCentralPort(int port) {
    subCentralPort = SubCentralPortCodes[static_cast<size_t>(std::clamp(port, 0, 2))];
}

// The first byte is the port, counted from 1 so that 0 can mean none, and the second is the
// number. Choosing a port with no number set supplies 1, because setQuorbitNumber treats a number
// of 0 as switching the whole setting off.
void InterfaceSettings::chooseQuorbitPort(int port) {
    quorbit[0] = static_cast<uint8_t>(port);
    if (quorbit[1] == 0)
        quorbit[1] = 1;
}

void InterfaceSettings::setQuorbitNumber(int number) {
    // Number 0 also drops the port, so no port stays selected without a number. Any other number
    // leaves the port byte alone.
    if (number == 0) {
        quorbit = {0, 0};
    } else {
        quorbit[1] = static_cast<uint8_t>(number);
    }
}

// --- reads and writes -------------------------------------------------------------------------

namespace {

template <size_t N>
void copyInto(std::array<uint8_t, N>& to, const QByteArray& from) {
    // Copying ends at the shorter of the two sizes, so a short read leaves the remaining elements
    // at their former values instead of reading past the array of bytes.
    for (size_t i = 0; i < N && i < static_cast<size_t>(from.size()); ++i)
        to[i] = static_cast<uint8_t>(from[static_cast<qsizetype>(i)]);
}

template <size_t N>
QByteArray bytesOf(const std::array<uint8_t, N>& a) {
    // This constructor copies the bytes, so the result does not depend on the lifetime of the
    // array.
    return QByteArray(reinterpret_cast<const char*>(a.data()), static_cast<qsizetype>(N));
}

// Load and store both find the station byte in s.block through this index, so it has to change
// together with the start address of the block.
constexpr int StationIndex = mem::SysStation - 36;  // inside the 44-byte block

}  // namespace

InterfaceSettings loadInterfaceSettings(MatrixAccess& mem) {
    MatrixLink& link = mem.link();
    InterfaceSettings s;
    // The base parameters come first because MatrixType is taken from the link right afterwards
    // and decides which of the following reads are made.
    link.ReadBaseParameters();
    mem.noteDirectRead();
    s.matrixType = link.MatrixType;
    // Other types skip these reads and keep the defaults; storeInterfaceSettings writes the
    // telemetry bytes under the same condition. The baud table has one entry more than there are
    // ports, and this last one belongs to the TTY output.
    if (s.matrixType == 4) {
        copyInto(s.telemetryProtocol, mem.read(TelemetryProtocolAddr, TelemetryPorts, TelemetryBank));
        copyInto(s.telemetryBaud, mem.read(TelemetryBaudAddr, TelemetryPorts + 1, TelemetryBank));
        copyInto(s.telemetryFormat, mem.read(TelemetryFormatAddr, TelemetryPorts, TelemetryBank));
        copyInto(s.telemetryHidden, mem.read(TelemetryHiddenAddr, 8, TelemetryBank));
    }
    s.block = mem.read(SchnittBlockAddr, SchnittBlockSize);
    // A lock setting above 20 is no valid value: it goes back as 0.
    if (static_cast<uint8_t>(s.block[SchnittClampOffset]) > 20)
        s.block[SchnittClampOffset] = 0;
    // Two bytes are read, but only the first one is used and written back.
    s.com1Baud = static_cast<uint8_t>(mem.read(Com1BaudAddr, 2)[0]);
    copyInto(s.directTerminal, mem.read(DirectTerminalAddr, 3));
    copyInto(s.portControl, mem.read(PortControlAddr, 6));
    copyInto(s.messages, mem.read(MessageFlagsAddr, 6));
    copyInto(s.peripheral, mem.read(PeripheralAddr, 5));
    s.pictureStorage = mem.readByte(PictureStorageAddr);
    s.modem = mem.readByte(ModemFlagAddr);
    copyInto(s.formats, mem.read(PortFormatAddr, 6));
    copyInto(s.bauds, mem.read(PortBaudAddr, 3));
    s.subCentralType = mem.readByte(SubCentralTypeAddr);
    copyInto(s.subCentralPort, mem.read(SubCentralPortAddr, 3));
    // Channels are numbered from 1 on the matrix side and from 0 in the array, so korvant[0] is
    // channel 1. SpinEdit2Change uses the same offset when it writes.
    copyInto(s.korvant, mem.read(KorvantChannelBase + 1, KorvantChannels));
    s.pellaroFirstOutput = mem.readByte(PellaroFirstOutputAddr);
    // The station is stored as BCD, so a byte of 0x12 means station 12 and not 18.
    s.station = BcdToDecimal(static_cast<uint8_t>(s.block[StationIndex]));
    copyInto(s.quorbit, mem.read(QuorbitLiveAddr, 2));
    // The lamp panel addresses are the first three bytes of the block. From here on the edited
    // values live in lampPanels, while s.block keeps those that were read.
    copyInto(s.lampPanels, s.block.left(3));
    copyInto(s.scanner, mem.read(ScannerAddr, 5));
    if (s.wqxOnCom3()) {
        const QByteArray w = mem.read(WqxStationAddr, 2);
        // The low byte comes first: the bytes 0x34 and 0x12 give 0x1234. The casts to uint8_t keep
        // a byte of 0x80 or more from being sign-extended.
        s.wqxStation = static_cast<uint8_t>(w[0]) | static_cast<uint8_t>(w[1]) << 8;
    }
    // Applied at the end because it needs both the message bytes and the peripheral byte. A
    // timeout stored for COM3 against the rule is thus already 0 in the copy the dialog shows.
    s.applyCom3TimeoutRule();
    return s;
}

void storeInterfaceSettings(MatrixAccess& mem, const InterfaceSettings& s) {
    // The block goes out first because it still holds the lamp panel and station bytes as read;
    // their edited values follow in later writes and must come last. The channel groups and the
    // first alarm output are not written here at all, since SpinEdit2Change and SpinEdit13Change
    // have already sent them.
    const bool type4 = s.matrixType == 4;
    // 1..2.
    mem.write(SchnittBlockAddr, s.block);
    mem.writeByte(Com1BaudAddr, s.com1Baud);
    // 3. Only a recognised port: other bytes there stay as they are.
    if (subCentralPort(s.subCentralPort[1], s.subCentralPort[2]))
        mem.write(SubCentralPortAddr, bytesOf(s.subCentralPort));
    // 4..6.
    mem.write(PortFormatAddr, bytesOf(s.formats));
    mem.write(PortBaudAddr, bytesOf(s.bauds));
    mem.write(PortControlAddr, bytesOf(s.portControl));
    // Writing happens field by field in a fixed sequence and nothing is rolled back here, so after
    // a failure the matrix can hold some of the new settings beside old ones.
    mem.write(DirectTerminalAddr, bytesOf(s.directTerminal));
    mem.write(MessageFlagsAddr, bytesOf(s.messages));
    // 7. COM3 peripheral, the three KORVANT flags, the video output.
    mem.write(PeripheralAddr, byteArray({s.peripheral[0], static_cast<uint8_t>(s.peripheral[1] & 1),
                                         static_cast<uint8_t>(s.peripheral[2] & 1), static_cast<uint8_t>(s.peripheral[3] & 1),
                                         s.peripheral[4]}));
    // 8.
    if (s.wqxOnCom3())
        mem.write(WqxStationAddr, byteArray({static_cast<uint8_t>(s.wqxStation & 0xFF), static_cast<uint8_t>((s.wqxStation >> 8) & 0xFF)}));
    // 9.
    mem.writeByte(PictureStorageAddr, s.pictureStorage & 0x03);
    // A station byte that is no BCD number goes back as read unless the number was changed.
    const auto storedStation = static_cast<uint8_t>(s.block[StationIndex]);
    // Comparing decimal values tells whether the user changed the number. Station 12 read from
    // 0x12 writes that same byte again; a change to 13 is clamped to 0 to 99 and encoded as 0x13.
    mem.writeByte(mem::StationAddr, s.station == BcdToDecimal(storedStation) ? storedStation
                                                                            : DecimalToBcd(std::clamp(s.station, 0, 99)));
    // Any non-zero type goes back as 1, which matches the two radio buttons that can show it.
    mem.writeByte(SubCentralTypeAddr, s.subCentralType ? 1 : 0);
    mem.write(LampPanelAddr, bytesOf(s.lampPanels));
    // 10. Second-generation types have no modem flag there.
    if (s.matrixType != 4 && s.matrixType != 5)
        mem.writeByte(ModemFlagAddr, s.modem);
    // 11.
    mem.write(ScannerAddr, bytesOf(s.scanner));
    mem.write(QuorbitLiveAddr, bytesOf(s.quorbit));
    // 12.
    if (type4) {
        mem.write(TelemetryProtocolAddr, bytesOf(s.telemetryProtocol), TelemetryBank);
        mem.write(TelemetryBaudAddr, bytesOf(s.telemetryBaud), TelemetryBank);
        mem.write(TelemetryFormatAddr, bytesOf(s.telemetryFormat), TelemetryBank);
        mem.write(TelemetryHiddenAddr, bytesOf(s.telemetryHidden), TelemetryBank);
    }
    // The link takes over the new station only when all writes landed, and clamped to the same
    // range as the byte that was sent.
    if (!mem.failed())
        mem.link().StationNumber = std::clamp(s.station, 0, 99);
}

// --- dialog -----------------------------------------------------------------------------------

namespace {

// The index is the protocol code minus 1. The order on the screen is set separately below, so this
// list must stay in code order.
const char* const kProtocolNames[TelemetryProtocols] = {"HLX", "RWBA-2710", "RWBA 2720", "NARDO 3", "Pelco-D", "JVC", "MOLYNX", "VKN40"};
// The order of the protocol buttons on a port's panel, by code.
constexpr int kProtocolButtonOrder[TelemetryProtocols] = {1, 2, 3, 5, 4, 6, 7, 8};
const char* const kTelemetryBaudNames[TelemetryBauds] = {"2400", "4800", "9600", "19K2", "38K4"};
// Names and hints run parallel to the rows of PortFormatCodes: portFormatButton returns a row
// number, and that number picks the button built from the same index here.
const char* const kFormatNames[4] = {"8,E,2", "8,N,1", "7,E,1", "8,E,1"};
const char* const kFormatHints[4] = {"QAB,KORVANT,PELLARO", "QUORBIT", "LP44 / GMA", "KXT 32 / 48"};

QFrame* panel(const QString& name, QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

// Calls a handler on a double click of a watched widget.
class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(QObject* parent, std::function<void()> f) : QObject(parent), f_(std::move(f)) {}
    // Returning true consumes the double click, so the watched label does not see it. Everything
    // else goes on to the base class and leaves the label's normal behaviour intact.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonDblClick) {
            f_();
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    // The callback usually captures the dialog. The filter is created as a child of that dialog
    // and so is destroyed along with it.
    std::function<void()> f_;
};

}  // namespace

QRadioButton* TSchnitt_Dlg::radio(const QString& name, const QString& caption, QWidget* parent) {
    auto* r = makeRadioButton(name, caption, parent);
    // Buttons made here share one slot that finds out through sender() which of them was clicked.
    // A lambda in its place would leave sender() unusable in that slot, so the connection goes
    // straight to the member.
    connect(r, &QRadioButton::clicked, this, &TSchnitt_Dlg::RadioButton1Click);
    return r;
}

TSchnitt_Dlg::TSchnitt_Dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("Schnitt_Dlg"), QStringLiteral("schnittstellen_videomatrix.html"), parent) {
    setWindowTitle(text(lang::SchnittTitle, "Lampentableaus und Schnittstellen"));
    TabbedNotebook1 = new QTabWidget(this);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    auto* page1 = new QWidget;
    auto* page2 = new QWidget;
    telemetryPage = new QWidget;
    korvantPage = new QWidget;
    lampPage = new QWidget;
    // The pages are built before any data is read, so the widgets exist but hold no matrix values
    // yet; load fills them and adapts the captions to the matrix type.
    buildMessagesPage(page1);
    buildPortsPage(page2);
    buildTelemetryPage(telemetryPage);
    buildKorvantPage(korvantPage);
    buildLampPage(lampPage);
    // The order of these calls fixes the tab positions: telemetry is at 2, the next page at 3 and
    // the lamp page at 4. load and layoutForType address them through the page index constants,
    // which have to agree with it.
    TabbedNotebook1->addTab(page1, text(lang::SchnittPageMessages, "Meldungen KXT 48"));
    TabbedNotebook1->addTab(page2, text(lang::SchnittPagePorts, "Steuerung  COM 1..4"));
    TabbedNotebook1->addTab(telemetryPage, text(lang::SchnittPageTelemetry, "Telemetry Ports"));
    TabbedNotebook1->addTab(korvantPage, QStringLiteral("KORVANT / PELLARO"));
    TabbedNotebook1->addTab(lampPage, text(lang::SchnittPageLamps, "Lampentableaus"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TabbedNotebook1);
    layout->addLayout(buttonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TSchnitt_Dlg::buildMessagesPage(QWidget* page) {
    auto* grid = new QGridLayout;
    spinRows(page, grid, 0, {"Label14", "Label15", "Label16"}, {"SpinButton3", "SpinButton6", "SpinButton7"},
             &TSchnitt_Dlg::DirectTerminalClick, {&Label14, &Label15, &Label16}, {&SpinButton3, &SpinButton6, &SpinButton7});
    // Aktual changes these texts with every step. The minimum width keeps the dialog, which is
    // sized by its contents, from jumping as they grow and shrink.
    for (QLabel* l : {Label14, Label15, Label16})
        l->setMinimumWidth(330);
    auto* timeoutHeading = makeLabel(QStringLiteral("Label7"), text(lang::SchnittLabel7, "NAK/ACK Zeitüberwachung :"), page);
    grid->addWidget(timeoutHeading, 3, 0, 1, 2);
    // Rows 4 to 6 hold the timeouts of COM2 to COM4, below the heading in row 3. TimeoutClick
    // receives 0 to 2 for them and adds the offset into the message bytes itself.
    spinRows(page, grid, 4, {"Label18", "Label19", "Label20"}, {"SpinButton11", "SpinButton12", "SpinButton13"},
             &TSchnitt_Dlg::TimeoutClick, {&Label18, &Label19, &Label20}, {&SpinButton11, &SpinButton12, &SpinButton13});
    grid->setColumnStretch(1, 1);

    Panel6 = panel(QStringLiteral("Panel6"), page);
    auto* p6 = new QGridLayout(Panel6);
    p6->addWidget(new QLabel(text(lang::SchnittMessagesVia, "Meldungen über serielle Schnittstelle  :"), Panel6), 0, 0);
    storageLabel_ = new QLabel(text(lang::SchnittAlarmImagesVia, "Alarmbildspeicherung über Schnittstelle  :"), Panel6);
    p6->addWidget(storageLabel_, 1, 0);
    for (int p = 0; p < 3; ++p) {
        messageBoxes[static_cast<size_t>(p)] =
            makeCheckBox(QStringLiteral("CheckBox%1").arg(p + 1), QStringLiteral("COM %1").arg(p + 2), Panel6);
        // The port is captured by value, since the loop variable is gone by the time the user
        // clicks.
        connect(messageBoxes[static_cast<size_t>(p)], &QCheckBox::clicked, this, [this, p] { MessageBoxClick(p); });
        p6->addWidget(messageBoxes[static_cast<size_t>(p)], 0, 1 + p);
        storageButtons[static_cast<size_t>(p)] =
            makeRadioButton(QStringLiteral("RadioButton%1").arg(23 + p), QStringLiteral("COM %1").arg(p + 2), Panel6);
        connect(storageButtons[static_cast<size_t>(p)], &QRadioButton::clicked, this, [this, p] { PictureStorageClick(p); });
        p6->addWidget(storageButtons[static_cast<size_t>(p)], 1, 1 + p);
    }
    // The picture storage buttons form a group of their own, apart from the printer buttons.
    auto* storageGroup = new QButtonGroup(this);
    for (auto* b : storageButtons)
        storageGroup->addButton(b);

    GroupBox1 = new QGroupBox(text(lang::SchnittGroupBox1, "Protokolldrucker an :"), page);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* g1 = new QHBoxLayout(GroupBox1);
    RadioButton36 = makeRadioButton(QStringLiteral("RadioButton36"), text(lang::SchnittRadioButton36, "kein Protokolldrucker "), GroupBox1);
    // The value -1 stands for no printer, which PrinterClick turns into clearPrinterPort.
    connect(RadioButton36, &QRadioButton::clicked, this, [this] { PrinterClick(-1); });
    g1->addWidget(RadioButton36);
    for (int p = 0; p < 3; ++p) {
        printerButtons[static_cast<size_t>(p)] =
            makeRadioButton(QStringLiteral("RadioButton%1").arg(37 + p), QStringLiteral("COM%1").arg(p + 2), GroupBox1);
        connect(printerButtons[static_cast<size_t>(p)], &QRadioButton::clicked, this, [this, p] { PrinterClick(p); });
        g1->addWidget(printerButtons[static_cast<size_t>(p)]);
    }
    g1->addStretch();

    CheckBox11 = makeCheckBox(QStringLiteral("CheckBox11"), QStringLiteral("COM2<->MODEM"), page);
    CheckBox4 = makeCheckBox(QStringLiteral("CheckBox4"), QStringLiteral("COM3<->BELVAS"), page);
    CheckBox12 = makeCheckBox(QStringLiteral("CheckBox12"), QStringLiteral("COM3<->GALMOR"), page);
    connect(CheckBox11, &QCheckBox::clicked, this, [this](bool on) {
        if (!filling())
            s_.modem = on ? 1 : 0;
    });
    // Both boxes edit the same peripheral byte, as does CheckBox13 on another page. That is why
    // they are plain check boxes with a shared handler that redraws all three after each click.
    connect(CheckBox4, &QCheckBox::clicked, this, [this] { Com3PeripheralClick(CheckBox4, Com3Belvas); });
    connect(CheckBox12, &QCheckBox::clicked, this, [this] { Com3PeripheralClick(CheckBox12, Com3Galmor); });
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(CheckBox11);
    boxes->addWidget(CheckBox4);
    boxes->addWidget(CheckBox12);
    boxes->addStretch();

    auto* v = new QVBoxLayout(page);
    v->addLayout(grid);
    v->addWidget(Panel6);
    v->addWidget(GroupBox1);
    v->addLayout(boxes);
    v->addStretch();
}

void TSchnitt_Dlg::buildPortsPage(QWidget* page) {
    auto* grid = new QGridLayout;
    auto* heading = makeLabel(QStringLiteral("Label11"), text(lang::SchnittLabel11, "Baudrate und Format :"), page);
    grid->addWidget(heading, 0, 0, 1, 6);
    // COM1
    grid->addWidget(new QLabel(text(lang::SchnittCom1Terminals, "COM 1 ( Terminals ) :"), page), 1, 0);
    // These numbers only form the object names, so the COM1 buttons are RadioButton5, 7, 8 and 9.
    // The meaning of a button comes from its position in com1Bauds.
    const int com1Names[4] = {5, 7, 8, 9};
    const char* com1Captions[4] = {"1200", "2400", "4800", "9600"};
    auto* com1Group = new QButtonGroup(this);
    for (int b = 0; b < 4; ++b) {
        com1Bauds[static_cast<size_t>(b)] = radio(QStringLiteral("RadioButton%1").arg(com1Names[b]), QLatin1String(com1Captions[b]), page);
        com1Group->addButton(com1Bauds[static_cast<size_t>(b)]);
        grid->addWidget(com1Bauds[static_cast<size_t>(b)], 1, 1 + b);
    }
    // COM2..COM4: a panel each with the baud and format buttons.
    const int baudNames[3][5] = {{22, 1, 6, 20, 21}, {18, 10, 11, 12, 13}, {19, 14, 15, 16, 17}};
    // As with the baud names above, the numbers follow no formula and serve just as object names;
    // the column index is what selects the format code.
    const int formatNames[3][4] = {{40, 41, 42, 49}, {43, 44, 45, 50}, {46, 47, 48, 51}};
    const char* baudCaptions[5] = {"1200", "2400", "4800", "9600", "19200"};
    for (int p = 0; p < 3; ++p) {
        QFrame* f = panel(QStringLiteral("Panel%1").arg(10 + p), page);
        f->setToolTip(text(lang::SchnittPanelHint, "Baudrate und Zeichenformat der Schnittstelle"));
        auto* g = new QGridLayout(f);
        g->addWidget(new QLabel(QStringLiteral("COM %1 :").arg(p + 2), f), 0, 0, 2, 1);
        // Baud and format buttons share the panel as their parent. Without a group for each kind,
        // Qt would treat all nine as one exclusive set, and choosing a format would clear the baud
        // rate.
        auto* baudGroup = new QButtonGroup(f);
        auto* formatGroup = new QButtonGroup(f);
        for (int b = 0; b < 5; ++b) {
            auto* r = radio(QStringLiteral("RadioButton%1").arg(baudNames[p][b]), QLatin1String(baudCaptions[b]), f);
            portBauds[static_cast<size_t>(p)][static_cast<size_t>(b)] = r;
            baudGroup->addButton(r);
            g->addWidget(r, 0, 1 + b);
        }
        for (int b = 0; b < 4; ++b) {
            auto* r = radio(QStringLiteral("RadioButton%1").arg(formatNames[p][b]), QLatin1String(kFormatNames[b]), f);
            r->setToolTip(QLatin1String(kFormatHints[b]));
            portFormats[static_cast<size_t>(p)][static_cast<size_t>(b)] = r;
            formatGroup->addButton(r);
            g->addWidget(r, 1, 1 + b);
        }
        grid->addWidget(f, 2 + p, 0, 1, 6);
    }

    Panel4 = panel(QStringLiteral("Panel4"), page);
    Panel4->setToolTip(text(lang::SchnittPanel4Hint, "wenn Anlage als Zentrale arbeitet."));
    auto* p4 = new QHBoxLayout(Panel4);
    p4->addWidget(new QLabel(text(lang::SchnittSubCentralsVia, "Sub-Zentralen ansteuern über :"), Panel4));
    const char* subCaptions[3] = {"COM2", "COM3", "COM 4"};
    for (int p = 0; p < 3; ++p) {
        subCentralPorts[static_cast<size_t>(p)] = radio(QStringLiteral("RadioButton%1").arg(2 + p), QLatin1String(subCaptions[p]), Panel4);
        p4->addWidget(subCentralPorts[static_cast<size_t>(p)]);
    }
    Panel9 = panel(QStringLiteral("Panel9"), page);
    auto* p9 = new QHBoxLayout(Panel9);
    RadioButton34 = makeRadioButton(QStringLiteral("RadioButton34"), QStringLiteral("QRV 214"), Panel9);
    RadioButton35 = makeRadioButton(QStringLiteral("RadioButton35"), QStringLiteral("SYS / 832"), Panel9);
    p9->addWidget(RadioButton34);
    p9->addWidget(RadioButton35);
    // toggled fires for either choice, because checking RadioButton34 unchecks this button. One
    // connection therefore covers both values of subCentralType.
    connect(RadioButton35, &QRadioButton::toggled, this, [this](bool on) {
        if (!filling())
            s_.subCentralType = on ? 1 : 0;
    });
    auto* subRow = new QHBoxLayout;
    subRow->addWidget(Panel4);
    subRow->addWidget(Panel9);
    subRow->addStretch();

    SpinButton1 = new SpinButton(QStringLiteral("SpinButton1"), page);
    SpinButton1->setToolTip(text(lang::SchnittStationHint, "Stationsnummer, wenn die Anlage als Sub-Zentrale arbeitet."));
    connect(SpinButton1, &SpinButton::upClick, this, [this] { SpinButton1Click(true); });
    connect(SpinButton1, &SpinButton::downClick, this, [this] { SpinButton1Click(false); });
    Label24 = makeLabel(QStringLiteral("Label24"), QString(), page);
    Label24->setToolTip(SpinButton1->toolTip());
    // A plain QLabel has no double click signal, so an event filter supplies it. It opens the
    // hidden address fields next to the control boxes.
    Label24->installEventFilter(new DoubleClickFilter(this, [this] { Label24DblClick(); }));
    auto* stationRow = new QHBoxLayout;
    stationRow->addWidget(SpinButton1);
    stationRow->addWidget(Label24, 1);

    Label9 = makeLabel(QStringLiteral("Label9"), text(lang::SchnittLabel9, "Steuerung über :"), page);
    auto* controlRow = new QHBoxLayout;
    controlRow->addWidget(Label9);
    for (int p = 0; p < 3; ++p) {
        auto* c = makeCheckBox(QStringLiteral("CheckBox%1").arg(8 + p), QStringLiteral("COM%1").arg(p + 2), page);
        c->setToolTip(p == 0 ? text(lang::SchnittCheckBox8Hint, "Steuerung der Matrix über COM2 (Terminaladresse 11)")
                             : text(lang::SchnittCheckBox9Hint, "Steuerung der Matrix über diese Schnittstelle"));
        controlBoxes[static_cast<size_t>(p)] = c;
        connect(c, &QCheckBox::clicked, this, [this, p] { PortControlClick(p); });
        // The range matches the seven address bits of the control byte. The field stays hidden
        // until Label24 is double-clicked.
        auto* e = makeSpinEdit(QStringLiteral("SpinEdit%1").arg(4 + p), 0, 127, page);
        e->setVisible(false);
        controlAddresses[static_cast<size_t>(p)] = e;
        // Bit 7 is set along with the address, so entering 11 stores 0x8B. Even address 0 is kept
        // as 0x80 and remains distinct from a port that is switched off.
        connect(e, &QSpinBox::valueChanged, this, [this, p](int v) {
            if (!filling())
                s_.portControl[static_cast<size_t>(p)] = static_cast<uint8_t>(v | 0x80);
        });
        controlRow->addWidget(c);
        controlRow->addWidget(e);
    }
    controlRow->addStretch();

    Panel17 = panel(QStringLiteral("Panel17"), page);
    auto* p17 = new QHBoxLayout(Panel17);
    p17->addWidget(new QLabel(QStringLiteral("QUORBIT Live:"), Panel17));
    for (int p = 0; p < 3; ++p) {
        auto* r = makeRadioButton(QStringLiteral("RadioButton%1").arg(56 + p), QStringLiteral("COM%1").arg(p + 2), Panel17);
        quorbitPorts[static_cast<size_t>(p)] = r;
        connect(r, &QRadioButton::clicked, this, [this, p] {
            if (filling())
                return;
            // Ports are stored from 1 to 3, hence p + 1. The call may raise the number from 0 to
            // 1, so the spin box is refreshed afterwards, under a guard that keeps its own handler
            // from running.
            s_.chooseQuorbitPort(p + 1);
            Filling f(*this);
            SpinEdit12->setValue(s_.quorbit[1]);
        });
        p17->addWidget(r);
    }
    SpinEdit12 = makeSpinEdit(QStringLiteral("SpinEdit12"), 0, 255, Panel17);
    connect(SpinEdit12, &QSpinBox::valueChanged, this, [this](int v) {
        if (filling())
            return;
        // Entering 0 clears the port as well, and showButtons then removes the mark from the port
        // buttons.
        s_.setQuorbitNumber(v);
        showButtons();
    });
    p17->addWidget(SpinEdit12);

    Panel34 = panel(QStringLiteral("Panel34"), page);
    auto* p34 = new QHBoxLayout(Panel34);
    p34->addWidget(new QLabel(QStringLiteral("TTY out"), Panel34));
    const char* ttyCaptions[4] = {"2400", "4800", "9600", "19200"};
    for (int b = 0; b < 4; ++b) {
        // The choice ends up in the extra last entry of telemetryBaud as 1 to 4. RadioButton1Click
        // does that, as these buttons have no lambda of their own.
        ttyBauds[static_cast<size_t>(b)] = radio(QStringLiteral("RadioButton%1").arg(99 + b), QLatin1String(ttyCaptions[b]), Panel34);
        p34->addWidget(ttyBauds[static_cast<size_t>(b)]);
    }
    auto* lastRow = new QHBoxLayout;
    lastRow->addWidget(Panel17);
    lastRow->addWidget(Panel34);
    lastRow->addStretch();

    auto* v = new QVBoxLayout(page);
    v->addLayout(grid);
    v->addLayout(subRow);
    v->addLayout(stationRow);
    v->addLayout(controlRow);
    v->addLayout(lastRow);
    v->addStretch();
}

void TSchnitt_Dlg::buildTelemetryPage(QWidget* page) {
    auto* grid = new QGridLayout(page);
    auto* heading = makeLabel(QStringLiteral("Label27"), text(lang::SchnittLabel27, "Protokolle der Kamerakopf-Steuerungen :"), page);
    grid->addWidget(heading, 0, 0, 1, 2);
    for (int port = 0; port < TelemetryPorts; ++port) {
        auto* g = new QGroupBox(text(lang::SchnittTelemetryPort, "Port %1:").arg(port + 1), page);
        g->setObjectName(QStringLiteral("TelemetryPort%1").arg(port + 1));
        telemetryPanels[static_cast<size_t>(port)] = g;
        auto* l = new QGridLayout(g);
        // Protocol, baud and format buttons all sit in the same group box, so each kind needs its
        // own QButtonGroup to keep a selection independent of the other two.
        auto* protocols = new QButtonGroup(g);
        for (int i = 0; i < TelemetryProtocols; ++i) {
            // The position on the screen and the stored code are separate things: position 3 shows
            // code 5 and position 4 shows code 4. The button array is indexed by code, so
            // showButtons can look up a stored code without knowing the order on the screen.
            const int code = kProtocolButtonOrder[i];
            auto* r = makeRadioButton(QStringLiteral("Port%1Protocol%2").arg(port + 1).arg(code), QLatin1String(kProtocolNames[code - 1]), g);
            telemetryProtocolButtons[static_cast<size_t>(port)][static_cast<size_t>(code - 1)] = r;
            protocols->addButton(r);
            l->addWidget(r, i / 4, i % 4);
            connect(r, &QRadioButton::clicked, this, [this, port, code] {
                if (!filling())
                    s_.telemetryProtocol[static_cast<size_t>(port)] = static_cast<uint8_t>(code);
            });
        }
        auto* bauds = new QButtonGroup(g);
        for (int b = 0; b < TelemetryBauds; ++b) {
            auto* r = makeRadioButton(QStringLiteral("Port%1Baud%2").arg(port + 1).arg(b + 1), QLatin1String(kTelemetryBaudNames[b]), g);
            telemetryBaudButtons[static_cast<size_t>(port)][static_cast<size_t>(b)] = r;
            bauds->addButton(r);
            l->addWidget(r, 2, b);
            // Telemetry codes start at 1, so the button index is raised by one here and for the
            // format below. codeButton in showButtons takes it off again, and a stored 0 leaves
            // the group unmarked.
            connect(r, &QRadioButton::clicked, this, [this, port, b] {
                if (!filling())
                    s_.telemetryBaud[static_cast<size_t>(port)] = static_cast<uint8_t>(b + 1);
            });
        }
        auto* formats = new QButtonGroup(g);
        const char* fmt[2] = {"8,N,1", "8,E,1"};
        for (int f = 0; f < TelemetryFormats; ++f) {
            auto* r = makeRadioButton(QStringLiteral("Port%1Format%2").arg(port + 1).arg(f + 1), QLatin1String(fmt[f]), g);
            telemetryFormatButtons[static_cast<size_t>(port)][static_cast<size_t>(f)] = r;
            formats->addButton(r);
            l->addWidget(r, 3, f);
            connect(r, &QRadioButton::clicked, this, [this, port, f] {
                if (!filling())
                    s_.telemetryFormat[static_cast<size_t>(port)] = static_cast<uint8_t>(f + 1);
            });
        }
        // The two kept values of the port, first <= second; hidden.
        for (int k = 0; k < 2; ++k) {
            auto* e = makeSpinEdit(QStringLiteral("Port%1Value%2").arg(port + 1).arg(k + 1), 0, 255, g);
            e->setVisible(false);
            telemetryHidden[static_cast<size_t>(port)][static_cast<size_t>(k)] = e;
            connect(e, &QSpinBox::valueChanged, this, [this, port, k](int v) {
                if (filling())
                    return;
                // The pair of port n sits at 2n and 2n + 1. When a change breaks the order, the
                // value just entered wins and the other one follows: with 10 and 20, setting the
                // first to 30 gives 30 and 30, and setting the second to 5 gives 5 and 5.
                auto& first = s_.telemetryHidden[static_cast<size_t>(2 * port)];
                auto& second = s_.telemetryHidden[static_cast<size_t>(2 * port + 1)];
                (k == 0 ? first : second) = static_cast<uint8_t>(v);
                if (first > second)
                    (k == 0 ? second : first) = static_cast<uint8_t>(v);
            });
        }
        // Two boxes share a row: ports 1 and 2 go into row 1, ports 3 and 4 into row 2.
        grid->addWidget(g, 1 + port / 2, port % 2);
    }
    grid->setRowStretch(3, 1);
}

void TSchnitt_Dlg::buildKorvantPage(QWidget* page) {
    auto* grid = new QGridLayout;
    grid->addWidget(makeLabel(QStringLiteral("Label2"), text(lang::SchnittLabel2, "KORVANT-Kanäle auf Meldergruppen :"), page), 0, 0, 1, 4);
    grid->addWidget(makeLabel(QStringLiteral("Label4"), text(lang::SchnittLabel4, "Korvant -Kanal:"), page), 1, 0);
    // This field only chooses which channel SpinEdit2 shows and edits; it is not a setting itself
    // and starts at 1 after each load.
    SpinEdit1 = makeSpinEdit(QStringLiteral("SpinEdit1"), 1, KorvantChannels, page);
    grid->addWidget(SpinEdit1, 1, 1);
    grid->addWidget(makeLabel(QStringLiteral("Label3"), text(lang::SchnittLabel3, "Melder-Gruppe:"), page), 1, 2);
    SpinEdit2 = makeSpinEdit(QStringLiteral("SpinEdit2"), 0, 255, page);
    grid->addWidget(SpinEdit2, 1, 3);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TSchnitt_Dlg::SpinEdit1Change);
    connect(SpinEdit2, &QSpinBox::valueChanged, this, &TSchnitt_Dlg::SpinEdit2Change);

    const int flagLines[3] = {lang::SchnittCheckBox5, lang::SchnittCheckBox6, lang::SchnittCheckBox7};
    const char* flagCaptions[3] = {"COM 2 mit QAB-KORVANT Steuerung", "COM 4 mit KORVANT", "Korvant bei Systemstart rücksetzen."};
    for (int k = 0; k < 3; ++k) {
        // Box k belongs to peripheral[1 + k], of which only bit 0 is shown and stored.
        auto* c = makeCheckBox(QStringLiteral("CheckBox%1").arg(5 + k), text(flagLines[k], flagCaptions[k]), page);
        korvantFlags[static_cast<size_t>(k)] = c;
        connect(c, &QCheckBox::clicked, this, [this, k] { KorvantFlagClick(k); });
        grid->addWidget(c, 2 + k, 0, 1, 4);
    }
    Label21 = makeLabel(QStringLiteral("Label21"), text(lang::SchnittLabel21, "Video-Ausgang mit Parametrier PC"), page);
    SpinEdit3 = makeSpinEdit(QStringLiteral("SpinEdit3"), 0, 127, page);
    connect(SpinEdit3, &QSpinBox::valueChanged, this, [this](int v) {  // SpinEdit3Change
        if (!filling())
            s_.peripheral[4] = static_cast<uint8_t>(v);
    });
    grid->addWidget(Label21, 5, 0, 1, 3);
    grid->addWidget(SpinEdit3, 5, 3);

    Panel7 = panel(QStringLiteral("Panel7"), page);
    auto* p7 = new QHBoxLayout(Panel7);
    p7->addWidget(new QLabel(text(lang::SchnittPellaroSwitching, "Umschaltsteuerung für PELLARO über:"), Panel7));
    Panel8 = panel(QStringLiteral("Panel8"), page);
    auto* p8 = new QGridLayout(Panel8);
    p8->addWidget(new QLabel(text(lang::SchnittPellaroAlarm, "Alarm und Steuerschnittstelle für PELLARO über:"), Panel8), 0, 0, 1, 5);
    // The index is stored as it is: 0 for none and 1 to 3 for COM2 to COM4. Switching goes into
    // portControl[3] and alarm into portControl[5]; entry 4 has no control here and returns as
    // read.
    for (int k = 0; k < 4; ++k) {
        const QString caption = k == 0 ? text(lang::SchnittNone, "Keine") : QStringLiteral("COM%1").arg(k + 1);
        auto* a = makeRadioButton(QStringLiteral("RadioButton%1").arg(26 + k), caption, Panel7);
        auto* b = makeRadioButton(QStringLiteral("RadioButton%1").arg(30 + k), caption, Panel8);
        pellaroSwitch[static_cast<size_t>(k)] = a;
        pellaroAlarm[static_cast<size_t>(k)] = b;
        p7->addWidget(a);
        p8->addWidget(b, 1, k);
        connect(a, &QRadioButton::clicked, this, [this, k] {
            if (!filling())
                s_.portControl[3] = static_cast<uint8_t>(k);
        });
        connect(b, &QRadioButton::clicked, this, [this, k] {
            if (!filling())
                s_.portControl[5] = static_cast<uint8_t>(k);
        });
    }
    p8->addWidget(makeLabel(QStringLiteral("Label22"), text(lang::SchnittLabel22, "Alarme melden ab Ausgang:"), Panel8), 2, 0, 1, 3);
    SpinEdit13 = makeSpinEdit(QStringLiteral("SpinEdit13"), 1, 127, Panel8);
    // This field and SpinEdit2 use handlers that write to the matrix at once, unlike the other
    // fields of the page.
    connect(SpinEdit13, &QSpinBox::valueChanged, this, &TSchnitt_Dlg::SpinEdit13Change);
    p8->addWidget(SpinEdit13, 2, 3);

    Panel16 = panel(QStringLiteral("Panel16"), page);
    auto* p16 = new QHBoxLayout(Panel16);
    CheckBox13 = makeCheckBox(QStringLiteral("CheckBox13"), QStringLiteral("WQX <-> COM3"), Panel16);
    connect(CheckBox13, &QCheckBox::clicked, this, [this] { Com3PeripheralClick(CheckBox13, Com3Wqx); });
    p16->addWidget(CheckBox13);
    p16->addWidget(makeLabel(QStringLiteral("Label23"), text(lang::SchnittLabel23, "Station:"), Panel16));
    // The limit of 65535 is what the two station bytes can carry.
    SpinEdit14 = makeSpinEdit(QStringLiteral("SpinEdit14"), 0, 65535, Panel16);
    connect(SpinEdit14, &QSpinBox::valueChanged, this, [this](int v) {
        if (!filling())
            s_.wqxStation = v;
    });
    p16->addWidget(SpinEdit14);
    p16->addStretch();

    // The scanner link's fields are hidden: their bytes go back as read.
    for (int k = 0; k < 5; ++k) {
        auto* e = makeSpinEdit(QStringLiteral("SpinEdit%1").arg(7 + k), 0, 255, page);
        e->setVisible(false);
        scannerFields[static_cast<size_t>(k)] = e;
        connect(e, &QSpinBox::valueChanged, this, [this, k](int v) {
            if (!filling())
                s_.scanner[static_cast<size_t>(k)] = static_cast<uint8_t>(v);
        });
    }

    auto* v = new QVBoxLayout(page);
    v->addLayout(grid);
    v->addWidget(Panel7);
    v->addWidget(Panel8);
    v->addWidget(Panel16);
    v->addStretch();
}

void TSchnitt_Dlg::buildLampPage(QWidget* page) {
    auto* grid = new QGridLayout(page);
    grid->addWidget(makeLabel(QStringLiteral("Label6"), text(lang::SchnittLabel6, "Adressen der Lampentableaus (1..13) :"), page), 0, 0, 1, 2);
    spinRows(page, grid, 1, {"Label17", "Label25", "Label26"}, {"SpinButton2", "SpinButton4", "SpinButton5"},
             &TSchnitt_Dlg::LampPanelClick, {&Label17, &Label25, &Label26}, {&SpinButton2, &SpinButton4, &SpinButton5});
    // The same measure as on the messages page: the texts change from step to step while the
    // layout follows its contents.
    for (QLabel* l : {Label17, Label25, Label26})
        l->setMinimumWidth(260);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);
}

// Builds three rows of spin button and label and stores the new widgets through the given
// pointers, so the caller's members are valid once it returns. The labels start empty because
// their texts depend on the settings; Aktual supplies them. Rows pass their index and the
// direction to one handler, which keeps up and down in a single method.
void TSchnitt_Dlg::spinRows(QWidget* page, QGridLayout* grid, int firstRow, const std::array<const char*, 3>& labelNames,
                            const std::array<const char*, 3>& spinNames, void (TSchnitt_Dlg::*handler)(int, bool),
                            const std::array<QLabel**, 3>& labels, const std::array<SpinButton**, 3>& spins) {
    for (int k = 0; k < 3; ++k) {
        auto* label = makeLabel(QLatin1String(labelNames[static_cast<size_t>(k)]), QString(), page);
        auto* spin = new SpinButton(QLatin1String(spinNames[static_cast<size_t>(k)]), page);
        // The member pointer and the row are captured by value, as the arguments of spinRows no
        // longer exist when a button is pressed.
        connect(spin, &SpinButton::upClick, this, [this, handler, k] { (this->*handler)(k, true); });
        connect(spin, &SpinButton::downClick, this, [this, handler, k] { (this->*handler)(k, false); });
        grid->addWidget(spin, firstRow + k, 0);
        grid->addWidget(label, firstRow + k, 1);
        *labels[static_cast<size_t>(k)] = label;
        *spins[static_cast<size_t>(k)] = spin;
    }
}

// The working copy comes first, since everything below depends on its matrix type. Captions and
// values follow, then layoutForType, showButtons and Aktual in that order: Aktual narrows some of
// the enabled states that layoutForType has just set.
void TSchnitt_Dlg::load() {
    s_ = loadInterfaceSettings(mem_);
    const bool type4 = s_.matrixType == 4;
    const bool type1 = s_.matrixType == 1;

    // Captions that depend on the type.
    const char* com1Normal[4] = {"1200", "2400", "4800", "9600"};
    // On type 4 the captions move up by one rate, just as com1BaudCode moves its codes up by one.
    // The two have to change together, or a button would set a rate other than the one it names.
    const char* com1Type4[4] = {"2400", "4800", "9600", "19200"};
    for (int b = 0; b < 4; ++b)
        com1Bauds[static_cast<size_t>(b)]->setText(QLatin1String(type4 ? com1Type4[b] : com1Normal[b]));
    const char* portNormal[5] = {"1200", "2400", "4800", "9600", "19200"};
    const char* portType4[5] = {"2400", "4800", "9600", "19K2", "38K4"};
    for (auto& port : portBauds)
        for (int b = 0; b < 5; ++b)
            port[static_cast<size_t>(b)]->setText(QLatin1String(type4 ? portType4[b] : portNormal[b]));
    CheckBox13->setText(type1 ? QStringLiteral("WQX <-> COM2") : QStringLiteral("WQX <-> COM3"));
    TabbedNotebook1->setTabText(korvantPageIndex_, type1 ? QStringLiteral("WQX") : QStringLiteral("Korvant/Pellaro-NT/WQX"));
    TabbedNotebook1->setTabText(lampPageIndex_, type4 ? QString() : text(lang::SchnittPageLamps, "Lampentableaus"));

    // Values.
    showStored(SpinEdit1, 1);
    // The first field was just set to channel 1, whose group is element 0.
    showStored(SpinEdit2, s_.korvant[0]);
    showStored(SpinEdit3, s_.peripheral[4]);
    showStored(SpinEdit13, s_.pellaroFirstOutput);
    // A number without a port has no effect as a selection, so the field shows 0 in that case.
    // showButtons follows the same rule.
    SpinEdit12->setValue(s_.quorbit[0] ? s_.quorbit[1] : 0);
    SpinEdit14->setValue(s_.wqxStation);
    // Bit 7 only says that control is on, so it is masked off: 0x8B shows as 11.
    for (int k = 0; k < 3; ++k)
        controlAddresses[static_cast<size_t>(k)]->setValue(s_.portControl[static_cast<size_t>(k)] & 0x7F);
    for (int k = 0; k < 5; ++k)
        scannerFields[static_cast<size_t>(k)]->setValue(s_.scanner[static_cast<size_t>(k)]);
    for (int port = 0; port < TelemetryPorts; ++port)
        for (int k = 0; k < 2; ++k)
            telemetryHidden[static_cast<size_t>(port)][static_cast<size_t>(k)]->setValue(s_.telemetryHidden[static_cast<size_t>(2 * port + k)]);
    // Undoes what Label24DblClick may have changed earlier, so a fresh load starts with the
    // station text visible and the address fields hidden.
    Label24->setVisible(true);
    for (auto* e : controlAddresses)
        e->setVisible(false);

    layoutForType();
    showButtons();
    Aktual();
}

// Hides or disables whatever the matrix type and the program options do not offer. It depends only
// on facts that stay fixed between loads, so load alone calls it; states that follow from the
// user's edits belong to Aktual. Hidden controls keep their values in s_.
void TSchnitt_Dlg::layoutForType() {
    const bool type4 = s_.matrixType == 4;
    const bool type1 = s_.matrixType == 1;
    TabbedNotebook1->setTabVisible(telemetryPageIndex_, type4);
    Panel34->setVisible(type4);
    Panel17->setVisible(state_.TelLive && !type4);
    CheckBox4->setVisible(state_.BelvasLink && !type1);
    CheckBox12->setVisible(state_.GalmorLink && !type1);
    CheckBox11->setVisible(!type4 && !type1);
    for (auto* b : storageButtons)
        b->setVisible(!type4);
    GroupBox1->setVisible(!type4);
    Panel9->setVisible(!type4);
    korvantFlags[0]->setVisible(!type4);
    SpinEdit3->setVisible(!type4);
    Label21->setVisible(!type4);
    Panel7->setVisible(!type4 && !type1);
    Panel8->setVisible(!type4 && !type1);
    storageLabel_->setVisible(!type4);
    // Type 4 has no lamp panels: the page stays, empty and without caption.
    for (QWidget* w : lampPage->findChildren<QWidget*>())
        w->setVisible(!type4);
    // The tab is disabled instead of hidden, so the page positions stay as they are.
    TabbedNotebook1->setTabEnabled(lampPageIndex_, !type4);
    // Indexes 1 and 2 are COM3 and COM4, which are disabled on type 1, while COM2 stays usable.
    for (int k : {1, 2}) {
        for (auto* b : portBauds[static_cast<size_t>(k)])
            b->setEnabled(!type1);
        for (auto* b : portFormats[static_cast<size_t>(k)])
            b->setEnabled(!type1);
        messageBoxes[static_cast<size_t>(k)]->setEnabled(!type1);
        controlBoxes[static_cast<size_t>(k)]->setEnabled(!type1);
    }
    GroupBox1->setEnabled(!type1);
    Panel4->setEnabled(!type1);
    Panel9->setEnabled(!type1);
    Panel17->setEnabled(!type1);
    // SpinButton12 is set here too, but Aktual decides on it again because a COM3 peripheral can
    // lock it.
    SpinButton6->setEnabled(!type1);
    SpinButton7->setEnabled(!type1);
    SpinButton12->setEnabled(!type1);
    SpinButton13->setEnabled(!type1);
}

// Brings radio buttons and check boxes in line with s_, which also takes back a click that the
// working copy refused. The guard spans the whole method, since setting RadioButton35 or
// SpinEdit12 fires signals whose handlers would otherwise write into s_.
void TSchnitt_Dlg::showButtons() {
    Filling f(*this);
    const bool type4 = s_.matrixType == 4;
    auto check = [](auto& buttons, std::optional<int> which) {
        // A code that matches no button leaves the whole group unchecked.
        for (auto* b : buttons) {
            if (auto* g = b->group()) {
                // Qt does not let the checked button of an exclusive group be unchecked, so
                // exclusivity is lifted for a moment. The branch below does the same for buttons
                // that rely on their common parent instead of a group.
                g->setExclusive(false);
                b->setChecked(false);
                g->setExclusive(true);
            } else {
                b->setAutoExclusive(false);
                b->setChecked(false);
                b->setAutoExclusive(true);
            }
        }
        // The bounds check lets callers pass an index without knowing the size of the group; one
        // that lies outside leaves everything unchecked.
        if (which && *which >= 0 && *which < static_cast<int>(buttons.size()))
            buttons[static_cast<size_t>(*which)]->setChecked(true);
    };
    // Turns a code counted from 1 into a button index, so 1 becomes 0. A code of 0 or one above
    // count gives no button.
    auto codeButton = [](uint8_t code, int count) -> std::optional<int> {
        if (code >= 1 && code <= count)
            return code - 1;
        return std::nullopt;
    };
    check(com1Bauds, com1BaudButton(s_.com1Baud, type4));
    for (int p = 0; p < 3; ++p) {
        check(portBauds[static_cast<size_t>(p)], portBaudButton(s_.bauds[static_cast<size_t>(p)], type4));
        check(portFormats[static_cast<size_t>(p)],
              portFormatButton(s_.formats[static_cast<size_t>(2 * p)], s_.formats[static_cast<size_t>(2 * p + 1)]));
        messageBoxes[static_cast<size_t>(p)]->setChecked(s_.sendsMessages(p));
    }
    check(subCentralPorts, subCentralPort(s_.subCentralPort[1], s_.subCentralPort[2]));
    RadioButton35->setChecked(s_.subCentralType != 0);
    RadioButton34->setChecked(s_.subCentralType == 0);
    // A stored value of 3 matches no button. The group then stays empty and the byte remains
    // unchanged until the user picks a port.
    check(storageButtons, s_.pictureStorage <= 2 ? std::optional<int>(s_.pictureStorage) : std::nullopt);
    // The button for no printer is placed in front, so index 0 means none and port p is found at p
    // + 1. An empty printerPort() thus checks RadioButton36.
    std::array<QRadioButton*, 4> printer = {RadioButton36, printerButtons[0], printerButtons[1], printerButtons[2]};
    const auto pp = s_.printerPort();
    check(printer, pp ? *pp + 1 : 0);
    CheckBox11->setChecked(s_.modem != 0);
    CheckBox4->setChecked(s_.peripheral[0] == Com3Belvas);
    CheckBox12->setChecked(s_.peripheral[0] == Com3Galmor);
    CheckBox13->setChecked(s_.peripheral[0] == Com3Wqx);
    for (int k = 0; k < 3; ++k)
        korvantFlags[static_cast<size_t>(k)]->setChecked(s_.peripheral[static_cast<size_t>(1 + k)] & 1);
    check(pellaroSwitch, s_.portControl[3] <= 3 ? std::optional<int>(s_.portControl[3]) : std::nullopt);
    check(pellaroAlarm, s_.portControl[5] <= 3 ? std::optional<int>(s_.portControl[5]) : std::nullopt);
    // The port byte counts from 1, with 0 for none, so it is lowered by one for the button index.
    check(quorbitPorts, s_.quorbit[0] >= 1 && s_.quorbit[0] <= 3 ? std::optional<int>(s_.quorbit[0] - 1) : std::nullopt);
    SpinEdit12->setValue(s_.quorbit[0] ? s_.quorbit[1] : 0);
    check(ttyBauds, codeButton(s_.telemetryBaud[TelemetryPorts], 4));
    for (int port = 0; port < TelemetryPorts; ++port) {
        check(telemetryProtocolButtons[static_cast<size_t>(port)], codeButton(s_.telemetryProtocol[static_cast<size_t>(port)], TelemetryProtocols));
        check(telemetryBaudButtons[static_cast<size_t>(port)], codeButton(s_.telemetryBaud[static_cast<size_t>(port)], TelemetryBauds));
        check(telemetryFormatButtons[static_cast<size_t>(port)], codeButton(s_.telemetryFormat[static_cast<size_t>(port)], TelemetryFormats));
    }
}

// Recomputes texts and enabled states from s_ after an edit. Handlers call it last, once the
// working copy is final. It does not touch the radio selections, so handlers whose edit can move
// one of those call showButtons first.
void TSchnitt_Dlg::Aktual() {
    Filling f(*this);
    const bool type1 = s_.matrixType == 1;
    // 1. BELVAS, GALMOR and WQX on COM3 run without NAK/ACK time-out.
    s_.applyCom3TimeoutRule();
    const uint8_t p3 = s_.peripheral[0];
    const bool com3Peripheral = p3 == Com3Belvas || p3 == Com3Galmor || p3 == Com3Wqx;
    // The timeout of COM3 cannot be stepped while such a peripheral is set, because the rule above
    // would reset it to 0 straight away.
    SpinButton12->setEnabled(!type1 && !com3Peripheral);
    // 2. Time-outs.
    QLabel* timeoutLabels[3] = {Label18, Label19, Label20};
    for (int p = 0; p < 3; ++p) {
        // Entries 3 to 5 are the timeouts. A value of 25 is shown as 500 ms, as one unit is 20 ms.
        const int v = s_.messages[static_cast<size_t>(3 + p)];
        if (v == 0)
            timeoutLabels[p]->setText(QStringLiteral("COM %1: ").arg(p + 2) + text(lang::SchnittTimeoutNone, "keine NAK/ACK Zeitüberwachung"));
        else
            timeoutLabels[p]->setText(QStringLiteral("COM %1:").arg(p + 2) + text(lang::SchnittTimeout, " Zeitüberwachung ") +
                                      QString::number(v * 20) + QStringLiteral("ms. ( NAK/ACK )"));
    }
    // 3. Station number.
    if (s_.station == 0) {
        Label24->setText(text(lang::SchnittStationCentral, "Anlage arbeitet als Zentrale (Station 0)"));
        controlBoxes[0]->setEnabled(true);
    } else {
        Label24->setText(text(lang::SchnittStationPrefix, "Anlage arbeitet als Sub-Zentrale Nr. ") + QString::number(s_.station) +
                         text(lang::SchnittStationSuffix, " (Verbindung zur Zentrale über COM2)"));
        // As a sub-station the matrix uses COM2 for the link to its centre. The box is therefore
        // locked, and the next step shows it ticked even if portControl[0] is 0.
        controlBoxes[0]->setEnabled(false);
    }
    // 4. Control through a port.
    for (int p = 0; p < 3; ++p)
        controlBoxes[static_cast<size_t>(p)]->setChecked(s_.portControl[static_cast<size_t>(p)] != 0 || (p == 0 && s_.station != 0));
    if (type1) {
        controlBoxes[1]->setEnabled(false);
        controlBoxes[2]->setEnabled(false);
    }
    // 5. KXT 48 wired directly.
    QLabel* terminalLabels[3] = {Label14, Label15, Label16};
    const int noneLines[3] = {lang::SchnittNoTerminal2, lang::SchnittNoTerminal3, lang::SchnittNoTerminal4};
    const int suffixLines[3] = {lang::SchnittTerminalSuffix2, lang::SchnittTerminalSuffix3, lang::SchnittTerminalSuffix4};
    const char* noneDesign[3] = {"Kein KXT 48 direkt an COM2", "Kein KXT 48 direkt an COM3", "Kein KXT 48 direkt an COM4"};
    const char* suffixDesign[3] = {" direkt an COM2", " direkt an COM3", " direkt an COM4"};
    for (int p = 0; p < 3; ++p) {
        // Taking off 128 gives the address shown, so 129 reads as 1 and 160 as 32. This is the
        // range stepDirectTerminal produces.
        const int v = s_.directTerminal[static_cast<size_t>(p)];
        if (v == 0)
            terminalLabels[p]->setText(text(noneLines[p], noneDesign[p]));
        else
            terminalLabels[p]->setText(text(lang::SchnittTerminalPrefix, "KXT 48 mit Adresse") + QLatin1Char(' ') +
                                       QString::number(v - 128) + text(suffixLines[p], suffixDesign[p]));
    }
    // 6. Picture storage and printer need messages on their port.
    for (int p = 0; p < 3; ++p) {
        // Type 1 passes without a message flag. For picture storage it is then limited to the
        // first port, while its printer buttons are locked through GroupBox1 as a whole.
        const bool on = type1 || s_.sendsMessages(p);
        storageButtons[static_cast<size_t>(p)]->setEnabled(on && !(type1 && p > 0));
        printerButtons[static_cast<size_t>(p)]->setEnabled(on);
    }
    // 7. Lamp panels.
    QLabel* lampLabels[3] = {Label17, Label25, Label26};
    // The language lines are addressed as a base plus k, so the three lines of each text have to
    // be consecutive.
    for (int k = 0; k < 3; ++k) {
        const int v = s_.lampPanels[static_cast<size_t>(k)];
        if (v == 0)
            lampLabels[k]->setText(text(lang::SchnittLampNone1 + k, "Kein Lampentableau"));
        else
            lampLabels[k]->setText(text(lang::SchnittLamp1 + k, "Lampentableau, Adresse: ") + QString::number(v));
    }
}

void TSchnitt_Dlg::store() { storeInterfaceSettings(mem_, s_); }

// --- handlers -------------------------------------------------------------------------------

void TSchnitt_Dlg::DirectTerminalClick(int port, bool up) {
    if (filling())
        return;
    // The reference writes the step straight into the working copy; stepDirectTerminal deals with
    // the gap in the values and with both ends.
    auto& v = s_.directTerminal[static_cast<size_t>(port)];
    v = stepDirectTerminal(v, up);
    Aktual();
}

void TSchnitt_Dlg::TimeoutClick(int port, bool up) {
    if (filling())
        return;
    // For COM3 with one of the three peripherals, Aktual sets the stepped value back to 0.
    auto& v = s_.messages[static_cast<size_t>(3 + port)];
    v = stepTimeout(v, up);
    Aktual();
}

void TSchnitt_Dlg::LampPanelClick(int panel, bool up) {
    if (filling())
        return;
    auto& v = s_.lampPanels[static_cast<size_t>(panel)];
    // The inner min brings an out-of-range byte back first, so one click is enough: 200 steps down
    // to 12 and up to 13. The clamp then holds the ends, where 0 stepped down stays 0.
    v = static_cast<uint8_t>(std::clamp(std::min<int>(v, 13) + (up ? 1 : -1), 0, 13));
    Aktual();
}

void TSchnitt_Dlg::SpinButton1Click(bool up) {
    if (filling())
        return;
    // Works like the lamp address, with 99 as the largest number two BCD digits can express.
    s_.station = std::clamp(std::min(s_.station, 99) + (up ? 1 : -1), 0, 99);
    Aktual();
}

void TSchnitt_Dlg::MessageBoxClick(int port) {
    if (filling())
        return;
    s_.setSendsMessages(port, messageBoxes[static_cast<size_t>(port)]->isChecked());
    // Aktual is needed because the message flag decides whether this port's picture storage and
    // printer buttons can be used.
    Aktual();
}

void TSchnitt_Dlg::PrinterClick(int port) {
    if (filling())
        return;
    if (port < 0)
        s_.clearPrinterPort();
    else
        s_.choosePrinterPort(port);  // refused while the port sends no messages
    // The click has already moved the mark to the new button. If choosePrinterPort refused the
    // port, this call puts the mark back to what s_ says.
    showButtons();
    Aktual();
}

void TSchnitt_Dlg::PictureStorageClick(int port) {
    if (filling())
        return;
    // The port index 0 to 2 is stored as it is, and showButtons reads it back the same way.
    s_.pictureStorage = static_cast<uint8_t>(port);
}

void TSchnitt_Dlg::Com3PeripheralClick(QCheckBox* box, uint8_t code) {
    if (filling())
        return;
    s_.setCom3Peripheral(code, box->isChecked());
    // The three peripheral boxes reflect one byte, so ticking one has to clear the others on
    // screen. Aktual then locks or frees the timeout of COM3.
    showButtons();
    Aktual();
}

void TSchnitt_Dlg::KorvantFlagClick(int index) {
    if (filling())
        return;
    // The whole byte is replaced with 0 or 1, so other bits it may have held are dropped once the
    // box is clicked.
    s_.peripheral[static_cast<size_t>(1 + index)] = korvantFlags[static_cast<size_t>(index)]->isChecked() ? 1 : 0;
}

void TSchnitt_Dlg::PortControlClick(int port) {
    if (filling())
        return;
    s_.setPortControl(port, controlBoxes[static_cast<size_t>(port)]->isChecked());
    {
        // The guard matters most when the box is unticked: the address drops to 0, and the field's
        // handler would then store 0x80, switching the port on again.
        Filling f(*this);
        controlAddresses[static_cast<size_t>(port)]->setValue(s_.portControl[static_cast<size_t>(port)] & 0x7F);
    }
    Aktual();
}

void TSchnitt_Dlg::Label24DblClick() {
    // The label gives way to the address fields, and the next load brings it back.
    Label24->setVisible(false);
    for (auto* e : controlAddresses)
        e->setVisible(true);
}

void TSchnitt_Dlg::RadioButton1Click() {
    if (filling())
        return;
    // sender() is valid only while a slot is being run by a signal. A direct call of this method
    // finds no button and returns without a change.
    auto* sender = qobject_cast<QRadioButton*>(QObject::sender());
    if (!sender)
        return;
    // The button is found by comparing pointers, and its place in the array yields the code. A
    // button sits in just one of the arrays, so a click changes a single setting although all
    // loops run to the end.
    for (int b = 0; b < 4; ++b)
        if (com1Bauds[static_cast<size_t>(b)] == sender)
            s_.com1Baud = com1BaudCode(b, s_.matrixType == 4);
    for (int p = 0; p < 3; ++p) {
        for (int b = 0; b < 5; ++b)
            if (portBauds[static_cast<size_t>(p)][static_cast<size_t>(b)] == sender)
                s_.choosePortBaud(p, b);
        for (int b = 0; b < 4; ++b)
            if (portFormats[static_cast<size_t>(p)][static_cast<size_t>(b)] == sender)
                s_.choosePortFormat(p, b);
        if (subCentralPorts[static_cast<size_t>(p)] == sender)
            s_.chooseSubCentralPort(p);
    }
    // The TTY rate sits behind the entries of the telemetry ports and counts from 1 like them.
    for (int b = 0; b < 4; ++b)
        if (ttyBauds[static_cast<size_t>(b)] == sender)
            s_.telemetryBaud[TelemetryPorts] = static_cast<uint8_t>(b + 1);
}

void TSchnitt_Dlg::SpinEdit1Change(int channel) {
    if (filling())
        return;
    // This guard is essential: showing the group of the newly selected channel would otherwise run
    // SpinEdit2Change and write that value to the matrix straight away.
    Filling f(*this);
    showStored(SpinEdit2, s_.korvant[static_cast<size_t>(std::clamp(channel, 1, KorvantChannels) - 1)]);
}

void TSchnitt_Dlg::SpinEdit2Change(int group) {
    // With the PIN lock engaged the handler returns before any write, and the working copy stays
    // unchanged too.
    if (filling() || state_.PinLockEngaged)
        return;
    // The channel is fixed before the transfer starts, so the write and the later update of the
    // copy refer to the same one. Channel 1 goes to KorvantChannelBase + 1 and to element 0.
    const int channel = SpinEdit1->value();
    // Written at once; the copy follows the matrix only when the write landed.
    if (runTransfer([this, channel, group] { mem_.writeByte(KorvantChannelBase + channel, static_cast<uint8_t>(group)); }))
        s_.korvant[static_cast<size_t>(channel - 1)] = static_cast<uint8_t>(group);
}

void TSchnitt_Dlg::SpinEdit13Change(int output) {
    // The same scheme as SpinEdit2Change: the byte is sent at once, and s_ follows only after
    // success. storeInterfaceSettings leaves this byte out, so a failed transfer is not repeated
    // there.
    if (filling() || state_.PinLockEngaged)
        return;
    if (runTransfer([this, output] { mem_.writeByte(PellaroFirstOutputAddr, static_cast<uint8_t>(output)); }))
        s_.pellaroFirstOutput = static_cast<uint8_t>(output);
}

}  // namespace kx
