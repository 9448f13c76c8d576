// The event loop of kx_matrix_sim: moves bytes between the pseudo-terminal and the
// engine, paced like a real line when a baud rate is given and held like a USB adapter's
// when a latency is given, and datagrams between the UDP side and the engine (POSIX only).
#pragma once

#include "sim/matrix_sim_engine.h"

#include <csignal>

namespace kxsim {

class UdpSide;
class SerialPeer;

struct LoopOptions {
    int baud = 0;         // 0 = no pacing
    int bitsPerByte = 0;
    bool log = false;     // hex traffic on stderr
    int alarmEveryMs = 0; // 0 = no alarm messages of the matrix's own
    int latencyMs = 0;    // USB adapter hold of the bytes sent (AdapterHold), 0 = none
};

// Runs until *stop becomes non-zero. The signals that set it must be blocked by the
// caller; they are let through only while the loop waits (waitMask), so a signal is
// never lost between the test of *stop and the wait. masterFd is -1 without a serial side,
// udp null without a UDP side. serial: what answers on the serial side (a modem in front of
// the engine); null for the engine itself. Returns the exit code.
int runSimLoop(MatrixSimEngine& engine, int masterFd, const LoopOptions& opts,
               const volatile sig_atomic_t* stop, const sigset_t* waitMask, UdpSide* udp = nullptr,
               SerialPeer* serial = nullptr);

}  // namespace kxsim
