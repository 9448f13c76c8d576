// The network matrix link's receive path: datagrams of any content, from the matrix or from
// elsewhere, on either port. The memory mirror takes exactly the bytes of data answers from
// the matrix, inside its bounds; the monitor's queue takes the matrix's port-9001 datagrams
// up to its limit and gives them back byte for byte.
#include "link/link_ui.h"
#include "link/matrix_link.h"
#include "link/udp_link.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/virtual_clock.h"

#include <QHostAddress>
#include <vector>

using namespace kxfuzz;

namespace {

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    kxtest::VirtualClock clock;
    kx::SilentLinkUi ui;
    kx::MatrixLink link(clock, [] { return std::unique_ptr<kx::SerialDevice>(); }, ui);
    const QHostAddress matrix(QStringLiteral("127.0.0.77"));
    kx::UdpLink udp(link, clock, [] { return QStringLiteral("127.0.0.77"); });
    link.setUdpTransport(&udp);
    link.UdpMode = true;

    // What the link must hold afterwards.
    std::vector<int> mirror(kx::UdpMirrorSize, 0);
    QByteArray queue;
    bool listening = false;

    while (!in.empty()) {
        const uint8_t op = in.byte();
        if (op % 8 == 7) {
            // The monitor switches; switching clears its queue.
            listening = !listening;
            udp.setMonitorListening(listening);
            queue.clear();
            continue;
        }
        if (op % 8 == 6) {
            // The monitor takes some bytes.
            for (int n = in.byte() % 64; n > 0; --n) {
                const int b = udp.takeMonitorByte(0);
                if (queue.isEmpty()) {
                    FUZZ_CHECK(b == -1, "a byte from an empty queue");
                    break;
                }
                FUZZ_CHECK(b == static_cast<uint8_t>(queue[0]), "monitor byte %d, expected %d", b, uint8_t(queue[0]));
                queue.remove(0, 1);
            }
            continue;
        }
        const quint16 port = (op & 1) ? kx::UdpMessagePort : kx::UdpParameterPort;
        const bool fromMatrix = !(op & 2);
        const quint16 fromPort = (op & 4) ? port : quint16(port ^ 1);
        // Data answers are common in real traffic: build one now and then.
        QByteArray d;
        if (in.flag()) {
            d = "!M" + kx::WordToHex(in.u16());
            d += in.bytes(in.u16() % 1100);
        } else {
            d = in.bytes(in.u16() % 1100);
        }
        udp.takeDatagram(port, d, fromMatrix ? matrix : QHostAddress(QStringLiteral("127.0.0.78")), fromPort);
        if (!fromMatrix || fromPort != port || d.isEmpty())
            continue;
        if (d[0] == '!' && d.size() >= 6 && isHex(d[2]) && isHex(d[3]) && isHex(d[4]) && isHex(d[5])) {
            const int address = kx::HexToWord(QByteArrayView(d).sliced(2, 4));
            for (qsizetype i = 6; i < d.size() && address + i - 6 < kx::UdpMirrorSize; ++i)
                mirror[static_cast<size_t>(address + i - 6)] = static_cast<uint8_t>(d[i]);
        }
        if (port == kx::UdpMessagePort && listening && queue.size() + d.size() <= kx::UdpMonitorQueueLimit)
            queue += d;
        FUZZ_CHECK(udp.monitorQueued() == queue.size(), "monitor queue holds %d bytes, expected %lld", udp.monitorQueued(),
                   (long long)queue.size());
        FUZZ_CHECK(udp.monitorQueued() <= kx::UdpMonitorQueueLimit, "monitor queue over its limit");
    }
    for (int a = 0; a < kx::UdpMirrorSize; ++a)
        FUZZ_CHECK(udp.mirror(a) == mirror[static_cast<size_t>(a)], "mirror at %d: %d, expected %d", a, udp.mirror(a),
                   mirror[static_cast<size_t>(a)]);
    return 0;
}
