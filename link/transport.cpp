/*
 * Decides which bank and address a connection can name, and carries out block reads and writes on
 * the bank image files while the link works offline. The offline transport keeps its own outcome
 * in ok_, which delivered() returns, whereas the base class judges by the link's flags. Both
 * offline operations clear ok_ first, so a path that leaves early counts as not delivered.
 */
#include "link/transport.h"

#include "link/hex_codec.h"
#include "link/link_log.h"
#include "link/matrix_link.h"

#include <algorithm>

namespace kx {

std::optional<int> reachableWireAddress(TransportKind kind, int matrixType, int bank, int address) {
    if (bank < 1 || bank > 4 || address < 0 || address > 0xFFFF)
        return std::nullopt;
    if (bank == 1)
        return address;
    switch (kind) {
    case TransportKind::Offline:
        if (matrixType == 4 || matrixType == 5)
            return address;
        return std::nullopt;
    // On type 4, bank 3 at 0x9800 goes out as 0x1800, while bank 3 at 0x7FFF and banks 2 and 4
    // give nullopt.
    case TransportKind::Serial:
    case TransportKind::Udp:
    case TransportKind::Client:
        // A frame names no bank: a type-4 matrix shows bank 3 at bank 1's lower half.
        if (matrixType == 4 && bank == 3 && address >= 0x8000)
            return address - 0x8000;
        return std::nullopt;
    }
    return std::nullopt;
}

bool Transport::delivered(const MatrixLink& link) const { return !link.RequestRefused && link.LinkOk; }

void OfflineTransport::read(MatrixLink& link, int bank, int address, const QByteArray& count) {
    ok_ = false;
    if (!link.OfflineImageLoaded || address < mem::ImageBase)
        return;
    // The count is one less than the number of bytes: 0011 reads 18.
    const int n = HexToWord(count) + 1;
    // The bytes land in a local array first, so a failed read leaves ReceiveBuffer as it was.
    uint8_t bytes[ReceiveBufferSize];
    QString error;
    switch (link.offlineImages().read(bank, address, n, bytes, &error)) {
    case OfflineImages::Result::Ok:
        std::copy(bytes, bytes + n, link.ReceiveBuffer.begin());
        ok_ = true;
        return;
    case OfflineImages::Result::Missing:
        link.ui().showMessage(QStringLiteral("Fehler beim Lesen !"));
        break;
    case OfflineImages::Result::OutOfRange:
        break;
    case OfflineImages::Result::Damaged:
    case OfflineImages::Result::FileError:
        link.ui().showMessage(QStringLiteral("Fehler beim Lesen !\n") + error);
        break;
    }
    qCDebug(lcLink) << "offline read of bank" << bank << Qt::hex << address << "failed" << error;
}

void OfflineTransport::write(MatrixLink& link, int bank, int address, const QByteArray& hexPairs) {
    ok_ = false;
    link.offlineImages().ImageChanged = true;
    QString error;
    switch (link.offlineImages().write(bank, address, hexToBytes(hexPairs), &error)) {
    case OfflineImages::Result::Ok:
        ok_ = true;
        return;
    // The caller learns of this case only through delivered(): no message is shown, just a log
    // line.
    case OfflineImages::Result::OutOfRange:
        // Below 0x9800 the images hold nothing: the bytes are not kept anywhere.
        break;
    case OfflineImages::Result::Missing:
        link.ui().showMessage(QStringLiteral("Fehler beim Lesen !"));
        break;
    case OfflineImages::Result::Damaged:
    case OfflineImages::Result::FileError:
        link.ui().showMessage(QStringLiteral("Fehler beim Schreiben !\n") + error);
        break;
    }
    qCDebug(lcLink) << "offline write of bank" << bank << Qt::hex << address << "failed" << error;
}

}  // namespace kx
