/*
 * Carries block reads and writes to the transport that the connection flags select. A call is
 * first checked for a running operation, its arguments, a transport and an address that transport
 * can name; then the transport moves the bytes and finish() turns the flags into a BlockResult. A
 * connection epoch taken before the transfer and compared after it exposes a switch made during a
 * wait. Waits let window handlers run, and depth counters make the link calls of those handlers
 * back out. Reads share ReceiveBuffer, so a caller copies its bytes out before the next read.
 */
#include "link/matrix_link.h"

#include "common/settings_values.h"
#include "link/com_ports.h"
#include "link/link_log.h"
#include "link/udp_link.h"

#include <algorithm>

namespace kx {

// images_ is built from the member installDir_ because the parameter has been moved from by then.
// This relies on installDir_ being declared before images_ in the class.
MatrixLink::MatrixLink(LinkClock& clock, DeviceFactory devices, LinkUi& ui, QString installDir)
    : clock_(clock), makeDevice_(std::move(devices)), ui_(ui), installDir_(std::move(installDir)),
      images_(installDir_) {}

// Goes through all slots, since ClosePort() handles only CurrentPort and OpenPort() may have
// opened others. Close errors are dropped here instead of going to ui_.
MatrixLink::~MatrixLink() {
    for (Port& p : ports_) {
        if (p.device && p.open)
            p.device->close(nullptr);
    }
}

void MatrixLink::setInstallDir(const QString& dir) {
    installDir_ = dir;
    images_.setInstallDir(dir);
}

QString MatrixLink::portDeviceName(int n) const {
    if (portNamer_)
        return portNamer_(n);
    return comPortDeviceName(installDir_, n);
}

// --- type flags -----------------------------------------------------------------------------

void MatrixLink::setMatrixType(int code) {
    MatrixType = code;
    // Everything is cleared first so that no flag of the former type survives: going from 5 to 1
    // must drop SysFamily, SecondGeneration and Type5Flag.
    SysFamily = QivFamily = SecondGeneration = false;
    Type1Flag = Type2Flag = Type4Flag = Type5Flag = false;
    switch (code) {
    case 0: SysFamily = true; break;
    case 1: Type1Flag = true; break;
    case 2: Type2Flag = true; break;
    case 3: QivFamily = true; break;
    case 4: QivFamily = SecondGeneration = Type4Flag = true; break;
    case 5: SysFamily = SecondGeneration = Type5Flag = true; break;
    default: break;
    }
}

// MatrixType and the family flags stay as they are. With MatrixType 0, bankRuleType() answers 4
// after this call.
void MatrixLink::markType4SecondGeneration() {
    Type4Flag = true;
    SecondGeneration = true;
}

// --- ports ----------------------------------------------------------------------------------

SerialDevice* MatrixLink::device(int n) const {
    // COM n sits at index n and slot 0 stays unused, hence the MaxPorts + 1 slots. The range check
    // also turns CurrentPort 0 (offline) and 9000 (UDP) into nullptr.
    if (n < 1 || n > MaxPorts || !ports_[n].open)
        return nullptr;
    return ports_[n].device.get();
}

bool MatrixLink::portIsOpen(int n) const { return device(n) != nullptr; }

int MatrixLink::OpenPort(int n) {
    lastPortError_.clear();
    // Port 0 means offline, so it returns 0 with lastPortError_ empty.
    if (n == 0)
        return 0;
    if (n < 1 || n > MaxPorts) {
        lastPortError_ = QStringLiteral("COM%1 is not a port number (1..%2)").arg(n).arg(MaxPorts);
        return 0;
    }
    // An open port keeps the settings it was opened with; a changed BaudCode or LineFormat takes
    // effect only after a close.
    if (ports_[n].open)
        return n;
    const auto settings = lineSettingsFrom(BaudCode, LineFormat);
    if (!settings) {
        lastPortError_ = QStringLiteral("line settings %1%2 are not valid").arg(BaudCode * 100).arg(QString::fromLatin1(LineFormat));
        return 0;
    }
    auto dev = makeDevice_ ? makeDevice_() : nullptr;
    if (!dev) {
        lastPortError_ = QStringLiteral("no serial device available");
        return 0;
    }
    QString error;
    int code = 0;
    const QString name = portDeviceName(n);
    switch (dev->open(name, *settings, &error, &code)) {
    case SerialDevice::OpenResult::Ok:
        break;
    case SerialDevice::OpenResult::CannotOpen:
        lastPortError_ = QStringLiteral("%1: %2").arg(name, error);
        return 0;
    case SerialDevice::OpenResult::SettingsRejected:
        lastPortError_ = QStringLiteral("%1: %2").arg(name, error);
        ui_.showMessage(QStringLiteral("COM%1 / Fehler: %2 !").arg(n).arg(code));
        return 0;
    }
    // The slot takes the device only after a successful open. On the failure paths above, the
    // local pointer destroys it and the slot stays closed.
    ports_[n].device = std::move(dev);
    ports_[n].open = true;
    return n;
}

// Works on CurrentPort, so code that switches the connection must call this before it assigns a
// new CurrentPort.
void MatrixLink::ClosePort() {
    const int n = CurrentPort;
    if (n < 1 || n > MaxPorts || !ports_[n].open)
        return;
    QString error;
    if (!ports_[n].device->close(&error))
        ui_.showMessage(QStringLiteral("COM-Close Error:") + error);
    // The slot is freed even when close() reported an error, so the port can be opened again with
    // a new device.
    ports_[n].device.reset();
    ports_[n].open = false;
}

void MatrixLink::Delay(int ms) {
    if (ms <= 0)
        return;
    // In slices, so that the window keeps running; the delay itself stays exact.
    const int64_t end = clock_.nowMs() + ms;
    for (;;) {
        keepAliveIfDue();
        const int64_t left = end - clock_.nowMs();
        if (left <= 0)
            break;
        // The remainder is computed after the handlers ran, so their time counts toward ms.
        // Delay(100) with idle handlers waits 30, 30, 30 and 10 ms.
        clock_.delay(static_cast<int>(std::min<int64_t>(left, KeepAliveIntervalMs)));
    }
}

void MatrixLink::keepWindowAlive() {
    if (keepAliveDepth_ > 0)
        return;
    // While this is above 0, operationInProgress() is true and the send methods return at once, so
    // a handler can neither start a block operation nor add bytes to the line. It also stops
    // keepAlive() from nesting.
    ++keepAliveDepth_;
    lastKeepAliveMs_ = clock_.nowMs();
    ui_.keepAlive();
    --keepAliveDepth_;
}

void MatrixLink::keepAliveIfDue() {
    if (clock_.nowMs() - lastKeepAliveMs_ >= KeepAliveIntervalMs)
        keepWindowAlive();
}

void MatrixLink::SendByte(uint8_t b, int n) {
    // A window handler that runs during a wait of the link must not put bytes between a
    // frame and its answer.
    if (keepAliveDepth_ > 0)
        return;
    SerialDevice* dev = device(n);
    if (!dev)
        return;
    // At 19200 baud with even parity, 8 data and 2 stop bits, a byte takes 12 bits, so 150 ms
    // drain about 240 bytes.
    if (dev->bytesQueuedForOutput() > 200)
        Delay(150);
    dev->write(&b, 1);
}

void MatrixLink::SendRaw(const QByteArray& text) {
    if (keepAliveDepth_ > 0)
        return;
    // UDP mode without a transport drops the text; it does not fall back to the serial port.
    if (UdpMode) {
        if (udp_)
            udp_->sendRaw(*this, text);
        return;
    }
    serial_.sendRaw(*this, text);
}

void MatrixLink::sendRemoteCommand(const QByteArray& text) {
    if (keepAliveDepth_ > 0)
        return;
    if (UdpMode) {
        if (udp_)
            udp_->sendCommand(*this, text);
        return;
    }
    serial_.sendRaw(*this, text);
}

uint8_t MatrixLink::ReceiveByte(int n) { return serial_.receiveByte(n, false); }

bool MatrixLink::pollByte(uint8_t* b) {
    if (operationInProgress() || UdpMode)
        return false;
    SerialDevice* dev = device(CurrentPort);
    return dev && dev->bytesWaiting() > 0 && dev->readByte(b);
}

// A returned 0 may be data or a failure, so callers must look at ReceiveFailed. ReceiveTimedOut is
// set as well only when no byte came; a missing port or a failed read leaves it false.
uint8_t MatrixLink::ReceiveByteShort() {
    ReceiveTimedOut = false;
    ReceiveFailed = false;
    SerialDevice* dev = keepAliveDepth_ > 0 ? nullptr : device(CurrentPort);
    if (!dev) {
        ReceiveFailed = true;
        return 0;
    }
    bool have = false;
    // Six waits of up to 20 ms give an answer about 120 ms to begin, plus whatever time the window
    // handlers take.
    for (int polls = 0; polls < 6 && !have; ++polls) {
        have = dev->bytesWaiting() > 0;
        if (!have) {
            keepAliveIfDue();
            dev->waitForInput(20);
        }
    }
    // The loop looks before it waits, so a byte that arrives during the sixth wait is found only
    // here.
    have = have || dev->bytesWaiting() > 0;
    uint8_t b = 0;
    if (!have) {
        ReceiveTimedOut = true;
        ReceiveFailed = true;
        return 0;
    }
    if (!dev->readByte(&b)) {
        ReceiveFailed = true;
        return 0;
    }
    return b;
}

void MatrixLink::SendFrame(const QByteArray& text, int n) { serial_.sendFrame(text, n); }

// --- the connection -------------------------------------------------------------------------

void MatrixLink::setUdpTransport(UdpLink* t) {
    udpLink_ = t;
    udp_ = t;
}

Transport* MatrixLink::transport() const {
    // The described order: client mode, UDP, a COM port, the offline images.
    if (ClientMode)
        return client_;
    // A transport that was not set comes back as nullptr, here and in client mode, so a network
    // mode never slips through to the COM port or the images.
    if (UdpMode)
        return udp_;
    // OfflineMode outranks an open port: with CurrentPort 3 and OfflineMode set, the images are
    // used.
    if (!OfflineMode && CurrentPort > 0)
        return const_cast<SerialTransport*>(&serial_);
    if (OfflineMode)
        return const_cast<OfflineTransport*>(&offline_);
    return nullptr;
}

int MatrixLink::bankRuleType() const {
    if (Type5Flag)
        return 5;
    if (Type4Flag)
        return 4;
    return MatrixType;
}

bool MatrixLink::reachable(int bank, int address) const {
    const Transport* t = transport();
    // Without a transport there is no address rule to ask, and only bank 1 counts as reachable.
    if (!t)
        return bank == 1;
    return t->wireAddress(bankRuleType(), bank, address).has_value();
}

// Packs the port into bits 0 to 15 and the modes above them; UDP alone gives 9000 + 131072 =
// 140072. Loaded images count only while offline, so loading a set online does not change the
// connection.
quint64 MatrixLink::connectionFlags() const {
    quint64 f = static_cast<quint64>(CurrentPort & 0xFFFF);
    f |= static_cast<quint64>(OfflineMode) << 16;
    f |= static_cast<quint64>(UdpMode) << 17;
    f |= static_cast<quint64>(ClientMode) << 18;
    f |= static_cast<quint64>(OfflineImageLoaded && OfflineMode) << 19;
    f |= static_cast<quint64>(ServerMode) << 20;
    return f;
}

quint64 MatrixLink::connectionId() const {
    // Flags changed by other means than the owner below still name another connection.
    const quint64 f = connectionFlags();
    if (f != epochFlags_) {
        epochFlags_ = f;
        ++epoch_;
    }
    return epoch_;
}

// Raises the epoch even when the flags are equal, so reopening the same COM port yields a new id.
// Storing the flags keeps connectionId() from counting the same switch twice.
void MatrixLink::bumpConnection() {
    epochFlags_ = connectionFlags();
    ++epoch_;
}

void MatrixLink::goOffline() {
    ClosePort();
    UdpMode = false;
    CurrentPort = 0;
    OfflineMode = true;
    bumpConnection();
}

bool MatrixLink::useSerial(int n) {
    if (CurrentPort != n || UdpMode)
        ClosePort();
    // OfflineMode is left alone: if it was set, transport() goes on picking the images until
    // probeOnce() clears it.
    UdpMode = false;
    CurrentPort = n;
    bumpConnection();
    if (OpenPort(n) == n)
        return true;
    goOffline();
    return false;
}

void MatrixLink::useUdp(const QString& host) {
    ClosePort();
    if (udpLink_ && !host.isEmpty())
        udpLink_->setMatrixAddress(host);
    CurrentPort = UdpPortNumber;
    UdpMode = true;
    OfflineMode = false;
    bumpConnection();
}

void MatrixLink::useClient(int line) {
    ClientMode = true;
    ServerMode = false;
    UdpMode = false;
    CurrentPort = line;
    bumpConnection();
}

void MatrixLink::setNetworkRole(bool server, bool client) {
    ServerMode = server;
    ClientMode = client;
    bumpConnection();
}

// --- block operations -----------------------------------------------------------------------

bool MatrixLink::validCount(const QByteArray& count, int address, int* c) {
    // Counts name the last offset; ReceiveBuffer holds 1000 bytes and addresses end at 0xFFFF.
    const QByteArray digits = count.left(4);
    if (digits.size() != 4 || !isHexText(digits) || address < 0 || address > 0xFFFF)
        return false;
    *c = HexToWord(digits);
    // "03E7" (999) is the largest count that fits. At address 0xFFFE, "0001" ends on 0xFFFF and
    // passes, while "0002" does not.
    return *c < ReceiveBufferSize && address + *c <= 0xFFFF;
}

void MatrixLink::refuseNested() {
    RequestRefused = true;
    BlockFailed = true;
    // The running operation sets BlockFailed anew in finish(), but RequestRefused would stay set;
    // the changed count tells it that the refusal was not its own.
    ++nestedRefusals_;
}

BlockResult MatrixLink::refuseUnreachable(const char* what, int bank, int address) {
    // Nothing goes on the wire and nothing is written.
    qCDebug(lcLink) << what << "refused: bank" << bank << "at" << Qt::hex << address << Qt::dec
                    << "is unreachable over this connection (matrix type" << bankRuleType() << ")";
    RequestRefused = true;
    BlockFailed = true;
    return BlockResult::Unreachable;
}

BlockResult MatrixLink::finish(const Transport& t, quint64 id) {
    // A transfer during which the connection changed (UDP ended, the link went offline)
    // delivered nothing, whatever the flags say.
    BlockFailed = !t.delivered(*this) || connectionId() != id;
    if (!BlockFailed)
        return BlockResult::Ok;
    // The flag was cleared on entry and nested refusals are already forgotten, so it stands for a
    // refusal by the transport itself.
    if (RequestRefused)
        return BlockResult::Refused;
    return t.kind() == TransportKind::Offline ? BlockResult::FileError : BlockResult::LinkFailed;
}

BlockResult MatrixLink::ReadMatrixBlock(int address, const QByteArray& count, int bank) {
    RequestRefused = false;
    // Set up front so that every early return leaves it true; only finish() can clear it.
    BlockFailed = true;
    // One block operation at a time: a call from a window handler that runs during another
    // one's wait would take or leave that one's bytes.
    if (operationInProgress() || (udp_ && udp_->pending())) {
        qCDebug(lcLink) << "read refused: another block operation is in progress";
        refuseNested();
        return lastResult_ = BlockResult::Busy;
    }
    int c = 0;
    if (!validCount(count, address, &c)) {
        qCDebug(lcLink) << "read refused: count" << count << "at" << Qt::hex << address << "is no block";
        RequestRefused = true;
        return lastResult_ = BlockResult::Refused;
    }
    Transport* t = transport();
    if (!t) {
        qCDebug(lcLink) << "read refused: no connection";
        if (UdpMode || ClientMode)
            LinkOk = false;
        return lastResult_ = BlockResult::LinkFailed;
    }
    const std::optional<int> wire = t->wireAddress(bankRuleType(), bank, address);
    if (!wire)
        return lastResult_ = refuseUnreachable("read", bank, address);
    Operation op(*this);
    TransferBusyGuard hold(*this);
    // Must be taken before the transfer. If goOffline() runs during a serial read's wait, the
    // epoch moves on and finish() reports a failure even if all bytes came.
    const quint64 id = connectionId();
    t->read(*this, bank, *wire, count.left(4));
    // Has to come before finish(), which reads RequestRefused.
    op.forgetNestedRefusals();
    return lastResult_ = finish(*t, id);
}

BlockResult MatrixLink::WriteMatrixBlock(int address, const QByteArray& hexPairs, int bank) {
    RequestRefused = false;
    BlockFailed = true;
    writeProgress_ = {};
    if (operationInProgress() || (udp_ && udp_->pending())) {
        qCDebug(lcLink) << "write refused: another block operation is in progress";
        refuseNested();
        return lastResult_ = BlockResult::Busy;
    }
    // Two digits make one byte: "0A1B" gives n = 2, which fits at 0xFFFE but not at 0xFFFF.
    const int n = static_cast<int>(hexPairs.size() / 2);
    if (hexPairs.isEmpty() || hexPairs.size() % 2 != 0 || !isHexText(hexPairs) || address < 0 ||
        address + n - 1 > 0xFFFF) {
        qCDebug(lcLink) << "write refused: no hex pairs for a block at" << Qt::hex << address;
        RequestRefused = true;
        return lastResult_ = BlockResult::Refused;
    }
    // Tested before a transport is chosen, so the lock covers the offline images too.
    if (writesLocked()) {
        qCDebug(lcLink) << "write refused: writes are locked";
        RequestRefused = true;
        return lastResult_ = BlockResult::Locked;
    }
    Transport* t = transport();
    if (!t) {
        qCDebug(lcLink) << "write refused: no connection";
        if (UdpMode || ClientMode)
            LinkOk = false;
        return lastResult_ = BlockResult::LinkFailed;
    }
    const std::optional<int> wire = t->wireAddress(bankRuleType(), bank, address);
    if (!wire)
        return lastResult_ = refuseUnreachable("write", bank, address);
    Operation op(*this);
    // The write keeps a hold on the link that a caller took (the monitor, a transfer dialog).
    TransferBusyGuard hold(*this);
    const quint64 id = connectionId();
    t->write(*this, bank, *wire, hexPairs);
    op.forgetNestedRefusals();
    lastResult_ = finish(*t, id);
    // Over a serial port the data frames count themselves; the others land whole or not at all.
    if (lastResult_ == BlockResult::Ok && t->kind() != TransportKind::Serial)
        writeProgress_ = {n, n};
    return lastResult_;
}

BlockResult MatrixLink::WriteMatrixCommand(int address, const QByteArray& hexPairs, int bank) {
    sendOnce_ = true;
    const BlockResult r = WriteMatrixBlock(address, hexPairs, bank);
    sendOnce_ = false;
    return r;
}

bool MatrixLink::confirmWrites() {
    if (operationInProgress())
        return false;
    Transport* t = transport();
    if (!t)
        return false;
    Operation op(*this);
    TransferBusyGuard hold(*this);
    return t->confirmWrites(*this);
}

void MatrixLink::noteCameraHighByteUnreachable() {
    const quint64 id = connectionId();
    if (cameraNoteEpoch_ == id)
        return;
    // Stored before the message is shown, so a call made while the box is up does not repeat it.
    // Epochs start at 1, so the initial 0 matches no connection.
    cameraNoteEpoch_ = id;
    ui_.showMessage(QStringLiteral("Cameras above 255 are not reachable over this connection."));
}

// --- probe and base parameters --------------------------------------------------------------

void MatrixLink::probeOnce() {
    TransferBusy = true;
    OfflineMode = false;
    FramedMode = true;
    ReadMatrixBlock(mem::IdentBytes, "0001", 1);
    TransferBusy = false;
}

void MatrixLink::ConnectProbe() {
    probeOnce();
    // The second try differs by SlowLink. If that was already set, the first probe ran with it and
    // is not repeated.
    if (ModemInstalled && !SlowLink && !LinkOk) {
        PollInterval = 200;
        SlowLink = true;
        probeOnce();
        if (!LinkOk)
            SlowLink = false;
        else
            SlowLinkActive = true;
    }
}

void MatrixLink::ReadBaseParameters() {
    // A failed read's bytes are no base parameters: the state changes only when every read
    // arrived.
    ReadMatrixBlock(mem::CameraCountAddr, "0001", 1);
    if (BlockFailed)
        return;
    // Copied out at once, because the next read refills ReceiveBuffer.
    int cameras = ReceiveBuffer[0];
    const int monitors = ReceiveBuffer[1];
    ReadMatrixBlock(mem::StationAddr, "0000", 1);
    if (BlockFailed)
        return;
    const int station = BcdToDecimal(ReceiveBuffer[0]);
    ReadMatrixBlock(mem::AlarmCycleOutputAddr, "0000", 1);
    if (BlockFailed)
        return;
    const uint8_t cycleOutput = ReceiveBuffer[0];
    // The count names the last offset, so "000A" fetches eleven bytes, of which the first ten are
    // kept.
    ReadMatrixBlock(mem::TerminalOutputs, "000A", 1);
    if (BlockFailed)
        return;
    std::array<uint8_t, 10> terminals{};
    std::copy(ReceiveBuffer.begin(), ReceiveBuffer.begin() + 10, terminals.begin());
    ReadMatrixBlock(mem::MatrixTypeAddr, "0000", 1);
    if (BlockFailed)
        return;
    const int oldType = MatrixType;
    // setMatrixType(oldType) cannot bring back flags that markType4SecondGeneration() added to
    // another type, so their presence is remembered for the undo below.
    const bool udpType4 = Type4Flag && SecondGeneration && MatrixType != 4 && MatrixType != 5;
    // The new type must be in force before the bank 3 read, since bankRuleType() decides how that
    // bank is addressed. This is why a failure there has to be undone.
    setMatrixType(ReceiveBuffer[0]);
    // The camera count's high byte sits in bank 3 of a type 5, which a frame on the line
    // cannot name: without it the count is the low byte.
    if (Type5Flag && !reachable(3, mem::CameraCountAddr)) {
        noteCameraHighByteUnreachable();
    } else if (Type5Flag) {
        ReadMatrixBlock(mem::CameraCountAddr, "0000", 3);
        if (BlockFailed) {
            setMatrixType(oldType);
            if (udpType4)
                markType4SecondGeneration();
            return;
        }
        // 300 cameras arrive as low byte 44 and high byte 1: 44 + 256 * 1.
        cameras += 256 * ReceiveBuffer[0];
    }
    CameraCount = cameras;
    MonitorCount = monitors;
    StationNumber = station;
    AlarmCycleOutput = cycleOutput;
    TerminalOutputs = terminals;
}

}  // namespace kx
