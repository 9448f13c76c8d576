#include "link/block_read.h"

#include "link/matrix_link.h"

namespace kx {

namespace {

// One ReadMatrixBlock call for n bytes, appended to out; false when it failed.
bool readOnce(MatrixLink& link, int address, int n, int bank, QByteArray& out) {
    link.ReadMatrixBlock(address, WordToHex(n - 1), bank);
    if (link.RequestRefused)
        return false;
    if (link.OfflineMode && !link.ClientMode) {
        // Offline reads leave LinkOk alone and report only through a message: whether the
        // bytes came from the image is checked against the image itself.
        if (!link.OfflineImageLoaded)
            return false;
        uint8_t scratch[ReceiveBufferSize];
        if (link.offlineImages().read(bank, address, n, scratch, nullptr) != OfflineImages::Result::Ok)
            return false;
    } else if (!link.LinkOk) {
        return false;
    }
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
        return {};
    }
    link.RequestRefused = false;
    // Requests that ReadMatrixBlock drops without a word.
    if (link.udpTransport() && link.udpTransport()->pending())
        return {};
    if (bank < 1 || bank > 4 || (bank > 1 && !link.SecondGeneration))
        return {};
    if (!link.ClientMode && !link.OfflineMode && link.CurrentPort <= 0)
        return {};

    QByteArray bytes;
    bytes.reserve(n);
    const bool serial = !link.UdpMode && !link.OfflineMode && !link.ClientMode;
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
