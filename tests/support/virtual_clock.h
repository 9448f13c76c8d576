// Virtual time for link tests: delays and waits advance a counter instead of sleeping.
#pragma once

#include "link/link_clock.h"

namespace kxtest {

class VirtualClock final : public kx::LinkClock {
public:
    int64_t nowMs() override { return now_; }
    void delay(int ms) override {
        if (ms > 0)
            now_ += ms;
    }
    void advance(int64_t ms) { now_ += ms; }

private:
    int64_t now_ = 1000;
};

}  // namespace kxtest
