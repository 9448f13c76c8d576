// What sits on the far end of the simulated serial line: the matrix itself, or a modem in
// front of it. Same shape as the engine's serial side: bytes in with their arrival time,
// answers out, and a deadline for work that is due without input.
#pragma once

#include "sim/matrix_sim_engine.h"

#include <cstdint>
#include <vector>

namespace kxsim {

class SerialPeer {
public:
    virtual ~SerialPeer() = default;
    virtual void onByte(uint8_t byte, int64_t nowMs, std::vector<uint8_t>& out) = 0;
    virtual void onIdle(int64_t nowMs, std::vector<uint8_t>& out) = 0;
    // Monotonic ms at which onIdle has work, or -1.
    virtual int64_t nextDeadlineMs() const = 0;
};

// The matrix directly on the line.
class EnginePeer final : public SerialPeer {
public:
    explicit EnginePeer(MatrixSimEngine& engine) : engine_(engine) {}
    void onByte(uint8_t byte, int64_t nowMs, std::vector<uint8_t>& out) override { engine_.onByte(byte, nowMs, out); }
    void onIdle(int64_t nowMs, std::vector<uint8_t>& out) override { engine_.onIdle(nowMs, out); }
    int64_t nextDeadlineMs() const override { return engine_.nextDeadlineMs(); }

private:
    MatrixSimEngine& engine_;
};

}  // namespace kxsim
