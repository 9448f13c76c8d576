// Byte timing of a serial line, for the simulated matrix's pseudo-terminal.
#pragma once

#include <QString>

#include <cstdint>
#include <deque>
#include <vector>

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

// The receive side of a USB serial adapter: bytes that have crossed the line are collected
// and handed on together, when latencyMs have passed since the first collected byte arrived
// or when the collected bytes fill one USB packet (packetSize bytes), whichever comes first.
// A byte that arrives once its batch is due or full starts the next batch. Times in ns;
// bytes are put in in the order of their arrival.
class AdapterHold {
public:
    static constexpr int PacketSize = 62;  // 64-byte packet less the two status bytes

    AdapterHold() = default;
    explicit AdapterHold(int latencyMs, int packetSize = PacketSize)
        : latencyNs_(int64_t{latencyMs} * 1000000), packetSize_(packetSize) {}

    bool enabled() const { return latencyNs_ > 0; }
    void put(uint8_t byte, int64_t arrivedNs);
    // Appends to out every byte handed on by nowNs.
    void take(int64_t nowNs, std::vector<uint8_t>& out);
    // When the next batch is handed on, INT64_MAX with nothing held.
    int64_t nextReleaseNs() const { return batches_.empty() ? INT64_MAX : batches_.front().releaseNs; }

private:
    struct Batch {
        std::vector<uint8_t> bytes;
        int64_t releaseNs;
    };
    int64_t latencyNs_ = 0;
    size_t packetSize_ = PacketSize;
    std::deque<Batch> batches_;
};

}  // namespace kxsim
