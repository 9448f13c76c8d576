// The binary block protocol on a COM port: command frames with checksum and ACK/NAK, reads in
// chunks of 16 bytes that the matrix streams after each ACK, writes in data frames of 16 bytes,
// six tries per chunk or frame with 400 ms between them.
#pragma once

#include "link/transport.h"

#include <QByteArray>
#include <cstdint>

namespace kx {

class SerialDevice;

class SerialTransport final : public Transport {
public:
    explicit SerialTransport(MatrixLink& link) : link_(link) {}

    TransportKind kind() const override { return TransportKind::Serial; }
    void read(MatrixLink& link, int bank, int wireAddress, const QByteArray& count) override;
    void write(MatrixLink& link, int bank, int wireAddress, const QByteArray& hexPairs) override;
    void sendRaw(MatrixLink& link, const QByteArray& text) override;

    // One frame and its handshake (MatrixLink::SendFrame).
    void sendFrame(const QByteArray& text, int n);
    // One byte from port n. answerWait: the matrix has not begun its answer yet, so the window
    // may run during the wait; otherwise only once the byte is StalledAnswerMs late.
    uint8_t receiveByte(int n, bool answerWait);

private:
    // Up to maxPolls polls of PollInterval; true when a byte is waiting.
    bool waitForByte(SerialDevice* dev, int maxPolls, bool answerWait);
    void failureMarks();
    void readBlock(int address, int c);
    void writeBlock(int address, const QByteArray& hexPairs);

    MatrixLink& link_;
};

}  // namespace kx
