// One serial port as the link sees it. The real implementation sits on QSerialPort; tests
// plug in a device wired to the simulated controller.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace kx {

struct LineSettings {
    int baudRate = 19200;
    char parity = 'e';  // 'e', 'n' or 'o'
    int dataBits = 8;
    int stopBits = 2;
    // Bits a byte occupies on the line: start, data, parity, stop.
    int bitsPerByte() const { return 1 + dataBits + (parity == 'n' ? 0 : 1) + stopBits; }
};

// Builds the line settings from the baud code (baud / 100) and the line format text
// (",e,8,2"); nullopt when the text cannot be turned into settings.
std::optional<LineSettings> lineSettingsFrom(int baudCode, const QByteArray& lineFormat);

class SerialDevice {
public:
    virtual ~SerialDevice() = default;
    enum class OpenResult { Ok, CannotOpen, SettingsRejected };
    // Opens the device and applies the line settings: no flow control, DTR and RTS held off
    // where the device supports it. On failure gives a reason and a system code.
    virtual OpenResult open(const QString& deviceName, const LineSettings& settings, QString* error,
                            int* errorCode) = 0;
    virtual bool close(QString* error) = 0;
    virtual bool isOpen() const = 0;
    // Bytes waiting in the input queue, refreshed from the device.
    virtual int bytesWaiting() = 0;
    // Bytes not yet handed to the device.
    virtual int bytesQueuedForOutput() = 0;
    virtual bool write(const uint8_t* data, int n) = 0;
    // Reads one waiting byte; false when none could be read.
    virtual bool readByte(uint8_t* b) = 0;
    // Waits up to ms for input; returns as soon as a byte is waiting (true), false on time-out.
    virtual bool waitForInput(int ms) = 0;
    virtual void discardInput() = 0;
};

}  // namespace kx
