// SerialDevice on QSerialPort: real COM ports, USB adapters and pseudo-terminals.
#pragma once

#include "link/serial_device.h"

#include <QSerialPort>
#include <memory>

namespace kx {

class QtSerialDevice final : public SerialDevice {
public:
    QtSerialDevice();
    ~QtSerialDevice() override;

    OpenResult open(const QString& deviceName, const LineSettings& settings, QString* error,
              int* errorCode) override;
    bool close(QString* error) override;
    bool isOpen() const override;
    int bytesWaiting() override;
    int bytesQueuedForOutput() override;
    bool write(const uint8_t* data, int n) override;
    bool readByte(uint8_t* b) override;
    bool waitForInput(int ms) override;
    void discardInput() override;

private:
    // Null before the first open, after a failed open and after close. Each open builds a fresh
    // QSerialPort, so settings and error state never carry over from one connection to the next,
    // and methods must check for null before using it.
    std::unique_ptr<QSerialPort> port_;
};

}  // namespace kx
