// Byte timing of a serial line, for the simulated matrix's pseudo-terminal.
#pragma once

#include <QString>

#include <cstdint>

namespace kxsim {

// Bits one byte occupies on the line for a line format ",e,8,2", ",n,8,1" or ",e,8,1":
// start bit + 8 data bits + parity bit (if any) + stop bits. 0 for any other text.
int bitsPerByte(const QString& format);

// One direction of a line. Each byte starts when it is ready and the previous byte
// has finished, and occupies bits/baud seconds. Completion times are computed from the
// start of the current run of back-to-back bytes, not by adding a rounded byte time
// per byte, so a long run ends exactly where it should.
class LinePacer {
public:
    LinePacer() = default;
    LinePacer(int baud, int bitsPerByte) : baud_(baud), bits_(bitsPerByte) {}

    bool enabled() const { return baud_ > 0 && bits_ > 0; }
    // A byte ready at readyNs has been transmitted completely at the returned time.
    int64_t schedule(int64_t readyNs);
    int64_t byteTimeNs() const { return enabled() ? bits_ * 1000000000LL / baud_ : 0; }

private:
    int64_t baud_ = 0;
    int64_t bits_ = 0;
    int64_t runStartNs_ = 0;
    int64_t runBytes_ = 0;
    int64_t freeAtNs_ = INT64_MIN;
};

}  // namespace kxsim
