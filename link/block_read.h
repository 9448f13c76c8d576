// Reading an exact number of bytes of matrix memory.
//
// ReadMatrixBlock takes a count that names the last offset. Over a serial port the block
// travels in chunks of 16 bytes, and a count that is a non-zero multiple of 16 makes the
// matrix send one chunk fewer: the last byte of such a block never arrives, and its place in
// ReceiveBuffer keeps whatever it held before. readMatrixBytes splits such a request so that
// every byte it returns was read.
#pragma once

#include "link/matrix_link.h"

#include <QByteArray>

namespace kx {

// Reads n bytes (1..ReceiveBufferSize) of the bank at address through the link's
// ReadMatrixBlock and returns them; *ok (when given) tells whether all n were read.
//
// Over a serial port (not UdpMode, OfflineMode or ClientMode) a block whose last offset
// n - 1 is a non-zero multiple of 16 is read as its first n - 1 bytes and then its last byte
// alone. Every other request is one ReadMatrixBlock call; ReceiveBuffer holds the last call's
// bytes afterwards.
//
// *ok is false, and nothing is returned, when any of the calls reports BlockFailed: refused
// (n outside 1..1000, a block past 0xFFFF, the transport's own limit such as the UDP read size,
// another operation in progress, a bank the matrix does not have), a link failure, no port and
// not offline, or offline no loaded set, a block below the images or an image that cannot be
// read (the link shows its message).
QByteArray readMatrixBytes(MatrixLink& link, int address, int n, int bank, bool* ok = nullptr);

// Puts ReceiveBuffer back as it was when it goes out of scope: a read of the status tick leaves
// the bytes of the last block call it came between.
class ReceiveBufferKeeper {
public:
    explicit ReceiveBufferKeeper(MatrixLink& link) : link_(link), saved_(link.ReceiveBuffer) {}
    ~ReceiveBufferKeeper() { link_.ReceiveBuffer = saved_; }
    ReceiveBufferKeeper(const ReceiveBufferKeeper&) = delete;
    ReceiveBufferKeeper& operator=(const ReceiveBufferKeeper&) = delete;

private:
    MatrixLink& link_;
    std::array<uint8_t, ReceiveBufferSize> saved_;
};

}  // namespace kx
