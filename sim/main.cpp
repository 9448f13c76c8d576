// kx_matrix_sim: a simulated matrix controller on a pseudo-terminal.
#include "sim/line_pacer.h"
#include "sim/matrix_sim_engine.h"
#include "sim/pty_port.h"
#include "sim/sim_loop.h"
#include "sim/sim_options.h"

#include <QStringList>

#include <csignal>
#include <cstdio>

namespace {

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
    std::signal(SIGPIPE, SIG_IGN);

    kxsim::PtyPort pty;
    std::string err;
    if (!pty.open(&err)) {
        std::fprintf(stderr, "kx_matrix_sim: cannot create a pseudo-terminal: %s\n", err.c_str());
        return 1;
    }
    const std::string linkPath = opts.linkPath.toLocal8Bit().toStdString();
    if (kxsim::createLink(linkPath, pty.slaveName(), &err) != kxsim::LinkResult::Ok) {
        std::fprintf(stderr, "kx_matrix_sim: %s\n", err.c_str());
        return 2;
    }

    std::printf("ready %s\n", linkPath.c_str());
    std::fflush(stdout);

    kxsim::LoopOptions loop;
    if (opts.baud > 0) {
        loop.baud = opts.baud;
        loop.bitsPerByte = kxsim::bitsPerByte(opts.format);
    }
    loop.log = opts.log;
    const int rc = kxsim::runSimLoop(engine, pty.masterFd(), loop, &g_stop, &waitMask);
    kxsim::removeLink(linkPath, pty.slaveName());
    return rc;
}
