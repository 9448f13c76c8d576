// The demo parameter set: a small installation that looks real, made by make_demo_set with the
// editors' own store functions. kx_matrix_sim starts with it unless told --blank or --load.
#pragma once

#include <QByteArray>

namespace kxsim {
class MatrixSimEngine;
}

namespace kxdemo {

// Bank 1 from 0x9800 to 0xFFFF (a parameter data file's layout), as the editors wrote it.
QByteArray demoSetImage();

// Firmware identification of the demo matrix at 0x7CA0: day, month, year (BCD), variant.
inline constexpr unsigned char DemoFirmware[4] = {0x14, 0x06, 0x23, 0x01};

// Puts the demo set into the simulated matrix's bank 1 (0x9800..0xFFF7; the clock bytes stay
// the matrix's own), with the firmware identification and its check value at 0x7FFE.
void applyDemoSet(kxsim::MatrixSimEngine& engine);

// The 16-bit sum of the set's bytes below the clock, the demo firmware's check value.
unsigned demoCheckValue();

}  // namespace kxdemo
