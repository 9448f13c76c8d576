// kx_matrix_sim: a simulated matrix controller on a pseudo-terminal and/or on UDP.
#include "demo/demo_set.h"
#include "sim/line_pacer.h"
#include "sim/matrix_sim_engine.h"
#include "sim/pty_port.h"
#include "sim/sim_loop.h"
#include "sim/sim_modem.h"

#include <memory>
#include "sim/sim_options.h"
#include "sim/udp_side.h"

#include <QStringList>

#include <csignal>
#include <memory>
#include <cstdio>

namespace {

// The handler does nothing but set this flag: volatile sig_atomic_t is a type a signal handler may
// write, and runSimLoop gets its address to see the stop request.
volatile sig_atomic_t g_stop = 0;

void onStopSignal(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    kxsim::SimOptions opts;
    QString error;
    if (!kxsim::parseSimOptions(args, &opts, &error)) {
        std::fprintf(stderr, "kx_matrix_sim: %s\n\n%s", qPrintable(error), qPrintable(kxsim::simUsage()));
        return 2;
    }
    if (opts.help) {
        std::fputs(qPrintable(kxsim::simUsage()), stdout);
        return 0;
    }

    kxsim::MatrixSimEngine engine;
    // The demo set, unless the empty memory or a parameter file was asked for.
    if (!opts.blank && opts.loadFile.isEmpty())
        kxdemo::applyDemoSet(engine);
    // Runs after the demo set is loaded, so what the options change in the engine lands on top of
    // it. A failure here ends the program before a port or link exists.
    if (!kxsim::applySimOptions(opts, engine, &error)) {
        std::fprintf(stderr, "kx_matrix_sim: %s\n", qPrintable(error));
        return 2;
    }

    // SIGINT/SIGTERM/SIGHUP stay blocked except while the loop waits, so the stop flag
    // is always seen; they end the program cleanly (the link is removed).
    sigset_t stopSignals, waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // waitMask receives the mask in force before this call. The three signals are then taken out
    // of it, so the loop's wait lets them in even if the parent process had started this one with
    // them blocked.
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGHUP);
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    // Writing to a closed pipe then fails with an error instead of killing the process, which
    // would skip removeLink at the end.
    std::signal(SIGPIPE, SIG_IGN);

    std::string err;
    kxsim::UdpSide udp;
    const std::string udpAddress = opts.udpAddress.toStdString();
    // UDP opens before the link is created, so a bad or busy address returns without leaving a
    // link behind.
    if (!udpAddress.empty() && !udp.open(udpAddress, &err)) {
        std::fprintf(stderr, "kx_matrix_sim: %s\n", err.c_str());
        return 2;
    }

    kxsim::PtyPort pty;
    const std::string linkPath = opts.linkPath.toLocal8Bit().toStdString();
    if (!linkPath.empty()) {
        if (!pty.open(&err)) {
            std::fprintf(stderr, "kx_matrix_sim: cannot create a pseudo-terminal: %s\n", err.c_str());
            return 1;
        }
        if (kxsim::createLink(linkPath, pty.slaveName(), &err) != kxsim::LinkResult::Ok) {
            std::fprintf(stderr, "kx_matrix_sim: %s\n", err.c_str());
            return 2;
        }
    }

    // Built only once each requested side is open, so a script can wait for this line before
    // connecting. With link /tmp/kx and no UDP it reads "ready /tmp/kx".
    std::string ready = "ready";
    if (!linkPath.empty())
        ready += " " + linkPath;
    if (!udpAddress.empty())
        ready += " udp " + udpAddress;
    std::printf("%s\n", ready.c_str());
    // Stdout is fully buffered when it goes to a pipe; without the flush a waiting reader would
    // not see the line while the loop runs.
    std::fflush(stdout);

    kxsim::LoopOptions loop;
    // Without a positive baud rate both line-timing fields keep their LoopOptions defaults.
    if (opts.baud > 0) {
        loop.baud = opts.baud;
        loop.bitsPerByte = kxsim::bitsPerByte(opts.format);
    }
    loop.latencyMs = opts.latencyMs;
    loop.log = opts.log;
    loop.alarmEveryMs = opts.alarmEveryMs;
    std::unique_ptr<kxsim::SimModem> modem;
    if (opts.modem)
        modem = std::make_unique<kxsim::SimModem>(engine, opts.password);
    // A side that was not asked for is passed as -1 or nullptr. The loop's result becomes the exit
    // code, after the link is removed.
    const int rc = kxsim::runSimLoop(engine, linkPath.empty() ? -1 : pty.masterFd(), loop, &g_stop, &waitMask,
                                     udpAddress.empty() ? nullptr : &udp, modem.get());
    if (!linkPath.empty())
        kxsim::removeLink(linkPath, pty.slaveName());
    return rc;
}
