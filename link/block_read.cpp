#include "link/block_read.h"

#include "link/matrix_link.h"

namespace kx {

namespace {

// One ReadMatrixBlock call for n bytes, appended to out; false when it failed.
bool readOnce(MatrixLink& link, int address, int n, int bank, QByteArray& out) {
    link.ReadMatrixBlock(address, WordToHex(n - 1), bank);
    if (link.BlockFailed)
        return false;
    out.append(reinterpret_cast<const char*>(link.ReceiveBuffer.data()), n);
    return true;
}

}  // namespace

QByteArray readMatrixBytes(MatrixLink& link, int address, int n, int bank, bool* ok) {
    bool dummy = false;
    bool& result = ok ? *ok : dummy;
    result = false;
    if (n < 1 || n > ReceiveBufferSize || address < 0 || address + n - 1 > 0xFFFF) {
        link.RequestRefused = true;
        link.BlockFailed = true;
        return {};
    }
    QByteArray bytes;
    bytes.reserve(n);
    const Transport* t = link.transport();
    const bool serial = t && t->kind() == TransportKind::Serial;
    const int last = n - 1;
    if (serial && last >= 16 && last % 16 == 0) {
        // The chunk rule would drop the last byte: read it on its own.
        if (!readOnce(link, address, n - 1, bank, bytes) || !readOnce(link, address + n - 1, 1, bank, bytes))
            return {};
    } else if (!readOnce(link, address, n, bank, bytes)) {
        return {};
    }
    result = true;
    return bytes;
}

}  // namespace kx
