/*
 * Fills a simulated matrix's bank 1 from the generated demo image, byte by byte through the
 * engine's poke, and then adds the firmware identification and a check value. demoCheckValue sums
 * the same bytes that applyDemoSet pokes, so both loops must keep the same end, ClockStart.
 */
#include "demo/demo_set.h"

#include "link/memory_map.h"
#include "sim/matrix_sim_engine.h"

namespace kxdemo {

namespace {
constexpr int ClockStart = 0xFFF8;
constexpr int CheckAddr = 0x7FFE;
}  // namespace

unsigned demoCheckValue() {
    const QByteArray image = demoSetImage();
    unsigned sum = 0;
    for (int i = 0; i < ClockStart - kx::mem::ImageBase; ++i)
        sum += static_cast<uint8_t>(image[i]);
    return sum & 0xFFFF;
}

void applyDemoSet(kxsim::MatrixSimEngine& engine) {
    const QByteArray image = demoSetImage();
    for (int a = kx::mem::ImageBase; a < ClockStart; ++a)
        engine.poke(1, static_cast<uint16_t>(a), static_cast<uint8_t>(image[a - kx::mem::ImageBase]));
    for (int i = 0; i < 4; ++i)
        engine.poke(1, static_cast<uint16_t>(kx::mem::FirmwareIdent + i), DemoFirmware[i]);
    engine.poke(1, static_cast<uint16_t>(kx::mem::FirmwareIdent + 4), 0);
    const unsigned check = demoCheckValue();
    // High byte first: a sum of 0x1234 puts 0x12 at 0x7FFE and 0x34 at 0x7FFF.
    engine.poke(1, CheckAddr, static_cast<uint8_t>(check >> 8));
    engine.poke(1, CheckAddr + 1, static_cast<uint8_t>(check & 0xFF));
}

}  // namespace kxdemo
