// A serial device wired straight to the simulated controller, running in virtual time.
// Every byte the link writes reaches the engine at once; the engine's answer is waiting
// immediately. A wait with no answer advances the virtual clock by the whole wait.
// The adapter records the traffic of both directions with timestamps.
#pragma once

#include "link/serial_device.h"
#include "sim/matrix_sim_engine.h"
#include "sim/serial_peer.h"
#include "tests/support/virtual_clock.h"

#include <deque>
#include <random>
#include <vector>

namespace kxtest {

struct WireEvent {
    bool fromProgram;  // true: program -> matrix
    uint8_t byte;
    int64_t atMs;
};

class SimSerialDevice final : public kx::SerialDevice {
public:
    SimSerialDevice(kxsim::MatrixSimEngine& engine, VirtualClock& clock)
        : direct_(engine), peer_(direct_), clock_(clock) {}
    // Another far end on the line (a modem in front of the engine).
    SimSerialDevice(kxsim::SerialPeer& peer, VirtualClock& clock, kxsim::MatrixSimEngine& engine)
        : direct_(engine), peer_(peer), clock_(clock), ownPeer_(true) {}

    OpenResult open(const QString&, const kx::LineSettings& s, QString*, int*) override {
        open_ = true;
        settings = s;
        return OpenResult::Ok;
    }
    bool close(QString*) override {
        open_ = false;
        return true;
    }
    bool isOpen() const override { return open_; }
    int bytesWaiting() override { return static_cast<int>(rx_.size()); }
    int bytesQueuedForOutput() override { return 0; }
    bool write(const uint8_t* data, int n) override {
        for (int i = 0; i < n; ++i) {
            wire.push_back({true, data[i], clock_.nowMs()});
            std::vector<uint8_t> out;
            peer_.onByte(data[i], clock_.nowMs(), out);
            deliver(out);
        }
        return open_;
    }
    bool readByte(uint8_t* b) override {
        if (rx_.empty())
            return false;
        *b = rx_.front();
        rx_.pop_front();
        return true;
    }
    bool waitForInput(int ms) override {
        if (!rx_.empty())
            return true;
        const int64_t end = clock_.nowMs() + ms;
        for (;;) {
            // With a peer of its own (a modem), the wait stops at the peer's deadlines, so
            // that what it says then arrives on time; the engine alone is served once, at the end.
            const int64_t now = clock_.nowMs();
            const int64_t due = ownPeer_ ? peer_.nextDeadlineMs() : -1;
            const int64_t until = due > now && due < end ? due : end;
            clock_.advance(static_cast<int>(until - now));
            std::vector<uint8_t> out;
            peer_.onIdle(clock_.nowMs(), out);
            deliver(out);
            if (!rx_.empty() || clock_.nowMs() >= end)
                return !rx_.empty();
        }
    }
    void discardInput() override { rx_.clear(); }

    // Bytes the program sent, in order.
    std::vector<uint8_t> sent() const {
        std::vector<uint8_t> r;
        for (const auto& e : wire)
            if (e.fromProgram)
                r.push_back(e.byte);
        return r;
    }

    // Addresses of the command frames the program sent from wire event `from` on, one per
    // block attempt ('!' writes, '?' reads), retries included.
    std::vector<int> commandAddresses(char kind, size_t from = 0) const {
        std::vector<uint8_t> sent;
        for (size_t i = from; i < wire.size(); ++i)
            if (wire[i].fromProgram)
                sent.push_back(wire[i].byte);
        std::vector<int> r;
        for (size_t i = 0; i + 3 < sent.size(); ++i)
            if (sent[i] == static_cast<uint8_t>(kind) && sent[i + 1] == 'M')
                r.push_back(sent[i + 2] << 8 | sent[i + 3]);
        return r;
    }

    // Line noise: before each byte the matrix sends, with the given probability, one random
    // byte the matrix did not send arrives (seeded: the same seed and traffic give the same
    // noise). noiseBytes() counts them.
    void setNoise(uint32_t seed, double ratePerByte) {
        noiseRng_.seed(seed);
        noiseRate_ = ratePerByte;
    }
    int noiseBytes() const { return noiseBytes_; }

    std::vector<WireEvent> wire;
    kx::LineSettings settings;

private:
    void deliver(const std::vector<uint8_t>& out) {
        for (uint8_t b : out) {
            if (noiseRate_ > 0 && std::uniform_real_distribution<double>(0, 1)(noiseRng_) < noiseRate_) {
                const auto extra = static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(noiseRng_));
                wire.push_back({false, extra, clock_.nowMs()});
                rx_.push_back(extra);
                ++noiseBytes_;
            }
            wire.push_back({false, b, clock_.nowMs()});
            rx_.push_back(b);
        }
    }

    std::mt19937 noiseRng_;
    double noiseRate_ = 0;
    int noiseBytes_ = 0;
    kxsim::EnginePeer direct_;
    kxsim::SerialPeer& peer_;
    VirtualClock& clock_;
    bool ownPeer_ = false;
    std::deque<uint8_t> rx_;
    bool open_ = false;
};

}  // namespace kxtest
