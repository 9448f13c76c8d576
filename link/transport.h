// One connection kind as the link drives it.
//
// MatrixLink picks a transport in its fixed order and hands it the block with the address the
// transport names for (matrix type, bank, address); a (type, bank, address) the connection cannot
// name is refused before the transport sees it. The protocol cores never branch on another
// transport.
#pragma once

#include <QByteArray>
#include <optional>

namespace kx {

class MatrixLink;

// The connection kinds of the reachability table.
enum class TransportKind { Serial, Udp, Client, Offline };

// The address that carries (bank, address) of a matrix of this type over this kind of
// connection, or nullopt when the connection cannot reach it:
//   serial, UDP, client: bank 1 at its address; on type 4 also bank 3 from 0x8000 on, sent
//                        0x8000 lower (the matrix shows bank 3 there); nothing else;
//   offline:             bank 1, and banks 2..4 of a second-generation matrix (types 4 and 5),
//                        each in its own image at the address unchanged.
std::optional<int> reachableWireAddress(TransportKind kind, int matrixType, int bank, int address);

class Transport {
public:
    virtual ~Transport() = default;
    virtual TransportKind kind() const = 0;
    // The address on this connection's wire, or nullopt: unreachable.
    virtual std::optional<int> wireAddress(int matrixType, int bank, int address) const {
        return reachableWireAddress(kind(), matrixType, bank, address);
    }
    // A block operation waits for its answer: both block operations return at once.
    virtual bool pending() const { return false; }
    // Reads count + 1 bytes (count: four hex digits) at the wire address into
    // link.ReceiveBuffer. The outcome is in the link's flags (LinkOk, RequestRefused).
    virtual void read(MatrixLink& link, int bank, int wireAddress, const QByteArray& count) = 0;
    // Writes the bytes given as hex pairs at the wire address.
    virtual void write(MatrixLink& link, int bank, int wireAddress, const QByteArray& hexPairs) = 0;
    // A text sent as it is (matrix reset, remote-control commands).
    virtual void sendRaw(MatrixLink& link, const QByteArray& text) = 0;
    // A remote-control command; the network matrix takes them on its own port.
    virtual void sendCommand(MatrixLink& link, const QByteArray& text) { sendRaw(link, text); }
    // Whether the last read or write delivered its bytes.
    virtual bool delivered(const MatrixLink& link) const;
    // Waits until the writes sent so far are acknowledged. A transport whose write returns
    // once the matrix acknowledged it has nothing to wait for; a server copy answers for the
    // writes after they were sent. False when they are not known to have landed.
    virtual bool confirmWrites(MatrixLink&) { return true; }
};

// Offline: the image files of the banks.
class OfflineTransport final : public Transport {
public:
    TransportKind kind() const override { return TransportKind::Offline; }
    void read(MatrixLink& link, int bank, int wireAddress, const QByteArray& count) override;
    void write(MatrixLink& link, int bank, int wireAddress, const QByteArray& hexPairs) override;
    void sendRaw(MatrixLink&, const QByteArray&) override {}
    bool delivered(const MatrixLink&) const override { return ok_; }

private:
    bool ok_ = false;
};

}  // namespace kx
