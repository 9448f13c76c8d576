// The event loop of kx_matrix_sim: moves bytes between the pseudo-terminal and the
// engine, paced like a real line when a baud rate is given (POSIX only).
#pragma once

#include "sim/matrix_sim_engine.h"

#include <csignal>

namespace kxsim {

struct LoopOptions {
    int baud = 0;         // 0 = no pacing
    int bitsPerByte = 0;
    bool log = false;     // hex traffic on stderr
};

// Runs until *stop becomes non-zero. The signals that set it must be blocked by the
// caller; they are let through only while the loop waits (waitMask), so a signal is
// never lost between the test of *stop and the wait. Returns the exit code.
int runSimLoop(MatrixSimEngine& engine, int masterFd, const LoopOptions& opts,
               const volatile sig_atomic_t* stop, const sigset_t* waitMask);

}  // namespace kxsim
