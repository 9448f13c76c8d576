// A MatrixLink on COM1 wired to an in-process simulated controller, in virtual time.
#pragma once

#include "link/matrix_link.h"
#include "sim/matrix_sim_engine.h"
#include "tests/support/sim_serial_device.h"
#include "tests/support/virtual_clock.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace kxtest {

// Records messages; keepAlive runs the hook where the GUI would let its window run.
class TestLinkUi : public kx::SilentLinkUi {
public:
    void keepAlive() override {
        if (hook)
            hook();
    }
    std::function<void()> hook;
};

// The link and the simulated matrix, ready on COM1.
struct LinkRig {
    LinkRig() {
        link = std::make_unique<kx::MatrixLink>(
            clock,
            [this] {
                auto d = std::make_unique<SimSerialDevice>(sim, clock);
                dev = d.get();
                return d;
            },
            ui, dir.path() + "/");
        link->CurrentPort = 1;
        EXPECT_EQ(link->OpenPort(1), 1);
        link->FramedMode = true;
    }
    LinkRig(const LinkRig&) = delete;
    LinkRig& operator=(const LinkRig&) = delete;

    // Bytes the program sent since the last call.
    std::vector<uint8_t> takeSent() {
        std::vector<uint8_t> r;
        for (size_t i = seen_; i < dev->wire.size(); ++i)
            if (dev->wire[i].fromProgram)
                r.push_back(dev->wire[i].byte);
        seen_ = dev->wire.size();
        return r;
    }
    // The whole traffic since the last call as "P:xx" / "M:xx" tokens.
    std::vector<std::string> takeWire() {
        std::vector<std::string> r;
        for (size_t i = seen_; i < dev->wire.size(); ++i) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%c:%02X", dev->wire[i].fromProgram ? 'P' : 'M', dev->wire[i].byte);
            r.emplace_back(buf);
        }
        seen_ = dev->wire.size();
        return r;
    }

    QTemporaryDir dir;
    VirtualClock clock;
    kxsim::MatrixSimEngine sim;
    TestLinkUi ui;
    SimSerialDevice* dev = nullptr;
    std::unique_ptr<kx::MatrixLink> link;

private:
    size_t seen_ = 0;
};

class LinkFixture : public ::testing::Test, public LinkRig {};

inline std::vector<uint8_t> bytes(std::initializer_list<int> l) {
    std::vector<uint8_t> r;
    for (int v : l)
        r.push_back(static_cast<uint8_t>(v));
    return r;
}

// Program and matrix tokens for a run of bytes.
inline void append(std::vector<std::string>& w, char who, std::initializer_list<int> l) {
    for (int v : l) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%c:%02X", who, v);
        w.emplace_back(buf);
    }
}

}  // namespace kxtest
