#include "link/qt_serial_device.h"

#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace kx {

namespace {

#ifdef Q_OS_LINUX
// A USB serial adapter holds received bytes for up to 16 ms before it hands them on; every
// turnaround of the block protocol would wait for that. The low-latency flag makes the driver
// hand them on at once. Drivers without the flag and pseudo-terminals refuse the request,
// which changes nothing, so the result is not checked.
void requestLowLatency(int fd)
{
    serial_struct ss{};
    if (::ioctl(fd, TIOCGSERIAL, &ss) != 0 || (ss.flags & ASYNC_LOW_LATENCY))
        return;
    ss.flags |= ASYNC_LOW_LATENCY;
    ::ioctl(fd, TIOCSSERIAL, &ss);
}
#endif

}  // namespace

std::optional<LineSettings> lineSettingsFrom(int baudCode, const QByteArray& lineFormat) {
    // ",e,8,2": parity, data bits, stop bits.
    const QList<QByteArray> parts = lineFormat.split(',');
    // The leading comma yields an empty first part, so ",e,8,2" splits into four: "", "e", "8" and
    // "2".
    if (baudCode <= 0 || parts.size() != 4 || !parts[0].isEmpty())
        return std::nullopt;
    LineSettings s;
    // The code counts hundreds of baud: 96 becomes 9600.
    s.baudRate = baudCode * 100;
    const QByteArray p = parts[1].toLower();
    if (p != "e" && p != "n" && p != "o")
        return std::nullopt;
    s.parity = p[0];
    bool ok1 = false, ok2 = false;
    s.dataBits = parts[2].toInt(&ok1);
    s.stopBits = parts[3].toInt(&ok2);
    if (!ok1 || !ok2 || s.dataBits < 5 || s.dataBits > 8 || (s.stopBits != 1 && s.stopBits != 2))
        return std::nullopt;
    return s;
}

QtSerialDevice::QtSerialDevice() = default;
QtSerialDevice::~QtSerialDevice() {
    if (port_ && port_->isOpen())
        port_->close();
}

SerialDevice::OpenResult QtSerialDevice::open(const QString& deviceName, const LineSettings& s, QString* error,
                          int* errorCode) {
    port_ = std::make_unique<QSerialPort>();
    // A link such as InstallDir/COM3 is opened through its target, so that the port's lock
    // file names the real device.
    const QFileInfo fi(deviceName);
    const QString target = fi.isSymLink() ? fi.symLinkTarget() : deviceName;
    port_->setPortName(target);
    // A pseudo-terminal has no line hardware: it takes no parity and no modem lines.
    const bool pseudoTerminal = target.startsWith(QLatin1String("/dev/pts/"));
    if (!port_->open(QIODevice::ReadWrite)) {
        if (error)
            *error = port_->errorString();
        if (errorCode)
            *errorCode = static_cast<int>(port_->error());
        port_.reset();
        return OpenResult::CannotOpen;
    }
    const auto parity = s.parity == 'e'   ? QSerialPort::EvenParity
                        : s.parity == 'o' ? QSerialPort::OddParity
                                          : QSerialPort::NoParity;
    const bool applied = port_->setBaudRate(s.baudRate) &&
                         port_->setDataBits(static_cast<QSerialPort::DataBits>(s.dataBits)) &&
                         (port_->setParity(parity) || pseudoTerminal) &&
                         port_->setStopBits(s.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
                         port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!applied) {
        if (error)
            *error = port_->errorString();
        if (errorCode)
            *errorCode = static_cast<int>(port_->error());
        port_->close();
        port_.reset();
        return OpenResult::SettingsRejected;
    }
#ifdef Q_OS_LINUX
    requestLowLatency(static_cast<int>(port_->handle()));
#endif
    // Devices without modem lines refuse to drop them; that is not an error.
    port_->setDataTerminalReady(false);
    port_->setRequestToSend(false);
    port_->clearError();
    return OpenResult::Ok;
}

bool QtSerialDevice::close(QString* error) {
    if (!port_)
        return true;
    port_->close();
    // Polling with waitForReadyRead leaves TimeoutError behind whenever nothing arrived, so that
    // one counts as a normal close. The error is read after closing, to include a failure of the
    // close itself, and before reset.
    const bool ok = port_->error() == QSerialPort::NoError || port_->error() == QSerialPort::TimeoutError;
    if (!ok && error)
        *error = QString::number(static_cast<int>(port_->error()));
    port_.reset();
    return ok;
}

bool QtSerialDevice::isOpen() const { return port_ && port_->isOpen(); }

int QtSerialDevice::bytesWaiting() {
    if (!isOpen())
        return 0;
    if (port_->bytesAvailable() == 0)
        port_->waitForReadyRead(0);  // pull what the driver holds into the buffer
    return static_cast<int>(port_->bytesAvailable());
}

// Counts what is still in Qt's write buffer, not bytes the driver has accepted but not yet sent.
int QtSerialDevice::bytesQueuedForOutput() { return isOpen() ? static_cast<int>(port_->bytesToWrite()) : 0; }

bool QtSerialDevice::write(const uint8_t* data, int n) {
    if (!isOpen())
        return false;
    if (port_->write(reinterpret_cast<const char*>(data), n) != n)
        return false;
    // QSerialPort::write only queues the bytes; flush passes on what the driver takes without
    // blocking. True therefore means accepted, not transmitted.
    port_->flush();
    return true;
}

bool QtSerialDevice::readByte(uint8_t* b) {
    if (!isOpen())
        return false;
    char c = 0;
    // The zero timeout makes this a poll: with nothing buffered or pending it returns false at
    // once and leaves *b untouched.
    if (port_->bytesAvailable() == 0 && !port_->waitForReadyRead(0))
        return false;
    if (port_->read(&c, 1) != 1)
        return false;
    *b = static_cast<uint8_t>(c);
    return true;
}

bool QtSerialDevice::waitForInput(int ms) {
    if (!isOpen())
        return false;
    // Buffered bytes must be checked first, because waitForReadyRead waits for new data and could
    // sit out the whole timeout with input already there.
    if (port_->bytesAvailable() > 0)
        return true;
    return port_->waitForReadyRead(ms) || port_->bytesAvailable() > 0;
}

void QtSerialDevice::discardInput() {
    if (!isOpen())
        return;
    port_->clear(QSerialPort::Input);
    // Bytes already pulled into Qt's buffer are dropped too.
    port_->readAll();
}

}  // namespace kx
