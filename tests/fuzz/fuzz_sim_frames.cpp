// The simulator's serial and UDP input: bytes and datagrams of any content at any pace. Its
// answers stay within the protocol's sizes, and afterwards a UDP read still gives exactly the
// memory the simulator holds.
#include "sim/matrix_sim_engine.h"
#include "link/hex_codec.h"
#include "link/memory_map.h"
#include "tests/fuzz/fuzz_support.h"

#include <vector>

using namespace kxfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    kxsim::MatrixSimEngine sim;
    if (in.flag())
        sim.poke(1, kx::mem::MatrixTypeAddr, 4);
    int64_t now = 1000;
    std::vector<uint8_t> out;
    while (!in.empty()) {
        const uint8_t op = in.byte();
        now += op & 0x40 ? in.u16() : op & 0x0F;
        if (op & 0x80) {
            const int port = op & 1 ? kxsim::MatrixSimEngine::UdpMessagePort : kxsim::MatrixSimEngine::UdpParameterPort;
            QByteArray d = in.bytes(in.u16() % 1100);
            if (op & 2)
                d = (op & 4 ? "?M" : "!M") + d;
            for (const QByteArray& answer : sim.onDatagram(port, d, now))
                FUZZ_CHECK(answer.size() <= 6 + kxsim::MatrixSimEngine::UdpMaxDataBytes, "a %lld-byte answer datagram",
                           (long long)answer.size());
        } else if (op & 0x20) {
            out.clear();
            sim.onIdle(now, out);
        } else {
            for (const char c : in.chunk()) {
                out.clear();
                sim.onByte(static_cast<uint8_t>(c), now, out);
                // No single byte makes the matrix send more than a screenful of text.
                FUZZ_CHECK(out.size() <= 4096, "%zu bytes in answer to one byte", out.size());
            }
        }
        const int next = static_cast<int>(sim.nextDeadlineMs());
        FUZZ_CHECK(next == -1 || next >= 0, "deadline %d", next);
    }
    // A read over UDP still gives the simulator's memory (bank 1 above the type-4 window).
    const int address = 0x9800 + in.u16() % 0x6000;
    const auto answers = sim.onDatagram(kxsim::MatrixSimEngine::UdpParameterPort, "?M" + kx::WordToHex(address) + "001F", now);
    FUZZ_CHECK(answers.size() == 1 && answers[0].size() == 6 + 32, "no proper answer to a read of 32 bytes at %04X", address);
    for (int i = 0; i < 32; ++i)
        FUZZ_CHECK(static_cast<uint8_t>(answers[0][6 + i]) == sim.peek(1, static_cast<uint16_t>(address + i)),
                   "byte %d of the read differs from the memory", i);
    return 0;
}
