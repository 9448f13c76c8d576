#include "link/matrix_link.h"

#include "link/com_ports.h"

#include <algorithm>

namespace kx {

MatrixLink::MatrixLink(LinkClock& clock, DeviceFactory devices, LinkUi& ui, QString installDir)
    : clock_(clock), makeDevice_(std::move(devices)), ui_(ui), installDir_(std::move(installDir)),
      images_(installDir_) {}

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

void MatrixLink::markType4SecondGeneration() {
    Type4Flag = true;
    SecondGeneration = true;
}

// --- ports ----------------------------------------------------------------------------------

SerialDevice* MatrixLink::device(int n) const {
    if (n < 1 || n > MaxPorts || !ports_[n].open)
        return nullptr;
    return ports_[n].device.get();
}

bool MatrixLink::portIsOpen(int n) const { return device(n) != nullptr; }

int MatrixLink::OpenPort(int n) {
    lastPortError_.clear();
    if (n == 0)
        return 0;
    if (n < 1 || n > MaxPorts) {
        lastPortError_ = QStringLiteral("COM%1 is not a port number (1..%2)").arg(n).arg(MaxPorts);
        return 0;
    }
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
    ports_[n].device = std::move(dev);
    ports_[n].open = true;
    return n;
}

void MatrixLink::ClosePort() {
    const int n = CurrentPort;
    if (n < 1 || n > MaxPorts || !ports_[n].open)
        return;
    QString error;
    if (!ports_[n].device->close(&error))
        ui_.showMessage(QStringLiteral("COM-Close Error:") + error);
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
        clock_.delay(static_cast<int>(std::min<int64_t>(left, KeepAliveIntervalMs)));
    }
}

void MatrixLink::keepWindowAlive() {
    if (keepAliveDepth_ > 0)
        return;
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
    if (dev->bytesQueuedForOutput() > 200)
        Delay(150);
    dev->write(&b, 1);
}

void MatrixLink::SendRaw(const QByteArray& text) {
    if (keepAliveDepth_ > 0)
        return;
    if (UdpMode) {
        if (udp_)
            udp_->sendRaw(*this, text);
        return;
    }
    for (char c : text)
        SendByte(static_cast<uint8_t>(c), CurrentPort);
}

bool MatrixLink::waitForByte(SerialDevice* dev, int maxPolls, bool answerWait) {
    // Poll the input queue up to maxPolls times, waiting up to PollInterval between polls;
    // a wait ends the moment a byte arrives. Returns whether a byte is waiting.
    // A poll waits in slices: between them, with no byte waiting, the window may run (see
    // waitForByte's declaration); the poll keeps its own deadline, so the time-outs stay exact.
    const int64_t start = clock_.nowMs();
    int polls = 0;
    bool have = false;
    while (polls < maxPolls) {
        ++polls;
        if (dev->bytesWaiting() > 0) {
            have = true;
            break;
        }
        const int64_t pollEnd = clock_.nowMs() + PollInterval;
        for (;;) {
            if (answerWait || clock_.nowMs() - start >= StalledAnswerMs)
                keepAliveIfDue();
            const int64_t left = pollEnd - clock_.nowMs();
            if (left <= 0 || dev->waitForInput(static_cast<int>(std::min<int64_t>(left, KeepAliveIntervalMs))))
                break;
        }
    }
    if (!have)
        have = dev->bytesWaiting() > 0;
    // A slow link that needed more than five polls switches to long polls for good.
    if (polls > 5 && SlowLink && maxPolls == 51) {
        PollInterval = 400;
        have = waitForByte(dev, 6, answerWait);
    }
    return have;
}

uint8_t MatrixLink::ReceiveByte(int n) { return receiveByte(n, false); }

uint8_t MatrixLink::receiveByte(int n, bool answerWait) {
    ReceiveTimedOut = false;
    ReceiveFailed = false;
    SerialDevice* dev = keepAliveDepth_ > 0 ? nullptr : device(n);
    if (!dev) {
        ReceiveFailed = true;
        return 0;
    }
    if (!waitForByte(dev, 51, answerWait)) {
        ReceiveTimedOut = true;
        ReceiveFailed = true;
        return 0;
    }
    uint8_t b = 0;
    if (!dev->readByte(&b)) {
        ReceiveFailed = true;
        return 0;
    }
    return b;
}

bool MatrixLink::pollByte(uint8_t* b) {
    if (operationInProgress() || UdpMode)
        return false;
    SerialDevice* dev = device(CurrentPort);
    return dev && dev->bytesWaiting() > 0 && dev->readByte(b);
}

uint8_t MatrixLink::ReceiveByteShort() {
    ReceiveTimedOut = false;
    ReceiveFailed = false;
    SerialDevice* dev = keepAliveDepth_ > 0 ? nullptr : device(CurrentPort);
    if (!dev) {
        ReceiveFailed = true;
        return 0;
    }
    bool have = false;
    for (int polls = 0; polls < 6 && !have; ++polls) {
        have = dev->bytesWaiting() > 0;
        if (!have) {
            keepAliveIfDue();
            dev->waitForInput(20);
        }
    }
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

void MatrixLink::failureMarks() {
    LinkOk = false;
    LinkCheckDue = true;
    SendHeader = true;
}

void MatrixLink::SendFrame(const QByteArray& text, int n) {
    if (!FramedMode) {
        for (char c : text)
            SendByte(static_cast<uint8_t>(c), n);
        return;
    }
    if (n == 0)
        return;
    LinkOk = true;
    QByteArray frame;
    unsigned sum = 0;
    if (SendHeader) {
        // A command frame: the answer must not be confused with what is left on the line.
        if (SerialDevice* dev = device(n))
            dev->discardInput();
        if (ServerMode && StationNumber > 0)
            SendRaw("{" + QByteArray::number(StationNumber));
        frame += text.left(2);
        for (int pos = 2; pos + 2 <= 10 && pos + 2 <= text.size(); pos += 2)
            frame += static_cast<char>(HexToByte(QByteArrayView(text).sliced(pos, 2)));
    } else {
        for (int pos = 0; pos + 2 <= text.size(); pos += 2)
            frame += static_cast<char>(HexToByte(QByteArrayView(text).sliced(pos, 2)));
    }
    for (char c : frame) {
        SendByte(static_cast<uint8_t>(c), n);
        sum += static_cast<uint8_t>(c);
    }
    SendByte(static_cast<uint8_t>(sum & 0xFF), n);
    if (Type4Flag)
        Delay(20);
    const uint8_t answer = receiveByte(n, true);
    if (ReceiveFailed) {
        Delay(400);
        LinkOk = false;
        LinkCheckDue = true;
    } else if (answer == ACK) {
        SendByte(ACK, n);
    } else {
        LinkOk = false;
        LinkCheckDue = true;
        Delay(400);
    }
}

// --- block operations -----------------------------------------------------------------------

bool MatrixLink::bankAllowed(int bank) const {
    if (bank < 1 || bank > 4)
        return false;
    return bank == 1 || SecondGeneration;
}

bool MatrixLink::validCount(const QByteArray& count, int address, int* c) {
    // Counts name the last offset; ReceiveBuffer holds 1000 bytes and addresses end at 0xFFFF.
    const QByteArray digits = count.left(4);
    if (digits.size() != 4 || !isHexText(digits) || address < 0 || address > 0xFFFF)
        return false;
    *c = HexToWord(digits);
    return *c < ReceiveBufferSize && address + *c <= 0xFFFF;
}

void MatrixLink::refuseNested() {
    RequestRefused = true;
    BlockFailed = true;
    ++nestedRefusals_;
}

BlockResult MatrixLink::ReadMatrixBlock(int address, const QByteArray& count, int bank) {
    RequestRefused = false;
    BlockFailed = true;
    // One block operation at a time: a call from a window handler that runs during another
    // one's wait would take or leave that one's bytes.
    if (operationInProgress() || (udp_ && udp_->pending())) {
        refuseNested();
        return lastResult_ = BlockResult::Busy;
    }
    int c = 0;
    if (!validCount(count, address, &c)) {
        RequestRefused = true;
        return lastResult_ = BlockResult::Refused;
    }
    if (!bankAllowed(bank)) {
        RequestRefused = true;
        return lastResult_ = BlockResult::Unreachable;
    }
    Operation op(*this);
    if (ClientMode) {
        if (client_) {
            client_->read(*this, address, count.left(4));
            op.forgetNestedRefusals();
            BlockFailed = RequestRefused || !LinkOk;
        }
        return lastResult_ = BlockFailed ? BlockResult::LinkFailed : BlockResult::Ok;
    }
    const bool busyBefore = TransferBusy;
    TransferBusy = true;
    bool online = false;
    if (!OfflineMode && CurrentPort > 0) {
        online = true;
        int a = address;
        if (Type4Flag && bank == 3 && a > 0x8000)
            a -= 0x8000;
        if (UdpMode) {
            if (udp_) {
                udp_->read(*this, a, count.left(4));
                op.forgetNestedRefusals();
                // A read that ends UDP mode (Abort, a failed send) delivered nothing.
                BlockFailed = RequestRefused || !LinkOk || !UdpMode;
            } else {
                LinkOk = false;
            }
        } else {
            serialRead(a, c);
            op.forgetNestedRefusals();
            BlockFailed = !LinkOk;
        }
    }
    // The images answer too when the link went offline during the read, but that does not
    // make the failed read a good one.
    if (OfflineMode && OfflineImageLoaded && address >= mem::ImageBase) {
        const bool ok = offlineReadOk(bank, address, c);
        if (!online)
            BlockFailed = !ok;
    }
    TransferBusy = busyBefore;
    if (!BlockFailed)
        return lastResult_ = BlockResult::Ok;
    return lastResult_ = online ? BlockResult::LinkFailed : BlockResult::FileError;
}

void MatrixLink::serialRead(int address, int c) {
    const int port = CurrentPort;
    if (!device(port)) {
        // No open port: nothing can arrive, fail at once instead of waiting out every poll.
        LinkOk = false;
        LinkCheckDue = true;
        return;
    }
    // Chunks of 16 bytes: c div 16 further chunks, the last one (c mod 16) + 1 bytes; a count
    // that is a non-zero multiple of 16 counts one chunk fewer with a full last chunk.
    int further = c / 16;
    int lastLen = c % 16 + 1;
    if (c >= 16 && c % 16 == 0) {
        --further;
        lastLen = 16;
    }
    SendHeader = true;
    int retries = 0;
    int index = 0;
    for (int chunk = 0; chunk <= further; ++chunk) {
        const int len = chunk == further ? lastLen : 16;
        bool done = false;
        while (!done && retries <= 5) {
            if (SendHeader)
                SendFrame("?M" + WordToHex(address) + WordToHex(c), port);
            if (LinkOk) {
                SendHeader = false;
                const int start = index;
                unsigned sum = 0;
                bool complete = true;
                for (int i = 0; i < len; ++i) {
                    // Before the first byte of a chunk the matrix has not begun answering.
                    const uint8_t b = receiveByte(port, i == 0);
                    if (ReceiveFailed) {
                        failureMarks();
                        complete = false;
                        break;
                    }
                    ReceiveBuffer[index++] = b;
                    sum += b;
                }
                if (complete) {
                    const uint8_t checksum = ReceiveByte(port);
                    // The matrix sends nothing between a chunk's checksum and our ACK. A byte
                    // already waiting there means an extra byte (line noise) slipped into the
                    // chunk and shifted it: the byte taken as the checksum is a data byte, and
                    // the sum can agree with it by chance. Such a chunk is refused like a bad sum.
                    SerialDevice* dev = device(port);
                    const bool disturbed = !ReceiveFailed && dev && dev->bytesWaiting() > 0;
                    if (ReceiveFailed) {
                        failureMarks();
                    } else if (checksum != (sum & 0xFF) || disturbed) {
                        SendByte(NAK, port);
                        failureMarks();
                    } else {
                        SendHeader = false;
                        retries = 0;
                        address += 16;
                        c -= 16;
                        SendByte(ACK, port);
                        receiveByte(port, true);  // the byte after our ACK is not used
                        done = true;
                    }
                }
                if (!LinkOk) {
                    LinkCheckDue = true;
                    index = start;
                    ++retries;
                    Delay(Type4Flag ? 200 : 400);
                    SendHeader = true;
                }
            } else {
                ++retries;
                Delay(400);
                SendHeader = true;
            }
        }
        if (!done) {
            LinkOk = false;
            LinkCheckDue = true;
            break;
        }
    }
    SendHeader = false;
}

bool MatrixLink::offlineReadOk(int bank, int address, int c) {
    uint8_t bytes[ReceiveBufferSize];
    QString error;
    switch (images_.read(bank, address, c + 1, bytes, &error)) {
    case OfflineImages::Result::Ok:
        std::copy(bytes, bytes + c + 1, ReceiveBuffer.begin());
        return true;
    case OfflineImages::Result::Missing:
        ui_.showMessage(QStringLiteral("Fehler beim Lesen !"));
        break;
    case OfflineImages::Result::OutOfRange:
        break;
    case OfflineImages::Result::Damaged:
    case OfflineImages::Result::FileError:
        ui_.showMessage(QStringLiteral("Fehler beim Lesen !\n") + error);
        break;
    }
    return false;
}

BlockResult MatrixLink::WriteMatrixBlock(int address, const QByteArray& hexPairs, int bank) {
    RequestRefused = false;
    BlockFailed = true;
    writeProgress_ = {};
    if (operationInProgress() || (udp_ && udp_->pending())) {
        refuseNested();
        return lastResult_ = BlockResult::Busy;
    }
    const int n = static_cast<int>(hexPairs.size() / 2);
    if (hexPairs.isEmpty() || hexPairs.size() % 2 != 0 || !isHexText(hexPairs) || address < 0 ||
        address + n - 1 > 0xFFFF) {
        RequestRefused = true;
        return lastResult_ = BlockResult::Refused;
    }
    if (writesLocked()) {
        RequestRefused = true;
        return lastResult_ = BlockResult::Locked;
    }
    Operation op(*this);
    if (UdpMode) {
        if (udp_) {
            udp_->write(*this, address, hexPairs, bank);
            op.forgetNestedRefusals();
            BlockFailed = RequestRefused || !LinkOk || !UdpMode;
        } else {
            LinkOk = false;
        }
        if (!BlockFailed)
            writeProgress_ = {n, n};
        return lastResult_ = BlockFailed ? BlockResult::LinkFailed : BlockResult::Ok;
    }
    if (!bankAllowed(bank)) {
        RequestRefused = true;
        return lastResult_ = BlockResult::Unreachable;
    }
    // The write keeps a hold on the link that a caller took (the monitor, a transfer dialog).
    const bool busyBefore = TransferBusy;
    TransferBusy = true;
    if (ClientMode) {
        if (client_) {
            client_->write(*this, address, hexPairs);
            op.forgetNestedRefusals();
            BlockFailed = RequestRefused || !LinkOk;
        }
    } else if (OfflineMode) {
        BlockFailed = !offlineWriteOk(bank, address, hexPairs);
        TransferBusy = busyBefore;
        if (!BlockFailed)
            writeProgress_ = {n, n};
        return lastResult_ = BlockFailed ? BlockResult::FileError : BlockResult::Ok;
    } else {
        int a = address;
        if (Type4Flag && bank > 1 && a > 0x8000)
            a -= 0x8000;
        serialWrite(a, hexPairs);
        op.forgetNestedRefusals();
        BlockFailed = !LinkOk;
    }
    TransferBusy = busyBefore;
    if (!BlockFailed && ClientMode)
        writeProgress_ = {n, n};
    return lastResult_ = BlockFailed ? BlockResult::LinkFailed : BlockResult::Ok;
}

BlockResult MatrixLink::WriteMatrixCommand(int address, const QByteArray& hexPairs, int bank) {
    sendOnce_ = true;
    const BlockResult r = WriteMatrixBlock(address, hexPairs, bank);
    sendOnce_ = false;
    return r;
}

void MatrixLink::serialWrite(int address, const QByteArray& hexPairs) {
    const int port = CurrentPort;
    if (!device(port)) {
        LinkOk = false;
        LinkCheckDue = true;
        return;
    }
    // Frames of 32 characters (16 bytes): L div 32 further frames, the last L mod 32
    // characters; a length that is a multiple of 32 counts one frame fewer with a full last one.
    const int length = static_cast<int>(hexPairs.size());
    int further = length / 32;
    int lastLen = length % 32;
    if (length >= 32 && length % 32 == 0) {
        --further;
        lastLen = 32;
    }
    SendHeader = true;
    const int maxRetries = sendOnce_ ? 0 : 5;
    int retries = 0;
    int pos = 0;
    for (int frame = 0; frame <= further; ++frame) {
        const int len = frame == further ? lastLen : 32;
        bool done = false;
        while (!done && retries <= maxRetries) {
            if (SendHeader) {
                const int remaining = (length - pos) / 2;
                SendFrame("!M" + WordToHex(address) + WordToHex(remaining - 1), port);
            }
            if (LinkOk) {
                SendHeader = false;
                SendFrame(hexPairs.mid(pos, len), port);
                writeProgress_.sent = std::max(writeProgress_.sent, writeProgress_.acknowledged + len / 2);
                if (LinkOk) {
                    writeProgress_.acknowledged += len / 2;
                    retries = 0;
                    address += 16;
                    pos += 32;
                    done = true;
                } else {
                    ++retries;
                    Delay(400);
                    SendHeader = true;
                }
            } else {
                ++retries;
                Delay(400);
                SendHeader = true;
            }
        }
        if (!done) {
            LinkOk = false;
            LinkCheckDue = true;
            break;
        }
    }
    SendHeader = false;
}

bool MatrixLink::offlineWriteOk(int bank, int address, const QByteArray& hexPairs) {
    images_.ImageChanged = true;
    QByteArray bytes;
    bytes.reserve(hexPairs.size() / 2);
    for (int pos = 0; pos + 2 <= hexPairs.size(); pos += 2)
        bytes += static_cast<char>(HexToByte(QByteArrayView(hexPairs).sliced(pos, 2)));
    QString error;
    switch (images_.write(bank, address, bytes, &error)) {
    case OfflineImages::Result::Ok:
        return true;
    case OfflineImages::Result::OutOfRange:
        // Below 0x9800 the images hold nothing: the bytes are not kept anywhere.
        break;
    case OfflineImages::Result::Missing:
        ui_.showMessage(QStringLiteral("Fehler beim Lesen !"));
        break;
    case OfflineImages::Result::Damaged:
    case OfflineImages::Result::FileError:
        ui_.showMessage(QStringLiteral("Fehler beim Schreiben !\n") + error);
        break;
    }
    return false;
}

quint64 MatrixLink::connectionId() const {
    // The connection as its flags name it; a dialog compares the id it read with.
    quint64 id = static_cast<quint64>(CurrentPort & 0xFFFF);
    id |= static_cast<quint64>(OfflineMode) << 16;
    id |= static_cast<quint64>(UdpMode) << 17;
    id |= static_cast<quint64>(ClientMode) << 18;
    id |= static_cast<quint64>(OfflineImageLoaded && OfflineMode) << 19;
    return id;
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
    ReadMatrixBlock(mem::TerminalOutputs, "000A", 1);
    if (BlockFailed)
        return;
    std::array<uint8_t, 10> terminals{};
    std::copy(ReceiveBuffer.begin(), ReceiveBuffer.begin() + 10, terminals.begin());
    ReadMatrixBlock(mem::MatrixTypeAddr, "0000", 1);
    if (BlockFailed)
        return;
    const int oldType = MatrixType;
    const bool udpType4 = Type4Flag && SecondGeneration && MatrixType != 4 && MatrixType != 5;
    setMatrixType(ReceiveBuffer[0]);
    if (Type5Flag) {
        ReadMatrixBlock(mem::CameraCountAddr, "0000", 3);
        if (BlockFailed) {
            setMatrixType(oldType);
            if (udpType4)
                markType4SecondGeneration();
            return;
        }
        cameras += 256 * ReceiveBuffer[0];
    }
    CameraCount = cameras;
    MonitorCount = monitors;
    StationNumber = station;
    AlarmCycleOutput = cycleOutput;
    TerminalOutputs = terminals;
}

}  // namespace kx
