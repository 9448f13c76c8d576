// Time for the link. Transfers wait through this interface so that tests can run the
// described time-outs and retries in virtual time.
#pragma once

#include <cstdint>

namespace kx {

class LinkClock {
public:
    virtual ~LinkClock() = default;
    // Monotonic milliseconds.
    virtual int64_t nowMs() = 0;
    // Waits ms milliseconds without dispatching window events.
    virtual void delay(int ms) = 0;
};

// The real clock of the machine.
class SteadyClock final : public LinkClock {
public:
    int64_t nowMs() override;
    void delay(int ms) override;
};

}  // namespace kx
